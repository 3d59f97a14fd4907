#pragma once

#include <QDialog>

class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class RunContext;

// The maintenance dialog of the management menu: backup, restore, and the way to the lock
// list. Modal; it stays open after a backup or a restore and closes when it opens the lock
// list. The options keep their index as a suffix of their names: optProcess1 バックアップ,
// optProcess2 リストア, optProcess0 排他解除.
class frmSupport : public QDialog {
  Q_OBJECT
 public:
  explicit frmSupport(RunContext& ctx, QWidget* parent = nullptr);
  ~frmSupport() override;

  void frmSupport_BackUp();
  void frmSupport_Restore();
  void frmSupport_ShowLockList();

  QGroupBox* fmeProcess;
  QRadioButton* optProcess[3];
  QPushButton* cmdExeute;
  QPushButton* cmdCancel;
  QStatusBar* stsMain;
  QProgressBar* prgMain;  // shown while a backup or a restore runs

 public slots:
  void done(int result) override;

 private:
  void cmdExeute_Click();
  void unload();

  RunContext& m_ctx;
  bool m_unloaded = false;
};
