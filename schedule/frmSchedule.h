#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>

#include "schedule/EntryStore.h"
#include "schedule/ScheduleChecks.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RunContext;

// スケジュール詳細: the modal dialog in which one schedule entry of one staff member and day
// is shown, entered, changed, cancelled or deleted.
//
// An opener sets the properties, calls Initialize and shows the dialog modally:
//
//   frmSchedule dlg(ctx, this);
//   dlg.setParentForm(this);          // gets RefreshData() after a save or a delete
//   dlg.setBumonNo(bmno);             // passed on to the customer and deal pickers
//   dlg.setTantoNo(tnno);
//   dlg.setDRYMD(QStringLiteral("20261214"));
//   dlg.setSEQNo(drseq);              // 0, or above the day's last DRSEQ: a new entry
//   dlg.setStartDate(date);
//   dlg.Initialize();
//   ctx.dialogs.exec(dlg);
//
// The edit right is the editor's own: at Initialize it allows changes to the login user's own
// entries and, for a user with the administrator flag, to everyone's. An opener can only
// narrow it (setUpdateFLG(false)); a read-only entry can still be browsed. The sales plan sets
// setOpenedFromPlan(true): the navigation buttons are off and the dialog closes after a save
// or a delete. Screens that cannot link this class open it by name ("frmSchedule" in the form
// registry) and set the same names as Qt properties, then invoke Initialize.
class frmSchedule : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
  Q_PROPERTY(int BumonNo READ BumonNo WRITE setBumonNo)
  Q_PROPERTY(int TantoNo READ TantoNo WRITE setTantoNo)
  Q_PROPERTY(QString DRYMD READ DRYMD WRITE setDRYMD)
  Q_PROPERTY(int SEQNo READ SEQNo WRITE setSEQNo)
  Q_PROPERTY(QDate StartDate READ StartDate WRITE setStartDate)
  Q_PROPERTY(int CustomerNo READ CustomerNo WRITE setCustomerNo)
  Q_PROPERTY(QString CustomerName READ CustomerName WRITE setCustomerName)
  Q_PROPERTY(int AnkenNo READ AnkenNo WRITE setAnkenNo)
  Q_PROPERTY(QString AnkenName READ AnkenName WRITE setAnkenName)
  Q_PROPERTY(bool UpdateFLG READ UpdateFLG WRITE setUpdateFLG)
  Q_PROPERTY(bool CSUpdate READ CSUpdate WRITE setCSUpdate)
  Q_PROPERTY(bool AKUpdate READ AKUpdate WRITE setAKUpdate)
  Q_PROPERTY(bool OpenedFromPlan READ OpenedFromPlan WRITE setOpenedFromPlan)

 public:
  explicit frmSchedule(RunContext& ctx, QWidget* parent = nullptr);
  ~frmSchedule() override;

  QObject* ParentForm() const { return m_parentForm; }
  void setParentForm(QObject* form) { m_parentForm = form; }
  int BumonNo() const { return m_bumonNo; }
  void setBumonNo(int v) { m_bumonNo = v; }
  int TantoNo() const { return m_tantoNo; }
  void setTantoNo(int v) { m_tantoNo = v; }
  QString DRYMD() const { return m_drymd; }
  void setDRYMD(const QString& v) { m_drymd = v; }
  int SEQNo() const { return m_seqNo; }
  void setSEQNo(int v) { m_seqNo = v; }
  QDate StartDate() const { return m_startDate; }
  void setStartDate(const QDate& v) { m_startDate = v; }
  int CustomerNo() const { return m_customerNo; }
  void setCustomerNo(int v) { m_customerNo = v; }
  QString CustomerName() const { return m_customerName; }
  void setCustomerName(const QString& v) { m_customerName = v; }
  int AnkenNo() const { return m_ankenNo; }
  void setAnkenNo(int v) { m_ankenNo = v; }
  QString AnkenName() const { return m_ankenName; }
  void setAnkenName(const QString& v) { m_ankenName = v; }
  // Before Initialize: what the opener allows (true unless narrowed); after it: whether the
  // entry may be changed.
  bool UpdateFLG() const { return m_updateFlg; }
  void setUpdateFLG(bool v) { m_updateFlg = v; }
  bool CSUpdate() const { return m_csUpdate; }
  void setCSUpdate(bool v) { m_csUpdate = v; }
  bool AKUpdate() const { return m_akUpdate; }
  void setAKUpdate(bool v) { m_akUpdate = v; }
  bool OpenedFromPlan() const { return m_openedFromPlan; }
  void setOpenedFromPlan(bool v) { m_openedFromPlan = v; }

  // Prepares the dialog for the properties set before: the lists, the entry at SEQNo (or a
  // blank new one, keeping a customer or deal the opener set) and the enabled state.
  Q_INVOKABLE bool Initialize();

  // The day's highest and lowest DRSEQ as the dialog last read them (0 and 0: no entries).
  int maxSeq() const { return m_maxSeq; }
  int minSeq() const { return m_minSeq; }

  QLabel* lblDate;
  QLineEdit* medStartTime;
  QLineEdit* medEndTime;
  QComboBox* cmbMove_B;
  QComboBox* cmbMove_A;
  QLabel* lblCustomer;
  QPushButton* cmdCustomer;
  QPushButton* cmdCustomerAdd;
  QPushButton* cmdClear;
  QCheckBox* chkContents;
  QLineEdit* txtContents;
  QComboBox* cmbCategory;
  QComboBox* cmbBunrui;
  QLabel* lblStatus;
  QCheckBox* ChkStatus;
  QLineEdit* txtTanto1;
  QLineEdit* txtTanto2;
  QLabel* lblAnken;
  QPushButton* cmdAnken;
  QPushButton* cmdAnkenAdd;
  QPushButton* cmdAnkenClear;
  QPlainTextEdit* txtNotes;
  QPushButton* cmdRevD;
  QPushButton* cmvRev;
  QPushButton* cmdFwd;
  QPushButton* cmdFwdD;
  QLineEdit* txtSEQ;
  QPushButton* cmdUpdate;
  QPushButton* cmdDelete;
  QPushButton* cmdCancel;

 protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  bool frmSchedule_DisplayClear();
  bool frmSchedule_ClearData();
  bool frmSchedule_cmbBunrui_Initialize();
  bool frmSchedule_GetDayReportData_SEQ();
  bool frmSchedule_GetDayReportData();
  QString frmSchedule_GetCSName(int csno);
  QString frmSchedule_GetAKName(int akno);
  QString frmSchedule_GetTantoName(int tnno);
  bool frmSchedule_UpdateData();
  // The entry as the boxes show it now (no original, choices or boxes as shown).
  EntryInput boxInput() const;
  // What a save hands to the store: the boxes with the loaded entry and its boxes as shown.
  EntryInput saveInput() const;
  bool frmSchedule_DeleteData();
  void enableControls();
  void applyContentsState();
  EntryCheckInput checkInput() const;
  std::optional<int> editedSeq();
  void focusField(EntryField field);
  // False, with nothing changed, when the day would leave the range of dates.
  bool moveToDay(int days);
  void showEntryAtSeq();
  void takeShown();
  void refreshParent();
  void unload();

  void cmdUpdate_Click();
  void cmdDelete_Click();
  void cmdCancel_Click();
  void cmdFwd_Click();
  void cmvRev_Click();
  void cmdFwdD_Click();
  void cmdRevD_Click();
  void cmbCategory_Click();
  // Adds the loaded entry's purpose to the purpose list of its category; its index.
  int addKeptPurpose();
  void cmbBunrui_Click();
  void cmdCustomer_Click();
  void cmdCustomerAdd_Click();
  void cmdClear_Click();
  void cmdAnken_Click();
  void cmdAnkenAdd_Click();
  void cmdAnkenClear_Click();
  void normaliseTimeBox(QLineEdit* box);
  // Whether the customer (deal) shown is the loaded entry's, whose row was gone when it was read.
  bool keptGoneCustomer() const;
  bool keptGoneDeal() const;
  // What the editor offers and shows as chosen, as a save finds it again.
  QList<ChoiceAsRead> frmSchedule_Choices() const;
  // After a save refused over a choice changed since: the lists, customer, deal and staff
  // member as stored now, the same names chosen again where they are still offered.
  void frmSchedule_RereadChoices();
  void limitNotes();

  RunContext& m_ctx;
  EntryStore m_store;
  QPointer<QObject> m_parentForm;
  int m_bumonNo = 0;
  int m_tantoNo = 0;
  QString m_drymd;
  int m_seqNo = 0;
  QDate m_startDate;
  int m_customerNo = 0;
  QString m_customerName;
  int m_ankenNo = 0;
  QString m_ankenName;
  bool m_updateFlg = true;
  bool m_csUpdate = false;
  bool m_akUpdate = false;
  bool m_openedFromPlan = false;
  int m_maxSeq = 0;
  int m_minSeq = 0;
  // Set by a save: the next Initialize offers a new entry after the day's last as it reads
  // it then, so an entry another user added meanwhile is never taken for the next one.
  bool m_nextIsNew = false;
  // The entry as it was read: a save updates and a delete removes the row that still holds
  // it, wherever another user's renumbering has moved it. None for a new entry.
  std::optional<EntryRecord> m_loaded;
  // The boxes as they showed the loaded entry, before the user touched them.
  std::shared_ptr<const EntryInput> m_shown;
  // The time boxes' texts then: a time typed that is none (27:15) is a change all the same.
  QString m_shownStartText;
  QString m_shownEndText;
  // The loaded entry's purpose when the purpose list leaves it out (deleted since): offered
  // whenever its category is chosen, so the entry keeps it unless the user chooses another.
  struct KeptPurpose {
    int ctno = 0;
    int key = 0;
    QString name;
    bool deleted = false;
  };
  std::optional<KeptPurpose> m_keptPurpose;
  // Whether the staff member, customer and deal shown were read deleted: a save finds each
  // again as shown (frmSchedule_Choices).
  bool m_tantoDeleted = false;
  bool m_customerDeleted = false;
  bool m_ankenDeleted = false;
  // Whether the loaded entry's customer and deal had no row when it was read (named at
  // opening, kept unless another is chosen).
  bool m_customerGone = false;
  bool m_ankenGone = false;
  QString m_tantoName;
  bool m_unloaded = false;
};
