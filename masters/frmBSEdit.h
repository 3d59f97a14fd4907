#pragma once

#include "masters/MasterEdit.h"

class QComboBox;
class QLineEdit;

// 事業所編集: one office, its name and the first month of its fiscal year. BSNO 0 adds an
// office; otherwise the office of that number is edited (MONTH, the start month the list
// showed, is kept for callers but the record is found by its number alone).
class frmBSEdit : public MasterEdit {
  Q_OBJECT
  Q_PROPERTY(int BSNO READ BSNO WRITE setBSNO)
  Q_PROPERTY(int MONTH READ MONTH WRITE setMONTH)
 public:
  explicit frmBSEdit(RunContext& ctx, QWidget* parent = nullptr);

  int BSNO() const { return m_bsno; }
  void setBSNO(int v) { m_bsno = v; }
  int MONTH() const { return m_month; }
  void setMONTH(int v) { m_month = v; }

  QLineEdit* txtZigyou;
  QComboBox* cmbBeinningMonth;

 protected:
  bool isAddMode() const override { return m_bsno == 0; }
  void fillBoxes() override;
  bool loadRecord() override;
  ColumnValues boxColumns() const override;
  bool isOwnRecord() const override;
  bool inputCheck() override;
  void save(bool adding) override;
  void remove() override;
  QString keyText() const override;
  void resetKeys() override { m_bsno = 0; }

 private:
  int m_bsno = 0;
  int m_month = 0;
  int m_savedBsno = 0;
};
