#pragma once

#include "masters/MasterEdit.h"

class DateBox;
class QLineEdit;

// 休日編集: one holiday's date and name. YMD empty: add on today; a year (four characters at
// most): add on that year with today's month and day; a stored date 'yyyymmdd' with HNO: edit
// that holiday. An add on a date that has a holiday asks whether to rename that one instead; a
// delete asks first and removes the holiday for good.
class frmHLEdit : public MasterEdit {
  Q_OBJECT
  Q_PROPERTY(QString YMD READ YMD WRITE setYMD)
  Q_PROPERTY(int HNO READ HNO WRITE setHNO)
 public:
  explicit frmHLEdit(RunContext& ctx, QWidget* parent = nullptr);

  QString YMD() const { return m_ymd; }
  void setYMD(const QString& v) { m_ymd = v; }
  int HNO() const { return m_hno; }
  void setHNO(int v) { m_hno = v; }

  DateBox* dtpYMD;
  QLineEdit* txtHLName;

 protected:
  bool isAddMode() const override { return m_ymd.size() <= 4; }
  void fillBoxes() override;
  bool loadRecord() override;
  ColumnValues boxColumns() const override;
  bool inputCheck() override;
  bool confirmSave(QString& mode) override;
  QString savedText(const QString& mode) const override;
  void save(bool adding) override;
  bool confirmDelete() override;
  void remove() override;
  QString keyText() const override;
  QString deletedKeyText() const override;
  void resetKeys() override;

 private:
  QString pickedYmd() const;

  QString m_ymd;
  int m_hno = 0;
  int m_sameDateNo = 0;  // the holiday of the picked date an add renames instead
  int m_savedNo = 0;     // the number the last save or delete wrote
};
