#pragma once

#include "masters/MasterEdit.h"

class QComboBox;
class QLineEdit;

// 部門編集: one department, its office and name. BMNO below 1 adds a department to the office
// BSNO (the list's office filter, 0 for none); otherwise edits the department, which may move
// to another office. getBSNO/getBMNO give the keys the last save or delete wrote.
class frmBMEdit : public MasterEdit {
  Q_OBJECT
  Q_PROPERTY(int BSNO READ BSNO WRITE setBSNO)
  Q_PROPERTY(int BMNO READ BMNO WRITE setBMNO)
 public:
  explicit frmBMEdit(RunContext& ctx, QWidget* parent = nullptr);

  int BSNO() const { return m_bsno; }
  void setBSNO(int v) { m_bsno = v; }
  int BMNO() const { return m_bmno; }
  void setBMNO(int v) { m_bmno = v; }
  int getBSNO() const { return m_savedBsno; }
  int getBMNO() const { return m_savedBmno; }

  QComboBox* cmbZigyou;
  QLineEdit* txtBMName;

 protected:
  bool isAddMode() const override { return m_bmno < 1; }
  void fillBoxes() override;
  bool loadRecord() override;
  ColumnValues boxColumns() const override;
  bool isOwnRecord() const override;
  bool inputCheck() override;
  void save(bool adding) override;
  void remove() override;
  void rereadChoices() override;
  QString keyText() const override;
  void resetKeys() override;

 private:
  int m_bsno = 0;
  int m_bmno = 0;
  int m_storedBsno = 0;  // the office as read
  int m_savedBsno = 0;
  int m_savedBmno = 0;
};
