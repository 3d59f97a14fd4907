#pragma once

#include <QList>

#include "calendar/CalendarView.h"

class WeekBlock;

// The weekly view (週報): one week, Monday to Sunday, with one block per live staff member of
// the chosen department (or the one chosen staff member) in staff-number order, each with its
// holidays and schedule entries.
class frmReport_W : public CalendarView {
  Q_OBJECT
  Q_PROPERTY(int BumonNo READ BumonNo)
 public:
  explicit frmReport_W(RunContext& ctx, QWidget* parent = nullptr);

  // The item data of the selected department; 0 for none.
  int BumonNo() const { return selectedKey(cmbBumon); }
  // The blocks shown, block 1 first; block 1 always exists.
  const QList<WeekBlock*>& blocks() const { return m_blocks; }
  // Rebuilds the blocks for the current week and staff selection; false when there is
  // nothing to show (no department chosen, a department without live staff). Errors are thrown.
  bool frmReport_W_GetWeeklyData();

 protected:
  bool fill() override { return frmReport_W_GetWeeklyData(); }
  QString fillProcedure() const override { return QStringLiteral("frmReport_W_GetWeeklyData"); }
  void setDetailVisible(bool visible) override;
  int staffOfList(DayList* list) const override;
  int staffOfLabel(DateLabel* label) const override;
  int editorStaffOfList(DayList* list) const override;
  int editorDepartment(int tnno) const override;
  bool editorReady() const override { return detailVisible(); }
  bool reportOnlyAfterRefill() const override { return false; }
  bool historyNeedsCustomer() const override { return true; }
  bool dayCopyNeedsEntries() const override { return false; }
  bool moveNeedsStaff() const override { return false; }
  bool showAfterRefresh() const override { return true; }
  int reportNo() const override { return 1; }

 private:
  // Keeps exactly n blocks: reuses those there are, adds what is missing, removes the rest.
  void setBlockCount(int n);
  WeekBlock* blockOf(const QObject* control) const;

  QList<WeekBlock*> m_blocks;
};
