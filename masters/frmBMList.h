#pragma once

#include "masters/MasterList.h"

class QCheckBox;
class QComboBox;
class QLabel;
struct DepartmentFilter;

// 部門一覧: the departments of the live offices, filtered by office and department, on the
// master screen frame; opens frmBMEdit.
class frmBMList : public MasterList {
  Q_OBJECT
  Q_PROPERTY(bool BMUpdate READ updateFlag WRITE setUpdateFlag)
 public:
  explicit frmBMList(RunContext& ctx, QWidget* parent = nullptr);

  QLabel* lblZigyou;
  QComboBox* cmbZigyou;
  QLabel* lblBumon;
  QComboBox* cmbBumon;
  QCheckBox* chkDelBumon;

 protected:
  QList<QStringList> readRows() override;
  void print(XlsReport& xls) override;
  MasterEdit* newEditor() override;
  void setAddKeys(MasterEdit& editor) override;
  bool setRowKeys(MasterEdit& editor, int row) override;
  void reselect(MasterEdit& editor, int rowsBefore, int clickedRow) override;

 private:
  void cmbZigyou_Click();
  DepartmentFilter filter() const;

  int m_officeBefore = 0;  // the office of the row a double-click opened
};
