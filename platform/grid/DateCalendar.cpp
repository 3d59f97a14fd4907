/*
 * Builds the calendar every date box and day cell drops down: Japanese locale, no week-number
 * column, days limited to the range of dates. Its two month-arrow buttons are found by object name
 * and take icons from one static cache, so each arrow's icon is made once in the run.
 */
#include "platform/grid/DateCalendar.h"

#include <QCalendarWidget>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QStyle>
#include <QToolButton>
#include <utility>

#include "platform/text/TypedDate.h"

QCalendarWidget* newDateCalendar(QWidget* parent) {
  auto* calendar = new QCalendarWidget(parent);
  calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setDateRange(PNX_FirstDate(), PNX_LastDate());
  // Kept to the end of the run: icons freed after the application object has gone may crash.
  static auto* const arrows = new QHash<int, QIcon>;
  const std::pair<const char*, QStyle::StandardPixmap> buttons[] = {{"qt_calendar_prevmonth", QStyle::SP_ArrowLeft},
                                                                    {"qt_calendar_nextmonth", QStyle::SP_ArrowRight}};
  for (const auto& [name, which] : buttons) {
    auto* button = calendar->findChild<QToolButton*>(QLatin1String(name));
    // A button not found by that name keeps the icon Qt gave it.
    if (!button) continue;
    // The first calendar made inserts each icon, keyed by its standard pixmap; later calendars
    // reuse it.
    auto it = arrows->constFind(which);
    if (it == arrows->constEnd()) it = arrows->insert(which, calendar->style()->standardIcon(which, nullptr, calendar));
    button->setIcon(*it);
  }
  return calendar;
}
