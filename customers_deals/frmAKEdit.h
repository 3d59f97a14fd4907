#pragma once

#include <QDialog>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/StoredDate.h"
#include "customers_deals/DealStore.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateSeams.h"
#include "schedule/EntryPickers.h"

class DateBox;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class RunContext;
class SpreadGrid;

// 案件編集: one deal (a row of M_AK) created or changed together with its estimate list
// (T_AKES), the estimate documents of the list held in the editor's own cache until the deal
// is saved. The list's pop-up menu adds and removes estimate rows, opens the estimate sheet
// (見積書) and hands a row to the estimate workbook (起動), both through estimates/EstimateSeams.h.
// Saves and deletes take the deal lock (WRTNNO 0, screen 4) for the moment of writing; a save
// is one transaction (customers_deals/DealStore.h). An opener sets AKNO (0: a new deal),
// BMNO, TNNO, CSNO and CSNAME, calls Initialize and runs the dialog modally; saved() and
// outcome() then tell what happened (EntryPickers::editDeal).
class frmAKEdit : public QDialog, public DealEstimateHost {
  Q_OBJECT
  Q_PROPERTY(int AKNO READ getAKNO WRITE setAKNO)
  Q_PROPERTY(int BMNO READ BMNO WRITE setBMNO)
  Q_PROPERTY(int TNNO READ TNNO WRITE setTNNO)
  Q_PROPERTY(int CSNO READ CSNO WRITE setCSNO)
  Q_PROPERTY(QString CSNAME READ CSNAME WRITE setCSNAME)

