#pragma once

#include <QList>
#include <QWidget>

#include "platform/file/OutputTarget.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;
class RunContext;

// The CSV wizard of the management menu: choose export or import, then the data kind, then
// the file, and run. Three steps left to right on one screen; the status bar shows what runs.
class frmCSV : public QWidget {
  Q_OBJECT
 public:
  explicit frmCSV(RunContext& ctx, QWidget* parent = nullptr);
  ~frmCSV() override;

  // Stage 0: the process alone; 1: and the data kind; 2: and the file and 実行.
  void frmCSV_SetStep(int stage);

  QGroupBox* fmeProcess;
  QList<QRadioButton*> optProcess;
  QToolButton* cmdNext1;
  QGroupBox* fmeFile;
  QList<QRadioButton*> optFile;  // index = the table kind - 1; 2 to 5 are never shown
  QToolButton* cmdNext2;
  QGroupBox* fmeExecute;
  QLabel* lblData_Title;
  QLabel* lblData;
  QLabel* lblFileName_Title;
  QLineEdit* lblFileName;
  QToolButton* cmdFolder;
  QPushButton* cmdExecute;
  QStatusBar* stsMain;
  QProgressBar* prgMain;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void cmdNext2_Click();
  void optFile_Click(int index);
  void optProcess_Click();
  void cmdFolder_Click();
  void cmdExecute_Click();
  int selectedKind() const;
  bool exporting() const;

  RunContext& m_ctx;
  QString m_folder;  // the chosen file's folder, handed to the export and the import
  OutputTarget m_target;  // the file chosen to export to, as its name was resolved and checked
  bool m_unloaded = false;
};
