#pragma once

#include "masters/MasterList.h"

class QCheckBox;
class QComboBox;
class QLabel;
struct StaffFilter;

// 担当者一覧: the staff of the login user's office, filtered by department, administrators and
// deleted staff, on the master screen frame; opens frmTNEdit. The list never holds a password.
class frmTNList : public MasterList {
  Q_OBJECT
  Q_PROPERTY(bool TNUpdate READ updateFlag WRITE setUpdateFlag)
 public:
  explicit frmTNList(RunContext& ctx, QWidget* parent = nullptr);

  QLabel* lblBumon;
  QComboBox* cmbBumon;
  QCheckBox* chkAdmin;
  QCheckBox* chkDelTanto;

 protected:
  QList<QStringList> readRows() override;
  void print(XlsReport& xls) override;
  MasterEdit* newEditor() override;
  void setAddKeys(MasterEdit& editor) override;
  bool setRowKeys(MasterEdit& editor, int row) override;
  void reselect(MasterEdit& editor, int rowsBefore, int clickedRow) override;

 private:
  StaffFilter filter() const;

  int m_departmentBefore = 0;  // the department of the row a double-click opened
  int m_tnnoOpened = 0;
};
