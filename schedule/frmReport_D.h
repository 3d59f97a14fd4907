#pragma once

#include <QWidget>

#include "shell/Selection.h"

class DateBox;
class DayGrid;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class RunContext;

// 日報: one day of all staff members of a department, a row per staff member divided into 144
// ten-minute slots. A double-click on a name opens that member's day-report list, on a slot
// the entry behind it in the schedule-entry editor; the print hands the day to the report
// output screen. A working screen of the normal menu.
class frmReport_D : public QWidget, public SearchSelectionSource {
  Q_OBJECT
 public:
  explicit frmReport_D(RunContext& ctx, QWidget* parent = nullptr);
  ~frmReport_D() override;

  // Runs the fill again (after a save or a delete in the editor, after a colour change).
  Q_INVOKABLE void RefreshData();

  // The fill: the staff of the selected department with the day's entries; scrolled to 08:00.
  bool frmReport_D_SetCalendarData();
  // A double-click on a cell as the grid numbers them: column 1 the name, 2-145 the slots.
  void spdList_DblClick(int col, int row);

  QComboBox* selectionBumonCombo() const override;
  QComboBox* selectionTantoCombo() const override { return nullptr; }
  SearchSelectionRule selectionRule() const override { return SearchSelectionRule::DepartmentWhenChanged; }

  QLabel* lblSection;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblYMD;
  DateBox* dtpYMD;
  QPushButton* cmdSearch;
  QPushButton* cmdBack;
  QPushButton* cmdNext;
  QPushButton* cmdPrint;
  DayGrid* spdList;
  QStatusBar* stsMain;
  QFrame* linTopLine;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void cmbBumon_Click();
  void dtpYMD_Change();
  void moveDay(QPushButton* clicked, QPushButton* opposite, int days);
  void cmdPrint_Click();
  void openDayList(int row);
  void openEntry(int row, int slot);

  RunContext& m_ctx;
  bool m_filled = false;
  int m_lastRow = -1;  // the cell last double-clicked to open an entry, -1 for none
  int m_lastCol = -1;
  bool m_unloaded = false;
};
