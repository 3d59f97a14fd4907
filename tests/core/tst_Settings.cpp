#include <QDir>
#include <QFile>
#include <QTest>

#include "TestProgram.h"
#include "core/Settings.h"
#include "platform/ini/Cipher.h"

class tst_Settings : public QObject {
  Q_OBJECT
 private slots:
  void init() { qunsetenv("PNX_INI_PASSPHRASE"); }
  void iniValues_data();
  void iniValues();
  void sentinelReadsAsMissing();
  void accountValuesAreDeciphered();
  void accountValueThatCannotBeDecipheredEndsTheRead();
  void malformedLineIsReportedAndSkipped();
  void databaseSectionChoosesTheServer();
  void relativeDatabaseFileIsTheProgramFolders();
  void serverTableKeysTrimmedAnyCase();
  void setServerDataKeepsQuotes();

 private:
  static void writeIni(const TestProgram& p, const QByteArray& text);
};

void tst_Settings::writeIni(const TestProgram& p, const QByteArray& text) {
  QFile f(p.ctx->iniFilePath);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}

void tst_Settings::iniValues_data() {
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<double>("logLevel");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("tax");
  QTest::newRow("no file") << QByteArray() << 4.0 << 0 << QString();
  QTest::newRow("empty LogLevel") << QByteArray("[Error]\r\nLogLevel=\r\n") << 4.0 << 0 << QString();
  QTest::newRow("values, any case, blanks")
      << QByteArray("[error]\r\n loglevel = 2 \r\n[REPORT_ES]\r\nROW=25\r\nTAX=0.08\r\n") << 2.0 << 25 << "0.08";
  QTest::newRow("first key wins, comments skipped")
      << QByteArray("; comment\n[Error]\nLogLevel=9\nLogLevel=1\n") << 9.0 << 0 << QString();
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
  QVERIFY(p.ctx->ini.userId.isEmpty());
  QVERIFY(p.ctx->ini.database.embedded());
  QCOMPARE(p.ctx->ini.database.file, p.databaseFile());
}

void tst_Settings::sentinelReadsAsMissing() {
  TestProgram p(false);
  writeIni(p, "[Server]\nServerName=$ERROR$XOXOX\nDataBaseName=\n");
  QVERIFY(!PNX_getIniData(p.ctx->iniFilePath, "Server", "ServerName").has_value());
  QCOMPARE(PNX_getIniData(p.ctx->iniFilePath, "Server", "DataBaseName"), std::optional<QString>(QString()));
  QVERIFY(!PNX_getIniData(p.ctx->iniFilePath, "Server", "Nothing").has_value());
  QCOMPARE(PNX_GetIniString(p.ctx->iniFilePath, "Server", "Nothing", "既定"), QStringLiteral("既定"));
}

void tst_Settings::accountValuesAreDeciphered() {
  TestProgram p(false);
  qputenv("PNX_INI_PASSPHRASE", "ABC_DEFGH");
  const QString user = Cipher::encrypt(QStringLiteral("sysdba"), QStringLiteral("ABC_DEFGH"));
  writeIni(p, QStringLiteral("[Server]\nServerName=srv\nUserID=%1\nPassWord=\n").arg(user).toUtf8());
  mdlCommon_GetIniData(*p.ctx);
  QCOMPARE(p.ctx->ini.serverName, QStringLiteral("srv"));
  QCOMPARE(p.ctx->ini.userId, QStringLiteral("sysdba"));
  QCOMPARE(p.ctx->ini.passWord, QString());  // empty reads as empty, the run goes on
  QVERIFY(!p.run.ended());
}

