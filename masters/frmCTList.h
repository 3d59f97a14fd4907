#pragma once

#include "masters/MasterList.h"

class QCheckBox;

// 分類カテゴリ一覧: the activity categories with their kind, on the master screen frame; opens
// frmCTEdit. The second kind (区分２) is filled but hidden.
class frmCTList : public MasterList {
  Q_OBJECT
  Q_PROPERTY(bool CTUpdate READ updateFlag WRITE setUpdateFlag)
 public:
  explicit frmCTList(RunContext& ctx, QWidget* parent = nullptr);

  QCheckBox* chkDel;

 protected:
  QList<QStringList> readRows() override;
  void print(XlsReport& xls) override;
  MasterEdit* newEditor() override;
  bool setRowKeys(MasterEdit& editor, int row) override;
};
