#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <csignal>
#include <memory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "TestProgram.h"
#include "core/WorkFiles.h"
#include "platform/db/Db.h"

// Runs the real program from a test program folder of its own, driven through PNX_AUTOMATE:
// messages are printed as "PNX-MSG|style|title|text" and answered with the default button.
class tst_Startup : public QObject {
  Q_OBJECT
 private slots:
  void startShowsLoginAndEndsCleanly();
  void closeBoxEndsAfterTheDialogLine();
  void missingDatabaseEndsInTheConnection();
  void missingDatabaseWithLogLevelZero();
  void notADatabase();
  void missingLogSettingEndsInTheCleanup();
  void secondStartIsRefused();
  void startRemovesAKilledRunsWorkingFiles();
  void logFolderThatCannotBeMade();
  void terminateEndsTheRun();
  void signalEndsTheRunAsItsOwnEndDoes_data();
  void signalEndsTheRunAsItsOwnEndDoes();
  void signalEndsTheStartupWhileItsBoxWaits_data();
  void signalEndsTheStartupWhileItsBoxWaits();

 private:
  struct Result {
    int exitCode = -1;
    QStringList messages;
    QStringList log;
  };
  static void install(TestProgram& p, const QByteArray& ini = "[Error]\nLogLevel=4\n");
  // A test that fails half-way returns early: the owner then ends the program it started
  // (QProcess kills its process when destroyed), so no program is left running after the test.
  static std::unique_ptr<QProcess> start(TestProgram& p, const QString& steps, const QString& tempDir = {});
  // The program as a user starts it: its message boxes are real ones that wait for an answer.
  static std::unique_ptr<QProcess> startByHand(TestProgram& p);
  static std::unique_ptr<QProcess> launch(TestProgram& p, QProcessEnvironment env);
  static Result finish(TestProgram& p, std::unique_ptr<QProcess> proc);
  static QStringList untimed(const QStringList& lines);
};

void tst_Startup::install(TestProgram& p, const QByteArray& ini) {
  const QString bin = QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath(QStringLiteral("pnx"));
  QVERIFY2(QFile::copy(bin, p.path(QStringLiteral("pnx"))), qPrintable(bin));
  QFile f(p.ctx->iniFilePath);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(ini);
}

std::unique_ptr<QProcess> tst_Startup::start(TestProgram& p, const QString& steps, const QString& tempDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PNX_AUTOMATE"), steps);
  if (!tempDir.isEmpty()) env.insert(QStringLiteral("TMPDIR"), tempDir);
  return launch(p, env);
}

std::unique_ptr<QProcess> tst_Startup::startByHand(TestProgram& p) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("PNX_AUTOMATE"));
  return launch(p, env);
}

std::unique_ptr<QProcess> tst_Startup::launch(TestProgram& p, QProcessEnvironment env) {
  auto proc = std::make_unique<QProcess>();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  proc->setProcessEnvironment(env);
  proc->setWorkingDirectory(p.dir());
  proc->start(p.path(QStringLiteral("pnx")), {});
  return proc;
}

tst_Startup::Result tst_Startup::finish(TestProgram& p, std::unique_ptr<QProcess> proc) {
  Result r;
  if (!proc->waitForFinished(60000)) {
    proc->kill();
    proc->waitForFinished();
  }
  r.exitCode = proc->exitStatus() == QProcess::NormalExit ? proc->exitCode() : -1;
  for (const QString& line : QString::fromUtf8(proc->readAllStandardOutput()).split(u'\n'))
    if (line.startsWith(QLatin1String("PNX-MSG|"))) r.messages << line.mid(8);
  r.log = p.allLogLines();
  return r;
}

QStringList tst_Startup::untimed(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines) {
    if (l.size() > 9 && l[2] == u':' && l[5] == u':' && l[8] == u' ')
      out << l.mid(9);
    else
      out << l;
  }
  return out;
}

