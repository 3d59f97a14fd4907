/*
 * Qt Test cases drive the frmCSV form through a TestProgram harness: they click its step buttons
 * and options, queue answers for its file dialog and message presenter, and check which frames
 * show, what the labels hold and what reaches disk or the database. The form moves from a process
 * step (export or import) to a data kind step and then to an execute step, and picking a kind or
 * switching process can empty the chosen file. Execution is checked for the warnings given before
 * any question, and for a full export and import of M_HL through a CP932 file. Each test builds
 * its own TestProgram; only some connect and log in before the form is made.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "TestProgram.h"
#include "core/FileDialogs.h"
#include "core/RunContext.h"
#include "csv_exchange/frmCSV.h"
#include "platform/db/Db.h"
#include "platform/text/Cp932.h"

namespace {

// Returns the text "<missing>" rather than an empty array when the file cannot be opened, so
// comparing against expected bytes fails visibly instead of matching an empty file.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class tst_frmCSV : public QObject {
  Q_OBJECT
 private slots:
  void stages();
  void sixKindsOffered();
  void kindClickEmptiesFileAndProposesItsName();
  void processSwitchRule();
  void neverStartsAmongTheProgramsFiles();
  void executeWarnings_data();
  void executeWarnings();
  void importOfWhatIsNoFileIsNamed_data();
  void importOfWhatIsNoFileIsNamed();
  void exportAndImportRun();
};

// At first only the process frame and cmdNext1 show, with optProcess[0] checked; cmdNext1 reveals
// the file frame, cmdNext2 the execute frame with the first kind in lblData, and cmdNext1 again
// steps back. The log's first and last lines record LOAD and UNLOAD at 10:00:00.
void tst_frmCSV::stages() {
  TestProgram p;
  p.connect();
  p.loginAs(1);
  frmCSV w(*p.ctx);
  w.resize(900, 420);
  w.show();
  QVERIFY(w.fmeProcess->isVisible() && w.cmdNext1->isVisible());
  QVERIFY(!w.fmeFile->isVisible() && !w.cmdNext2->isVisible() && !w.fmeExecute->isVisible());
  QVERIFY(w.optProcess[0]->isChecked());
  QTest::mouseClick(w.cmdNext1, Qt::LeftButton);
  QVERIFY(w.fmeFile->isVisible() && w.cmdNext2->isVisible() && !w.fmeExecute->isVisible());
  QTest::mouseClick(w.cmdNext2, Qt::LeftButton);
  QVERIFY(w.fmeExecute->isVisible());
  QCOMPARE(w.lblData->text(), QStringLiteral("顧客"));
  QTest::mouseClick(w.cmdNext1, Qt::LeftButton);  // back to the kind step
  QVERIFY(w.fmeFile->isVisible() && !w.fmeExecute->isVisible());
  QCOMPARE(p.logLines().first(), QStringLiteral("10:00:00 CSV画面 LOAD"));
  w.close();
  QCOMPARE(p.logLines().last(), QStringLiteral("10:00:00 CSV画面 UNLOAD"));
}

void tst_frmCSV::sixKindsOffered() {
  TestProgram p(false);
  frmCSV w(*p.ctx);
  w.show();
  // Jumps straight to the kind step without clicking through.
  w.frmCSV_SetStep(1);
  QStringList shown;
  // Gathered by visibility, not by index: optFile[3] still carries a text but is hidden, so six
  // kinds are offered.
  for (QRadioButton* o : w.optFile)
    if (o->isVisible()) shown << o->text();
  QCOMPARE(shown, (QStringList{QStringLiteral("顧客"), QStringLiteral("案件"), QStringLiteral("分類カテゴリ"), QStringLiteral("分類"),
                               QStringLiteral("休日"), QStringLiteral("郵便番号簿")}));
  QCOMPARE(w.optFile[3]->text(), QStringLiteral("担当者"));
}

// Choosing a file proposes the current kind's name (顧客.csv). Clicking optFile[8] switches to 休日
// and empties lblFileName, and a cancelled dialog then proposes 休日.csv in the folder chosen last
// and leaves the label empty.
void tst_frmCSV::kindClickEmptiesFileAndProposesItsName() {
  TestProgram p(false);
  frmCSV w(*p.ctx);
  w.show();
  QTest::mouseClick(w.cmdNext1, Qt::LeftButton);
  QTest::mouseClick(w.cmdNext2, Qt::LeftButton);
  // The answered file lies in this folder, so the next proposal is checked against it.
  QDir().mkpath(p.path(QStringLiteral("出力")));
  p.dialogs.answerFile(p.path(QStringLiteral("出力/a.csv")));
  QTest::mouseClick(w.cmdFolder, Qt::LeftButton);
  QVERIFY(p.dialogs.lastProposed.endsWith(QStringLiteral("/顧客.csv")));
  QCOMPARE(w.lblFileName->text(), p.path(QStringLiteral("出力/a.csv")));
  w.optFile[8]->click();
  QCOMPARE(w.lblData->text(), QStringLiteral("休日"));
  QCOMPARE(w.lblFileName->text(), QString());
  p.dialogs.answerFile(QString());  // cancelled
  QTest::mouseClick(w.cmdFolder, Qt::LeftButton);
  QCOMPARE(p.dialogs.lastProposed, p.path(QStringLiteral("出力/休日.csv")));
  QCOMPARE(w.lblFileName->text(), QString());
}

// The program folder may be shared by several users and holds the program's own files: the
// dialog never starts there, not even after a file was chosen there.
void tst_frmCSV::neverStartsAmongTheProgramsFiles() {
  TestProgram p(false);
  // Pointing currentFolder at the program's own directory makes even the first proposal the case
  // under test.
  p.ctx->currentFolder = p.dir();
  frmCSV w(*p.ctx);
  w.show();
  QTest::mouseClick(w.cmdNext1, Qt::LeftButton);
  QTest::mouseClick(w.cmdNext2, Qt::LeftButton);
  // First round answers with a file inside the program folder, second with a cancel; after each,
  // the folder proposed must lie outside PNX_InProgramFolders.
  for (const QString& chosen : {p.path(QStringLiteral("a.csv")), QString()}) {
    p.dialogs.answerFile(chosen);
    QTest::mouseClick(w.cmdFolder, Qt::LeftButton);
    QVERIFY2(!PNX_InProgramFolders(*p.ctx, QFileInfo(p.dialogs.lastProposed).absolutePath()),
             qPrintable(p.dialogs.lastProposed));
    w.optFile[8]->click();  // empties the file shown
  }
  // By the second round the kind is 休日, so the proposed name follows the kind even though the
  // folder was moved away.
  QVERIFY(p.dialogs.lastProposed.endsWith(QStringLiteral("/休日.csv")));
}

void tst_frmCSV::processSwitchRule() {
  TestProgram p(false);
  frmCSV w(*p.ctx);
  w.show();
  // Choosing import at the execute step empties the file name, while choosing export at the kind
  // step leaves it as set.
  w.frmCSV_SetStep(2);
  w.lblFileName->setText(QStringLiteral("/x/顧客.csv"));
  w.optProcess[1]->click();
  QCOMPARE(w.lblFileName->text(), QString());
  w.lblFileName->setText(QStringLiteral("/x/顧客.csv"));
  w.frmCSV_SetStep(1);
  w.optProcess[0]->click();
  QCOMPARE(w.lblFileName->text(), QStringLiteral("/x/顧客.csv"));
}

// Each row gives a process index, a file text and the one warning expected; the second row holds
// only blanks, so a whitespace-only name must count as no name.
void tst_frmCSV::executeWarnings_data() {
  QTest::addColumn<int>("process");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("message");
  QTest::newRow("export without a file") << 0 << "" << "エクスポートするファイル名を指定してください。";
  QTest::newRow("import without a file") << 1 << "  " << "インポートするファイル名を指定してください。";
  QTest::newRow("import of a missing file") << 1 << "/nowhere/休日.csv" << "インポートするファイルが存在していません。";
}

void tst_frmCSV::executeWarnings() {
  QFETCH(int, process);
  QFETCH(QString, file);
  QFETCH(QString, message);
  TestProgram p(false);
  frmCSV w(*p.ctx);
  w.show();
  // The process is set before the step and the file text, so nothing done on a process change can
  // empty the label afterwards.
  w.optProcess[process]->setChecked(true);
  w.frmCSV_SetStep(2);
  w.lblFileName->setText(file);
  p.presenter.expect(message);
  QTest::mouseClick(w.cmdExecute, Qt::LeftButton);
  QCOMPARE(p.presenter.shown.size(), 1);
  QCOMPARE(p.presenter.shown[0].text, message);
  // Exactly one message with style 48 means the form stopped at the warning without asking
  // anything.
  QCOMPARE(p.presenter.shown[0].style, 48);
}

// An import of what is there but is no file to read (a pipe, a socket, a device, a folder)
// is refused before the question, naming the file and what it is; nothing reads it.
void tst_frmCSV::importOfWhatIsNoFileIsNamed_data() {
  // The kind is "fifo", "socket", "folder", or an absolute path used as it is; the reason is the
  // last line of the expected refusal.
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("reason");
  const QString notAFile = QStringLiteral("通常のファイルではありません（装置、パイプ、ソケットなど）。");
  QTest::newRow("a pipe") << "fifo" << notAFile;
  QTest::newRow("a socket") << "socket" << notAFile;
  QTest::newRow("/dev/zero") << "/dev/zero" << QStringLiteral("システムの特別な場所（/proc、/sys、/dev など）です。");
  QTest::newRow("a folder") << "folder" << QStringLiteral("フォルダです。");
}

void tst_frmCSV::importOfWhatIsNoFileIsNamed() {
  QFETCH(QString, kind);
  QFETCH(QString, reason);
  TestProgram p(false);
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/csv-XXXXXX"));
  // A kind starting with '/' names an existing path such as /dev/zero; every other kind starts
  // from 休日.csv inside the temporary directory.
  QString path = kind.startsWith(u'/') ? kind : dir.filePath(QStringLiteral("休日.csv"));
  int socketFd = -1;
  if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  if (kind == "folder") QVERIFY(QDir().mkpath(path));
  if (kind == "socket") {
    // The socket gets its own name s.csv; bind creates it on disk, and the strict size check keeps
    // a terminating zero from the zero-initialised addr.
    path = dir.filePath(QStringLiteral("s.csv"));
    socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(size_t(name.size()) < sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  }
  frmCSV w(*p.ctx);
  w.show();
  w.optProcess[1]->setChecked(true);
  w.frmCSV_SetStep(2);
  w.lblFileName->setText(path);
  // The expected refusal joins a header, the path in brackets and the reason with CRLF.
  p.presenter.expect(QStringLiteral("次のファイルは読み込めません。\r\n【%1】\r\n%2").arg(path, reason));
  QTest::mouseClick(w.cmdExecute, Qt::LeftButton);
  // Closed only after the click, so the socket still exists while the form examines the path.
  if (socketFd >= 0) ::close(socketFd);
  // Nothing pending and one message shown means the refusal came before any question; focus then
  // returns to cmdFolder.
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.size(), 1);
  QCOMPARE(p.presenter.shown[0].style, 48);
  QCOMPARE(p.presenter.shown[0].title, QStringLiteral("警告"));
  QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.cmdFolder));
}

void tst_frmCSV::exportAndImportRun() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  // M_HL is reduced to one known row so the exported bytes can be compared exactly.
  db.execute(QStringLiteral("DELETE FROM M_HL"));
  db.execute(QStringLiteral("INSERT INTO M_HL VALUES (1, '20260101', '元日')"));
  frmCSV w(*p.ctx);
  w.resize(900, 420);
  w.show();
  QTest::mouseClick(w.cmdNext1, Qt::LeftButton);
  w.optFile[8]->click();
  QTest::mouseClick(w.cmdNext2, Qt::LeftButton);
  const QString file = p.path(QStringLiteral("休日.csv"));
  p.dialogs.answerFile(file);
  QTest::mouseClick(w.cmdFolder, Qt::LeftButton);
  w.grab().save(testOutputPath(QStringLiteral("frmCSV.png")));

  // No to the question: nothing written.
  p.presenter.expect(QStringLiteral("【休日】を【%1】にエクスポートします。\r\nよろしいですか？").arg(file), 7);
  QTest::mouseClick(w.cmdExecute, Qt::LeftButton);
  QVERIFY(!QFile::exists(file));

  // The question is matched here by a fragment only and answered 6, which lets the export go
  // ahead.
  p.presenter.expect(QStringLiteral("にエクスポートします。"), 6)
      .expect(QStringLiteral("【休日】を【%1】にエクスポートしました。").arg(file));
  QTest::mouseClick(w.cmdExecute, Qt::LeftButton);
  // Header captions and texts are quoted, the number is bare, every line ends with CRLF, and the
  // whole file is CP932.
  QCOMPARE(bytesOf(file), Cp932::encode(QStringLiteral("\"休日№\",\"日付\",\"休日名\"\r\n1,\"20260101\",\"元日\"\r\n")));
  QCOMPARE(p.presenter.shown.last().style, 64);
  QCOMPARE(p.presenter.shown.last().title, QStringLiteral("確認"));
  QCOMPARE(w.stsMain->currentMessage(), QString());

  // A file the export may not replace is refused before the question is asked.
  QFile::setPermissions(file, QFileDevice::ReadOwner);
  const int shown = p.presenter.shown.size();
  p.presenter.expect(QStringLiteral("次のファイルには保存できません。\r\n【%1】\r\n読み取り専用か、書き込む権限のないファイルです。").arg(file));
  QTest::mouseClick(w.cmdExecute, Qt::LeftButton);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.size(), shown + 1);
  // Write permission is restored so the import below reads an ordinary file.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  // Emptying the table means the row found afterwards can only have come from the file.
  db.execute(QStringLiteral("DELETE FROM M_HL"));
  w.optProcess[1]->click();  // empties the file
  p.dialogs.answerFile(file);
  QTest::mouseClick(w.cmdFolder, Qt::LeftButton);
  p.presenter.expect(QStringLiteral("【%1】を【休日】にインポートします。\r\nよろしいですか？").arg(file), 6)
      .expect(QStringLiteral("【%1】を【休日】にインポートしました。").arg(file));
  QTest::mouseClick(w.cmdExecute, Qt::LeftButton);
  QCOMPARE(db.scalar(QStringLiteral("SELECT HLNAME FROM M_HL WHERE HLNO=1")).toString(), QStringLiteral("元日"));
  QCOMPARE(p.presenter.pending(), 0);
}

QTEST_MAIN(tst_frmCSV)
#include "tst_frmCSV.moc"
