#pragma once

#include "masters/MasterEdit.h"
#include "masters/PurposeStore.h"

class QComboBox;
class QLineEdit;

// 分類編集: one purpose, its category, name and mark, saved on its three rows together. DVNO
// (the done row) below 1 adds a purpose to the category DVCTNO (the list's category filter, 0
// for none); otherwise edits the purpose, which may move to another category. getDVCTNO and
// getDVNO give the category and row the last save or delete wrote.
class frmDVEdit : public MasterEdit {
  Q_OBJECT
  Q_PROPERTY(int DVCTNO READ DVCTNO WRITE setDVCTNO)
  Q_PROPERTY(int DVNO READ DVNO WRITE setDVNO)
  Q_PROPERTY(QString DVNAME READ DVNAME WRITE setDVNAME)
 public:
  explicit frmDVEdit(RunContext& ctx, QWidget* parent = nullptr);

  int DVCTNO() const { return m_dvctno; }
  void setDVCTNO(int v) { m_dvctno = v; }
  int DVNO() const { return m_dvno; }
  void setDVNO(int v) { m_dvno = v; }
  QString DVNAME() const { return m_dvname; }
  void setDVNAME(const QString& v) { m_dvname = v; }
  int getDVCTNO() const { return m_savedCtno; }
  int getDVNO() const { return m_savedDvno; }
  // The purpose's rows as Initialize found them (0 where none).
  const PurposeRowNumbers& rowNumbers() const { return m_rows; }

  QComboBox* cmbDVCT;
  QLineEdit* txtBunruiName;
  QLineEdit* txtBunruiMark;

 protected:
  bool isAddMode() const override { return m_dvno < 1; }
  void fillBoxes() override;
  bool loadRecord() override;
  ColumnValues boxColumns() const override;
  bool inputCheck() override;
  void save(bool adding) override;
  void remove() override;
  void rereadChoices() override;
  QString keyText() const override;
  void resetKeys() override;

 private:
  int m_dvctno = 0;
  int m_dvno = 0;
  QString m_dvname;
  PurposeRowNumbers m_rows{};
  int m_savedCtno = 0;
  int m_savedDvno = 0;
};
