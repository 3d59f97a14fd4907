#pragma once

#include <QDialog>
#include <optional>

#include "schedule/EntryPickers.h"

class DateBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RunContext;
class SpreadGrid;

// 案件リスト: the deal picker. Lists the deals that are not deleted, filtered by department or
// staff member, customer (chosen with the customer picker), deal name, order month and
// likelihood, and hands the chosen deal back to its opener (chosen()). Openers go through
// EntryPickers::pickDeal (CustomersDealsPickers): set the properties, call DspData(true), run
// the dialog modally. The first search takes its conditions from the properties (staff
// member over department, the deal name, the customer) and makes AnkenNo's row current.
class frmAKView : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int AnkenNo READ AnkenNo WRITE setAnkenNo)
  Q_PROPERTY(QString AKNAME READ AKNAME WRITE setAKNAME)
  Q_PROPERTY(int TantoNo READ TantoNo WRITE setTantoNo)
  Q_PROPERTY(int BumonNo READ BumonNo WRITE setBumonNo)
  Q_PROPERTY(int CustomerNo READ CustomerNo WRITE setCustomerNo)
  Q_PROPERTY(QString CustomerName READ CustomerName WRITE setCustomerName)

 public:
  explicit frmAKView(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAKView() override;

  int AnkenNo() const { return m_ankenNo; }
  void setAnkenNo(int v) { m_ankenNo = v; }
  QString AKNAME() const { return m_akName; }
  void setAKNAME(const QString& v) { m_akName = v; }
  int TantoNo() const { return m_tantoNo; }
  void setTantoNo(int v) { m_tantoNo = v; }
  int BumonNo() const { return m_bumonNo; }
  void setBumonNo(int v) { m_bumonNo = v; }
  int CustomerNo() const { return m_customerNo; }
  void setCustomerNo(int v) { m_customerNo = v; }
  QString CustomerName() const;
  void setCustomerName(const QString& v);

  Q_INVOKABLE void DspData(bool first);
  std::optional<EntryPick> chosen() const { return m_chosen; }
  // The grid row of AnkenNo found by the first search; 0 none.
  int preselectedRow() const { return m_preselectedRow; }

  QLabel* lblBumon;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblTanto;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblCSName_Title;
  QLabel* lblCSName;
  QPushButton* cmdCustomer;
  QPushButton* cmdClear;
  QLabel* lblAKName;
  QLineEdit* txtAKName;
  QLabel* lblYMD;
  DateBox* dtpYMD;
  QLabel* lblKakudo;
  QCheckBox* chkKakudo[6];
  QPushButton* cmdSearch;
  QPushButton* cmdSelect;
  QPushButton* cmdClose;
  SpreadGrid* spdList;

 signals:
  void firstRowsShown();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void frmAKView_Initialize();
  void frmAKView_InitializeGrid();
  void frmAKView_SelectAnken();
  void cmbBumon_Click();
  void cmdCustomer_Click();
  void cmdClear_Click();
  void filterChanged();
  // Once shown after the first search: the preselected deal scrolled into view; from then on
  // a filter change empties the grid.
  void firstActivation();

  RunContext& m_ctx;
  int m_ankenNo = 0;
  QString m_akName;
  int m_tantoNo = 0;
  int m_bumonNo = 0;
  int m_customerNo = 0;
  bool m_searched = false;
  bool m_loaded = false;
  int m_preselectedRow = 0;
  std::optional<EntryPick> m_chosen;
  bool m_unloaded = false;
};