void tst_Startup::startShowsLoginAndEndsCleanly() {
  TestProgram p;
  install(p);
  const Result r = finish(p, start(p, QStringLiteral("click:cmdCancel")));
  QCOMPARE(r.exitCode, 0);
  QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join(u'\n')));
  QCOMPARE(untimed(r.log), (QStringList{"システム起動しました。", "ログイン画面 LOAD", "システム終了しました。",
                                        "ログイン画面 UNLOAD"}));
  // The line starts with the time as HH:MM:SS.
  QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d システム起動しました。$").match(r.log.value(0)).hasMatch());
}

void tst_Startup::closeBoxEndsAfterTheDialogLine() {
  TestProgram p;
  install(p);
  const Result r = finish(p, start(p, QStringLiteral("close:frmLogin")));
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(untimed(r.log), (QStringList{"システム起動しました。", "ログイン画面 LOAD", "ログイン画面 UNLOAD",
                                        "システム終了しました。"}));
}

void tst_Startup::missingDatabaseEndsInTheConnection() {
  TestProgram p(false);
  install(p);
  const Result r = finish(p, start(p, QString()));
  QCOMPARE(r.exitCode, 1);
  QCOMPARE(r.messages.size(), 1);
  QVERIFY(r.messages[0].startsWith("16|エラー|予期しないエラーが発生しました。(PNX_SQLServercConnect)\\nエラー="));
  const QStringList log = untimed(r.log);  // the message's second line is a line of its own
  QCOMPARE(log.size(), 3);
  QCOMPARE(log[0], QStringLiteral("システム起動しました。"));
  QCOMPARE(log[1], QStringLiteral("エラー：予期しないエラーが発生しました。(PNX_SQLServercConnect)"));
  QVERIFY(log[2].startsWith("エラー="));
  QVERIFY(!log.contains("システム終了しました。"));
}

void tst_Startup::missingDatabaseWithLogLevelZero() {
  TestProgram p(false);
  install(p, "[Error]\nLogLevel=0\n");
  const Result r = finish(p, start(p, QString()));
  QCOMPARE(r.exitCode, 1);
  QCOMPARE(r.messages.size(), 2);
  QVERIFY(r.messages[0].startsWith("16|エラー|予期しないエラーが発生しました。(PNX_SQLServercConnect)"));
  QCOMPARE(r.messages[1], QStringLiteral("20|エラー|データベースの接続に失敗しました。"));
  QCOMPARE(untimed(r.log), (QStringList{"システム起動しました。", "システム終了しました。"}));
}

void tst_Startup::notADatabase() {
  TestProgram p(false);
  install(p);
  QFile junk(p.databaseFile());
  QVERIFY(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(20000, 'x'));
  junk.close();
  const QByteArray before = QByteArray(20000, 'x');
  const Result r = finish(p, start(p, QString()));
  QCOMPARE(r.exitCode, 1);
  QCOMPARE(r.messages.size(), 1);
  QVERIFY2(r.messages[0].contains("(PNX_SQLServercConnect)\\nエラー=") && r.messages[0].contains("database"),
           qPrintable(r.messages[0]));
  QFile again(p.databaseFile());
  QVERIFY(again.open(QIODevice::ReadOnly));
  QCOMPARE(again.readAll(), before);  // nothing written into the file
}

void tst_Startup::missingLogSettingEndsInTheCleanup() {
  TestProgram p;
  {
    Db& db = p.connect();
    db.execute("DELETE FROM M_SERVER WHERE SECTION='OPTION' AND KEY_VAL='LOG'");
    db.close();
  }
  install(p);
  const Result r = finish(p, start(p, QString()));
  QCOMPARE(r.exitCode, 1);
  QCOMPARE(r.messages.size(), 1);
  QVERIFY(r.messages[0].startsWith("16|エラー|予期しないエラーが発生しました。(PNX_SysLogDelete)"));
  QVERIFY(!untimed(r.log).contains("ログイン画面 LOAD"));
}

