/*
 * Builds the CSV保存 dialog, lets the user pick a file and writes the grid's list to it, as often as
 * the user likes until the dialog closes. cmdFolder_Click keeps the file the save dialog resolved
 * (m_target) and its folder. cmdExecute_Click builds the target from the shown path and that kept
 * target, refuses a file that cannot be written, asks for confirmation and hands the grid, the
 * list kind and the folder to PNX_CSVOut. The kind is read from ctx.csvOutKind in the constructor,
 * so the opener must set it before constructing. unload, reached from done or the destructor,
 * releases the grid and sets the kind back to None.
 */
#include "csv_exchange/frmCSVOut.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/FileDialogs.h"
#include "core/Log.h"
#include "core/CsvFile.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "csv_exchange/GridCsv.h"
#include "csv_exchange/ListCsv.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/DialogRunner.h"
#include "shell/HourGlass.h"
#include "shell/StandardIcon.h"

namespace {
const QString kLogName = QStringLiteral("CSV保存");
}

frmCSVOut::frmCSVOut(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  HourGlass wait;
  setObjectName(QStringLiteral("frmCSVOut"));
  setWindowTitle(QStringLiteral("CSV保存"));
  // The kind is read once, here; a later change of ctx.csvOutKind while the dialog is open does
  // not change what it saves or the proposed file name.
  m_kind = ctx.csvOutKind;
  m_title = PNX_CSVOutTitle(m_kind);
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  fmeExecute = new QGroupBox(QStringLiteral("保存先を指定してください"), this);
  fmeExecute->setObjectName(QStringLiteral("fmeExecute"));
  lblFileName_Title = new QLabel(QStringLiteral("■ファイル名"), fmeExecute);
  lblFileName_Title->setObjectName(QStringLiteral("lblFileName_Title"));
  lblFileName = new QLineEdit(fmeExecute);
  lblFileName->setObjectName(QStringLiteral("lblFileName"));
  // Read-only and without focus: in this file the text is set only by cmdFolder_Click, from the
  // save dialog's result.
  lblFileName->setReadOnly(true);
  lblFileName->setFocusPolicy(Qt::NoFocus);
  lblFileName->setBackgroundRole(QPalette::Button);
  QPalette pal = lblFileName->palette();
  // The base takes the button colour, so the read-only box reads as a label rather than an input.
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  lblFileName->setPalette(pal);
  // Wide enough for about 56 'x' characters of the box's own font.
  lblFileName->setMinimumWidth(lblFileName->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 56);
  cmdFolder = new QToolButton(fmeExecute);
  cmdFolder->setObjectName(QStringLiteral("cmdFolder"));
  cmdFolder->setIcon(PNX_StandardIcon(QStyle::SP_DirOpenIcon));
  cmdFolder->setToolTip(QStringLiteral("保存先のファイルを指定します"));
  cmdExecute = new QPushButton(QStringLiteral("実行"), this);
  cmdExecute->setObjectName(QStringLiteral("cmdExecute"));
  cmdClose = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  for (QPushButton* b : {cmdExecute, cmdClose}) {
    b->setMinimumSize(90, 30);
    // Neither button is an auto-default, so Enter does not click 実行 or ｷｬﾝｾﾙ.
    b->setAutoDefault(false);
  }

  auto* frame = new QGridLayout(fmeExecute);
  frame->addWidget(lblFileName_Title, 0, 0, 1, 2);
  frame->addWidget(lblFileName, 1, 0);
  frame->addWidget(cmdFolder, 1, 1);
  frame->setColumnStretch(0, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdExecute);
  buttons->addWidget(cmdClose);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 10, 12, 10);
  outer->addWidget(fmeExecute);
  outer->addLayout(buttons);

  connect(cmdFolder, &QToolButton::clicked, this, &frmCSVOut::cmdFolder_Click);
  connect(cmdExecute, &QPushButton::clicked, this, &frmCSVOut::cmdExecute_Click);
  // ｷｬﾝｾﾙ goes through reject and so through the overridden done, which runs unload.
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The m_unloaded flag makes this call a no-op after done, so UNLOAD is logged once.
frmCSVOut::~frmCSVOut() { unload(); }

QObject* frmCSVOut::spreadObject() const { return m_grid.data(); }

// qobject_cast gives null for an object that is no SpreadGrid. The QPointer also turns null if the
// grid is destroyed while the dialog is open, and 実行 then writes nothing.
void frmCSVOut::setSpread(QObject* grid) { m_grid = qobject_cast<SpreadGrid*>(grid); }

// Overridden so that accept, reject and Esc all release the grid and reset the kind before the
// opener regains control.
void frmCSVOut::done(int result) {
  unload();
  QDialog::done(result);
}

void frmCSVOut::unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  m_grid.clear();
  m_ctx.csvOutKind = CSVOutKind::None;
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
}

void frmCSVOut::cmdFolder_Click() {
  const OutputTarget target =
      PNX_SaveFileName(m_ctx, this, QStringLiteral("名前を付けて保存"), m_folder, m_title + QStringLiteral(".csv"),
                       QStringLiteral("CSVファイル(*.csv);;すべてのファイル(*.*)"));
  if (target.isEmpty()) return;  // cancelled: the path and its folder stay
  const QString chosen = target.chosen();
  // Kept so that 実行 can build its target from the file the save dialog resolved and checked.
  m_target = target;
  lblFileName->setText(QDir::toNativeSeparators(chosen));
  // The next save dialog opens in this folder, and PNX_CSVOut receives it as well.
  m_folder = QFileInfo(chosen).absolutePath();
}

void frmCSVOut::cmdExecute_Click() {
  const QString path = lblFileName->text();
  // A path of blanks only counts as none: the user is warned and the focus moves to the folder
  // button.
  if (path.trimmed().isEmpty()) {
    PNX_MsgBox(m_ctx, QStringLiteral("出力するファイル名を指定してください。"), 48, QStringLiteral("警告"));
    cmdFolder->setFocus();
    return;
  }
  const QString what = QStringLiteral("【") + m_title + QStringLiteral("】を【") + path + QStringLiteral("】にCSV出力");
  // A file that cannot be written is refused before the question, not after はい.
  const OutputTarget target = PNX_ShownTarget(path, m_target);
  if (!PNX_CsvTargetAllowed(m_ctx, target)) return;
  // Only the answer 6 goes on; any other answer returns with nothing written.
  if (PNX_MsgBox(m_ctx, what + QStringLiteral("します。\r\nよろしいですか？"), 292, QStringLiteral("質問")) != 6) return;
  bool written = false;
  {
    // The braces end the wait cursor before the completion message is shown.
    HourGlass wait;
    // With no grid, written stays false, so neither a file nor the completion message follows.
    if (m_grid) written = PNX_CSVOut(m_ctx, *m_grid, m_kind, m_folder, target);
  }
  if (written) PNX_MsgBox(m_ctx, what + QStringLiteral("しました。"), 64, QStringLiteral("確認"));
}
