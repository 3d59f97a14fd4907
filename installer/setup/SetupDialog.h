#pragma once

#include <QDialog>
#include <memory>

#include "SetupWork.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// setup's own dialog: the folder the program goes into and the first administrator of a new
// database. The administrator is not asked for where the folder already holds a database.
class SetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SetupDialog(QWidget* parent = nullptr);

  SetupRequest request() const;
  // What keeps the answers from being taken; empty when they can be.
  QString problem() const;
  // Fills the fields from an answers file ("key=value" lines: folder, user, password,
  // password2, button = ok or cancel) and presses the button; false with `error` set when
  // the file cannot be read or the answers are refused.
  bool answerFrom(const QString& file, QString* error);

  void accept() override;

  // The folder dialog of 参照...: Qt's own, as the program's file dialogs are, with the same
  // safe settings (setup links nothing of the program): its list tells a file's kind by the
  // name alone, and it is made on the root folder before it goes to `start` (or the nearest
  // folder above it that is there). Qt's own list reads a file's first bytes to tell its kind,
  // which waits for ever on a file under /proc and freezes the dialog.
  static std::unique_ptr<QFileDialog> folderDialog(QWidget* parent, const QString& start);

 private:
  void folderChanged();
  void browse();
  bool databaseExists() const;

  QLineEdit* txtFolder = nullptr;
  QPushButton* cmdBrowse = nullptr;
  QLabel* lblDatabase = nullptr;
  QLineEdit* txtUserID = nullptr;
  QLineEdit* txtPassword = nullptr;
  QLineEdit* txtPassword2 = nullptr;
  QLabel* lblError = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
};