void tst_Settings::accountValueThatCannotBeDecipheredEndsTheRead() {
  TestProgram p(false);
  p.ctx->ini.logLevel = 0;
  qputenv("PNX_INI_PASSPHRASE", "ABC_DEFGH");
  const QString other = Cipher::encrypt(QStringLiteral("x"), QStringLiteral("OTHER"));
  writeIni(p, QStringLiteral("[Server]\nUserID=%1\n[Error]\nLogLevel=0\n").arg(other).toUtf8());
  p.presenter.expect(QStringLiteral("予期しないエラーが発生しました。(mdlCommon_GetIniData)"));
  mdlCommon_GetIniData(*p.ctx);
  QCOMPARE(p.presenter.shown[0].text, QStringLiteral("予期しないエラーが発生しました。(mdlCommon_GetIniData)"));
  QCOMPARE(p.ctx->ini.logLevel, 0.0);  // keys after the failure keep their values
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
  writeIni(p, "[Database]\nHost=dbhost\nFile=/srv/pnx/PNX_MORVA.fdb\nUser=\nPassword=\n");
  mdlCommon_GetIniData(*p.ctx);
  const DbConfig& cfg = p.ctx->ini.database;
  QCOMPARE(cfg.connectName(), QStringLiteral("dbhost:/srv/pnx/PNX_MORVA.fdb"));
  QCOMPARE(cfg.user, QStringLiteral("SYSDBA"));
  QCOMPARE(cfg.password, QStringLiteral("masterkey"));
}

void tst_Settings::relativeDatabaseFileIsTheProgramFolders() {
  TestProgram p(false);
  writeIni(p, "[Database]\nFile=data/PNX_MORVA.fdb\n");
  QDir::setCurrent(QDir::tempPath());  // not the program folder
  mdlCommon_GetIniData(*p.ctx);
  QCOMPARE(p.ctx->ini.database.file, p.path("data/PNX_MORVA.fdb"));
  writeIni(p, "[Database]\nHost=dbhost\nFile=pnx.fdb\n");  // a server's path is left as written
  p.ctx->ini.database = DbConfig();
  mdlCommon_GetIniData(*p.ctx);
  QCOMPARE(p.ctx->ini.database.connectName(), QStringLiteral("dbhost:pnx.fdb"));
}

void tst_Settings::serverTableKeysTrimmedAnyCase() {
  TestProgram p;
  Db& db = p.connect();
  db.execute("DELETE FROM M_SERVER WHERE SECTION='REFER'");
  db.execute("INSERT INTO M_SERVER (SECTION, KEY_VAL, STR_VAL) VALUES (' refer ', 'Mode  ', ' 0 ')");
  db.execute("INSERT INTO M_SERVER (SECTION, KEY_VAL, STR_VAL) VALUES ('X', 'NULLVALUE', NULL)");
  db.execute("UPDATE M_SERVER SET STR_VAL='/elsewhere' WHERE SECTION='SHEET'");
  QVERIFY(PNX_GetServerData(*p.ctx));
  const ServerSettings& s = p.ctx->serverData;
  QCOMPARE(s.value("REFER^MODE"), QStringLiteral("0"));
  QCOMPARE(s.value("refer^mode"), QStringLiteral("0"));
  QCOMPARE(s.value("x^nullvalue"), QString());
  QCOMPARE(s.value("NO^SUCHKEY"), QString());
  QCOMPARE(s.value("SHEET^XLTSHEET"), p.dir() + "/xlt");
  QCOMPARE(s.value("MANUAL^HELP"), p.dir() + "/HELP");
}

void tst_Settings::setServerDataKeepsQuotes() {
  TestProgram p;
  Db& db = p.connect();
  PNX_SetServerData(*p.ctx, "SERVER^ES_REPORT", "/home/o'brien/見積/");
  QCOMPARE(db.scalar("SELECT STR_VAL FROM M_SERVER WHERE SECTION='SERVER' AND KEY_VAL='ES_REPORT'").toString(),
           QStringLiteral("/home/o'brien/見積/"));
  PNX_SetServerData(*p.ctx, "NO^ITEM", "x");  // an item the table lacks is not created
  QVERIFY(!db.exists("SELECT 1 FROM M_SERVER WHERE SECTION='NO'"));
}

QTEST_MAIN(tst_Settings)
#include "tst_Settings.moc"
