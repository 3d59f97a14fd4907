#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

#include "analysis/NamedList.h"
#include "analysis/SearchConditionStore.h"
#include "schedule/EntryStore.h"

class DateBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RunContext;

// 検索条件編集: the login user's saved search conditions of the statistics screen. It loads
// one into its fields, adds, updates and deletes them, and hands the conditions its fields
// show back to the caller with 反映.
//
// The caller sets plngBumon, plngTanto, pdatYMDFrom, pdatYMDTo and plngselectDVPseq, shows it
// modally (it loads when first shown, or when the caller calls Initialize) and, when pblnRet
// is true afterwards, reads the five back; they stay readable after the dialog has closed.
// Other screens open it by name ("frmAZCSearchEdit") with the same names as Qt properties.
// Under reference mode 0 the department and staff member are always the login user's own.
class frmAZCSearchEdit : public QDialog {
  Q_OBJECT
  Q_PROPERTY(bool pblnRet READ pblnRet)
  Q_PROPERTY(int plngBumon READ plngBumon WRITE setPlngBumon)
  Q_PROPERTY(int plngTanto READ plngTanto WRITE setPlngTanto)
  Q_PROPERTY(QDate pdatYMDFrom READ pdatYMDFrom WRITE setPdatYMDFrom)
  Q_PROPERTY(QDate pdatYMDTo READ pdatYMDTo WRITE setPdatYMDTo)
  Q_PROPERTY(int plngselectDVPseq READ plngselectDVPseq WRITE setPlngselectDVPseq)

 public:
  explicit frmAZCSearchEdit(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAZCSearchEdit() override;

  bool pblnRet() const { return m_ret; }
  int plngBumon() const { return m_values.bmno; }
  void setPlngBumon(int v) { m_values.bmno = v; }
  int plngTanto() const { return m_values.tnno; }
  void setPlngTanto(int v) { m_values.tnno = v; }
  QDate pdatYMDFrom() const { return m_values.from; }
  void setPdatYMDFrom(const QDate& v) { m_values.from = v; }
  QDate pdatYMDTo() const { return m_values.to; }
  void setPdatYMDTo(const QDate& v) { m_values.to = v; }
  int plngselectDVPseq() const { return m_values.pseq; }
  void setPlngselectDVPseq(int v) { m_values.pseq = v; }

  // The form's load: fills the lists and shows the caller's conditions. Runs once.
  Q_INVOKABLE void Initialize();

  // The saved condition picked or last saved (0: none).
  int selectedScid() const { return m_scid; }

  QLabel* lblSearchC;
  QComboBox* cmbAZCSearchC;
  QLabel* lblBumon;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblTanto;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblYMD;
  DateBox* dtpFrom;
  QLabel* lblArrow;
  DateBox* dtpTo;
  QLabel* lblDVPT;
  QComboBox* cmbDVPT;
  QPushButton* cmdLoad;
  QPushButton* cmdSearch;
  QPushButton* cmdAdd;
  QPushButton* cmdUpdate;
  QPushButton* cmdDel;
  QPushButton* cmdClose;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void frmAZCSearchEdit_Initialize();
  bool frmAZCSearchEdit_fnAddCheck(SaveMode mode);
  void frmAZCSearchEdit_sbSetData();
  void frmAZCSearchEdit_sbSearchDataSet(int scid);
  void frmAZCSearchEdit_sbDataClear();
  void frmAZCSearchEdit_sbSearchChk();
  void frmAZCSearchEdit_sbDataVisible(bool visible);
  void frmAZCSearchEdit_sbCmdEnabled(bool enabled);
  void cmbAZCSearchC_Click(int index);
  void cmbBumon_Click();
  void cmdSearch_Click();
  void cmdLoad_Click();
  void cmdAdd_Click();
  void cmdUpdate_Click();
  void cmdDel_Click();
  void logAction(const QString& caption, const QString& name);
  // The department, staff member and pattern as the boxes show them, for a save to find again.
  QList<ChoiceAsRead> choices() const;
  // After a save refused for one of them: the boxes read again, keeping what is still offered.
  void rereadChoices();
  // After a save or delete refused for the condition changed or deleted since it was read.
  void afterRecordChange(SaveActionResult result);

  RunContext& m_ctx;
  SearchConditionStore m_store;
  bool m_ret = false;
  SearchCondition m_values;
  int m_scid = 0;  // MlngSCID
  // The condition loaded last, with the values that could not be read.
  std::optional<StoredCondition> m_loaded;
  // Its row as read then, for an update or delete to confirm.
  RecordAsRead m_asRead;
  bool m_formLoaded = false;
  bool m_unloaded = false;
  bool m_loading = false;
  bool m_busy = false;
  bool m_fieldsShown = true;
};
