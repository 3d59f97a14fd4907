#pragma once

#include <QDialog>
#include <QStringList>

#include "progress/ProgressStore.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RunContext;
class SpreadGrid;

// The monthly targets editor (目標設定): for one staff member the twelve months of a fiscal
// year, or of every year of the year box, with the sales and gross-profit targets and
// actuals in thousand yen; 更新 writes every month shown in one transaction.
class frmTarget : public QDialog {
  Q_OBJECT
 public:
  explicit frmTarget(RunContext& ctx, QWidget* parent = nullptr);
  ~frmTarget() override;

  // Set before Initialize: the fiscal year to select, the progress screen's department and
  // staff member (0: the login user's own).
  void setYear(int year) { m_year = year; }
  void setSelection(int bmno, int tnno) {
    m_bmno = bmno;
    m_tnno = tnno;
  }
  // Selects year, department and staff member and loads the months.
  void Initialize();
  // Whether a save succeeded while the dialog was open.
  bool Result() const { return m_result; }

  // The years of the year box: from min(2006, this fiscal year - 20) to this fiscal year + 4.
  static QList<int> yearsOf(int thisFiscalYear);
  // The months each grid row shows ('yyyymm').
  const QStringList& rowMonths() const { return m_months; }

  QLabel* lblSection;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblCharge;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblYear;
  QComboBox* cmbYear;
  QCheckBox* chkYearAll;
  QPushButton* cmdSearch;
  SpreadGrid* spdList;
  QPushButton* cmdUpdate;
  QPushButton* cmdCancel;

  // For tests: the store the save writes through.
  ProgressStore& store() { return m_store; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int r) override;

 private:
  bool frmTarget_GetData(int year);
  bool frmTarget_InputCheck();
  bool frmTarget_UpdateData();
  void cmdSearch_Click();
  void cmdUpdate_Click();
  void selectionChanged();
  void clearGrid();
  // After a save refused for the staff member gone or renumbered.
  void rereadStaff();
  // Loads the years the selection asks for into the emptied grid; false after a failure.
  bool loadYears();
  QList<int> yearsToLoad() const;
  void unload();

  RunContext& m_ctx;
  ProgressStore m_store;
  int m_year = 0;
  int m_bmno = 0;
  int m_tnno = 0;
  bool m_initialized = false;
  bool m_result = false;
  bool m_unloaded = false;
  QStringList m_months;
  // The months' rows as read or last saved, which the save confirms are still stored so.
  ProgressStore::TargetPrints m_prints;
  // The months as the grid showed them when read or last saved: a save writes only what changed.
  QList<ProgressStore::TargetMonth> m_shown;
};
