#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "calendar/CalendarCommands.h"
#include "shell/Selection.h"

class DateBox;
class DateLabel;
class DayList;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class RunContext;

// What the monthly view (frmReport_M) and the weekly view (frmReport_W) share: the filter bar
// (department, staff member, date, 検索, the week moves, print), the pop-up menus of an entry
// line and of a date label, the week shown, and the commands on a line or a day.
//
// A view turns a mouse action into a request with the keys read from the line or label it
// concerns (staff member, day, DRSEQ); CalendarCommands carries out the writes through the
// entry store and the clipboard, and the dialogs of the other areas are opened by name. The
// view then refills itself and reports what was done.
class CalendarView : public QWidget, public SearchSelectionSource {
  Q_OBJECT
 public:
  ~CalendarView() override;

  // Reads the shown weeks again and redraws them; called by the entry editor after a save or
  // a delete and by the menus after the colours changed.
  Q_INVOKABLE void RefreshData();

  QComboBox* selectionBumonCombo() const override { return cmbBumon; }
  QComboBox* selectionTantoCombo() const override { return cmbTanto; }

  // The Monday of the first week shown.
  QDate weekStart() const { return m_weekStart; }
  // Whether the day lists are shown (after a search, a week move or a refresh).
  bool detailVisible() const;
  // Whether the pop-up commands that change entries are granted (the edit right).
  bool rights() const { return m_rights; }
  CalendarCommands& commands() { return m_commands; }

  // The item data of the selected entry of a combo; 0 for none.
  static int selectedKey(const QComboBox* cmb);

  QLabel* lblSection;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblCharge;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblYMD;
  DateBox* dtpYMD;
  QPushButton* cmdSearch;
  QPushButton* cmdBack;
  QPushButton* cmdNext;
  QPushButton* cmdPrint;
  QStatusBar* stsMain;

  QMenu* mnuPUSchedule;
  QAction* mnuPUScheduleCS;
  QAction* mnuPUScheduleEdit;
  QAction* mnuPUScheduleDel;
  QAction* mnuPUScheduleHistory;
  QAction* mnuPUScheduleCut;
  QAction* mnuPUScheduleCopy;
  QAction* mnuPUSchedulePaste;
  QMenu* mnuPUSchedule_Day;
  QAction* mnuPUScheduleDel_Day;
  QAction* mnuPUScheduleCut_Day;
  QAction* mnuPUScheduleCopy_Day;
  QAction* mnuPUSchedulePaste_Day;

 protected:
  // formName is the objectName ("frmReport_M"), logName the name in the log ("月報画面"),
  // logWord the word of the command log lines ("月報"), lockNo the lock screen number the
  // customer picker takes for a new entry (1 monthly, 2 weekly).
  CalendarView(RunContext& ctx, const QString& formName, const QString& logName, const QString& logWord, int lockNo,
               QWidget* parent);

  // The steps of the load that both views share: log, week of today, departments, the
  // remembered department and staff member. Each view calls it from its constructor once its
  // grid exists, then shows its first weeks.
  void loadFilters();

  // Reads the weeks from m_weekStart and fills the grid; false when there is nothing to show.
  // Errors are thrown; runFill reports them as the unexpected error of fillProcedure().
  virtual bool fill() = 0;
  virtual QString fillProcedure() const = 0;
  virtual void setDetailVisible(bool visible) = 0;
  // The staff member of a day list or a date label.
  virtual int staffOfList(DayList* list) const = 0;
  virtual int staffOfLabel(DateLabel* label) const = 0;
  // Whether the lists are ready for the open-editor routine.
  virtual bool editorReady() const = 0;
  // The staff member the editor opens for, and the department it gets.
  virtual int editorStaffOfList(DayList* list) const { return staffOfList(list); }
  virtual int editorDepartment(int tnno) const;
  // After a delete or paste: refill, and report the change (the monthly view only after a
  // successful refill).
  virtual bool reportOnlyAfterRefill() const { return true; }
  // Whether 履歴 needs the entry's customer (a deal alone is not enough).
  virtual bool historyNeedsCustomer() const { return false; }
  // Whether day copy and cut first check that the day has entries.
  virtual bool dayCopyNeedsEntries() const { return true; }
  virtual int reportNo() const = 0;
  // Whether a week move needs a staff member shown (the monthly view) and whether a refresh
  // shows the grid again (the weekly view).
  virtual bool moveNeedsStaff() const { return true; }
  virtual bool showAfterRefresh() const { return false; }

  // Sets the Enabled state of every pop-up command but 履歴.
  void setRights(bool rights);
  // The pop-up commands as the rights and the clicked day allow: none for a day outside the
  // range of dates.
  void enableCommands(bool inRange);
  // Runs a fill as the screen's procedures do: the main frame switched off, the hourglass.
  bool runFill();
  // Binds the mouse actions of a day list and a date label to the pop-up menus and commands.
  void bindList(DayList* list);
  void bindLabel(DateLabel* label);

  // The scroll area's content that holds the grid, below the filter bar.
  QWidget* gridHost() const { return m_gridHost; }
  QVBoxLayout* mainLayout() const { return m_layout; }

  void closeEvent(QCloseEvent* event) override;

  RunContext& m_ctx;
  QString m_logName;
  QString m_logWord;
  int m_lockNo;
  QDate m_weekStart;
  bool m_rights = true;
  bool m_loaded = false;
  QPointer<DayList> m_targetList;
  QPointer<DateLabel> m_targetLabel;
  QString m_pasteDate;
  CalendarCommands m_commands;

 private:
  void cmbBumon_Click();
  void cmbTanto_Click();
  void dtpYMD_Change();
  void cmdSearch_Click();
  void moveWeek(QPushButton* own, QPushButton* other, int days);
  void cmdPrint_Click();

  void list_RightClicked(DayList* list, const QPoint& globalPos);
  void list_DoubleClicked(DayList* list);
  void label_RightClicked(DateLabel* label, const QPoint& globalPos);
  void label_DoubleClicked(DateLabel* label);

  void mnuPUScheduleCS_Click();
  void mnuPUScheduleEdit_Click();
  void mnuPUScheduleDel_Click();
  void mnuPUScheduleHistory_Click();
  void mnuPUScheduleDel_Day_Click();

  // Opens the entry editor (mode 1) or the customer picker (mode 2) for the selected line.
  void openEditor(DayList* list, int mode);
  // Entry copy (1), cut (2), paste (3); day copy (4), cut (5), paste (6).
  void menuEntry(int kind);
  void menuDay(int kind);
  // The lines the grid shows for each entry of the staff member's day, in their order.
  QList<QStringList> shownDay(int tnno, const QString& day) const;
  // After a request refused because what the view showed has changed: the view reads again.
  void readAgainIfStale();
  // After a successful delete or paste: refill and report.
  void afterChange(const QString& message, const QString& tag, int tnno, const QString& day);

  QVBoxLayout* m_layout;
  QWidget* m_gridHost;
  QString m_formName;
  bool m_unloaded = false;
};
