#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include "TestProgram.h"
#include "db/DatabaseSetup.h"
#include "db/Schema.h"

class tst_Schema : public QObject {
  Q_OBJECT
 private slots:
  void newDatabaseHoldsTheDefaultRows_data() { TestProgram::addModeRows(); }
  void newDatabaseHoldsTheDefaultRows();
  void upgradeOfCurrentDatabaseChangesNothing();
  void failedInitLeavesNoDatabase();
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

QTEST_MAIN(tst_Schema)
#include "tst_Schema.moc"
