/*
 * A three-step wizard exchanges one master table with a CSV file: pick export or import, pick a
 * table kind, then pick a file and run. frmCSV_SetStep reveals the steps from left to right. The
 * checked kind button's index plus one is the CSVTableKind. cmdFolder_Click keeps the chosen
 * folder in m_folder and the save target in m_target. cmdExecute_Click checks the path, asks once,
 * then hands the work to PNX_CSVExport or PNX_CSVImport with the status bar's progress.
 */
#include "csv_exchange/frmCSV.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Codes.h"
#include "core/CsvFile.h"
#include "core/FileDialogs.h"
#include "core/Log.h"
#include "core/OutputFile.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "csv_exchange/MasterCsv.h"
#include "platform/run/DialogRunner.h"
#include "shell/HourGlass.h"
#include "shell/StandardIcon.h"
#include "shell/StatusProgress.h"

namespace {

// Prefix of the LOAD and UNLOAD lines this screen writes to the log.
const QString kLogName = QStringLiteral("CSV画面");

// Builds the arrow button that reveals the next step; the caller places it and connects it.
QToolButton* nextButton(QWidget* parent, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(PNX_StandardIcon(QStyle::SP_ArrowRight));
  b->setIconSize(QSize(32, 32));
  b->setToolTip(QStringLiteral("次へ"));
  return b;
}

}  // namespace

