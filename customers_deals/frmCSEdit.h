#pragma once

#include <QDialog>
#include <optional>

#include "core/StoredDate.h"
#include "customers_deals/CustomerStore.h"
#include "schedule/EntryPickers.h"

enum class SaveActionResult;

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RunContext;

// 顧客編集: one customer (a row of M_CS) created, changed or deleted, with the post-code
// lookup that fills the first address line. Saves and deletes take the lock of screen 3 for
// the moment of writing. An opener sets CSNO (0: a new customer) and, for a new customer,
// BMNO and TNNO (both 0: the remembered department and staff member), calls DspData and runs
// the dialog modally; saved() and outcome() then tell what happened (EntryPickers::editCustomer).
class frmCSEdit : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int CSNO READ CSNO WRITE setCSNO)
  Q_PROPERTY(int BMNO READ BMNO WRITE setBMNO)
  Q_PROPERTY(int TNNO READ TNNO WRITE setTNNO)

 public:
  explicit frmCSEdit(RunContext& ctx, QWidget* parent = nullptr);
  ~frmCSEdit() override;

  int CSNO() const { return m_csno; }
  void setCSNO(int v) { m_csno = v; }
  int BMNO() const { return m_bmno; }
  void setBMNO(int v) { m_bmno = v; }
  int TNNO() const { return m_tnno; }
  void setTNNO(int v) { m_tnno = v; }

  Q_INVOKABLE void DspData();
  // The customer saved (its number, the name as typed); none unless a save succeeded.
  std::optional<EntryPick> saved() const { return m_saved; }
  EntryEditOutcome outcome() const { return m_outcome; }

  // The input check; on a failure the warning is shown and the focus put in the box.
  bool frmCSEdit_InputCheck();

  QLabel* lblCSCD;
  QLineEdit* txtCSCD1;
  QLabel* Label2;
  QLineEdit* txtCSCD2;
  QLabel* lblCSName;
  QLineEdit* txtCSName;
  QLabel* lblCSNameR;
  QLineEdit* txtCSNameR;
  QLabel* lblBumon;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblTanto;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblPostNo;
  QLineEdit* txtPostNo;
  QPushButton* cmdPost;
  QLabel* lblAddress1;
  QLineEdit* txtAddress1;
  QLabel* lblAddress2;
  QLineEdit* txtAddress2;
  QLabel* lblTelNo;
  QLineEdit* txtTelNo;
  QLabel* lblFaxNo;
  QLineEdit* txtFaxNo;
  QLabel* lblEmail;
  QLineEdit* txtEmail;
  QLabel* lblRank;
  QComboBox* cmbRank;
  QLabel* lblKAKE;
  QLineEdit* txtKAKE;
  QLabel* lblCLSDAY;
  QComboBox* cmbCLSDAY;
  QLabel* lblCOLDAY;
  QComboBox* cmbCOLDAY;
  QPushButton* cmdUpdate;
  QPushButton* cmdDelete;
  QPushButton* cmdCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void frmCSEdit_Initialize();
  CustomerInput input() const;
  QLineEdit* boxOf(CustomerField field) const;
  void cmbBumon_Click();
  void cmdPost_Click();
  void cmdUpdate_Click();
  void cmdDelete_Click();
  bool writeWent(SaveActionResult result);
  // After a save refused because the customer changed since: the boxes as stored now.
  void reread();
  // After a save refused over a staff member changed since.
  void rereadStaff();

  RunContext& m_ctx;
  int m_csno = 0;
  int m_bmno = 0;
  int m_tnno = 0;
  bool m_loadedDeleted = false;
  // The customer as read and as the boxes showed it: the save confirms the one and writes
  // only what the user changed since the other.
  RecordEdit m_edit;
  // The boxes as they showed the stored customer: a box left so is not checked on save.
  std::optional<CustomerInput> m_shownInput;
  // Stored values the boxes show otherwise, said once the record is read.
  UnshownValues m_unshown;
  bool m_filling = false;
  // The customer was stored without a code or sub-number: its blank box may stay blank.
  bool m_codeMayBeBlank = false, m_codeSubMayBeBlank = false;
  std::optional<EntryPick> m_saved;
  EntryEditOutcome m_outcome = EntryEditOutcome::None;
  bool m_unloaded = false;
};
