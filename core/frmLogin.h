#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class RunContext;

// The login dialog: asks for a user ID and password. Closing it by the user ends the run.
class frmLogin : public QDialog {
  Q_OBJECT
 public:
  explicit frmLogin(RunContext& ctx, QWidget* parent = nullptr);
  ~frmLogin() override;

  // Checks the typed user ID and password against the staff table and fills the login state.
  bool frmLogin_InputCheck();
  // Closes the dialog as the program does after a good login: the connection stays open.
  void closeByProgram();

 signals:
  // A user has logged in; whoever started the dialog opens the main frame.
  void loggedIn();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cmdOK_Click();
  void cmdCancel_Click();

  RunContext& m_ctx;
  bool m_closedByProgram = false;
  QLabel* picBunner;
  QLabel* lblMsg;
  QLabel* lblUserID;
  QLineEdit* txtUserID;
  QLabel* lblPassWord;
  QLineEdit* txtPassWord;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
};
