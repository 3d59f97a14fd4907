#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "TestProgram.h"

// The real program from a program folder of its own, driven through PNX_AUTOMATE: a user logs
// in, logs off, logs in again through the fresh login dialog, and ends the run from it.
class tst_frmMain : public QObject {
  Q_OBJECT
 private slots:
  void logInLogOffAndAgain();
  void closingTheFrameLogsOff();
  void stepsReachAModalDialog();

 private:
  static QStringList run(TestProgram& p, const QString& steps, int& exitCode, QStringList& messages);
};

QStringList tst_frmMain::run(TestProgram& p, const QString& steps, int& exitCode, QStringList& messages) {
  const QString bin = QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath(QStringLiteral("pnx"));
  if (!QFile::copy(bin, p.path(QStringLiteral("pnx")))) qFatal("cannot copy %s", qPrintable(bin));
  QFile ini(p.ctx->iniFilePath);
  if (!ini.open(QIODevice::WriteOnly)) qFatal("cannot write the settings file");
  ini.write("[Error]\nLogLevel=4\n");
  ini.close();
  QProcess proc;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PNX_AUTOMATE"), steps);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  proc.setProcessEnvironment(env);
  proc.setWorkingDirectory(p.dir());
  proc.start(p.path(QStringLiteral("pnx")), {});
  if (!proc.waitForFinished(60000)) {
    proc.kill();
    proc.waitForFinished();
  }
  exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
  for (const QString& line : QString::fromUtf8(proc.readAllStandardOutput()).split(u'\n'))
    if (line.startsWith(QLatin1String("PNX-MSG|"))) messages << line.mid(8);
  QStringList lines;
  for (const QString& l : p.allLogLines()) lines << (l.size() > 9 && l[2] == u':' ? l.mid(9) : l);
  return lines;
}

void tst_frmMain::logInLogOffAndAgain() {
  TestProgram p;
  int exitCode = -1;
  QStringList messages;
  const QString login = QStringLiteral("type:txtUserID=admin;type:txtPassWord=pass;click:cmdOK;wait:400;");
  const QStringList log = run(p, login + QStringLiteral("click:cmdClose;wait:300;click:cmdEnd;wait:400;") + login +
                                     QStringLiteral("click:cmdClose;wait:300;click:cmdEnd;wait:400;click:cmdCancel"),
                              exitCode, messages);
  QCOMPARE(exitCode, 0);
  QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
  QCOMPARE(log.count(QStringLiteral("ログイン USERID=ADMIN")), 2);
  QCOMPARE(log.count(QStringLiteral("ログアウト USERID=ADMIN")), 2);
  QCOMPARE(log.count(QStringLiteral("MDIメインフレーム LOAD")), 2);
  // One login dialog after each log-off, and the run ends only from it.
  QCOMPARE(log.count(QStringLiteral("ログイン画面 LOAD")), 3);
  QCOMPARE(log.count(QStringLiteral("ログイン画面 UNLOAD")), 3);
  QCOMPARE(log.mid(log.size() - 2), (QStringList{QStringLiteral("システム終了しました。"), QStringLiteral("ログイン画面 UNLOAD")}));
  QCOMPARE(log.count(QStringLiteral("システム終了しました。")), 1);
}

void tst_frmMain::closingTheFrameLogsOff() {
  TestProgram p;
  int exitCode = -1;
  QStringList messages;
  const QStringList log =
      run(p, QStringLiteral("type:txtUserID=admin;type:txtPassWord=pass;click:cmdOK;wait:400;close:frmMain;wait:400;"
                            "click:cmdCancel"),
          exitCode, messages);
  QCOMPARE(exitCode, 0);
  const int at = log.indexOf(QStringLiteral("MDIメインフレーム UNLOAD"));
  QVERIFY2(at > 0, qPrintable(log.join(u'\n')));
  // Every screen closes (the menu first, in load order) before the user is logged off.
  QCOMPARE(log.value(at + 1), QStringLiteral("メインメニュー画面 UNLOAD"));
  const int out = log.indexOf(QStringLiteral("ログアウト USERID=ADMIN"));
  QVERIFY(out > at);
  for (int i = at + 1; i < out; ++i) QVERIFY2(log[i].endsWith(QLatin1String(" UNLOAD")), qPrintable(log[i]));
  QCOMPARE(log.value(out + 1), QStringLiteral("ログイン画面 LOAD"));
  QCOMPARE(log.last(), QStringLiteral("ログイン画面 UNLOAD"));
}

// A click that opens a modal dialog returns only when it closes: the steps after it must
// still run, inside the dialog's loop, and close it.
void tst_frmMain::stepsReachAModalDialog() {
  TestProgram p;
  int exitCode = -1;
  QStringList messages;
  const QStringList log =
      run(p, QStringLiteral("type:txtUserID=admin;type:txtPassWord=pass;click:cmdOK;wait:400;click:cmdMenu_Manage;"
                            "wait:300;click:cmdMaintenance;wait:300;close:frmSupport;wait:300;close:frmMain;wait:400;"
                            "click:cmdCancel"),
          exitCode, messages);
  QCOMPARE(exitCode, 0);
  const int load = log.indexOf(QStringLiteral("保守画面 LOAD"));
  QVERIFY2(load > 0, qPrintable(log.join(u'\n')));
  QVERIFY(log.indexOf(QStringLiteral("保守画面 UNLOAD")) > load);
  QCOMPARE(log.last(), QStringLiteral("ログイン画面 UNLOAD"));
}

QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
