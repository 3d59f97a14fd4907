#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "analysis/PlanBuilder.h"
#include "shell/Selection.h"

class DateBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class SpreadGrid;
class RunContext;
class XlsReport;

// 営業計画: the deals worked on each day of a plan period (the 21st to the 20th), one line per
// deal, customer and staff member, the day's mark in its column, a legend of the marks and
// their counts. A double-click on the deal or the customer opens its editor, on a claimed day
// the schedule entry behind it; an administrator's double-click on a free day books a planned
// visit there. Filter changes empty the grid and the legend until the next search. Opened by
// the analysis menu's 計画.
class frmAZPlan : public QWidget, public SearchSelectionSource {
  Q_OBJECT
 public:
  explicit frmAZPlan(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAZPlan() override;

  // Searches again (after a colour change, or a save or delete in the entry editor).
  Q_INVOKABLE void RefreshData();

  QComboBox* selectionBumonCombo() const override { return cmbBumon; }
  QComboBox* selectionTantoCombo() const override { return cmbTanto; }

  PlanFilter filter() const;
  const PlanBuilder& plan() const { return m_plan; }
  bool loaded() const { return m_loaded; }

  QLabel* lblSection;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblCharge;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblYMD;
  DateBox* dtpYMD;
  QPushButton* cmdBack;
  QPushButton* cmdNext;
  QPushButton* cmdSearch;
  QPushButton* cmdPrint;
  SpreadGrid* spdList;
  QGroupBox* fmeMain;
  QList<QLabel*> lblMark;
  QStatusBar* stsMain;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void frmAZPlan_SearchData(bool keepPosition);
  void frmAZPlan_InitializeGrid();
  bool frmAZPlan_GetCalendarData();
  void frmAZPlan_SetCalendarData();
  void frmAZPlan_SetStatusBar();
  void frmAZPlan_ClearMarks();
  void cmbBumon_Click();
  void filterChanged();
  void cmdSearch_Click();
  void moveMonth(QPushButton* clicked, QPushButton* other, int months);
  void cmdPrint_Click();
  void spdList_DblClick(int col, int row);
  void openEntry(const PlanCell& cell, const QDate& day);
  XlsReport& report();
  static int selectedKey(const QComboBox* cmb);

  RunContext& m_ctx;
  PlanBuilder m_plan;
  bool m_loaded = false;
  bool m_unloaded = false;
  int m_lastRow = 0;
  int m_lastCol = 0;
  std::unique_ptr<XlsReport> m_ownReport;
};
