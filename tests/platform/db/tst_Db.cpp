/*
 * Tests the Db wrapper against Firebird. The wrapper binds values, guards transactions, and
 * classifies errors as key violation, too long or overflow. The errors carry the server's message
 * and the statement. Most cases run once per connection mode from TestProgram::addModeRows().
 * Committed rows must be visible to another connection, and two runs of the dbwriter helper must
 * share one embedded database file.
 */
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include "TestProgram.h"
#include "platform/db/Db.h"

class tst_Db : public QObject {
  Q_OBJECT
 private slots:
  void boundValuesRoundTrip_data() { TestProgram::addModeRows(); }
  void boundValuesRoundTrip();
  void guardRollsBackUnlessCommitted_data() { TestProgram::addModeRows(); }
  void guardRollsBackUnlessCommitted();
  void errorsCarryFirebirdsMessage_data() { TestProgram::addModeRows(); }
  void errorsCarryFirebirdsMessage();
  void textTooLongIsToldAsSuch_data() { TestProgram::addModeRows(); }
  void textTooLongIsToldAsSuch();
  void aSumThatOverflowsIsThrownNotEmpty_data();
  void aSumThatOverflowsIsThrownNotEmpty();
  void committedRowsAreSeenByTheOtherConnection_data() { TestProgram::addModeRows(); }
  void committedRowsAreSeenByTheOtherConnection();
  void twoProcessesShareTheEmbeddedFile();
};

void tst_Db::boundValuesRoundTrip() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  // Holds quotes, double quotes, a semicolon, a comment marker and half-width kana, which must
  // come back unchanged as a bound value.
  const QString tricky = QStringLiteral("O'Brien の \"見積\" ^ ; -- ｶﾅ");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (?, ?, ?)", {1, "20261223", tricky});
  QCOMPARE(db.scalar("SELECT HLNAME FROM M_HL WHERE HLNAME = ?", {tricky}).toString(), tricky);
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, CSNO, NOTES) VALUES (?, ?, ?, ?, ?)",
             {1, "20261214", 1, nullIfBelowOne(0), nullIfEmpty(QString())});
  QSqlQuery q = db.exec("SELECT CSNO, NOTES FROM T_DR WHERE TNNO=? AND DRYMD=?", {1, "20261214"});
  QVERIFY(q.next());
  QVERIFY(q.value("CSNO").isNull());
  QVERIFY(q.value("NOTES").isNull());
  // Bound as a value, the injection text only matches a name equal to itself, so no row is found.
  QVERIFY(!db.exists("SELECT 1 FROM M_HL WHERE HLNAME = ?", {QStringLiteral("' OR '1'='1")}));
}

void tst_Db::guardRollsBackUnlessCommitted() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  try {
    Transaction tx(db);
    db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20260101', 'A')");
    // Reuses HLNO 1, so this insert throws before commit() and the guard's destructor must roll
    // back the first insert.
    db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20260102', 'B')");  // same key
    tx.commit();
    QFAIL("the second insert must fail");
  } catch (const DbError& e) {
    QVERIFY(e.isKeyViolation());
  }
  // After the rollback no transaction is open and the table is empty, and a new guard then commits
  // normally.
  QVERIFY(!db.inTransaction());
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_HL").toInt(), 0);
  {
    Transaction tx(db);
    db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (2, '20260103', 'C')");
    tx.commit();
  }
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_HL").toInt(), 1);
}

// A text longer than its column fails with Firebird's truncation error, which names the column's
// length and the text's (characters of the UTF8 column); nothing is written.
void tst_Db::textTooLongIsToldAsSuch() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  try {
    // Sixty characters into a fifty-character column. isTooLong reports 50 and 60, counting
    // characters.
    db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20261223', ?)", {QString(60, u'休')});
    QFAIL("must fail");
  } catch (const DbError& e) {
    int expected = 0, actual = 0;
    QVERIFY2(e.isTooLong(&expected, &actual), qPrintable(e.message()));
    QCOMPARE(expected, 50);
    QCOMPARE(actual, 60);
    QVERIFY(!e.isKeyViolation());
  }
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_HL").toInt(), 0);
  try {
    // An unrelated error must not be taken for a too-long text.
    db.exec("SELECT * FROM NO_SUCH_TABLE");
  } catch (const DbError& e) {
    QVERIFY(!e.isTooLong());
  }
}

