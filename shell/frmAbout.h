#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class RunContext;

// The version dialog: the product name and the program's version. This platform has no
// system-information program, so ｼｽﾃﾑ情報 only says so.
class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAbout() override;

  // Would start the system-information program; there is none on this platform, so it warns.
  void StartSysInfo();

  QLabel* picIcon;
  QLabel* lblTitle;
  QLabel* lblVersion;
  QLabel* lblDescription;
  QLabel* lblDisclaimer;
  QPushButton* cmdOK;
  QPushButton* cmdSysInfo;

 protected:
  void reject() override;

 private:
  RunContext& m_ctx;
};
