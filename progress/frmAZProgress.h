#pragma once

#include <QDate>
#include <QList>
#include <QWidget>
#include <memory>

#include "shell/Selection.h"
#include "progress/ProgressCalc.h"

class DateBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class RunContext;
class SpreadGrid;
class XlsReport;
class ProgressChartView;

// The progress screen (進捗): for a department or a staff member and a month, this month's and
// this fiscal year's targets against last year's actuals, and a grid of the month's
// checkpoints with actuals, deal amounts and ratios. The figures come from ProgressCalc.
class frmAZProgress : public QWidget, public SearchSelectionSource {
  Q_OBJECT
 public:
  explicit frmAZProgress(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAZProgress() override;

  QComboBox* selectionBumonCombo() const override { return cmbBumon; }
  QComboBox* selectionTantoCombo() const override { return cmbTanto; }

  // The main refresh; the shell calls it by name after the colours changed.
  Q_INVOKABLE void RefreshData();

  // The main refresh: totals, grid build, month data; shows the result area when complete.
  void frmAZProgress_DispData();
  // Empties the totals and the status text and sets every grid cell to "0".
  void frmAZProgress_ClearData();
  // Shows or hides the result area (totals, 目標設定, grid, charts) as a whole.
  void setResultVisible(bool visible);
  bool resultVisible() const;

  // Writes the two actuals of a grid row and re-sums their month; false when nothing was
  // written (a row header that is no date, or an error already shown). Refused when another
  // user changed the day's row since the refresh read it: the screen is refreshed.
  bool frmAZProgress_EditUpdate(int row);
  // Re-sums the calendar year of the shown month for the chosen staff member.
  bool frmAZProgress_SummaryData();
  // Set by the targets editor's save; read after it closed.
  void setResult(bool value) { m_result = value; }

  // The selection as the figures take it: in reference mode 0 the user's own department and
  // staff member, whatever the lists show.
  ProgressSelection selection() const;
  // The checkpoints of the last grid build.
  const QList<QDate>& checkpoints() const { return m_checkpoints; }
  // The figures of the last main refresh.
  const ProgressSnapshot& snapshot() const { return m_snapshot; }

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
  QPushButton* cmdTotal;
  QPushButton* cmdTarget;
  QGroupBox* fmeUriage;
  QLabel* lblUMTarget_Title;
  QLabel* lblUKTarget_Title;
  QLabel* lblUZResult_Title;
  QLabel* lblUMTarget;
  QLabel* lblUKTarget;
  QLabel* lblUZResult;
  QGroupBox* fmeArari;
  QLabel* lblAMTarget_Title;
  QLabel* lblAKTarget_Title;
  QLabel* lblAZResult_Title;
  QLabel* lblAMTarget;
  QLabel* lblAKTarget;
  QLabel* lblAZResult;
  QGroupBox* fmeCheck;
  QList<QRadioButton*> optValue;  // 0 売上, 1 粗利
  QWidget* fraResult;             // the result area
  QGroupBox* fmeGraph;
  QGroupBox* fmeMonth;
  QGroupBox* fmeSum;
  ProgressChartView* cspMonth;
  ProgressChartView* cspSum;
  SpreadGrid* spdList;
  QStatusBar* stsMain;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool frmAZProgress_GetTotal();
  void frmAZProgress_InitialGrid();
  void frmAZProgress_InitialSpd();
  bool frmAZProgress_GetMonthData();
  void frmAZProgress_CreateGraph_Month();
  void frmAZProgress_CreateGraph_Sum();
  void frmAZProgress_RefreshGraph_Month();
  void frmAZProgress_RefreshGraph_Sum();
  QList<QColor> lineColors() const;
  void fitGridHeight();
  void cmbBumon_Click();
  void spdList_EditMode(int col, int row, bool entering, bool changeMade);
  void spdList_DblClick(int col, int row);
  void cmdPrint_Click();
  XlsReport& report();
  void cmdTotal_Click();
  void cmdTarget_Click();
  void selectionChanged();
  void moveMonth(QPushButton* own, QPushButton* other, int months);
  void optValue_Click(int index);
  QString toolTipOf(int col, int row) const;

  RunContext& m_ctx;
  bool m_loaded = false;
  bool m_layoutLoaded = false;
  bool m_unloaded = false;
  bool m_result = false;
  bool m_stepping = false;  // a month step, which refreshes by itself
  QList<QDate> m_checkpoints;
  ProgressSnapshot m_snapshot;
  // The print's report component while no analysis menu is loaded.
  std::unique_ptr<XlsReport> m_ownReport;
};
