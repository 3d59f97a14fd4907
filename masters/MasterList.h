#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

class MasterEdit;
class QHBoxLayout;
class QPushButton;
class QStatusBar;
class RunContext;
class SpreadGrid;
class XlsReport;

// The list screen of the master screen frame: filters, 検索, 追加, the print button, a read-only
// grid whose rows open the master's modal editor on a double-click, and a status bar. A master's
// list is a small subclass that adds its filter controls to filterBar(), then calls open(),
// and supplies its rows, its editor's keys and its print:
//
//   frmBMList::frmBMList(RunContext& ctx, QWidget* parent)
//       : MasterList(ctx, "frmBMList", "部門一覧画面", "部門一覧", DispNo::Department, parent) {
//     ... cmbZigyou, cmbBumon, chkDelBumon into filterBar() ...
//     open();
//   }
//
// What the frame does: logs "<screen> LOAD" when made and "<screen> UNLOAD" when closed; loads
// the layout ssf/<form>.json and the colours (RefreshData again after a colour change);
// 検索 fills the grid and says so when nothing matched; 追加 and a double-click open the editor
// modally (through ctx.dialogs) and reload when it saved or deleted (the update flag the editor
// sets); after a double-click edit the row is selected again (reselect); the print button asks
// PNX_OutputCheck with the list's lock screen number, then prints on the management menu's
// XlsManage.
class MasterList : public QWidget {
  Q_OBJECT
 public:
  ~MasterList() override;

  // Applies the grid colours again (after the colour settings changed); reads nothing.
  Q_INVOKABLE void RefreshData();

  // Set by the editor after a save or a delete; cleared before the editor is shown.
  bool updateFlag() const { return m_updateFlag; }
  void setUpdateFlag(bool value) { m_updateFlag = value; }

  // Fills the grid with the filters as they stand; false after an error (already shown).
  bool GetData();
  // Makes the row (from 1) the grid's selected row.
  void selectRow(int row);
  int selectedRow() const;

  QString formName() const { return objectName(); }

  SpreadGrid* spdList;
  QPushButton* cmdSerach;
  QPushButton* cmbAdd;
  QPushButton* cmdPrint;
  QStatusBar* stsMain;

 protected:
  // screen: the name of the log lines ("部門一覧画面"); title: the window title; dispno: the lock
  // screen number the print checks.
  MasterList(RunContext& ctx, const QString& formName, const QString& screen, const QString& title, int dispno,
             QWidget* parent);

  // Filter controls go here, left of the buttons.
  QHBoxLayout* filterBar() { return m_filters; }
  // A further button of the list, right of 追加.
  void addButton(QPushButton* button);
  // The end of the opening: the grid is prepared and the list loaded.
  void open();
  // A watched filter changed: the grid empties until the next search.
  void clearList();

  // The rows of the list's query, each as its column texts; errors are thrown.
  virtual QList<QStringList> readRows() = 0;
  // The master's print with the filters as they stand.
  virtual void print(XlsReport& xls) = 0;
  // A new editor of the master (its opening runs here).
  virtual MasterEdit* newEditor() = 0;
  // The keys 追加 passes.
  virtual void setAddKeys(MasterEdit&) {}
  // The keys of a grid row; false when the row holds no record (the editor then adds).
  virtual bool setRowKeys(MasterEdit& editor, int row) = 0;
  // Selects a row again after the editor saved the record of clickedRow and the list was
  // reloaded. By default: the clicked row when the row count is unchanged, else row 1.
  virtual void reselect(MasterEdit& editor, int rowsBefore, int clickedRow);
  // The list was loaded again after the editor saved or deleted (either way it was opened).
  virtual void reloadedAfterEdit() {}
  // The rows are in the grid (redraw still off): sizes that follow the texts go here.
  virtual void rowsFilled() {}

  // The report component of the prints: the management menu's, or the screen's own while no
  // menu is loaded.
  XlsReport& reportComponent();

  void closeEvent(QCloseEvent* event) override;

  RunContext& m_ctx;

 private:
  void initializeGrid();
  void cmdSerach_Click();
  void cmbAdd_Click();
  void spdList_DblClick(int col, int row);
  void cmdPrint_Click();
  // Shows the editor modally; true when it saved or deleted.
  bool runEditor(MasterEdit& editor);

  QString m_screen;
  int m_dispno;
  QHBoxLayout* m_filters;
  QHBoxLayout* m_buttons;
  bool m_updateFlag = false;
  bool m_unloaded = false;
  std::unique_ptr<XlsReport> m_ownXls;
};

// A field that takes a number: the number, or 0 with ok false.
int PNX_CellNumber(const QString& text, bool* ok = nullptr);