 public:
  explicit frmAKEdit(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAKEdit() override;

  int getAKNO() const { return m_akno; }
  void setAKNO(int v) { m_akno = v; }
  int BMNO() const { return m_bmno; }
  void setBMNO(int v) { m_bmno = v; }
  int TNNO() const { return m_tnno; }
  void setTNNO(int v) { m_tnno = v; }
  int CSNO() const { return m_csno; }
  void setCSNO(int v) { m_csno = v; }
  QString CSNAME() const { return m_csname; }
  void setCSNAME(const QString& v) { m_csname = v; }

  Q_INVOKABLE void Initialize();
  // The deal saved (its number, the name as typed); none unless a save went through.
  std::optional<EntryPick> saved() const { return m_saved; }
  EntryEditOutcome outcome() const { return m_outcome; }
  bool loaded() const { return m_loaded; }

  // The save of the update button (closes the editor when it went through, unless the next
  // visit it asked for could not be booked: the editor stays open for the 更新 that books it).
  void cmdUpdate_Click();
  void cmdDelete_Click();
  // The estimate list's rate rule for a left cell: column 5 from columns 3 and 4.
  void spdList_LeaveCell(int col, int row);
  void frmAKEdit_SearchSEQ();

  // DealEstimateHost
  QWidget* hostWidget() override { return this; }
  int dealNo() const override { return m_akno; }
  QString dealName() const override;
  int customerNo() const override { return m_csno; }
  QString customerName() const override;
  int rowCount() const override;
  int activeRow() const override;
  QString cellText(int row, int column) const override;
  std::optional<int> activeEstimateNo() const override;
  void setActiveEstimateNo(int akesno) override;
  void writeActiveTotals(qint64 uriage, qint64 arari, qint64 arariRate) override;
  EstimateCache& estimateCache() override { return m_cache; }
  DealSaveOutcome saveWithoutClosing() override;
  void excelInit(const QList<ReturnedEstimateRow>& rows) override;
  bool hasUnsavedChanges() const override;
  std::optional<EstimateRowAsRead> rowAsRead(int row) const override;
  void readEstimateListAgain() override;
  bool takesReturn(const ReturnedEstimateRow& row) override;

  QLabel* lblAKName;
  QLineEdit* txtAKName;
  QLabel* lblBumon;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblTanto;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblCustomer;
  QLineEdit* txtCustomer;
  QPushButton* cmdCustomer;
  QPushButton* cmdCustomerClear;
  QLabel* lblJCYM;
  DateBox* dtpJCYM;
  QLabel* lblURYM;
  DateBox* dtpURYM;
  QLabel* lblKakudo;
  QComboBox* cmbKakudo;
  QLabel* lblKakudo_Old;
  QComboBox* cmbKakudo_Old;
  QLabel* lblLVYMD;
  DateBox* dtpLVYMD;
  QLabel* lblNVYMD;
  DateBox* dtpNVYMD;
  QLabel* lblDLYMD;
  DateBox* dtpDLYMD;
  QLabel* lblAKESSEQTitle;
  QLabel* lblAKESSEQ;
  QLabel* lblList;
  SpreadGrid* spdList;
  QPushButton* cmdUpdate;
  QPushButton* cmdDelete;
  QPushButton* cmdCancel;
  QMenu* mnuAKEdit;
  QAction* mnuAKEditAdd;
  QAction* mnuAKEditDel;
  QAction* mnuAKEditBoot;
  QAction* mnuAKEditES;

 protected:
  void done(int result) override;

 private:
  void frmAKEdit_Initialize();
  void frmAKEdit_GetData(bool list, bool fields);
  void fillList(const QList<DealEstimateRow>& rows, std::optional<int> applied);
  // Shows a stored row's cells in a grid row (the applied mark and SEQ stay).
  void showStoredRow(int row, const DealEstimateRow& r);
  // The texts a stored row shows, by column (index column - 1; the applied mark and SEQ empty).
  static QStringList storedCells(const DealEstimateRow& r);
  // A grid row's cells as the editor compares them (an amount by its value).
  QStringList rowCells(int row) const;
  // Whether a grid row holds what is not stored: cells changed since the editor last held the
  // stored row of its SEQ, an added row, or an estimate the sheet changed (or has open).
  bool rowEdited(int row) const;
  // What the editor holds as stored for row `seq` becomes `cells` (the applied mark stays).
  void setCleanRow(int seq, const QStringList& cells);
  // After the list was read again as stored: what it shows is no change of the user's.
  void listReadAgain();
  // Whether a row shows an estimate that the sheet changed and the deal save has not stored.
  bool sheetEditsShown() const;
  // What a reread of the list and the estimates loses of the sheet's work (the rows whose
  // estimate the sheet made or changed and no save stored), for the message that announces
  // it; empty when nothing. withSheetEditsLost adds it to a refusal.
  QString sheetEditsLostText() const;
  QString withSheetEditsLost(const QString& refusal) const;
  // The estimates are read again with the list: a document another user stored since is never
  // written over by the copy held here, and a row's figures never part from its estimate.
  void forgetEstimates();
  // The grid row read as stored row `akesseq` (column 8); 0 when none is.
  int gridRowOf(int akesseq) const;
  // A row's estimate key (hidden column): stored number or temporary key; none when empty.
  std::optional<int> estimateKey(int row) const;
  // Sets the key; 見積書№ shows it only when it is a stored number.
  void setEstimateKey(int row, const QString& key);
  void cmbBumon_Click();
  void cmdCustomer_Click();
  void spdList_ButtonClicked(int col, int row, int value);
  void spdList_RightClick(int col, int row, const QPoint& globalPos);
  void mnuAKEditAdd_Click();
  void mnuAKEditDel_Click();
  void mnuAKEditBoot_Click();
  void mnuAKEditES_Click();
  bool rowCommandAllowed();
  void openEstimateSheet();
  void updateCommands();
  bool frmAKEdit_InputCheck();
  DealInput input() const;
  // The save of both roads: lock, one transaction, lock released, the planned visit, the
  // message and log line. `closing`: the update button's save (input check, caption as it stands).
  DealSaveOutcome save(bool closing);
  // After a save refused because the deal changed since: fields and list as stored now.
  void reread();
  // The deal's staff member and customer as stored, shown as the editor shows them when it
  // opens: one the lists leave out, deleted or gone is kept, named in `unshown`.
  void showStoredChoices(const DealRecord& r, UnshownValues& unshown);
  // After a failed booking: the staff member and customer as stored now, so that one deleted,
  // gone or renamed since the opening is shown and booked as one that was so at opening.
  void readStoredChoicesAgain();
  // Books the planned next visit the save stored; false after its warning.
  bool bookNextVisit(const DealInput& in, const std::optional<ChoiceAsRead>& staffKept, int akno);
  void unload();

  RunContext& m_ctx;
  int m_akno = 0;
  int m_bmno = 0;
  int m_tnno = 0;
  int m_csno = 0;
  QString m_csname;
  bool m_loaded = false;
  bool m_filling = false;
  bool m_unloaded = false;
  EstimateCache m_cache;
  // The estimate list and the deal row as read or last saved, which the save compares with
  // what is stored.
  QList<DealEstimateRow> m_loadedList;
  // Stored dates the boxes could not show, said once when the editor opens.
  UnshownValues m_unshown;
  RecordAsRead m_loadedRecord;
  // The deal was deleted or removed by someone else: nothing is saved any more, and the
  // editor closes once the estimate screens that asked for the save are done.
  bool m_goneElsewhere = false;
  // The boxes and the estimate list as they showed the deal when it was read or last saved;
  // taken again for what a read shows anew (the list, the fields or one returned row).
  std::shared_ptr<const DealInput> m_shown;
  void retakeShown(bool list, bool fields);
  void retakeShownRow(int row);
  // What the editor showed when it last held what is stored, and whether the estimate sheet
  // changed an estimate since (its edits live in the cache, not in the fields).
  struct EditState {
    QStringList fields;
    QList<QStringList> rows;  // the cells of each row, columns 1 to the key
    bool operator==(const EditState&) const = default;
  };
  EditState editState() const;
  EditState m_cleanState;
  // The estimates (cache keys) the sheet changed since the editor last held what is stored,
  // and the number of saves, which tells a save from the sheet (ブックに保存) that stored them.
  QSet<int> m_sheetEdits;
  int m_saveCount = 0;
  // While the estimate sheet is open, the row it belongs to (the estimate screens' active
  // row); 0 once a reload of the list has taken that row away.
  bool m_sheetOpen = false;
  int m_sheetRow = 0;
  // The customer was picked in this editor (not the stored deal's own).
  bool m_customerPicked = false;
  // The stored deal's own customer was read flagged deleted, or with no row: the deal keeps it,
  // and its visit is refused as for one deleted since.
  bool m_csKept = false;
  // The stored deal's own staff member, kept while the list cannot show him (deleted, another
  // office, no row): the next visit is booked for him.
  std::optional<ChoiceAsRead> m_keptStaff;
  ChoiceAsRead keptStaff(int tnno) const;
  // A booking of the next visit failed at a save of this editor: the editor stays open, and its
  // next 更新 books it even with nothing changed (or warns again), as the warning says.
  bool m_visitPending = false;
  // The staff member and customer the editor offered and the save finds again; and, after a
  // save refused over one of them, the lists and the customer as stored now.
  QList<ChoiceAsRead> choices(const DealInput& in) const;
  void rereadChoices();
  std::optional<EntryPick> m_saved;
  EntryEditOutcome m_outcome = EntryEditOutcome::None;
};

// The deal editor as EntryPickers::editDeal opens it: req.ankenNo (0 new), req.bumonNo and
// req.tantoNo preset, req.customerNo / customerName the customer of a new deal.
std::optional<EntryPick> PNX_EditDeal(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                      EntryEditOutcome* outcome = nullptr);
