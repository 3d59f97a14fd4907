/*
 * Drives the settings readers against real files and database rows. Each test builds a
 * TestProgram, writes an INI file to the context's iniFilePath with writeIni, then calls
 * mdlCommon_GetIniData or the lower PNX_ readers and checks the IniValues left in the context.
 * Warnings go through the program's presenter: a test primes it with expect before the read and
 * then inspects shown and pending. The init slot clears PNX_INI_PASSPHRASE before every test, so
 * only tests that set it can decipher account values. The last two tests connect to a database and
 * check how M_SERVER rows are read into serverData and written back.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "TestProgram.h"
#include "core/Connection.h"
#include "core/Settings.h"
#include "platform/ini/Cipher.h"

class tst_Settings : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test function; qputenv changes the whole process environment, so without this
  // a pass phrase set by one test would still be set in the next.
  void init() { qunsetenv("PNX_INI_PASSPHRASE"); }
  void iniValues_data();
  void iniValues();
  void sentinelReadsAsMissing();
  void accountValuesAreDeciphered();
  void valueThatCannotBeUsedIsWarnedAndTheDefaultKept_data();
  void valueThatCannotBeUsedIsWarnedAndTheDefaultKept();
  void echoedInputIsCapped();
  void malformedLineIsReportedAndSkipped();
  void databaseSectionChoosesTheServer();
  void relativeDatabaseFileIsTheProgramFolders();
  void serverTableKeysTrimmedAnyCase();
  void setServerDataKeepsQuotes();

 private:
  // Writes raw bytes rather than text, so a row can hold a NUL, legacy-encoded bytes or a megabyte
  // line exactly as given; WriteOnly replaces any earlier file at the path.
  static void writeIni(const TestProgram& p, const QByteArray& text);
};

void tst_Settings::writeIni(const TestProgram& p, const QByteArray& text) {
  QFile f(p.ctx->iniFilePath);
  // QVERIFY returns only from this helper, so a failed open ends writeIni but the calling test
  // carries on; the failure is still recorded.
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}

void tst_Settings::iniValues_data() {
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<double>("logLevel");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("tax");
  // An empty QByteArray means no file is written at all, so this row shows the defaults: log level
  // 4, row 0 and an empty tax.
  QTest::newRow("no file") << QByteArray() << 4.0 << 0 << QString();
  QTest::newRow("empty LogLevel") << QByteArray("[Error]\r\nLogLevel=\r\n") << 4.0 << 0 << QString();
  // Section and key names match in any case, and blanks around the key and the value are dropped,
  // so " loglevel = 2 " reads as 2.0.
  QTest::newRow("values, any case, blanks")
      << QByteArray("[error]\r\n loglevel = 2 \r\n[REPORT_ES]\r\nROW=25\r\nTAX=0.08\r\n") << 2.0 << 25 << "0.08";
  // When a key repeats, the first value is kept (9, not 1), and a line starting with a semicolon
  // is ignored.
  QTest::newRow("first key wins, comments skipped")
      << QByteArray("; comment\n[Error]\nLogLevel=9\nLogLevel=1\n") << 9.0 << 0 << QString();
  // Per the row name the comment line is CP932 bytes; the read must still reach the later keys,
  // drop the blank after 0 and strip the double quotes around 0.1.
  QTest::newRow("CP932 file, quoted value")
      << QByteArray("; \x90\xdd\x92\xe8\r\n[Error]\r\nLogLevel=0 \r\n[REPORT_ES]\r\nTAX=\"0.1\"\r\n") << 0.0 << 0
      << "0.1";
}

void tst_Settings::iniValues() {
  QFETCH(QByteArray, ini);
  QFETCH(double, logLevel);
  QFETCH(int, row);
  QFETCH(QString, tax);
  TestProgram p(false);
  if (!ini.isEmpty()) writeIni(p, ini);
  mdlCommon_GetIniData(*p.ctx);
  QCOMPARE(p.ctx->ini.logLevel, logLevel);
  QCOMPARE(p.ctx->ini.reportESRow, row);
  QCOMPARE(p.ctx->ini.reportESTax, tax);
  // None of the rows has a [Server] or [Database] section, so the user ID stays empty and the
  // database stays embedded at the test program's database file.
  QVERIFY(p.ctx->ini.userId.isEmpty());
  QVERIFY(p.ctx->ini.database.embedded());
  QCOMPARE(p.ctx->ini.database.file, p.databaseFile());
}

void tst_Settings::sentinelReadsAsMissing() {
  TestProgram p(false);
  // ServerName holds the sentinel and DataBaseName is present but empty; the two must read
  // differently.
  writeIni(p, "[Server]\nServerName=$ERROR$XOXOX\nDataBaseName=\n");
  // The sentinel comes back exactly like a key that is absent: an empty optional.
  QVERIFY(!PNX_getIniData(p.ctx->iniFilePath, "Server", "ServerName").has_value());
  // An empty value, unlike the sentinel, is a present empty string, not nullopt.
  QCOMPARE(PNX_getIniData(p.ctx->iniFilePath, "Server", "DataBaseName"), std::optional<QString>(QString()));
  QVERIFY(!PNX_getIniData(p.ctx->iniFilePath, "Server", "Nothing").has_value());
  // For an absent key PNX_GetIniString returns the caller's default.
  QCOMPARE(PNX_GetIniString(p.ctx->iniFilePath, "Server", "Nothing", "既定"), QStringLiteral("既定"));
}

void tst_Settings::accountValuesAreDeciphered() {
  TestProgram p(false);
  // Set before the read because the ciphered account values are read with this pass phrase.
  qputenv("PNX_INI_PASSPHRASE", "ABC_DEFGH");
  // The user ID is written ciphered with the same pass phrase, so reading it gives back sysdba.
  const QString user = Cipher::encrypt(QStringLiteral("sysdba"), QStringLiteral("ABC_DEFGH"));
  writeIni(p, QStringLiteral("[Server]\nServerName=srv\nUserID=%1\nPassWord=\n").arg(user).toUtf8());
  mdlCommon_GetIniData(*p.ctx);
  QCOMPARE(p.ctx->ini.serverName, QStringLiteral("srv"));
  QCOMPARE(p.ctx->ini.userId, QStringLiteral("sysdba"));
  QCOMPARE(p.ctx->ini.passWord, QString());  // empty reads as empty, the run goes on
  QVERIFY(!p.run.ended());
}

void tst_Settings::valueThatCannotBeUsedIsWarnedAndTheDefaultKept_data() {
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<QString>("said");
  // Ciphered with a pass phrase other than the one the test sets, so it cannot be deciphered.
  const QString other = Cipher::encrypt(QStringLiteral("x"), QStringLiteral("OTHER"));
  QTest::newRow("LogLevel not a number") << QByteArray("[Error]\nLogLevel=abc\n") << "[Error] LogLevel (2行目): 数値ではありません。";
  QTest::newRow("ROW not a number") << QByteArray("[Error]\nLogLevel=0\n[REPORT_ES]\nTAX=0.1\nROW=zz\n")
                                    << "[REPORT_ES] ROW (5行目): 整数ではありません。";
  // The explicit length of 20 keeps the NUL byte: "[Error]\n" is 8 bytes, "LogLevel=3" 10, then
  // the NUL and the newline; built from a plain C string, the array would stop at the NUL.
  QTest::newRow("a NUL byte") << QByteArray("[Error]\nLogLevel=3\0\n", 20) << "[Error] LogLevel (2行目): 制御文字を含んでいます。";
  // UserID and PassWord in [Server], and Password in [Database], must be ciphered; plain text
  // there is refused and the default kept.
  QTest::newRow("plain account value") << QByteArray("[Server]\nServerName=srv\nUserID=sysdba\n")
                                       << "[Server] UserID (3行目): 暗号化された値として読めません。";
  QTest::newRow("another pass phrase") << QStringLiteral("[Server]\nPassWord=%1\n").arg(other).toUtf8()
                                       << "[Server] PassWord (2行目): 暗号化された値として読めません。";
  QTest::newRow("plain database password") << QByteArray("[Database]\nUser=PNX\nPassword=secret\n")
                                           << "[Database] Password (3行目): 暗号化された値として読めません。";
}

// A value that cannot be used is named with its section, key and line, keeps the item's
// default, and the rest of the file is read as usual; the run goes on.
void tst_Settings::valueThatCannotBeUsedIsWarnedAndTheDefaultKept() {
  QFETCH(QByteArray, ini);
  QFETCH(QString, said);
  TestProgram p(false);
  qputenv("PNX_INI_PASSPHRASE", "ABC_DEFGH");
  writeIni(p, ini);
  // The message is one fixed head naming the settings file, a CRLF, then the section, key and line
  // of the bad value; expect must be primed before the read.
  p.presenter.expect("設定ファイル PNX_Setting.ini の次の値は使えないため、既定の値で続けます。\r\n" + said);
  mdlCommon_GetIniData(*p.ctx);
  // pending 0 means the expected message was shown, and a size of 1 means no other message was
  // shown alongside it.
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.size(), 1);
  QCOMPARE(p.presenter.shown[0].style, 48);
  QVERIFY(!p.run.ended());
  const IniValues& v = p.ctx->ini;
  // A bad value leaves its item at the default (log level 4, row 0, user SYSDBA, password
  // masterkey), while good values in the same file are still taken, as LogLevel=0 and TAX=0.1 in
  // the ROW row show.
  QCOMPARE(v.logLevel, ini.contains("LogLevel=0") ? 0.0 : 4.0);
  QCOMPARE(v.reportESRow, 0);
  QCOMPARE(v.reportESTax, ini.contains("TAX=0.1") ? QStringLiteral("0.1") : QString());
  QCOMPARE(v.serverName, ini.contains("srv") ? QStringLiteral("srv") : QString());
  QVERIFY(v.userId.isEmpty());
  QVERIFY(v.passWord.isEmpty());
  QCOMPARE(v.database.user, ini.contains("User=PNX") ? QStringLiteral("PNX") : QStringLiteral("SYSDBA"));
  QCOMPARE(v.database.password, QStringLiteral("masterkey"));
}

// A huge setting never makes a huge message: what the messages quote is cut short.
void tst_Settings::echoedInputIsCapped() {
  TestProgram p(false);
  writeIni(p, "[Error]\nLogLevel=4\n" + QByteArray(1000000, 'x') + "\n[Database]\nFile=" + QByteArray(1000000, 'y') + "\n");
  p.presenter.expect(QStringLiteral("の次の行は読み取れないため無視しました。\r\n3: xxx"));
  mdlCommon_GetIniData(*p.ctx);
  // The quoted text is cut and ends in an ellipsis, keeping the whole message under 1200
  // characters.
  QVERIFY(p.presenter.shown[0].text.size() < 1200);
  QVERIFY(p.presenter.shown[0].text.endsWith(QStringLiteral("…")));
  // Connecting with the million-character file name fails, and the error message must stay under
  // 700 characters.
  p.presenter.expect(QStringLiteral("予期しないエラーが発生しました。(PNX_SQLServercConnect)"));
  QVERIFY(!PNX_SQLServercConnect(*p.ctx));
  QVERIFY2(p.presenter.shown[1].text.size() < 700, qPrintable(p.presenter.shown[1].text.left(100)));
  // Each log line is capped as well, not only the messages shown.
  for (const QString& line : p.logLines()) QVERIFY(line.size() < 1300);
}

void tst_Settings::malformedLineIsReportedAndSkipped() {
  TestProgram p(false);
  writeIni(p, "[Error]\nこの行は壊れている\nLogLevel=3\n");
  p.presenter.expect(QStringLiteral("2: この行は壊れている"));
  mdlCommon_GetIniData(*p.ctx);
  QCOMPARE(p.ctx->ini.logLevel, 3.0);
  QCOMPARE(p.presenter.shown[0].style, 48);
}

void tst_Settings::databaseSectionChoosesTheServer() {
  TestProgram p(false);
  // A Host sends the connection to that server; empty User and Password fall back to SYSDBA and
  // masterkey rather than staying empty.
  writeIni(p, "[Database]\nHost=dbhost\nFile=/srv/pnx/PNX_MORVA.fdb\nUser=\nPassword=\n");
  mdlCommon_GetIniData(*p.ctx);
  const DbConfig& cfg = p.ctx->ini.database;
  // connectName joins host and file with a colon.
  QCOMPARE(cfg.connectName(), QStringLiteral("dbhost:/srv/pnx/PNX_MORVA.fdb"));
  QCOMPARE(cfg.user, QStringLiteral("SYSDBA"));
  QCOMPARE(cfg.password, QStringLiteral("masterkey"));
}

void tst_Settings::relativeDatabaseFileIsTheProgramFolders() {
  TestProgram p(false);
  writeIni(p, "[Database]\nFile=data/PNX_MORVA.fdb\n");
  // Moving the working folder shows that a relative File is resolved against the program's folder,
  // not the current one.
  QDir::setCurrent(QDir::tempPath());  // not the program folder
  mdlCommon_GetIniData(*p.ctx);
  QCOMPARE(p.ctx->ini.database.file, p.path("data/PNX_MORVA.fdb"));
  // With a Host the relative file is passed on unchanged, since it names a path on that server.
  writeIni(p, "[Database]\nHost=dbhost\nFile=pnx.fdb\n");  // a server's path is left as written
  // Resetting the config keeps the first read's file from being mistaken for the result of the
  // second read.
  p.ctx->ini.database = DbConfig();
  mdlCommon_GetIniData(*p.ctx);
  QCOMPARE(p.ctx->ini.database.connectName(), QStringLiteral("dbhost:pnx.fdb"));
}

void tst_Settings::serverTableKeysTrimmedAnyCase() {
  TestProgram p;
  Db& db = p.connect();
  db.execute("DELETE FROM M_SERVER WHERE SECTION='REFER'");
  // Blanks around section, key and value and a mixed case must not matter: keys are looked up as
  // SECTION^KEY in any case, and the value is trimmed.
  db.execute("INSERT INTO M_SERVER (SECTION, KEY_VAL, STR_VAL) VALUES (' refer ', 'Mode  ', ' 0 ')");
  // A NULL STR_VAL reads as an empty string.
  db.execute("INSERT INTO M_SERVER (SECTION, KEY_VAL, STR_VAL) VALUES ('X', 'NULLVALUE', NULL)");
  // Despite this update, SHEET^XLTSHEET is checked below as the program folder's xlt path, just as
  // MANUAL^HELP is the folder's HELP path.
  db.execute("UPDATE M_SERVER SET STR_VAL='/elsewhere' WHERE SECTION='SHEET'");
  QVERIFY(PNX_GetServerData(*p.ctx));
  const ServerSettings& s = p.ctx->serverData;
  QCOMPARE(s.value("REFER^MODE"), QStringLiteral("0"));
  QCOMPARE(s.value("refer^mode"), QStringLiteral("0"));
  QCOMPARE(s.value("x^nullvalue"), QString());
  // A key with no row reads as empty.
  QCOMPARE(s.value("NO^SUCHKEY"), QString());
  QCOMPARE(s.value("SHEET^XLTSHEET"), p.dir() + "/xlt");
  QCOMPARE(s.value("MANUAL^HELP"), p.dir() + "/HELP");
}

void tst_Settings::setServerDataKeepsQuotes() {
  TestProgram p;
  Db& db = p.connect();
  // The apostrophe must reach the table as written, neither doubled nor breaking the statement.
  PNX_SetServerData(*p.ctx, "SERVER^ES_REPORT", "/home/o'brien/見積/");
  QCOMPARE(db.scalar("SELECT STR_VAL FROM M_SERVER WHERE SECTION='SERVER' AND KEY_VAL='ES_REPORT'").toString(),
           QStringLiteral("/home/o'brien/見積/"));
  PNX_SetServerData(*p.ctx, "NO^ITEM", "x");  // an item the table lacks is not created
  QVERIFY(!db.exists("SELECT 1 FROM M_SERVER WHERE SECTION='NO'"));
}

QTEST_MAIN(tst_Settings)
#include "tst_Settings.moc"