void tst_Startup::secondStartIsRefused() {
  TestProgram p;
  install(p);
  const std::unique_ptr<QProcess> first = start(p, QStringLiteral("wait:200000"));
  QTRY_VERIFY_WITH_TIMEOUT(untimed(p.allLogLines()).contains("ログイン画面 LOAD"), 30000);
  const QStringList logBefore = p.allLogLines();
  const std::unique_ptr<QProcess> second = start(p, QString());
  QVERIFY(second->waitForFinished(30000));
  QCOMPARE(second->exitCode(), 1);
  const QString out = QString::fromUtf8(second->readAllStandardOutput());
  QVERIFY2(out.contains("PNX-MSG|16|エラー|既に起動されています。"), qPrintable(out));
  QCOMPARE(p.allLogLines(), logBefore);
  QCOMPARE(first->state(), QProcess::Running);
}

void tst_Startup::logFolderThatCannotBeMade() {
  TestProgram p;
  install(p);
  QFile blocker(p.path(QStringLiteral("log")));  // a file where the log folder should be
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // One warning names the folder; the run then goes on without a log, up to the login.
  const Result r = finish(p, start(p, QStringLiteral("click:cmdCancel")));
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(r.messages.size(), 1);
  QVERIFY2(r.messages[0].startsWith("48|警告|ログフォルダ " + p.dir() + "/log/ に書き込めません。"),
           qPrintable(r.messages[0]));
  QVERIFY(QFileInfo(p.path(QStringLiteral("log"))).isFile());
}

void tst_Startup::terminateEndsTheRun() {
  // The database engine would catch the signal and leave the program running without its
  // connection; the run ends instead, closing the connection and logging its end.
  TestProgram p;
  install(p);
  std::unique_ptr<QProcess> proc = start(p, QStringLiteral("wait:200000"));
  QTRY_VERIFY_WITH_TIMEOUT(untimed(p.allLogLines()).contains("ログイン画面 LOAD"), 30000);
  proc->terminate();
  const bool ended = proc->waitForFinished(10000);
  if (!ended) {
    proc->kill();
    proc->waitForFinished();
  }
  proc.reset();
  QVERIFY(ended);
  QCOMPARE(untimed(p.allLogLines()).value(2), QStringLiteral("システム終了しました。"));
  // The next start finds the database and the instance lock free.
  const Result again = finish(p, start(p, QStringLiteral("click:cmdCancel")));
  QCOMPARE(again.exitCode, 0);
  QVERIFY2(again.messages.isEmpty(), qPrintable(again.messages.join(u'\n')));
}

void tst_Startup::signalEndsTheRunAsItsOwnEndDoes_data() {
  QTest::addColumn<int>("signal");
  QTest::addColumn<QString>("steps");  // after the login and the statistics screen's search
  QTest::addColumn<QString>("ready");  // the log line that tells the steps are done
  QTest::addColumn<bool>("locked");    // the run holds the management menu's lock
  QTest::newRow("SIGTERM, statistics") << int(SIGTERM) << "wait:200000" << "統計画面表示" << false;
  QTest::newRow("SIGHUP, management menu")
      << int(SIGHUP) << "click:cmdMenu_Manage;await:frmManageMenu;wait:200000" << "管理メニュー画面 LOAD" << true;
  QTest::newRow("SIGTERM, pattern editor open")
      << int(SIGTERM) << "click:cmdDVEdit;await:frmCircleEdit;wait:200000" << "集計変更画面 LOAD" << false;
}

