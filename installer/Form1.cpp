/*
 * Shows the usage agreement and, once the user agrees, checks the delivery folder and runs
 * install-runtime and then setup from it, writing their output into the window. The list file is
 * matched against its built-in digest and read into m_list, then both programs are checked before
 * either runs, and runPayload checks each one again just before it starts. Each failure ends in
 * stop, which reports through m_messages, sets m_status to 1 and closes the window. While
 * m_running is set, closeEvent refuses the close box.
 */
#include "Form1.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "AgreementText.h"
#include "PayloadRun.h"
#include "installer/SetupExit.h"

Form1::Form1(const QString& folder, const DeliveryDigests& digests, InstallerMessages& messages,
             QWidget* parent)
    : QWidget(parent), m_folder(folder), m_digests(digests), m_messages(messages) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("ソフトウェア使用許諾契約書"));

  Label1 = new QLabel(QStringLiteral("このソフトウェアを使用するには、次の使用許諾契約書に同意する必要があります。"
                                     "同意しない場合は、アプリケーションを終了します。"),
                      this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);

  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  Command1 = new QPushButton(QStringLiteral("同意します"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("同意しない"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  for (QPushButton* b : {Command1, Command2}) b->setFixedSize(107, 35);

  // Shown once the user agrees: which program runs and what it writes.
  fraRun = new QWidget(this);
  fraRun->setObjectName(QStringLiteral("fraRun"));
  lblRunning = new QLabel(fraRun);
  lblRunning->setObjectName(QStringLiteral("lblRunning"));
  txtOutput = new QPlainTextEdit(fraRun);
  txtOutput->setObjectName(QStringLiteral("txtOutput"));
  txtOutput->setReadOnly(true);
  // Older lines are dropped past 5000 blocks, so long program output stays bounded.
  txtOutput->setMaximumBlockCount(5000);
  txtOutput->setMinimumHeight(170);
  auto* runLayout = new QVBoxLayout(fraRun);
  runLayout->setContentsMargins(0, 6, 0, 0);
  runLayout->addWidget(lblRunning);
  runLayout->addWidget(txtOutput);
  fraRun->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addSpacing(64);
  buttons->addWidget(Command1);
  buttons->addStretch();
  buttons->addWidget(Command2);
  buttons->addSpacing(65);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(Label1);
  layout->addWidget(Text1, 1);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  layout->addWidget(fraRun);
  resize(542, 410);

  setTabOrder(Command1, Command2);
  setTabOrder(Command2, Text1);
  Command1->setFocus();

  connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
  Form_Load();
}

void Form1::Form_Load() {
  // The agreement is cut at kAgreementMaxChars.
  Text1->setPlainText(PNX_AgreementText().left(kAgreementMaxChars));
  // Read-only, yet the user can still move through, select and copy the agreement.
  Text1->setReadOnly(true);
  Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Strong focus lets the tab order set in the constructor reach the read-only text.
  Text1->setFocusPolicy(Qt::StrongFocus);
}

void Form1::closeEvent(QCloseEvent* event) {
  // A half-finished installation is not left behind by the close box.
  if (m_running) {
    // While a check or a program runs, the close is refused and the window stays open.
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void Form1::Command2_Click() {
  close();
}

void Form1::Command1_Click() {
  // The flag is set before any check, and both buttons are disabled so the install cannot start
  // twice or be declined part-way.
  m_running = true;
  Command1->setEnabled(false);
  Command2->setEnabled(false);
  fraRun->show();
  // The window grows to fit the output frame but never shrinks: at height 410 with a frame hint of
  // 200, it becomes 610.
  resize(width(), qMax(height(), 410 + fraRun->sizeHint().height()));

  const Payload runtime{QStringLiteral("install-runtime"), QStringLiteral("必要なパッケージの確認とインストール"),
                        m_digests.installRuntime};
  const Payload setup{QStringLiteral("setup"), QStringLiteral("プログラムのセットアップ"), m_digests.setup};
  // Everything is checked before anything runs; each program once more just before it starts.
  QString problem = checkDelivery();
  if (problem.isEmpty()) problem = checkPayload(runtime);
  if (problem.isEmpty()) problem = checkPayload(setup);
  if (!problem.isEmpty()) return stop(problem);
  // The programs run in order, runtime first. A false return means stop or the setup cancel has
  // already closed the window.
  for (const Payload& p : {runtime, setup})
    if (!runPayload(p)) return;

  lblRunning->setText(QStringLiteral("インストールが完了しました。"));
  // The flag is cleared before close, because closeEvent ignores a close while it is set.
  m_running = false;
  close();
}

QString Form1::checkDelivery() {
  const QString listFile = QDir(m_folder).filePath(QLatin1String(FileList::kFileName));
  if (!QFileInfo::exists(listFile))
    return QStringLiteral("ファイル一覧 %1 が見つかりません（%2）。").arg(QLatin1String(FileList::kFileName), listFile);
  // The list's own digest is compared before its lines are read, so every per-file digest comes
  // from the list as delivered.
  if (FileList::sha256(listFile) != m_digests.list)
    return QStringLiteral("ファイル一覧 %1 が配布時の内容と違います。").arg(QLatin1String(FileList::kFileName));
  // An empty result means the list was read; otherwise the result is read's message.
  return m_list.read(m_folder);
}

QString Form1::checkPayload(const Payload& p) const {
  const QString path = QDir(m_folder).filePath(p.name);
  if (!QFileInfo(path).isFile()) return QStringLiteral("%1 が見つかりません（%2）。").arg(p.name, path);
  const QString digest = FileList::sha256(path);
  if (digest.isEmpty()) return QStringLiteral("%1 を読めません（%2）。").arg(p.name, path);
  // A program must match both its built-in digest and its entry in the list; a program missing
  // from the list gets an empty digest from m_list and fails.
  if (digest != p.digest || digest != m_list.digest(p.name))
    return QStringLiteral("%1 が配布時の内容と違います（%2）。").arg(p.name, path);
  return {};
}

bool Form1::runPayload(const Payload& p) {
  const QString problem = checkPayload(p);
  if (!problem.isEmpty()) {
    stop(problem);
    return false;
  }
  lblRunning->setText(QStringLiteral("実行中: %1（%2）").arg(p.name, p.what));
  appendOutput(QStringLiteral("$ %1\n").arg(p.name));
  // Output is appended as the program writes it.
  const PayloadResult r = PNX_RunPayload(QDir(m_folder).filePath(p.name), m_folder,
                                         [this](const QString& text) { appendOutput(text); });
  if (!r.started) {
    stop(QStringLiteral("%1 を起動できません（%2）。").arg(p.name, r.startError));
    return false;
  }
  if (r.crashed) {
    stop(QStringLiteral("%1 が異常終了しました。").arg(p.name));
    return false;
  }
  // The user cancelled setup's own dialog: nothing failed, and nothing more runs.
  if (p.name == QLatin1String("setup") && r.exitCode == kSetupCancelled) {
    lblRunning->setText(QStringLiteral("セットアップを取り消しました。"));
    // m_status is left as it was, so a cancel is not counted as a stop.
    m_running = false;
    close();
    return false;
  }
  if (r.exitCode != 0) {
    stop(QStringLiteral("%1 が終了コード %2 で終了しました。").arg(p.name).arg(r.exitCode));
    return false;
  }
  return true;
}

void Form1::stop(const QString& text) {
  const QString message = text + QStringLiteral("インストールを中止します。");
  lblRunning->setText(QStringLiteral("インストールを中止しました。"));
  appendOutput(message + u'\n');
  m_messages.stopped(this, message);
  // m_status 1 marks an installation stopped by a failure.
  m_status = 1;
  m_running = false;
  close();
}

void Form1::appendOutput(const QString& text) {
  QScrollBar* bar = txtOutput->verticalScrollBar();
  // The view follows new output only when it is already at the bottom, so a user who has scrolled
  // up keeps their place.
  const bool atEnd = bar->value() == bar->maximum();
  // A cursor on the document, separate from the widget's own cursor, leaves the user's selection
  // as it is.
  QTextCursor c(txtOutput->document());
  c.movePosition(QTextCursor::End);
  c.insertText(text);
  if (atEnd) bar->setValue(bar->maximum());
}
