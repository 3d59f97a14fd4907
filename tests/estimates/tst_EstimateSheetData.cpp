/*
 * Checks that the estimate unit list from PNX_ESUnitList matches a count of units over the stored
 * lines after inserts, updates, deletes, a rollback and a schema upgrade. Most-used units come
 * first, ties are ordered by unit, and empty units are left out. It also checks that another
 * connection reads the same counts from T_AKESBR_UNIT, and that PNX_ESHistories returns, for each
 * of five history kinds, the same list as PNX_ESHistory read one kind at a time. Each test builds
 * its own TestProgram and connection.
 */
#include <QSqlQuery>
#include <QTest>

#include "TestProgram.h"
#include "db/Schema.h"
#include "estimates/EstimateSheetData.h"

namespace {

// The same number goes into AKESNO and AKNO, so each document sits in a deal of its own number;
// only the sequence and unit vary between lines.
void addLine(Db& db, int akesno, int seq, const QString& unit) {
  db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST) "
             "VALUES (?, ?, ?, 1, '品目', 1, ?, 100, 100, 100, 50)",
             {akesno, akesno, seq, unit});
}

// Two documents: 個 three times, 台 twice, 式 once, and a line without a unit.
void twoDocuments(Db& db) {
  addLine(db, 1, 1, "台");
  addLine(db, 1, 2, "台");
  addLine(db, 1, 3, "個");
  addLine(db, 1, 4, "");
  addLine(db, 2, 1, "式");
  addLine(db, 2, 2, "個");
  addLine(db, 2, 3, "個");
}

// The list as grouping every stored line gives it.
QStringList groupedUnits(Db& db) {
  // COUNT(UNIT) descending, then unit text. Lines with an empty unit never count. For twoDocuments
  // this gives 個 3, 台 2, 式 1, so the list is {個, 台, 式}.
  QSqlQuery q = db.exec("SELECT COUNT(UNIT), UNIT FROM T_AKESBR WHERE UNIT <> '' GROUP BY UNIT ORDER BY 1 DESC, 2");
  QStringList units;
  while (q.next()) units << q.value(1).toString();
  return units;
}

QStringList unitList(RunContext& ctx) {
  // PNX_ForgetEstimateUnits is called before every PNX_ESUnitList read.
  PNX_ForgetEstimateUnits(ctx);
  return PNX_ESUnitList(ctx);
}

}  // namespace

class tst_EstimateSheetData : public QObject {
  Q_OBJECT
 private slots:
  void unitListFollowsTheWrittenLines_data();
  void unitListFollowsTheWrittenLines();
  void upgradeCountsTheStoredLines();
  void historiesAtOnceAreTheListsOneByOne_data();
  void historiesAtOnceAreTheListsOneByOne();
};

void tst_EstimateSheetData::unitListFollowsTheWrittenLines_data() {
  QTest::addColumn<QStringList>("writes");
  QTest::addColumn<bool>("committed");
  QTest::addColumn<QStringList>("units");
  const QString add = "INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, "
                      "SD_PRICE, COST) VALUES (3, 3, %1, 1, '品目', 1, '%2', 100, 100, 100, 50)";
  QTest::newRow("as stored") << QStringList{} << true << QStringList{"個", "台", "式"};
  // Two 式 lines bring 式 to 3, level with 個, and the tie puts 個 first. 台 stays at 2 and ケース has 1.
  QTest::newRow("lines added, equal counts by unit")
      << QStringList{add.arg(1).arg("式"), add.arg(2).arg("式"), add.arg(3).arg("ケース")} << true
      << QStringList{"個", "式", "台", "ケース"};
  // Moving one line from 台 to 式 leaves 個 3, 式 2, 台 1.
  QTest::newRow("a unit changed") << QStringList{"UPDATE T_AKESBR SET UNIT = '式' WHERE AKESNO = 1 AND AKBRSEQ = 1"}
                                  << true << QStringList{"個", "式", "台"};
  // Emptied lines drop out of the counts, so 台 disappears rather than showing zero.
  QTest::newRow("a unit emptied") << QStringList{"UPDATE T_AKESBR SET UNIT = '' WHERE UNIT = '台'"} << true
                                  << QStringList{"個", "式"};
  // ケース and 式 both end at 1, and the tie puts ケース before 式.
  QTest::newRow("a unit typed on the empty line")
      << QStringList{"UPDATE T_AKESBR SET UNIT = 'ケース' WHERE AKESNO = 1 AND AKBRSEQ = 4"} << true
      << QStringList{"個", "台", "ケース", "式"};
  QTest::newRow("a document deleted") << QStringList{"DELETE FROM T_AKESBR WHERE AKESNO = 2"} << true
                                      << QStringList{"台", "個"};
  // 式 goes to zero and then comes back with one line, so it must reappear at the end of the list.
  QTest::newRow("its last line gone, then used again")
      << QStringList{"DELETE FROM T_AKESBR WHERE UNIT = '式'", add.arg(1).arg("式")} << true
      << QStringList{"個", "台", "式"};
  QTest::newRow("every line gone") << QStringList{"DELETE FROM T_AKESBR"} << true << QStringList{};
  // Neither write is committed, so the list must stay as stored.
  QTest::newRow("rolled back") << QStringList{add.arg(1).arg("ケース"), "DELETE FROM T_AKESBR WHERE UNIT = '個'"}
                               << false << QStringList{"個", "台", "式"};
}