// The screen opens at step 0 with export and the first kind checked, so a selection exists before
// any click.
frmCSV::frmCSV(RunContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  HourGlass wait;
  setObjectName(QStringLiteral("frmCSV"));
  setWindowTitle(QStringLiteral("CSV"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  fmeProcess = new QGroupBox(QStringLiteral("処理を選択してください"), this);
  fmeProcess->setObjectName(QStringLiteral("fmeProcess"));
  auto* processLayout = new QVBoxLayout(fmeProcess);
  for (const QString& caption : {QStringLiteral("エクスポート(出力)"), QStringLiteral("インポート(入力)")}) {
    auto* o = new QRadioButton(caption, fmeProcess);
    // The name is numbered by the list's size before the append: optProcess_0 is export and
    // optProcess_1 is import, and exporting() reads index 0.
    o->setObjectName(QStringLiteral("optProcess_%1").arg(optProcess.size()));
    processLayout->addWidget(o);
    optProcess.append(o);
  }
  processLayout->addStretch(1);
  optProcess[0]->setChecked(true);
  cmdNext1 = nextButton(this, "cmdNext1");

  fmeFile = new QGroupBox(QStringLiteral("ﾌｧｲﾙを選択してください"), this);
  fmeFile->setObjectName(QStringLiteral("fmeFile"));
  auto* fileLayout = new QVBoxLayout(fmeFile);
  auto* fileGroup = new QButtonGroup(this);
  // Button k-1 stands for kind k, so optFile[i] is kind i+1; selectedKind, cmdNext2_Click and
  // optFile_Click all rely on this.
  for (int k = 1; k <= 10; ++k) {
    auto* o = new QRadioButton(PNX_CSVTableTitle(CSVTableKind(k)), fmeFile);
    o->setObjectName(QStringLiteral("optFile_%1").arg(k - 1));
    fileGroup->addButton(o, k - 1);
    // Contacts, staff, offices and departments are exchanged by no screen.
    o->setVisible(k < 3 || k > 6);
    // The hidden kinds stay in optFile so the index still equals kind minus one; only the shown
    // ones take room in the layout.
    if (k < 3 || k > 6) fileLayout->addWidget(o);
    optFile.append(o);
  }
  fileLayout->addStretch(1);
  optFile[0]->setChecked(true);
  cmdNext2 = nextButton(this, "cmdNext2");

  fmeExecute = new QGroupBox(QStringLiteral("以下の条件で実行します"), this);
  fmeExecute->setObjectName(QStringLiteral("fmeExecute"));
  lblData_Title = new QLabel(QStringLiteral("■対象データ"), fmeExecute);
  lblData_Title->setObjectName(QStringLiteral("lblData_Title"));
  lblData = new QLabel(fmeExecute);
  lblData->setObjectName(QStringLiteral("lblData"));
  lblFileName_Title = new QLabel(QStringLiteral("■ファイル名"), fmeExecute);
  lblFileName_Title->setObjectName(QStringLiteral("lblFileName_Title"));
  lblFileName = new QLineEdit(fmeExecute);
  lblFileName->setObjectName(QStringLiteral("lblFileName"));
  lblFileName->setReadOnly(true);
  lblFileName->setFocusPolicy(Qt::NoFocus);
  // The read-only file field takes the button colour as its base, so it reads as a label and not
  // as an input.
  QPalette pal = lblFileName->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  lblFileName->setPalette(pal);
  // Wide enough for about 40 characters of the current font.
  lblFileName->setMinimumWidth(lblFileName->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
  cmdFolder = new QToolButton(fmeExecute);
  cmdFolder->setObjectName(QStringLiteral("cmdFolder"));
  cmdFolder->setIcon(PNX_StandardIcon(QStyle::SP_DirOpenIcon));
  cmdFolder->setToolTip(QStringLiteral("ファイルを選択します"));
  cmdExecute = new QPushButton(QStringLiteral("実行"), fmeExecute);
  cmdExecute->setObjectName(QStringLiteral("cmdExecute"));
  cmdExecute->setMinimumSize(90, 30);
  auto* execLayout = new QGridLayout(fmeExecute);
  execLayout->addWidget(lblData_Title, 0, 0, 1, 2);
  execLayout->addWidget(lblData, 1, 0, 1, 2);
  execLayout->addWidget(lblFileName_Title, 2, 0, 1, 2);
  execLayout->addWidget(lblFileName, 3, 0);
  execLayout->addWidget(cmdFolder, 3, 1);
  execLayout->setRowStretch(4, 1);
  execLayout->addWidget(cmdExecute, 5, 0, 1, 2, Qt::AlignRight);
  execLayout->setColumnStretch(0, 1);
  lblData->setIndent(16);

  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);
  // The progress bar lives in the status bar and is driven by StatusProgress during a run.
  prgMain = PNX_AddProgressBar(stsMain, "prgMain");

  auto* steps = new QHBoxLayout;
  steps->setSpacing(10);
  steps->addWidget(fmeProcess);
  steps->addWidget(cmdNext1, 0, Qt::AlignVCenter);
  steps->addWidget(fmeFile);
  steps->addWidget(cmdNext2, 0, Qt::AlignVCenter);
  steps->addWidget(fmeExecute, 1);
  // Hidden steps keep their room, so the steps do not move as they appear.
  for (QWidget* w : {static_cast<QWidget*>(fmeFile), static_cast<QWidget*>(cmdNext2), static_cast<QWidget*>(fmeExecute)}) {
    QSizePolicy sp = w->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    w->setSizePolicy(sp);
  }
  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("linTopLine"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 4, 10, 0);
  outer->addWidget(line);
  outer->addLayout(steps);
  outer->addStretch(1);
  outer->addWidget(stsMain);

  // The first arrow only reveals the kind choice; the execute step waits for the second arrow.
  connect(cmdNext1, &QToolButton::clicked, this, [this] { frmCSV_SetStep(1); });
  connect(cmdNext2, &QToolButton::clicked, this, &frmCSV::cmdNext2_Click);
  // idClicked passes the button id, which is the optFile index.
  connect(fileGroup, &QButtonGroup::idClicked, this, &frmCSV::optFile_Click);
  for (QRadioButton* o : optProcess) connect(o, &QRadioButton::clicked, this, &frmCSV::optProcess_Click);
  connect(cmdFolder, &QToolButton::clicked, this, &frmCSV::cmdFolder_Click);
  connect(cmdExecute, &QPushButton::clicked, this, &frmCSV::cmdExecute_Click);

  // Nothing but the process choice shows until the first arrow is pressed.
  frmCSV_SetStep(0);
}

frmCSV::~frmCSV() = default;

// m_unloaded lets UNLOAD be logged once even when the close event comes more than once.
void frmCSV::closeEvent(QCloseEvent* event) {
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

// Stage 0 shows the process choice only, 1 adds the kinds and the second arrow, 2 adds the execute
// step; the first arrow stays visible at every stage.
void frmCSV::frmCSV_SetStep(int stage) {
  fmeFile->setVisible(stage >= 1);
  cmdNext2->setVisible(stage >= 1);
  fmeExecute->setVisible(stage == 2);
}

// Returns the kind as index plus one, or 0 when no kind is checked; for example optFile[6] checked
// gives kind 7.
int frmCSV::selectedKind() const {
  for (int i = 0; i < optFile.size(); ++i)
    if (optFile[i]->isChecked()) return i + 1;
  return 0;
}

bool frmCSV::exporting() const { return optProcess[0]->isChecked(); }

void frmCSV::cmdNext2_Click() {
  const int kind = selectedKind();
  // With no kind checked, the step does not advance.
  if (kind == 0) return;
  lblData->setText(optFile[kind - 1]->text());
  frmCSV_SetStep(2);
}

void frmCSV::optFile_Click(int index) {
  lblData->setText(optFile[index]->text());
  // A file chosen for another kind is cleared, so it is not run against this one.
  lblFileName->clear();
}

void frmCSV::optProcess_Click() {
  // A file picked for one direction, a save target or an opened file, is cleared once the
  // direction changes while the execute step shows.
  if (fmeExecute->isVisible() && !lblFileName->text().trimmed().isEmpty()) lblFileName->clear();
}

void frmCSV::cmdFolder_Click() {
  // The file shown is proposed again; else the kind's name in the folder chosen last.
  const QFileInfo shown(QDir::fromNativeSeparators(lblFileName->text()));
  const bool none = lblFileName->text().trimmed().isEmpty();
  // For example, a shown "C:\out\a.csv" proposes folder C:\out and name a.csv; an empty field
  // proposes m_folder and "<kind title>.csv".
  const QString folder = none ? m_folder : shown.absolutePath();
  const QString name = none ? lblData->text() + QStringLiteral(".csv") : shown.fileName();
  const QString filter = QStringLiteral("CSVファイル(*.csv);;すべてのファイル(*.*)");
  const OutputTarget target =
      exporting() ? PNX_SaveFileName(m_ctx, this, QStringLiteral("名前を付けて保存"), folder, name, filter) : OutputTarget();
  const QString chosen = exporting() ? target.chosen()
                                     : PNX_OpenFileName(m_ctx, this, QStringLiteral("ファイルを開く"), folder, name, filter);
  if (chosen.isEmpty()) return;  // cancelled: the file and its folder stay
  // Kept for the export, which pairs it with the shown path in PNX_ShownTarget.
  m_target = target;
  lblFileName->setText(QDir::toNativeSeparators(chosen));
  // Becomes the folder proposed next time and the folder passed to the export or import.
  m_folder = QFileInfo(chosen).absolutePath();
}

// The checks run in order: no file, a missing import file, an unreadable import file, a refused
// export target. Each refusal puts the focus back on the folder button, and all of them come
// before the question.
void frmCSV::cmdExecute_Click() {
  const QString warn = QStringLiteral("警告");
  const QString path = lblFileName->text();
  if (path.trimmed().isEmpty()) {
    PNX_MsgBox(m_ctx,
               exporting() ? QStringLiteral("エクスポートするファイル名を指定してください。")
                           : QStringLiteral("インポートするファイル名を指定してください。"),
               48, warn);
    cmdFolder->setFocus();
    return;
  }
  if (!exporting() && !QFileInfo::exists(path)) {
    PNX_MsgBox(m_ctx, QStringLiteral("インポートするファイルが存在していません。"), 48, warn);
    cmdFolder->setFocus();
    return;
  }
  // What is there but cannot be read as a file (a pipe, a socket, a device, a folder, a file
  // under /proc) is named with what it is, before the question, as the restore does.
  if (!exporting() && !PNX_InputFileAllowed(m_ctx, path)) {
    cmdFolder->setFocus();
    return;
  }
  // A file the export may not write or replace is refused before the question, not after はい.
  const OutputTarget target = exporting() ? PNX_ShownTarget(path, m_target) : OutputTarget();
  if (exporting() && !PNX_CsvTargetAllowed(m_ctx, target)) {
    cmdFolder->setFocus();
    return;
  }
  const QString data = lblData->text();
  const QString question =
      exporting() ? QStringLiteral("【%1】を【%2】にエクスポートします。\r\nよろしいですか？").arg(data, path)
                  : QStringLiteral("【%1】を【%2】にインポートします。\r\nよろしいですか？").arg(path, data);
  // The answer code 7 leaves with nothing done.
  if (PNX_MsgBox(m_ctx, question, 292, QStringLiteral("質問")) == 7) return;

  HourGlass wait;
  // Read again here rather than kept from the step, because the kind may have changed since.
  const CSVTableKind kind = CSVTableKind(selectedKind());
  const QString caption = PNX_CSVTableTitle(kind);
  StatusProgress progress(stsMain, prgMain);
  // The whole screen is disabled so nothing can be changed or started again while the exchange
  // runs.
  setEnabled(false);
  const bool ok = exporting() ? PNX_CSVExport(m_ctx, kind, target, m_folder, progress)
                              : PNX_CSVImport(m_ctx, kind, path, m_folder, progress);
  setEnabled(true);
  // On failure the export or import has already shown its own message, or the user stopped it, so
  // no further message is given.
  if (!ok) return;
  PNX_MsgBox(m_ctx,
             exporting() ? QStringLiteral("【%1】を【%2】にエクスポートしました。").arg(caption, path)
                         : QStringLiteral("【%1】を【%2】にインポートしました。").arg(path, caption),
             64, QStringLiteral("確認"));
}
