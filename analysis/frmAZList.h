#pragma once

#include <QWidget>
#include <memory>

#include "analysis/AnalysisList.h"
#include "shell/Selection.h"

class DateBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class SpreadGrid;
class RunContext;
class XlsReport;

// 一覧: the minutes each staff member spent per customer, category, purpose and deal over a
// range of days, for a department and a staff member. The search runs once at load; after
// that a change of a filter empties the grid until the next 検索, so the detail (a
// double-click on a line), the CSV save and the print always act on the filters that made
// the grid. Opened by the analysis menu's 一覧.
class frmAZList : public QWidget, public SearchSelectionSource {
  Q_OBJECT
 public:
  explicit frmAZList(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAZList() override;

  // Applies the colours of the colour table to the grid again; does not search again.
  Q_INVOKABLE void RefreshData();

  QComboBox* selectionBumonCombo() const override { return cmbBumon; }
  QComboBox* selectionTantoCombo() const override { return cmbTanto; }

  // The filter of the lists and dates the screen shows, for the user logged in.
  AnalysisFilter filter() const;
  bool loaded() const { return m_loaded; }

  // Rows filled before the first screen of them is shown while the rest is still read.
  static constexpr int kFirstScreenRows = 60;

  QLabel* lblSection;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblCharge;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblYMD;
  DateBox* dtpFrom;
  QLabel* lblArrow;
  DateBox* dtpTo;
  QPushButton* cmdSearch;
  QPushButton* cmdCSV;
  QPushButton* cmdPrint;
  SpreadGrid* spdList;
  QStatusBar* stsMain;

 signals:
  // The first screen of rows of a fill is drawn (the rest may still be read).
  void firstRowsShown();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void frmAZList_InitializeGrid();
  bool frmAZList_MakeGrid();
  void showFirstRows();
  void cmbBumon_Click();
  void filterChanged();
  void cmdSearch_Click();
  void cmdCSV_Click();
  void cmdPrint_Click();
  void spdList_DblClick(int col, int row);
  XlsReport& report();
  static int selectedKey(const QComboBox* cmb);

  RunContext& m_ctx;
  bool m_loaded = false;
  bool m_unloaded = false;
  std::unique_ptr<XlsReport> m_ownReport;
};