void tst_Db::errorsCarryFirebirdsMessage() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  try {
    db.exec("SELECT * FROM NO_SUCH_TABLE");
    QFAIL("must fail");
  } catch (const DbError& e) {
    QVERIFY2(e.message().contains("Table unknown") && e.message().contains("NO_SUCH_TABLE"), qPrintable(e.message()));
    QCOMPARE(e.sql(), QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
  }
  DbConfig missing = p.ctx->ini.database;
  // Opening a file that does not exist must fail with a message naming that file.
  missing.file += QStringLiteral(".none");
  Db other(missing);
  try {
    other.open();
    QFAIL("must fail");
  } catch (const DbError& e) {
    QVERIFY2(e.message().contains(".none"), qPrintable(e.message()));
  }
}

// Firebird meets the overflow of a SUM while the row is fetched: next() then only gives false,
// which would read as "no rows" and show the sum as empty or 0.
void tst_Db::aSumThatOverflowsIsThrownNotEmpty_data() {
  QTest::addColumn<QString>("read");
  QTest::newRow("scalar") << "scalar";
  QTest::newRow("exists") << "exists";
  QTest::newRow("rows, checked after the last") << "rows";
}

void tst_Db::aSumThatOverflowsIsThrownNotEmpty() {
  QFETCH(QString, read);
  TestProgram p;
  Db& db = p.connect();
  const QString sql = QStringLiteral(
      "SELECT SUM(CAST(? AS NUMERIC(18,4))) FROM RDB$DATABASE CROSS JOIN (SELECT 1 N FROM RDB$RELATIONS ROWS 10)");
  const QVariantList params{QStringLiteral("99999999999999")};
  try {
    if (read == "scalar") db.scalar(sql, params);
    if (read == "exists") db.exists(sql, params);
    if (read == "rows") {
      QSqlQuery q = db.execExact(sql, params);
      while (q.next()) {
      }
      // For a plain query the overflow is only detected here, after next() has returned false.
      Db::checkFetch(q);
    }
    QFAIL("the overflow passed for the end of the rows");
  } catch (const DbError& e) {
    QVERIFY2(e.isOverflow(), qPrintable(e.message()));
  }
}

void tst_Db::committedRowsAreSeenByTheOtherConnection() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  auto other = p.otherConnection();
  {
    Transaction tx(db);
    db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (5, '20260505', 'こどもの日')");
    // The other connection must not see the uncommitted row.
    QCOMPARE(other->scalar("SELECT COUNT(*) FROM M_HL").toInt(), 0);  // not yet committed
    tx.commit();
  }
  QCOMPARE(other->scalar("SELECT HLNAME FROM M_HL WHERE HLNO=5").toString(), QStringLiteral("こどもの日"));
}

void tst_Db::twoProcessesShareTheEmbeddedFile() {
  TestProgram p;
  {
    Db& db = p.connect();
    db.exec("CREATE TABLE TWO (WHO INTEGER NOT NULL, N INTEGER NOT NULL, NOTE VARCHAR(20))");
    // This process's connection is closed before the writers start and opened again for the final
    // count.
    db.close();
  }
  const int count = 150;
  QProcess a, b;
  const QString writer = QStringLiteral(PNX_DBWRITER);
  // Each writer gets its own ID and the other's, inserts count rows, and prints "saw 150" once all
  // of the other's rows are visible.
  a.start(writer, {p.databaseFile(), "1", "2", QString::number(count)});
  b.start(writer, {p.databaseFile(), "2", "1", QString::number(count)});
  QVERIFY(a.waitForFinished(60000));
  QVERIFY(b.waitForFinished(60000));
  QCOMPARE(QString::fromUtf8(a.readAllStandardOutput()).trimmed(), QStringLiteral("saw %1").arg(count));
  QCOMPARE(QString::fromUtf8(b.readAllStandardOutput()).trimmed(), QStringLiteral("saw %1").arg(count));
  QCOMPARE(a.exitCode(), 0);
  QCOMPARE(b.exitCode(), 0);
  Db& db = p.connect();
  // The two writers' rows together: 2 × 150 = 300.
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM TWO").toInt(), 2 * count);
}

QTEST_MAIN(tst_Db)
#include "tst_Db.moc"
