#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "customers_deals/CustomerListQuery.h"
#include "customers_deals/ScreenParts.h"
#include "shell/Selection.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class RunContext;
class SpreadGrid;
class XlsReport;

// 顧客一覧: the working screen of customers, opened by the normal menu's 顧客. Lists the
// customers by department, staff member, part of the name, rank and the deleted flag; adds
// and changes customers through the customer editor, opens a customer's activity history,
// saves the list as CSV and prints it. The search runs once at load; after that every change
// of a filter empties the grid until the next 検索, so the print and the CSV always act on
// the filters that made the grid.
class frmCSList : public QWidget, public SearchSelectionSource, public screen_parts::ListFrame {
  Q_OBJECT
 public:
  explicit frmCSList(RunContext& ctx, QWidget* parent = nullptr);
  ~frmCSList() override;

  // The search again, without a message for an empty result (the colours are applied anew).
  Q_INVOKABLE void RefreshData();
  // The search; false when it failed (the unexpected-error message was shown).
  bool frmCSList_Indication();

  QComboBox* selectionBumonCombo() const override { return cmbBumon; }
  QComboBox* selectionTantoCombo() const override { return cmbTanto; }
  SearchSelectionRule selectionRule() const override { return SearchSelectionRule::KeepWhenNamePreset; }

  // The filter of the controls, as the search and the print use it.
  CustomerListFilter filter() const;
  bool loaded() const { return m_loaded; }

  // Beside the controls every list has (screen_parts::ListFrame):
  QLabel* lblRank;
  QList<QCheckBox*> chkRank;  // A, B, C, D, "-" (objectName chkRank0 .. chkRank4)
  QCheckBox* chkDelCSShow;

 signals:
  // The first screen of a search's rows is on view (the rest may still be read).
  void firstRowsShown();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void cmbBumon_Click();
  void chkDelChargeShow_Click();
  void filterChanged();
  void cmdSearch_Click();
  void cmdAdd_Click();
  void spdList_DblClick(int col, int row);
  void spdList_RightClick(int col, int row, const QPoint& globalPos);
  void mnuPUScheduleHistory_Click();
  void cmdCSV_Click();
  void cmdPrint_Click();
  void fillTanto();
  XlsReport& report();

  RunContext& m_ctx;
  bool m_loaded = false;
  bool m_unloaded = false;
  std::unique_ptr<XlsReport> m_ownReport;
};