void tst_EstimateSheetData::unitListFollowsTheWrittenLines() {
  QFETCH(QStringList, writes);
  QFETCH(bool, committed);
  QFETCH(QStringList, units);
  TestProgram p;
  Db& db = p.connect();
  twoDocuments(db);
  {
    // With committed false, the block ends without tx.commit(), and the expected list shows none
    // of the writes.
    Transaction tx(db);
    for (const QString& sql : writes) db.execute(sql);
    if (committed) tx.commit();
  }
  QCOMPARE(unitList(*p.ctx), units);
  // Compares against a grouping done afresh, not only against the row's fixed list.
  QCOMPARE(unitList(*p.ctx), groupedUnits(db));
  // Another user's connection reads the same list.
  std::unique_ptr<Db> other = p.otherConnection();
  // Units whose stored count SUU has fallen to zero are filtered out, matching the emptied and
  // deleted rows.
  QSqlQuery q = other->exec("SELECT UNIT FROM T_AKESBR_UNIT WHERE SUU > 0 ORDER BY SUU DESC, UNIT");
  QStringList theirs;
  while (q.next()) theirs << q.value(0).toString();
  QCOMPARE(theirs, units);
}

// A database of an earlier version holding lines gets their counts with the upgrade.
void tst_EstimateSheetData::upgradeCountsTheStoredLines() {
  TestProgram p(false);
  // Lines are written into the earlier-version database before Schema::upgrade runs, so the
  // upgrade itself must produce their counts.
  p.makeFirstVersionDatabase(twoDocuments);
  Db& db = p.connect();
  Schema::upgrade(db);
  QCOMPARE(unitList(*p.ctx), (QStringList{"個", "台", "式"}));
  // Counted once: lines written after the upgrade add to the stored counts.
  addLine(db, 3, 1, "式");
  addLine(db, 3, 2, "式");
  addLine(db, 3, 3, "式");
  // Three more 式 lines bring 式 to 4, ahead of 個 at 3, so later writes add to the counts the
  // upgrade made.
  QCOMPARE(unitList(*p.ctx), (QStringList{"式", "個", "台"}));
}

// The sheet reads its five history lists in one statement: each is the list read on its own,
// most used first, equal counts by value, without empty values and without its default.
void tst_EstimateSheetData::historiesAtOnceAreTheListsOneByOne_data() {
  QTest::addColumn<QString>("deliPlace");  // the defaults of the settings file
  QTest::addColumn<QString>("payment");
  QTest::newRow("no defaults") << QString() << QString();
  QTest::newRow("a default among the values") << QStringLiteral("本社") << QStringLiteral("月末締め");
  QTest::newRow("a default no document has") << QStringLiteral("倉庫") << QString();
}

void tst_EstimateSheetData::historiesAtOnceAreTheListsOneByOne() {
  QFETCH(QString, deliPlace);
  QFETCH(QString, payment);
  TestProgram p;
  Db& db = p.connect();
  int akesno = 0;
  // Each call takes the next AKESNO. All documents share one DELI_DATE and leave LIMITDATE null.
  const auto doc = [&](int csno, const QVariant& contact, const QVariant& place, const QVariant& pay) {
    ++akesno;
    db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSTNNAME, DELI_PLACE, DELI_DATE, PAYMENT, LIMITDATE, TAX, LEASE) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1)",
               {akesno, akesno, csno, contact, place, QStringLiteral("受注後1ヶ月"), pay, QVariant(QMetaType(QMetaType::QString))});
  };
  doc(1, "佐藤", "本社", "月末締め");
  doc(1, "佐藤", "本社", "現金");
  doc(1, "鈴木", "貴社指定場所", "現金");
  doc(1, "Abe", "本社", "月末締め");
  doc(1, "abe", "", "");
  // A null contact and a place with a trailing blank.
  doc(1, QVariant(QMetaType(QMetaType::QString)), "貴社指定場所 ", "月末締め");
  doc(2, "田中", "倉庫", "手形");
  QMap<EstimateHistory, QString> defaults;
  defaults.insert(EstimateHistory::DeliPlace, deliPlace);
  defaults.insert(EstimateHistory::Payment, payment);
  const QMap<EstimateHistory, QStringList> lists = PNX_ESHistories(*p.ctx, 1, defaults);
  for (EstimateHistory which : {EstimateHistory::Contact, EstimateHistory::DeliPlace, EstimateHistory::DeliDate,
                                EstimateHistory::Payment, EstimateHistory::LimitDate})
    QCOMPARE(lists.value(which), PNX_ESHistory(*p.ctx, which, 1, defaults.value(which)));
  // For customer 1, 佐藤 appears twice and Abe, abe and 鈴木 once each, so the differently cased names
  // stay separate. The null contact and customer 2's 田中 are excluded.
  QCOMPARE(lists.value(EstimateHistory::Contact), (QStringList{"佐藤", "Abe", "abe", "鈴木"}));
  // Every LIMITDATE is null, so the list is empty.
  QCOMPARE(lists.value(EstimateHistory::LimitDate), QStringList());
  // Customer 3 has no documents, so even the combined read gives empty lists.
  QCOMPARE(PNX_ESHistories(*p.ctx, 3, {}).value(EstimateHistory::Contact), QStringList());
}

QTEST_GUILESS_MAIN(tst_EstimateSheetData)
#include "tst_EstimateSheetData.moc"
