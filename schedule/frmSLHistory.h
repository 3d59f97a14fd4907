#pragma once

#include <QDialog>

class HistoryGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RunContext;

// 営業日報履歴: the schedule entries of a customer, a deal and optionally one staff member,
// newest first, each with its notes in full; cancelled entries are never listed. The filters
// can be changed and searched again; the customer and deal come from the pickers of the
// customers-and-deals area (PNX_EntryPickers, schedule/EntryPickers.h; while none is
// registered their buttons stay disabled). The dialog only reads.
//
// An opener sets BMNO, TNNO (0: the blank entry), CSNO and AKNO (0: none), calls Initialize
// and shows it modally; screens that cannot link it open it by name ("frmSLHistory") with the
// same names as Qt properties. In reference mode 0 it shows the login user's entries only.
class frmSLHistory : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int BMNO READ BMNO WRITE setBMNO)
  Q_PROPERTY(int TNNO READ TNNO WRITE setTNNO)
  Q_PROPERTY(int CSNO READ CSNO WRITE setCSNO)
  Q_PROPERTY(int AKNO READ AKNO WRITE setAKNO)

 public:
  explicit frmSLHistory(RunContext& ctx, QWidget* parent = nullptr);
  ~frmSLHistory() override;

  int BMNO() const { return m_bmno; }
  void setBMNO(int v) { m_bmno = v; }
  int TNNO() const { return m_tnno; }
  void setTNNO(int v) { m_tnno = v; }
  int CSNO() const { return m_csno; }
  void setCSNO(int v) { m_csno = v; }
  int AKNO() const { return m_akno; }
  void setAKNO(int v) { m_akno = v; }

  // Selects the department and staff member, shows the customer and deal names and searches.
  Q_INVOKABLE void Initialize();

  // The search with the filters the dialog shows now.
  bool frmSLHistory_GetData();
  static QStringList frmSLHistory_SplitNotes(const QString& notes);
  static QStringList frmSLHistory_LineSplit(const QString& paragraph);
  QString frmSLHistory_GetCSName(int csno);
  QString frmSLHistory_GetAKName(int akno);

  QLabel* lblSection;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblChargeName;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblCSName;
  QLabel* lblCustomer;
  QPushButton* cmdCustomer;
  QPushButton* cmdClear;
  QLabel* Label1;
  QLabel* lblAnken;
  QPushButton* cmdAnken;
  QPushButton* cmdAnkenClear;
  QPushButton* cmdSearch;
  QPushButton* cmdClose;
  HistoryGrid* mfgMain;

 protected:
  void done(int result) override;

 private:
  void frmSLHistory_InitializeGrid();
  void cmbBumon_Click();
  void filterChanged();
  void cmdSearch_Click();
  void cmdCustomer_Click();
  void cmdAnken_Click();
  void setCustomer(int csno, const QString& name);
  void setDeal(int akno, const QString& name);
  int selectedKey(QComboBox* cmb) const;

  RunContext& m_ctx;
  int m_bmno = 0;
  int m_tnno = 0;
  int m_csno = 0;
  int m_akno = 0;
  bool m_initialized = false;
  bool m_unloaded = false;
};
