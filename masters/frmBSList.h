#pragma once

#include "masters/MasterList.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// 事業所一覧: the offices, filtered by a part of their name, on the master screen frame; opens
// frmBSEdit.
class frmBSList : public MasterList {
  Q_OBJECT
  Q_PROPERTY(bool OFUpdate READ updateFlag WRITE setUpdateFlag)
 public:
  explicit frmBSList(RunContext& ctx, QWidget* parent = nullptr);

  QLabel* lblZigyou;
  QLineEdit* txtZigyou;
  QCheckBox* chkDelZigyou;

 protected:
  QList<QStringList> readRows() override;
  void print(XlsReport& xls) override;
  MasterEdit* newEditor() override;
  bool setRowKeys(MasterEdit& editor, int row) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
