#pragma once

#include "masters/MasterList.h"

class QComboBox;
class QLabel;

// 休日一覧: the holidays of the year chosen in the year box, or of every year, on the master
// screen frame; opens frmHLEdit. The year box offers the years that have holidays and is
// built again after each save, showing the year chosen when the editor opened.
class frmHLList : public MasterList {
  Q_OBJECT
  Q_PROPERTY(bool HLUpdate READ updateFlag WRITE setUpdateFlag)
 public:
  explicit frmHLList(RunContext& ctx, QWidget* parent = nullptr);

  QLabel* lblSerachYear;
  QComboBox* cmbYear;

 protected:
  QList<QStringList> readRows() override;
  void print(XlsReport& xls) override;
  MasterEdit* newEditor() override;
  void setAddKeys(MasterEdit& editor) override;
  bool setRowKeys(MasterEdit& editor, int row) override;
  void reselect(MasterEdit&, int, int) override {}
  void reloadedAfterEdit() override;

 private:
  void cmbYear_Click();
  // Fills the year box and selects the remembered year (the blank entry when it has none).
  bool ComboSet_Year();
  // The chosen year's number; 0 for the blank entry.
  int chosenYear() const;

  QString m_rememberedYear;
  bool m_rebuilding = false;
};
