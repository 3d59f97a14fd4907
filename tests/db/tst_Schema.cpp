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
};

// Tables, columns, keys and indexes of a database, one text each, sorted: two databases of
// one shape give the same list.
static QStringList shapeOf(Db& db) {
  QStringList out;
  QSqlQuery q = db.exec(
      "SELECT TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE"
      " || ' ' || COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) || ' ' || COALESCE(f.RDB$FIELD_SCALE, 0)"
      " || ' ' || COALESCE(rf.RDB$NULL_FLAG, 0)"
      " FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
      " JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME"
      " WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0");
  while (q.next()) out << q.value(0).toString();
  QSqlQuery i = db.exec(
      "SELECT TRIM(i.RDB$INDEX_NAME) || ' ' || TRIM(i.RDB$RELATION_NAME) || ' ' || COALESCE(i.RDB$UNIQUE_FLAG, 0)"
      " || ' ' || COALESCE(i.RDB$INDEX_TYPE, 0) || ' ' || COALESCE((SELECT LIST(TRIM(s.RDB$FIELD_NAME), ',')"
      " FROM RDB$INDEX_SEGMENTS s WHERE s.RDB$INDEX_NAME = i.RDB$INDEX_NAME), '')"
      " || ' ' || COALESCE(CAST(i.RDB$EXPRESSION_SOURCE AS VARCHAR(2000)), '')"
      " FROM RDB$INDICES i WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND i.RDB$INDEX_NAME NOT STARTING WITH 'RDB$'");
  while (i.next()) out << i.value(0).toString();
  out.sort();
  return out;
}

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
  const QStringList want = shapeOf(fresh.connect());

  TestProgram old(false);
  FirebirdAdmin::createDatabase(old.ctx->ini.database);
  {
    Db db(old.ctx->ini.database);
    db.open();
    for (const QString& sql : Schema::createStatements()) db.exec(sql);
    db.exec("COMMENT ON DATABASE IS 'PNX schema version 1'");
  }
  Db& db = old.connect();
  QCOMPARE(Schema::version(db), 1);
  QCOMPARE(Schema::upgrade(db), Schema::kVersion - 1);
  QCOMPARE(Schema::version(db), Schema::kVersion);
  QCOMPARE(shapeOf(db), want);
}

QTEST_MAIN(tst_Schema)
#include "tst_Schema.moc"
