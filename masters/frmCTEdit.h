#pragma once

#include <QList>

#include "masters/MasterEdit.h"

class QGroupBox;
class QLineEdit;
class QRadioButton;

// 分類カテゴリ編集: one activity category, its name and its kind (区分). CTNO below 1 adds a
// category. The second kind (区分２) has no place on the screen: it is loaded with the category
// and written back as it was, 1 for a new one.
class frmCTEdit : public MasterEdit {
  Q_OBJECT
  Q_PROPERTY(int CTNO READ CTNO WRITE setCTNO)
 public:
  explicit frmCTEdit(RunContext& ctx, QWidget* parent = nullptr);

  int CTNO() const { return m_ctno; }
  void setCTNO(int v) { m_ctno = v; }
  // The kinds as chosen: both 1 after Initialize, then the stored or clicked values.
  int kbn1() const { return m_kbn1; }
  int kbn2() const { return m_kbn2; }

  QLineEdit* txtBunruiName;
  QGroupBox* Frame2;
  QList<QRadioButton*> OptToDo;  // 区分 1..4 at positions 0..3
  QGroupBox* Frame1;
  QList<QRadioButton*> OptDo;  // 区分２ 1..3 at positions 0..2, never shown

 protected:
  bool isAddMode() const override { return m_ctno < 1; }
  void fillBoxes() override;
  bool loadRecord() override;
  ColumnValues boxColumns() const override;
  bool inputCheck() override;
  void save(bool adding) override;
  void remove() override;
  QString keyText() const override;
  void resetKeys() override;

 private:
  // Selecting an option from the program sets its kind as a click does.
  void selectKbn1(int kind);
  void selectKbn2(int kind);

  int m_ctno = 0;
  int m_kbn1 = 1;
  int m_kbn2 = 1;
  int m_savedCtno = 0;
};
