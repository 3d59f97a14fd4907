/*
 * Runs the pnxadmin command-line tool as its own process against a fresh program folder for each
 * test, and checks its exit code, its output and what it leaves on disk. Every test goes through
 * run, which starts a binary, pipes it any input, waits for it and returns its exit code with
 * standard output and standard error merged into one text. The rows expect 0 for success, 1 for a
 * refusal and 2 for an unanswered prompt. Afterwards the tests open the database through
 * TestProgram to look at the rows pnxadmin wrote.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "TestProgram.h"
#include "platform/db/Db.h"
#include "platform/ini/PasswordHash.h"

// pnxadmin run as a user would, on a program folder of its own.
class tst_Pnxadmin : public QObject {
  Q_OBJECT
 private slots:
  void initDbMakesADatabaseTheProgramStartsOn();
  void initDbAsksForTheAdministrator();
  void initDbRefusesAnExistingDatabase();
  void initDbTakesThePasswordFromAFileOrStandardInput_data();
  void initDbTakesThePasswordFromAFileOrStandardInput();
  void failedInitDbLeavesNothingBehind_data();
  void failedInitDbLeavesNothingBehind();
  void upgradeOfACurrentDatabaseChangesNothing();
  void encryptNeedsAPassPhrase();

 private:
  static QString bin(const char* name) {
    // Binaries are looked up in the folder named by PNX_PROGRAM_DIR; an unset variable gives an
    // empty path, which QDir takes as the current directory.
    return QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath(QLatin1String(name));
  }
  // By default a run has no input and inherits the test's own environment; out, when given,
  // receives standard output and standard error as one text.
  static int run(const QString& program, const QStringList& args, QString* out = nullptr, const QByteArray& input = {},
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
};

int tst_Pnxadmin::run(const QString& program, const QStringList& args, QString* out, const QByteArray& input,
                      const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  // Merging the channels lets a test search one string for any message, whichever channel printed
  // it.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!input.isEmpty()) p.write(input);
  // Closing the write channel right after the input means a prompt sees end-of-input once the
  // piped lines run out, or at once when there is no input.
  p.closeWriteChannel();
  // A run still going after 60 seconds returns -1, an exit code no test expects, and leaves out as
  // it was; the QProcess destructor then kills the process.
  if (!p.waitForFinished(60000)) return -1;
  if (out) *out = QString::fromUtf8(p.readAll());
  return p.exitCode();
}

void tst_Pnxadmin::initDbMakesADatabaseTheProgramStartsOn() {
  TestProgram p(false);
  QString out;
  // The user ID is typed in lowercase; the output and the table both show it as BOSS.
  QCOMPARE(run(bin("pnxadmin"), {"init-db", "--dir", p.dir(), "--user", "boss", "--password", "Secret1"}, &out), 0);
  QVERIFY2(out.contains("administrator BOSS"), qPrintable(out));
  QVERIFY(QFile::exists(p.databaseFile()));
  {
    Db& db = p.connect();
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_TN WHERE USERID='BOSS' AND ADMIN_FLG=1").toInt(), 1);
    // The password column must not hold the typed password as plain text.
    QVERIFY(!db.scalar("SELECT PASSWD FROM M_TN WHERE USERID='BOSS'").toString().contains("Secret1"));
    // A real database keeps every commit on the disk (only the tests' scratch ones do not).
    QCOMPARE(db.scalar("SELECT MON$FORCED_WRITES FROM MON$DATABASE").toInt(), 1);
    // The test's connection is closed before the copied program opens the same database.
    db.close();
  }
  // The main program is copied into the test folder and run from there, so it works on this
  // folder's database.
  QVERIFY(QFile::copy(bin("pnx"), p.path("pnx")));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // PNX_AUTOMATE makes the program press cmdCancel, so it exits by itself with code 0 instead of
  // waiting for a user.
  env.insert("PNX_AUTOMATE", "click:cmdCancel");
  QCOMPARE(run(p.path("pnx"), {}, &out, {}, env), 0);
  QVERIFY(p.allLogLines().join(u'\n').contains("ログイン画面 LOAD"));
}

void tst_Pnxadmin::initDbAsksForTheAdministrator() {
  TestProgram p(false);
  QString out;
  // Input ending early is no answer: nothing is made.
  QCOMPARE(run(bin("pnxadmin"), {"init-db", "--dir", p.dir()}, &out, "chief\n"), 2);
  QVERIFY2(out.contains("no answer"), qPrintable(out));
  QVERIFY(!QFile::exists(p.databaseFile()));
  // All answers arrive at once through a pipe; each question still gets its own line.
  QCOMPARE(run(bin("pnxadmin"), {"init-db", "--dir", p.dir()}, &out, "chief\npw\npw\n"), 0);
  Db& db = p.connect();
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_TN WHERE USERID='CHIEF'").toInt(), 1);
  const QString stored = db.scalar("SELECT PASSWD FROM M_TN WHERE USERID='CHIEF'").toString();
  QVERIFY(PasswordHash::verify(QStringLiteral("pw"), stored));
  // An empty password must not match the stored hash.
  QVERIFY(!PasswordHash::verify(QString(), stored));
}

void tst_Pnxadmin::initDbRefusesAnExistingDatabase() {
  TestProgram p;
  // The file's bytes are read before the runs, so the end of the test can prove that nothing
  // touched them.
  const QByteArray before = [&] {
    QFile f(p.databaseFile());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  QString out;
  // Without --if-missing, an existing database is refused with exit code 1.
  QCOMPARE(run(bin("pnxadmin"), {"init-db", "--dir", p.dir(), "--user", "x", "--password", "y"}, &out), 1);
  QVERIFY2(out.contains("already exists"), qPrintable(out));
  // The first command of the README runs it on every start: an existing database is no error.
  QCOMPARE(run(bin("pnxadmin"), {"init-db", "--if-missing", "--dir", p.dir()}, &out), 0);
  QVERIFY2(out.contains("already exists"), qPrintable(out));
  QFile f(p.databaseFile());
  QVERIFY(f.open(QIODevice::ReadOnly));
  // Neither run may have changed a single byte of the file.
  QCOMPARE(f.readAll(), before);
}

void tst_Pnxadmin::initDbTakesThePasswordFromAFileOrStandardInput_data() {
  QTest::addColumn<QString>("file");  // "-": standard input
  QTest::addColumn<QByteArray>("input");
  QTest::newRow("a file") << "pw.txt" << QByteArray();
  QTest::newRow("standard input") << "-" << QByteArray("Pass1\n");
}

// The password need not stand on the command line, where every user of the machine sees it.
void tst_Pnxadmin::initDbTakesThePasswordFromAFileOrStandardInput() {
  QFETCH(QString, file);
  QFETCH(QByteArray, input);
  TestProgram p(false);
  QString out;
  // The help text must list the option and mention the process list.
  QCOMPARE(run(bin("pnxadmin"), {"--help"}, &out), 0);
  QVERIFY2(out.contains("--password-file FILE") && out.contains("process list"), qPrintable(out));
  if (file != "-") {
    QFile f(p.path(file));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // CRLF endings and a second line: only the first line, without its line break, becomes the
    // password.
    f.write("Pass1\r\nnot this line\r\n");
    // The row's relative name is swapped for the file's full path before it is passed on.
    file = f.fileName();
  }
  QCOMPARE(run(bin("pnxadmin"), {"init-db", "--dir", p.dir(), "--user", "boss", "--password-file", file}, &out, input), 0);
  QVERIFY2(out.contains("administrator BOSS"), qPrintable(out));
  Db& db = p.connect();
  // The typed password was Pass1, yet the stored hash must verify against lowercase pass1.
  QVERIFY(PasswordHash::verify(QStringLiteral("pass1"), db.scalar("SELECT PASSWD FROM M_TN WHERE USERID='BOSS'").toString()));
}

void tst_Pnxadmin::failedInitDbLeavesNothingBehind_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<QString>("said");
  // With neither --user nor --password given, the piped input answers the prompts; here it stops
  // after the user ID.
  QTest::newRow("no answer") << QStringList{} << QByteArray("chief\n") << "no answer";
  QTest::newRow("a user ID with a blank") << QStringList{"--user", "a b", "--password", "x"} << QByteArray() << "user ID";
  QTest::newRow("the passwords differ") << QStringList{"--user", "boss"} << QByteArray("pw\npx\n") << "differ";
  // /dev/null gives an empty file and the next row gives no file at all; both end as no password.
  QTest::newRow("an empty password file") << QStringList{"--user", "boss", "--password-file", "/dev/null"} << QByteArray()
                                          << "no password";
  QTest::newRow("a missing password file")
      << QStringList{"--user", "boss", "--password-file", "/nonexistent/pw"} << QByteArray() << "no password";
  // toolongpw has nine characters, one more than allowed.
  QTest::newRow("a password too long") << QStringList{"--user", "boss", "--password", "toolongpw"} << QByteArray()
                                        << "at most 8";
}

// init-db that makes no database leaves the program folder as it found it: no database, no
// engine folder, no lock folder.
void tst_Pnxadmin::failedInitDbLeavesNothingBehind() {
  QFETCH(QStringList, args);
  QFETCH(QByteArray, input);
  QFETCH(QString, said);
  TestProgram p(false);
  // Hidden entries are listed too, so a leftover dot folder would also fail the final compare.
  const QStringList before = QDir(p.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  QString out;
  // Any nonzero exit is accepted, because the rows mix refusals with unanswered prompts.
  QVERIFY(run(bin("pnxadmin"), QStringList{"init-db", "--dir", p.dir()} + args, &out, input) != 0);
  QVERIFY2(out.contains(said), qPrintable(out));
  QCOMPARE(QDir(p.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void tst_Pnxadmin::upgradeOfACurrentDatabaseChangesNothing() {
  TestProgram p;
  QString out;
  QCOMPARE(run(bin("pnxadmin"), {"upgrade-db", "--dir", p.dir()}, &out), 0);
  QVERIFY2(out.contains("already current; nothing was changed"), qPrintable(out));
  QTemporaryDir empty;
  // An empty folder has no database to upgrade: exit 1.
  QCOMPARE(run(bin("pnxadmin"), {"upgrade-db", "--dir", empty.path()}, &out), 1);
}

void tst_Pnxadmin::encryptNeedsAPassPhrase() {
  TestProgram p(false);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The variable is removed, so only the key file written below can supply a pass phrase.
  env.remove("PNX_INI_PASSPHRASE");
  QString out;
  QCOMPARE(run(bin("pnxadmin"), {"encrypt", "--dir", p.dir(), "value"}, &out, {}, env), 1);
  QVERIFY(out.contains("no pass phrase"));
  QFile key(p.path("PNX_Setting.key"));
  QVERIFY(key.open(QIODevice::WriteOnly));
  key.write("ABC_DEFGH\n");
  key.close();
  QCOMPARE(run(bin("pnxadmin"), {"encrypt", "--dir", p.dir(), "value"}, &out, {}, env), 0);
  // The encrypted value is recognised by its pnx1: prefix.
  QVERIFY(out.trimmed().startsWith("pnx1:"));
}

QTEST_MAIN(tst_Pnxadmin)
#include "tst_Pnxadmin.moc"
