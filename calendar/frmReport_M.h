#pragma once

#include <QList>

#include "calendar/CalendarView.h"

class PanelCell;
class QGridLayout;

// The monthly view (月報): four weeks from a Monday of one staff member's schedule entries and
// the holidays of those days, one day list per weekday and one that Saturday and Sunday share.
// The screen every user sees after login.
class frmReport_M : public CalendarView {
  Q_OBJECT
 public:
  explicit frmReport_M(RunContext& ctx, QWidget* parent = nullptr);

  static constexpr int kWeeks = 4;

  // True after a fill completed; the entry pop-up and the editor act only then.
  bool filled() const { return m_filled; }

  // lblMonday0..5, lblDate0..27 (day 7w + d), lvwSchedule0..23 (list 6w + min(d, 5)).
  QList<PanelCell*> lblMonday;
  QList<DateLabel*> lblDate;
  QList<DayList*> lvwSchedule;

 protected:
  bool fill() override;
  QString fillProcedure() const override { return QStringLiteral("frmReport_M_SetCalendarData"); }
  void setDetailVisible(bool visible) override;
  int staffOfList(DayList* list) const override;
  int staffOfLabel(DateLabel* label) const override;
  bool editorReady() const override { return m_filled; }
  int reportNo() const override { return 0; }

 private:
  // Sizes each week's lists to its fullest list (at least four lines).
  void frmReport_M_SetCalendarData_Layout();

  QGridLayout* m_grid;
  bool m_filled = false;
};
