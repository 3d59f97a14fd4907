/*
 * Builds one staff member's week as a grid: the name label in row 0, a two-row label strip across
 * all six columns in row 1 (captions on top, dates below) and six day lists in row 2. The strip is
 * handed the six lists as its columns. setIndex gives every control its numbered object name,
 * initialize resets the block for a new week, and layoutLists evens out the list heights once the
 * lists hold their lines.
 */
#include "calendar/WeekBlock.h"

#include <QGridLayout>
#include <QLabel>

#include "calendar/DateLabel.h"
#include "calendar/DayList.h"
#include "calendar/LabelStrip.h"
#include "calendar/WeekStyle.h"

WeekBlock::WeekBlock(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  lblName = WeekStyle::nameLabel(this);
  grid->addWidget(lblName, 0, 0);
  days = WeekStyle::strip(2, this);
  grid->addWidget(days, 1, 0, 1, 6);
  // Six columns: Monday to Friday, then one that Saturday and Sunday share; each gets the same
  // stretch and the shared minimum width.
  for (int d = 0; d < 6; ++d) {
    lblWeekDay << WeekStyle::weekdayCaption(days, 0, d);
    grid->setColumnStretch(d, 1);
    grid->setColumnMinimumWidth(d, WeekStyle::kMinColumnWidth);
  }
  // Seven date labels but six columns: dateLabel puts day 5 and day 6 together into column 5.
  for (int e = 0; e < 7; ++e) lblDate << WeekStyle::dateLabel(days, 1, e);
  QList<QWidget*> columns;
  for (int d = 0; d < 6; ++d) {
    auto* list = new DayList(this);
    lvwSchedule << list;
    columns << list;
    grid->addWidget(list, 2, d);
  }
  days->setColumns(columns);
}

void WeekBlock::setIndex(int b) {
  m_index = b;
  days->setObjectName(QStringLiteral("days%1").arg(b));
  lblName->setObjectName(QStringLiteral("lblName%1").arg(b));
  for (int d = 0; d < 6; ++d) {
    // Worked example: block b = 2 gives lblWeekDay7..12, lvwSchedule7..12 and lblDate8..14.
    lblWeekDay[d]->setObjectName(QStringLiteral("lblWeekDay%1").arg(6 * (b - 1) + d + 1));
    lvwSchedule[d]->setObjectName(QStringLiteral("lvwSchedule%1").arg(6 * (b - 1) + d + 1));
  }
  for (int e = 0; e < 7; ++e) lblDate[e]->setObjectName(QStringLiteral("lblDate%1").arg(7 * (b - 1) + e + 1));
}

void WeekBlock::setStaff(int tnno, const QString& name) {
  m_tnno = tnno;
  lblName->setText(name);
}

void WeekBlock::initialize(const QDate& weekStart) {
  setStaff(0, QString());
  for (int e = 0; e < 7; ++e) lblDate[e]->setDate(weekStart.addDays(e));
  for (int d = 0; d < 6; ++d) {
    // Each list's tag is the date of its first day, so the shared sixth list is tagged with
    // Saturday (weekStart + 5).
    lvwSchedule[d]->setTag(weekStart.addDays(d).toString(QStringLiteral("yyyy/MM/dd")));
    lvwSchedule[d]->clearLines();
  }
}

void WeekBlock::layoutLists() {
  // Example: list counts 2, 7, 3, 0, 1, 0 give m = 7; all lists empty give m = kMinLines, 4.
  int m = WeekStyle::kMinLines;
  for (DayList* list : lvwSchedule) m = qMax(m, list->count());
  for (DayList* list : lvwSchedule) list->setFixedHeight(list->heightFor(m));
}