void tst_Startup::signalEndsTheRunAsItsOwnEndDoes() {
  // A logout or shutdown of the desktop ends the run as ﾛｸﾞｵﾌ and 終了 would: the screens and
  // dialogs closed, the locks released, the working folder with its workbooks removed.
  QFETCH(int, signal);
  QFETCH(QString, steps);
  QFETCH(QString, ready);
  QFETCH(bool, locked);
  TestProgram p;
  install(p);
  const QDir temp(p.path(QStringLiteral("tmp")));
  QVERIFY(temp.mkpath(QStringLiteral(".")));
  auto runFolders = [&] { return temp.entryList({QStringLiteral("pnx-run-*")}, QDir::Dirs); };
  std::unique_ptr<QProcess> proc =
      start(p,
            QStringLiteral("await:frmLogin;type:txtUserID=%1;type:txtPassWord=%2;click:cmdOK;await:frmMainMenu;"
                           "click:cmdMenu_Analyze;await:frmAnalyzeMenu;click:cmdGraph;await:frmAZCircle;"
                           "click:cmdSearch;%3")
                .arg(QLatin1String(TestProgram::kAdminId), QLatin1String(TestProgram::kAdminPassword), steps),
            temp.path());
  QTRY_VERIFY_WITH_TIMEOUT(untimed(p.allLogLines()).join(u'\n').contains(ready), 60000);
  QTRY_COMPARE_WITH_TIMEOUT(runFolders().size(), 1, 30000);
  if (!locked) QTRY_VERIFY_WITH_TIMEOUT(!QDir(temp.filePath(runFolders().first())).isEmpty(), 30000);
  {
    Db& db = p.connect();
    QSqlQuery held = db.exec("SELECT COUNT(*) FROM T_HAITA WHERE DISPNO = 200");
    QVERIFY(held.next());
    QCOMPARE(held.value(0).toInt(), locked ? 1 : 0);
    db.close();
  }

  ::kill(pid_t(proc->processId()), signal);
  const bool ended = proc->waitForFinished(60000);
  QVERIFY(ended);
  QCOMPARE(proc->exitStatus(), QProcess::NormalExit);
  const QString out = QString::fromUtf8(proc->readAllStandardOutput());
  proc.reset();
  QCOMPARE(runFolders(), QStringList());
  {
    Db& db = p.connect();
    QSqlQuery left = db.exec("SELECT COUNT(*) FROM T_HAITA");
    QVERIFY(left.next());
    QCOMPARE(left.value(0).toInt(), 0);
    db.close();
  }
  // The end of the log is the user's own ﾛｸﾞｵﾌ and 終了.
  const QStringList log = untimed(p.allLogLines());
  const int logout = int(log.indexOf(QStringLiteral("ログアウト USERID=%1").arg(QLatin1String(TestProgram::kAdminId))));
  QVERIFY2(logout > 0, qPrintable(log.join(u'\n')));
  QCOMPARE(log.mid(logout + 1), (QStringList{"ログイン画面 LOAD", "システム終了しました。", "ログイン画面 UNLOAD"}));
  QVERIFY2(!out.contains(QLatin1String("PNX-AUTOMATE")), qPrintable(out));
}

