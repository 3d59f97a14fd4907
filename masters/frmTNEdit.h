#pragma once

#include "masters/MasterEdit.h"
#include "masters/StaffStore.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// 担当者編集: one staff member, who is a user: name, department, user ID, password and the
// administrator flag. TNNO below 1 adds a staff member in the department BMNO (the list's
// department box); otherwise edits him. getBMNO gives the department the last save or delete
// wrote.
//
// No password is ever shown or read back: in update mode both password boxes hold a masked
// placeholder that means "unchanged". Both left as they are keep the stored value; both
// cleared store no password; anything else is checked and stored as the new password.
class frmTNEdit : public MasterEdit {
  Q_OBJECT
  Q_PROPERTY(int TNNO READ TNNO WRITE setTNNO)
  Q_PROPERTY(int BMNO READ BMNO WRITE setBMNO)
 public:
  explicit frmTNEdit(RunContext& ctx, QWidget* parent = nullptr);

  int TNNO() const { return m_tnno; }
  void setTNNO(int v) { m_tnno = v; }
  int BMNO() const { return m_bmno; }
  void setBMNO(int v) { m_bmno = v; }
  int getBMNO() const { return m_savedBmno; }

  // The text of a password box that stands for the stored password, untouched.
  static const QString kUnchangedPassword;

  QComboBox* cmbBumon;
  QLineEdit* txtTNName;
  QLineEdit* txtUserID;
  QLineEdit* txtPassWord;
  QLineEdit* txtPassWordK;
  QCheckBox* chkAdmin;

 protected:
  bool isAddMode() const override { return m_tnno < 1; }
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
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether both password boxes still hold the placeholder.
  bool passwordUnchanged() const;
  // The record as the boxes show it.
  StaffInput input() const;
  // The boxes of user ID and passwords in upper case, as leaving them makes them.
  static void upperCase(QLineEdit* box);

  int m_tnno = 0;
  int m_bmno = 0;
  int m_storedBmno = 0;  // the department as read
  int m_savedTnno = 0;
  int m_savedBmno = 0;
};
