#pragma once

#include "masters/MasterList.h"

class QCheckBox;
class QComboBox;
class QLabel;
struct PurposeFilter;

// 分類一覧: the purposes (their done rows) of the live categories, filtered by category, on the
// master screen frame; opens frmDVEdit, and 共通集計初期設定 opens the totalling-pattern editor
// on the common default (disabled while no such editor is registered).
class frmDVList : public MasterList {
  Q_OBJECT
  Q_PROPERTY(bool DVUpdate READ updateFlag WRITE setUpdateFlag)
 public:
  explicit frmDVList(RunContext& ctx, QWidget* parent = nullptr);

  QLabel* lblDVCT;
  QComboBox* cmbDVCT;
  QCheckBox* chkDelDVCT;
  QPushButton* cmdDVEdit;

 protected:
  QList<QStringList> readRows() override;
  void print(XlsReport& xls) override;
  MasterEdit* newEditor() override;
  void setAddKeys(MasterEdit& editor) override;
  bool setRowKeys(MasterEdit& editor, int row) override;
  void reselect(MasterEdit& editor, int rowsBefore, int clickedRow) override;

 private:
  void cmdDVEdit_Click();
  PurposeFilter filter() const;

  int m_categoryBefore = 0;  // the category of the row a double-click opened
  int m_dvnoBefore = 0;      // and its done row
};
