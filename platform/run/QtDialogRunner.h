#pragma once

#include <QFileDialog>
#include <memory>

class QAbstractFileIconProvider;
class QLineEdit;

#include "platform/run/DialogRunner.h"

// Production runner: Qt's own modal loop, file dialogs and colour dialog.
class QtDialogRunner : public DialogRunner {
 public:
  // The program's file dialog: Qt's own rather than the desktop's, so it speaks Japanese with
  // the program's translations whatever the desktop's language; dates as yyyy/MM/dd H:mm in a
  // column as wide as they are. `path` is a folder, or a file to propose in its folder.
  static std::unique_ptr<QFileDialog> fileDialog(QWidget* parent, const QString& caption, const QString& path,
                                                 const QString& filter, QFileDialog::AcceptMode accept,
                                                 QFileDialog::FileMode mode);

  // The kinds and icons of the program's file lists, told from the names alone: nothing in a
  // file list opens a file (one under /proc may keep its reader waiting for ever).
  static QAbstractFileIconProvider* namesOnly();

  // Gives a box where a file name is typed the completion of the program's file dialogs, in
  // place of one it had: the list of names it offers reads no file.
  static void completeFileNames(QLineEdit& box);

  // A modal dialog keeps the size it opens with, as the system's dialogs always have: the
  // window manager then draws no sizing border or grip along its bottom edge. A dialog with a
  // maximise button (the print preview) stays sizable.
  static void keepOpeningSize(QDialog& dialog);

  int exec(QDialog& dialog) override;
  QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                       const QString& filter) override;
  QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                       const QString& filter) override;
  QString existingDirectory(QWidget* parent, const QString& caption, const QString& folder) override;
  QColor color(QWidget* parent, const QColor& initial) override;
};
