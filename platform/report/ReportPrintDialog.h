#pragma once

#include <QPrintDialog>
#include <functional>

class DialogRunner;
class QComboBox;
class QLineEdit;

// The printer dialog of the preview. Its print to a PDF file names the file in a box of its
// own, which Qt's dialog reads in ways that can stop the whole program: its completion lists a
// folder by reading the files in it (/proc/kmsg waits for ever), and Print opens the file
// before it asks whether to replace it (a pipe waits for a reader). Here the box completes
// names as the program's file dialogs do, its button opens the program's save dialog, and
// Print holds the file to `acceptFile` before any check of Qt's runs.
//
// Qt's controls by objectName: printers (the printer list, "PDF ファイルに出力" last), filename
// (the file box), fileBrowser (its button).
class ReportPrintDialog : public QPrintDialog {
  Q_OBJECT
 public:
  ReportPrintDialog(QPrinter& printer, DialogRunner& dialogs, QWidget* parent = nullptr);

  // Asked with the file Print is to write (the output check, then whether to replace it);
  // false keeps the dialog open, the callback having said why. Unset, every file passes.
  std::function<bool(const QString&)> acceptFile;

  // The file the box names, as the printer is given it: a relative name lies in the home
  // folder.
  QString outputFile() const;
  // Whether Print is to write a file rather than go to a printer.
  bool printsToFile() const;

 private:
  void print();
  void browse();

  DialogRunner& m_dialogs;
  QComboBox* m_printers = nullptr;
  QLineEdit* m_file = nullptr;
};
