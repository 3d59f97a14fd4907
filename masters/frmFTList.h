#pragma once

#include "masters/MasterList.h"

class QCheckBox;

// 様式一覧: the notes templates on the master screen frame, each text on a row tall enough for
// all its lines; opens frmFTEdit, and frmFTDVEdit from 分類様式設定. No print.
class frmFTList : public MasterList {
  Q_OBJECT
  Q_PROPERTY(bool FTUpdate READ updateFlag WRITE setUpdateFlag)
 public:
  explicit frmFTList(RunContext& ctx, QWidget* parent = nullptr);

  QCheckBox* chkDel;
  QPushButton* cmdFTDVEdit;

 protected:
  QList<QStringList> readRows() override;
  void rowsFilled() override;
  void print(XlsReport&) override {}
  MasterEdit* newEditor() override;
  bool setRowKeys(MasterEdit& editor, int row) override;
  void reselect(MasterEdit& editor, int rowsBefore, int clickedRow) override;

 private:
  void cmdFTDVEdit_Click();
};