namespace {

// Whether the process holds SIGTERM, as the program does from the first line of main on: a
// signal sent from then on waits for the program to read it.
bool holdsTerminate(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("SigBlk:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

}  // namespace

void tst_Startup::signalEndsTheStartupWhileItsBoxWaits_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QStringList>("log");  // what the run logs, when it may log
  QTest::newRow("second start") << "second" << QStringList();
  QTest::newRow("no database") << "nodb" << QStringList{"システム起動しました。", "システム終了しました。"};
  QTest::newRow("settings row missing, connection open")
      << "nolog" << QStringList{"システム起動しました。", "システム終了しました。"};
}

// SIGTERM while a start-up message box waits for an answer (a desktop that goes away will
// not give one) ends the run at once, from the box's own event loop.
void tst_Startup::signalEndsTheStartupWhileItsBoxWaits() {
  QFETCH(QString, box);
  QFETCH(QStringList, log);
  TestProgram p(box != "nodb");
  if (box == "nolog") {
    Db& db = p.connect();
    db.execute("DELETE FROM M_SERVER WHERE SECTION='OPTION' AND KEY_VAL='LOG'");
    db.close();
  }
  install(p);
  std::unique_ptr<QProcess> first;
  QStringList before;
  if (box == "second") {
    first = start(p, QStringLiteral("wait:200000"));
    QTRY_VERIFY_WITH_TIMEOUT(untimed(p.allLogLines()).contains("ログイン画面 LOAD"), 30000);
    before = p.allLogLines();
  }
  std::unique_ptr<QProcess> proc = startByHand(p);
  QTRY_VERIFY_WITH_TIMEOUT(holdsTerminate(proc->processId()), 30000);
  if (!log.isEmpty()) QTRY_VERIFY_WITH_TIMEOUT(!p.allLogLines().isEmpty(), 30000);
  ::kill(pid_t(proc->processId()), SIGTERM);
  QVERIFY(proc->waitForFinished(30000));
  QCOMPARE(proc->exitStatus(), QProcess::NormalExit);
  QCOMPARE(proc->exitCode(), 128 + SIGTERM);
  if (box == "second") {
    QCOMPARE(p.allLogLines(), before);  // the running program's log gets nothing
    QCOMPARE(first->state(), QProcess::Running);
  } else {
    QCOMPARE(untimed(p.allLogLines()), log);
  }
}

// A backup and a restore killed half-way, and a run killed, left their working files: the
// next start removes them before it opens the database, and keeps those another run still
// holds and whatever carries no mark of the program's.
void tst_Startup::startRemovesAKilledRunsWorkingFiles() {
  TestProgram p;
  install(p);
  QTemporaryDir temp;
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  const QString folder = p.path(QStringLiteral("保存先"));
  QVERIFY(QDir().mkpath(folder));
  const QString part = folder + QStringLiteral("/営業.bak.part-Ab12Cd");
  write(part, QByteArray("\x00\x02\x04", 3));
  const QString check = temp.filePath(QStringLiteral("pnx-Ab12Ce"));
  QVERIFY(QDir().mkpath(check));
  write(check + QStringLiteral("/check.fdb"), "db");
  write(check + QStringLiteral("/part"), part.toUtf8());
  write(check + QStringLiteral("/") + kWorkMarkName, "pnx");
  // A file of the user's that only looks like a restore's: no mark, so it stays.
  const QString lookAlike = p.path(QStringLiteral("PNX_MORVA.fdb.restore-ABCDEF"));
  write(lookAlike, "db");
  const QString restoreInFolder = p.path(QStringLiteral("PNX_MORVA.fdb.restore-Ab12Cg"));
  QVERIFY(QDir().mkpath(restoreInFolder));
  write(restoreInFolder + QStringLiteral("/PNX_MORVA.fdb"), "db");
  write(restoreInFolder + QStringLiteral("/") + kWorkMarkName, "pnx");
  // A killed run's folder with its workbook.
  const QString run = temp.filePath(QStringLiteral("pnx-run-Ab12Ch"));
  QVERIFY(QDir().mkpath(run));
  write(run + QStringLiteral("/20261214_Progress.xlsx"), "PK");
  write(run + QStringLiteral("/") + kWorkMarkName, "pnx");
  // Another program's folders by names of the same form stay.
  const QString foreign = temp.filePath(QStringLiteral("pnx-ABC123"));
  QVERIFY(QDir().mkpath(foreign));
  const QString foreignRun = temp.filePath(QStringLiteral("pnx-run-ABC123"));
  QVERIFY(QDir().mkpath(foreignRun));
  write(foreignRun + QStringLiteral("/x.xlsx"), "PK");
  // This test process stands for another run still at work.
  const HeldWorkFile liveCheck(HeldWorkFile::Kind::Folder, temp.filePath(QStringLiteral("pnx")));
  const HeldWorkFile liveRestore(HeldWorkFile::Kind::Folder, p.path(QStringLiteral("PNX_MORVA.fdb.restore")));
  const HeldWorkFile liveRun(HeldWorkFile::Kind::Folder, temp.filePath(QStringLiteral("pnx-run")));

  const Result r = finish(p, start(p, QStringLiteral("click:cmdCancel"), temp.path()));
  QCOMPARE(r.exitCode, 0);
  for (const QString& gone : {part, check, restoreInFolder, run}) QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
  QVERIFY(QFileInfo(liveCheck.path()).isDir());
  QVERIFY(QFileInfo(liveRestore.path()).isDir());
  QVERIFY(QFileInfo(liveRun.path()).isDir());
  QVERIFY(QFileInfo(foreign).isDir());
  QVERIFY(QFileInfo(foreignRun + QStringLiteral("/x.xlsx")).isFile());
  QVERIFY(QFileInfo(lookAlike).isFile());
  const QStringList log = untimed(r.log);
  QCOMPARE(log.filter(QStringLiteral("中断された処理の作業ファイルを削除しました。")).size(), 4);
  QCOMPARE(log.first(), QStringLiteral("システム起動しました。"));
  QVERIFY(log.contains(QStringLiteral("ログイン画面 LOAD")));
}

QTEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
