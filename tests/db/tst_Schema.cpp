#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include "TestProgram.h"
#include "db/DatabaseSetup.h"
#include "db/Schema.h"
#include "platform/db/FirebirdAdmin.h"

class tst_Schema : public QObject {
  Q_OBJECT
 private slots:
  void newDatabaseHoldsTheDefaultRows_data() { TestProgram::addModeRows(); }
  void newDatabaseHoldsTheDefaultRows();
  void upgradeOfCurrentDatabaseChangesNothing();
  void failedInitLeavesNoDatabase();
  void stepsCountUpToTheVersion();
  void upgradedFirstShapeEqualsANewDatabase();
  void upgradeKeepsStagedWorkbookRows();
  void forcedWritesAsConfigured_data();
  void forcedWritesAsConfigured();
};

void tst_Schema::newDatabaseHoldsTheDefaultRows() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  QCOMPARE(Schema::version(db), Schema::kVersion);
  QVERIFY(Schema::looksLikeOurs(db));
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_OPTION WHERE TNNO=0 AND KEY_VAL STARTING WITH 'COLOR^'").toInt(), 32);
  QCOMPARE(db.scalar("SELECT USERID FROM M_TN WHERE ADMIN_FLG=1").toString(), QString("ADMIN"));
  QVERIFY(db.scalar("SELECT PASSWD FROM M_TN WHERE USERID='ADMIN'").toString().startsWith("$pbkdf2-sha256$"));
  for (const char* key : {"REFER", "OPTION", "SERVER", "SHEET", "MANUAL"})
    QVERIFY2(db.exists("SELECT 1 FROM M_SERVER WHERE SECTION=?", {QString(key)}), key);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_TNDVNM WHERE TNNO=0").toInt(), 1);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_TNDV WHERE TNNO=0").toInt(), 10);
  // Japanese text survives the round trip through the UTF8 connection.
  QCOMPARE(db.scalar("SELECT PNAME FROM T_TNDVNM WHERE TNNO=0").toString(), QString("共通集計初期設定"));
}

void tst_Schema::upgradeOfCurrentDatabaseChangesNothing() {
  TestProgram p;
  Db& db = p.connect();
  QCOMPARE(Schema::upgrade(db), 0);
  QCOMPARE(Schema::version(db), Schema::kVersion);
}

void tst_Schema::failedInitLeavesNoDatabase() {
  TestProgram p(false);
  DefaultRows::FirstAdmin admin;
  admin.userId = QStringLiteral("TOOLONGID");  // nine characters: the staff row is refused
  admin.password = QStringLiteral("pw");
  QVERIFY_THROWS_EXCEPTION(DbError, DatabaseSetup::initDatabase(p.ctx->ini.database, admin));
  QVERIFY(!QFile::exists(p.databaseFile()));
  admin.userId = QStringLiteral("BOSS");  // a second try starts afresh
  DatabaseSetup::initDatabase(p.ctx->ini.database, admin);
  Db& db = p.connect();
  QCOMPARE(db.scalar("SELECT USERID FROM M_TN").toString(), QStringLiteral("BOSS"));
}

void tst_Schema::stepsCountUpToTheVersion() {
  int expected = 2;
  for (const Schema::UpgradeStep& step : Schema::upgradeSteps()) QCOMPARE(step.toVersion, expected++);
  QCOMPARE(Schema::kVersion, expected - 1);
}

// A database made by the first version's program, brought up to date, has exactly the shape
// of a new one: every upgrade step is also part of a new database, and the reverse.
void tst_Schema::upgradedFirstShapeEqualsANewDatabase() {
  TestProgram fresh;
  const QStringList want = Schema::shape(fresh.connect());

  TestProgram old(false);
  old.makeFirstVersionDatabase();
  Db& db = old.connect();
  QCOMPARE(Schema::version(db), 1);
  QCOMPARE(Schema::upgrade(db), Schema::kVersion - 1);
  QCOMPARE(Schema::version(db), Schema::kVersion);
  QCOMPARE(Schema::shape(db), want);
}

// Rows staged for workbooks before their hand-overs were marked stay as they were, unmarked:
// no run watches their files any more, and a new 起動 of the row replaces them.
void tst_Schema::upgradeKeepsStagedWorkbookRows() {
  TestProgram old(false);
  old.makeFirstVersionDatabase([](Db& db) {
    db.execute("INSERT INTO T_AKESTMP (TNNO, AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, FLG) VALUES (2, 1, 1, '20261201', 1000, 250.5, 0)");
    db.execute("INSERT INTO T_AKESTMP (TNNO, AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, FLG) VALUES (2, 1, 1, '20261202', 900, 90, 1)");
  });
  Db& db = old.connect();
  QCOMPARE(Schema::upgrade(db), Schema::kVersion - 1);
  QStringList staged;
  QSqlQuery q = db.exec("SELECT TNNO, AKNO, AKESSEQ, AKESYMD, CAST(URIAGE AS VARCHAR(30)), CAST(ARARI AS VARCHAR(30)), FLG, "
                        "COALESCE(CAST(HANDNO AS VARCHAR(30)), 'null') FROM T_AKESTMP ORDER BY AKESYMD");
  while (q.next()) {
    QStringList f;
    for (int i = 0; i < 8; ++i) f << q.value(i).toString();
    staged << f.join(',');
  }
  QCOMPARE(staged, (QStringList{"2,1,1,20261201,1000.0000,250.5000,0,null", "2,1,1,20261202,900.0000,90.0000,1,null"}));
}

void tst_Schema::forcedWritesAsConfigured_data() {
  QTest::addColumn<bool>("scratch");
  QTest::addColumn<int>("forced");
  QTest::newRow("a real database") << false << 1;
  QTest::newRow("a scratch database") << true << 0;
}

// A new database flushes each commit to the disk unless its maker says it is scratch.
void tst_Schema::forcedWritesAsConfigured() {
  QFETCH(bool, scratch);
  QFETCH(int, forced);
  TestProgram p(false);
  DbConfig cfg;
  cfg.file = p.databaseFile();
  if (scratch)
    FirebirdAdmin::createDatabase(cfg, FirebirdAdmin::Writes::Cached);
  else
    FirebirdAdmin::createDatabase(cfg);
  Db db(cfg);
  db.open();
  QCOMPARE(db.scalar("SELECT MON$FORCED_WRITES FROM MON$DATABASE").toInt(), forced);
}

QTEST_MAIN(tst_Schema)
#include "tst_Schema.moc"
