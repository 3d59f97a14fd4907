#pragma once

#include <QDialog>
#include <optional>

#include "schedule/EntryPickers.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RunContext;
class SpreadGrid;

// 顧客リスト: the customer picker. Lists the customers that are not deleted with their main
// staff member, rank and last visit, filtered by name, short name, telephone number,
// department, staff member and rank, and hands the chosen customer back to its opener
// (chosen()). Openers go through EntryPickers::pickCustomer (CustomersDealsPickers): set
// TantoNo, BumonNo and CSNAME, call DspData(true), run the dialog modally.
//
// An accept function, when set, is asked before the dialog closes on a choice; refused, the
// dialog stays open (the calendars take their lock there).
class frmCSView : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int TantoNo READ TantoNo WRITE setTantoNo)
  Q_PROPERTY(int BumonNo READ BumonNo WRITE setBumonNo)
  Q_PROPERTY(QString CSNAME READ CSNAME WRITE setCSNAME)

 public:
  explicit frmCSView(RunContext& ctx, QWidget* parent = nullptr);
  ~frmCSView() override;

  int TantoNo() const { return m_tantoNo; }
  void setTantoNo(int v) { m_tantoNo = v; }
  int BumonNo() const { return m_bumonNo; }
  void setBumonNo(int v) { m_bumonNo = v; }
  QString CSNAME() const { return m_csName; }
  void setCSNAME(const QString& v) { m_csName = v; }
  void setAccept(EntryPickAccept accept) { m_accept = std::move(accept); }

  // The search; the first call (true) first puts the opener's name, department and staff
  // member into the search fields.
  Q_INVOKABLE void DspData(bool first);
  // The customer chosen; none until a choice was accepted.
  std::optional<EntryPick> chosen() const { return m_chosen; }
  // Whether the grid shows the result of a search (a filter change empties it).
  bool resultShown() const { return m_resultShown; }

  QLabel* lblName;
  QLineEdit* txtName;
  QLabel* lblNameR;
  QLineEdit* txtNameR;
  QLabel* lblTelNo;
  QLineEdit* txtTelNo;
  QLabel* lblBumon;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblTanto;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblRank;
  QComboBox* cmbRank;
  QPushButton* cmdSearch;
  QPushButton* cmdSelect;
  QPushButton* cmdClose;
  SpreadGrid* spdList;

 signals:
  // The first screen of a search's rows is on view (the rest may still be read).
  void firstRowsShown();

 protected:
  void done(int result) override;

 private:
  void frmCSView_Initialize();
  void frmCSView_InitializeGrid();
  void frmCSView_SelectCustomer();
  void cmbBumon_Click();
  void filterChanged();

  RunContext& m_ctx;
  int m_tantoNo = 0;
  int m_bumonNo = 0;
  QString m_csName;
  EntryPickAccept m_accept;
  std::optional<EntryPick> m_chosen;
  bool m_resultShown = false;
  bool m_unloaded = false;
};
