#pragma once

#include <QHash>
#include <QList>
#include <QWidget>
#include <memory>

#include "customers_deals/DealList.h"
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

// 案件一覧: the working screen of deals, opened by the normal menu's 案件. Lists the deals of a
// department or staff member with the amounts of their applied estimates, by customer name,
// order months, likelihood and the deleted flag. Six facts of a deal (name, staff member, the
// two months, likelihood, last visit) are changed right in the grid: each change is written
// at once under the deal-list lock and the row then shows what is stored. Opens the deal
// editor, a deal's activity history, the CSV save and the print.
class frmAKList : public QWidget, public SearchSelectionSource, public screen_parts::ListFrame {
  Q_OBJECT
 public:
  explicit frmAKList(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAKList() override;

  // Sets the grid up again (colours and lists) and searches, without a message.
  Q_INVOKABLE void RefreshData();
  // The search; false when it failed (the unexpected-error message was shown).
  bool frmAKList_Indication();

  QComboBox* selectionBumonCombo() const override { return cmbBumon; }
  QComboBox* selectionTantoCombo() const override { return cmbTanto; }
  SearchSelectionRule selectionRule() const override { return SearchSelectionRule::DeletedStaffAsNone; }

  DealListFilter filter() const;
  bool loaded() const { return m_loaded; }
  // The staff entries of column 3: the text shown and the staff number, "指定なし" (0) first.
  QStringList staffEntries() const { return m_staffTexts; }

  // Beside the controls every list has (screen_parts::ListFrame):
  QLabel* lblYMD;
  DateBox* dtpFrom;
  QLabel* lblMark;
  DateBox* dtpTo;
  QLabel* lblKakudo;
  QList<QCheckBox*> chkKakudo;  // G, A, B, C, D, NG, "-" (objectName chkKakudo0 .. chkKakudo6)
  QCheckBox* chkDelAKShow;

 signals:
  // The first screen of a search's rows is on view (the rest may still be read).
  void firstRowsShown();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void frmAKList_InitializeGrid();
  bool frmAKList_CreateSpreadComboBoxTanto();
  void showRow(int row, const DealListRow& deal);
  QStringList rowTexts(const DealListRow& deal) const;
  void fillTanto();
  void cmbBumon_Click();
  void cmbTanto_Click();
  void chkDelChargeShow_Click();
  void filterChanged();
  void cmdSearch_Click();
  void openEditor(int akno, int col, int row);
  void spdList_EditMode(int col, int row, bool entering, bool changeMade);
  void spdList_DblClick(int col, int row);
  void spdList_RightClick(int col, int row, const QPoint& globalPos);
  void mnuPUScheduleHistory_Click();
  void cmdCSV_Click();
  void cmdPrint_Click();
  XlsReport& report();

  RunContext& m_ctx;
  bool m_loaded = false;
  bool m_unloaded = false;
  bool m_writing = false;
  QStringList m_staffTexts;       // column 3's list
  QHash<QString, int> m_staffNo;  // entry text -> TNNO
  QHash<int, QString> m_staffText;  // TNNO -> entry text
  QHash<int, QString> m_staffName;  // TNNO -> name as read, for the write's check
  bool m_staffWithDeleted = false;  // column 3 offers deleted members too
  // AKNO -> the deal's row as read (DealListRow::values), for the write's check: a list of
  // values is cheap to hold and to free for each of tens of thousands of rows.
  QHash<int, QVariantList> m_shown;
  std::unique_ptr<XlsReport> m_ownReport;
};
