/*
 * Builds the monthly calendar on CalendarView for one staff member: a heading strip of six
 * captions, then for each of kWeeks weeks a strip of seven date labels over six day lists. The
 * grid stays hidden until a staff member is chosen. The constructor builds the grid and loads the
 * filters, then fills inside one read transaction. fill reads holidays and entries for kWeeks
 * weeks from m_weekStart and hands each list its lines. It then evens out the list heights week by
 * week and sets the edit rights.
 */
#include "calendar/frmReport_M.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "calendar/CalendarData.h"
#include "calendar/DateLabel.h"
#include "calendar/DayList.h"
#include "calendar/LabelStrip.h"
#include "calendar/WeekStyle.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"

frmReport_M::frmReport_M(RunContext& ctx, QWidget* parent)
    : CalendarView(ctx, QStringLiteral("frmReport_M"), QStringLiteral("月報画面"), QStringLiteral("月報"), 1, parent) {
  setWindowTitle(QStringLiteral("月報"));
  m_grid = new QGridLayout(gridHost());
  m_grid->setContentsMargins(0, 0, 0, 0);
  m_grid->setHorizontalSpacing(0);
  m_grid->setVerticalSpacing(0);
  LabelStrip* headings = WeekStyle::strip(1, gridHost());
  m_grid->addWidget(headings, 0, 0, 1, 6);
  for (int c = 0; c < 6; ++c) {
    PanelCell* l = WeekStyle::weekdayCaption(headings, 0, c);
    l->setObjectName(QStringLiteral("lblMonday%1").arg(c));
    lblMonday << l;
    m_grid->setColumnStretch(c, 1);
    m_grid->setColumnMinimumWidth(c, WeekStyle::kMinColumnWidth);
  }
  // List index is 6 * week + column; for example, week 2, column 3 is list 15.
  for (int i = 0; i < 6 * kWeeks; ++i) {
    auto* list = new DayList(gridHost());
    list->setObjectName(QStringLiteral("lvwSchedule%1").arg(i));
    bindList(list);
    lvwSchedule << list;
  }
  for (int w = 0; w < kWeeks; ++w) {
    LabelStrip* dates = WeekStyle::strip(1, gridHost());
    dates->setObjectName(QStringLiteral("days%1").arg(w));
    // Rows: headings 0, then for week w the dates go in row 1 + 2w and the lists in row 2 + 2w;
    // week 0 uses rows 1 and 2.
    m_grid->addWidget(dates, 1 + 2 * w, 0, 1, 6);
    for (int d = 0; d < 7; ++d) {
      DateLabel* l = WeekStyle::dateLabel(dates, 0, d);
      l->setObjectName(QStringLiteral("lblDate%1").arg(7 * w + d));
      bindLabel(l);
      lblDate << l;
    }
    QList<QWidget*> columns;
    for (int c = 0; c < 6; ++c) {
      columns << lvwSchedule[6 * w + c];
      m_grid->addWidget(lvwSchedule[6 * w + c], 2 + 2 * w, c);
    }
    dates->setColumns(columns);
    // The heading captions line up with the first week's lists.
    if (w == 0) headings->setColumns(columns);
  }
  // The empty row below the last week takes the extra height, so the weeks stay at the top.
  m_grid->setRowStretch(1 + 2 * kWeeks, 1);
  setDetailVisible(false);

  // The reads of the load (lists and the first weeks) commit once.
  ReadTransaction reads(m_ctx.connection.get());
  loadFilters();
  // Index 0 is the blank entry; from 1 on, a staff member is chosen and the grid is shown.
  if (cmbTanto->currentIndex() >= 1) setDetailVisible(true);
  PNX_UserLblVisibleSet(m_ctx, this);
  // The month grid starts on the Monday on or before the selected date.
  m_weekStart = PNX_WeekStartDate(dtpYMD->date());
  runFill();
}

void frmReport_M::setDetailVisible(bool visible) { gridHost()->setVisible(visible); }

int frmReport_M::staffOfList(DayList*) const { return selectedKey(cmbTanto); }

int frmReport_M::staffOfLabel(DateLabel*) const { return selectedKey(cmbTanto); }

bool frmReport_M::fill() {
  m_filled = false;
  // With no staff member nothing is read or changed; m_filled stays false.
  if (cmbTanto->currentText().trimmed().isEmpty()) return false;
  const int tnno = selectedKey(cmbTanto);
  for (int i = 0; i < 7 * kWeeks; ++i) lblDate[i]->setDate(m_weekStart.addDays(i));
  const QDate last = m_weekStart.addDays(7 * kWeeks - 1);
  CalendarLines lines(tnno, m_weekStart, kWeeks, m_ctx.colors);
  for (const HolidayRow& h : PNX_CalendarHolidays(m_ctx, m_weekStart, last)) lines.addHoliday(h.day, h.name);
  QHash<int, CalendarLines*> byStaff{{tnno, &lines}};
  PNX_CalendarEntries(m_ctx, {tnno}, m_weekStart, last, byStaff);
  lines.addNewLines();
  for (int w = 0; w < kWeeks; ++w)
    for (int c = 0; c < 6; ++c) {
      DayList* list = lvwSchedule[6 * w + c];
      list->setTag(m_weekStart.addDays(7 * w + c).toString(QStringLiteral("yyyy/MM/dd")));
      // Lines and tags share the list index; the sixth list of each week carries Saturday's tag.
      list->setLines(lines.list(6 * w + c));
    }
  frmReport_M_SetCalendarData_Layout();
  // Editing is allowed for an administrator or on the user's own calendar.
  setRights(m_ctx.login.admin || tnno == m_ctx.login.tnno);
  // Set only after a complete fill.
  m_filled = true;
  return true;
}

void frmReport_M::frmReport_M_SetCalendarData_Layout() {
  for (int w = 0; w < kWeeks; ++w) {
    // Heights are evened out per week, not across the month: a week with 9 lines in one list and a
    // week with at most 2 get heights for 9 and 4 lines.
    int m = WeekStyle::kMinLines;
    for (int c = 0; c < 6; ++c) m = qMax(m, lvwSchedule[6 * w + c]->count());
    for (int c = 0; c < 6; ++c) lvwSchedule[6 * w + c]->setFixedHeight(lvwSchedule[6 * w + c]->heightFor(m));
  }
}
