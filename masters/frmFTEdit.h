#pragma once

#include "masters/MasterEdit.h"

class QLineEdit;
class QPlainTextEdit;

// 様式編集: one notes template, its name and its text of several lines (stored with CR LF, at
// most 500 characters counting each line break as two). FTNO below 1 adds a template.
// getFTNO gives the number the last save or delete wrote.
class frmFTEdit : public MasterEdit {
  Q_OBJECT
  Q_PROPERTY(int FTNO READ FTNO WRITE setFTNO)
 public:
  explicit frmFTEdit(RunContext& ctx, QWidget* parent = nullptr);

  int FTNO() const { return m_ftno; }
  void setFTNO(int v) { m_ftno = v; }
  int getFTNO() const { return m_savedFtno; }

  QLineEdit* txtFTName;
  QPlainTextEdit* txtNotes;

  // The box's text as stored: line breaks as CR LF.
  static QString textForStore(const QString& boxText);

 protected:
  bool isAddMode() const override { return m_ftno < 1; }
  bool loadRecord() override;
  ColumnValues boxColumns() const override;
  bool inputCheck() override;
  void save(bool adding) override;
  void remove() override;
  QString keyText() const override;
  void resetKeys() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void limitNotes();

  int m_ftno = 0;
  int m_savedFtno = 0;
};
