/*
 * Runs the maintenance dialog: three radio options and an execute button. The execute button backs
 * up or restores the database, with progress in the dialog's status bar, or opens the lock list
 * and accepts. Backup and restore each pass a permission check, a file dialog, a file check and a
 * yes/no question, in that order, and leave the dialog open. The LOAD log line is written on
 * construction; the UNLOAD line is written once, by whichever of done() and the destructor runs
 * first.
 */
#include "shell/frmSupport.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/FileDialogs.h"
#include "core/Log.h"
#include "core/Maintenance.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "shell/HourGlass.h"
#include "shell/MainFrame.h"
#include "shell/ScreenManagement.h"
#include "shell/StatusProgress.h"

namespace {

// The backup files come first, so the file dialogs open on *.bak; the second filter shows all
// files.
const QString kFilter = QStringLiteral("バックアップファイル(*.bak);;すべてのファイル(*.*)");

bool confirm(RunContext& ctx, const QString& text) {
  // DefaultButton2 makes いいえ the default button, so Enter alone declines; only a はい answer returns
  // true.
  return PNX_MsgBox(ctx, text + QStringLiteral("\r\nよろしいですか？"),
                    MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2,
                    QStringLiteral("質問")) == MsgAnswer::Yes;
}

}  // namespace

frmSupport::frmSupport(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  {
    // The hour glass covers only the log write; it ends with this block, before the widgets are
    // built.
    HourGlass wait;
    PNX_WriteLog(m_ctx, QStringLiteral("保守画面 LOAD"));
  }
  setObjectName(QStringLiteral("frmSupport"));
  setWindowTitle(QStringLiteral("保守"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  fmeProcess = new QGroupBox(QStringLiteral("処理を選択してください"), this);
  fmeProcess->setObjectName(QStringLiteral("fmeProcess"));
  auto* options = new QVBoxLayout(fmeProcess);
  options->setSpacing(10);
  options->setContentsMargins(24, 14, 24, 14);
  // Shown in this order while each button keeps its index in optProcess, so optProcess[1] is the
  // top option and optProcess[0] the last.
  const struct {
    int index;
    const char* caption;
  } order[] = {{1, "バックアップ"}, {2, "リストア"}, {0, "排他解除"}};
  for (const auto& o : order) {
    optProcess[o.index] = new QRadioButton(QString::fromUtf8(o.caption), fmeProcess);
    optProcess[o.index]->setObjectName(QStringLiteral("optProcess%1").arg(o.index));
    options->addWidget(optProcess[o.index]);
  }
  optProcess[1]->setChecked(true);

  cmdExeute = new QPushButton(QStringLiteral("実行"), this);
  cmdExeute->setObjectName(QStringLiteral("cmdExeute"));
  cmdExeute->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  for (QPushButton* b : {cmdExeute, cmdCancel}) b->setMinimumSize(96, 30);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdExeute);
  buttons->addWidget(cmdCancel);
  // The status bar says what a backup or a restore is doing while it runs.
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);
  prgMain = PNX_AddProgressBar(stsMain, "prgMain");
  prgMain->setMaximumWidth(100);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 16, 16, 14);
  body->setSpacing(14);
  body->addWidget(fmeProcess);
  body->addLayout(buttons);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addLayout(body);
  outer->addWidget(stsMain);
  setMinimumWidth(340);

  connect(cmdExeute, &QPushButton::clicked, this, &frmSupport::cmdExeute_Click);
  // Esc rejects the dialog as the cancel button does.
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Both this and done() call unload; m_unloaded keeps it to one UNLOAD line, e.g. when exec ends in
// done() and the dialog is destroyed afterwards.
frmSupport::~frmSupport() {
  unload();
}

void frmSupport::done(int result) {
  unload();
  QDialog::done(result);
}

void frmSupport::unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  PNX_WriteLog(m_ctx, QStringLiteral("保守画面 UNLOAD"));
}

void frmSupport::cmdExeute_Click() {
  if (optProcess[0]->isChecked()) {
    {
      HourGlass wait;
      frmSupport_ShowLockList();
    }
    // Only this option closes the dialog, and it accepts even when no frame was found and no list
    // opened.
    accept();
  } else if (optProcess[1]->isChecked()) {
    frmSupport_BackUp();
  } else if (optProcess[2]->isChecked()) {
    frmSupport_Restore();
  }
}

void frmSupport::frmSupport_BackUp() {
  if (!PNX_BackupAllowed(m_ctx)) return;
  const OutputTarget target =
      PNX_SaveFileName(m_ctx, this, QStringLiteral("バックアップ"), QString(), QString(), kFilter, CurrentFolder::Keep);
  // The file is checked before the question: a refusal after はい would ask for nothing.
  if (target.chosen().trimmed().isEmpty() || !PNX_BackupTargetAllowed(m_ctx, target)) return;
  if (!confirm(m_ctx, target.chosen() + QStringLiteral("にバックアップします。"))) return;
  HourGlass wait;
  // Redraws the dialog behind the closed file and question boxes before the backup blocks the
  // event loop.
  repaint();
  // Drives stsMain and prgMain for the length of this call.
  StatusProgress progress(stsMain, prgMain);
  PNX_BackupDatabase(m_ctx, target, progress);
}

void frmSupport::frmSupport_Restore() {
  if (!PNX_RestoreAllowed(m_ctx)) return;
  // Trimmed right away, so a path of spaces alone counts as a cancelled dialog.
  const QString path =
      PNX_OpenFileName(m_ctx, this, QStringLiteral("リストア"), QString(), QString(), kFilter, CurrentFolder::Keep).trimmed();
  if (path.isEmpty() || !PNX_RestoreSourceAllowed(m_ctx, path)) return;
  if (!confirm(m_ctx, path + QStringLiteral("をリストアします。"))) return;
  HourGlass wait;
  StatusProgress progress(stsMain, prgMain);
  PNX_RestoreDatabase(m_ctx, path, progress);
}

void frmSupport::frmSupport_ShowLockList() {
  MainFrame* frame = PNX_Frame(m_ctx);
  if (!frame) return;
  PNX_FormClose(m_ctx, MenuKind::Manage, false, QString());
  frame->setWindowTitle(PNX_SetMainCaption(m_ctx, QStringLiteral("排他一覧")));
  // nullptr when frmHTList is not registered; PNX_RegisterCoreForms registers it.
  if (QWidget* list = frame->showScreen(QStringLiteral("frmHTList"))) {
    list->raise();
    list->setFocus();
  }
}
