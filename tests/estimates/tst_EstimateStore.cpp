#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "TestProgram.h"
#include "core/Codes.h"
#include "core/StoreRefusal.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateStore.h"

namespace {

void document(Db& db, int akesno, int akno, const QString& csName, int lines) {
  db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSNAME, PAYMENT, PRINTYMD, TAX, LEASE, LEASE_RATE, NOTES) "
             "VALUES (?, ?, 1, ?, '現金', '20261201', 1, 0, 8.5, ?)",
             {akesno, akno, csName, QStringLiteral("一行目\r\n二行目")});
  for (int i = 1; i <= lines; ++i)
    db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, "
               "COST, FIELDS) VALUES (?, ?, ?, 1, ?, 1.25, '台', 1000, 1250, 1200, 800, '0~0~0')",
               {akesno, akno, i, QStringLiteral("品目%1").arg(i)});
}

int count(Db& db, const QString& sql, const QVariantList& params = {}) { return db.scalar(sql, params).toInt(); }

// Document 3 of deal 1 as another tool may have stored it: a finer rate than the sheet shows,
// codes other than 1 and 0, a print date that is no date, texts with blanks around them, a line
// whose amount is not its quantity times its price, lines without a customer.
void oddDocument(Db& db) {
  db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSNAME, DELI_PLACE, PRINTYMD, TAX, LEASE, LEASE_RATE, "
             "CTLEASE_RATE, NOTES) VALUES (3, 1, NULL, ' 顧客A ', ' 本社 ', '20259999', 2, 3, 1.23456789, 0.12345, "
             "' 備考 ')");
  db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, "
             "COST, FIELDS) VALUES (3, 1, 1, NULL, ' 品目 ', 3.1234, ' 式 ', 1000, 3000, 1200, 800, NULL)");
  db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, "
             "COST, FIELDS) VALUES (3, 1, 2, 7, '保守', 1, '式', 500, 500, 0, 0, '5~7~9')");
}

// Every column of document 3 as the driver gives it (Null as "-"), the header first, then each
// line; with `versions`, each line's record version too (a line written again has another).
QStringList storedDocument(Db& db, bool versions = false) {
  QStringList out;
  const auto take = [&](const QString& sql) {
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
      QStringList cells;
      for (int i = 0; i < q.record().count(); ++i) cells << (q.value(i).isNull() ? "-" : q.value(i).toString());
      out << cells.join("|");
    }
  };
  take("SELECT * FROM T_AKES_D WHERE AKESNO = 3");
  take(QStringLiteral("SELECT AKBRSEQ, CSNO, NAME, CAST(AMOUNT AS VARCHAR(30)), UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST, "
                      "FIELDS%1 FROM T_AKESBR WHERE AKESNO = 3 ORDER BY AKBRSEQ")
           .arg(versions ? ", RDB$RECORD_VERSION" : ""));
  return out;
}

EstimateHeader header(const QString& csName) {
  EstimateHeader h;
  h.csno = 1;
  h.csName = csName;
  return h;
}

EstimateLine line(const QString& name, const QString& amount = "1", const QString& price = "100") {
  return EstimateLine{name, amount, "個", price, price, price, "50", "0~0~0"};
}

}  // namespace

Q_DECLARE_METATYPE(EstimateHeader)
Q_DECLARE_METATYPE(EstimateLine)

class tst_EstimateStore : public QObject {
  Q_OBJECT
 private slots:
  void secondLoadKeepsTheFirstEdits();
  void missingHeaderStillLoadsItsLines();
  void newDocumentTakesTheNextNumberAndIsRekeyed();
  void values_data();
  void values();
  void rewriteReplacesHeaderAndLines();
  void documentOnlyReadStaysAsStored();
  void changedDocumentKeepsWhatTheUserLeft_data();
  void changedDocumentKeepsWhatTheUserLeft();
  void separatorsAndQuotesRoundTrip();
  void everyCachedLineIsStored();
  void textTooLongIsRefused_data();
  void textTooLongIsRefused();
  void unreferencedDocumentsOfTheDealGo_data();
  void unreferencedDocumentsOfTheDealGo();
  void keptAmountsAreThoseOfLinesAsRead();
};

void tst_EstimateStore::secondLoadKeepsTheFirstEdits() {
  TestProgram p;
  Db& db = p.connect();
  document(db, 3, 1, "顧客A", 2);
  EstimateCache cache;
  mdlReport_ES_GetES(db, cache, 1, 3);
  QVERIFY(cache.hasHeader(3));
  QCOMPARE(cache.state(3), EstimateState::Stored);
  QCOMPARE(cache.header(3)->csName, "顧客A");
  QCOMPARE(cache.header(3)->printYmd, "20261201");
  QVERIFY(cache.header(3)->tax);
  QCOMPARE(cache.header(3)->leaseRate, "8.5");
  QCOMPARE(cache.header(3)->notes, "一行目\r\n二行目");
  QCOMPARE(cache.lines(3).size(), 2);
  QCOMPARE(cache.lines(3).value(2), (EstimateLine{"品目2", "1.25", "台", "1000", "1250", "1200", "800", "0~0~0"}));

  EstimateHeader edited = *cache.header(3);
  edited.csName = "書き換えた";
  cache.setHeader(3, edited);
  cache.setLine(3, 1, line("書き換えた行"));
  mdlReport_ES_GetES(db, cache, 1, 3);
  QCOMPARE(cache.header(3)->csName, "書き換えた");
  QCOMPARE(cache.lines(3).value(1).name, "書き換えた行");
}

void tst_EstimateStore::missingHeaderStillLoadsItsLines() {
  TestProgram p;
  Db& db = p.connect();
  document(db, 3, 1, "顧客A", 2);
  db.execute("DELETE FROM T_AKES_D");
  EstimateCache cache;
  mdlReport_ES_GetES(db, cache, 1, 3);
  QVERIFY(!cache.hasHeader(3));
  QVERIFY(!cache.state(3));
  QCOMPARE(cache.lines(3).size(), 2);
  // Another deal's number is not this deal's document.
  EstimateCache other;
  mdlReport_ES_GetES(db, other, 2, 3);
  QVERIFY(!other.contains(3));
}

void tst_EstimateStore::newDocumentTakesTheNextNumberAndIsRekeyed() {
  TestProgram p;
  Db& db = p.connect();
  document(db, 5, 9, "別の案件", 0);  // numbers are unique over all deals
  EstimateCache cache;
  cache.setHeader(-1, header("新規"));
  cache.setLines(-1, {{1, line("A")}, {2, line("B")}});
  cache.setState(-1, EstimateState::New);
  {
    Transaction tx(db);
    QCOMPARE(mdlReport_ES_GetData(db, cache, 1, -1), 6);
    tx.commit();
  }
  QCOMPARE(cache.state(-1), EstimateState::Stored);
  QCOMPARE(cache.state(6), EstimateState::Stored);
  QCOMPARE(cache.header(6)->csName, "新規");
  QCOMPARE(cache.lines(6), cache.lines(-1));
  QCOMPARE(count(db, "SELECT COUNT(*) FROM T_AKES_D WHERE AKESNO = 6 AND AKNO = 1"), 1);
  QCOMPARE(count(db, "SELECT COUNT(*) FROM T_AKESBR WHERE AKESNO = 6 AND AKNO = 1 AND CSNO = 1"), 2);
  // A key without a state is left alone.
  Transaction tx(db);
  QCOMPARE(mdlReport_ES_GetData(db, cache, 1, 42), 42);
  QCOMPARE(count(db, "SELECT COUNT(*) FROM T_AKES_D"), 2);
}

// What a typed value becomes in its column.
void tst_EstimateStore::values_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QVariant>("stored");  // invalid: Null
  const QVariant null;
  QTest::newRow("empty text → NULL") << "payment" << "" << "D.PAYMENT" << null;
  QTest::newRow("blank text → NULL") << "payment" << "   " << "D.PAYMENT" << null;
  QTest::newRow("text trimmed") << "payment" << " 月末締め " << "D.PAYMENT" << QVariant("月末締め");
  QTest::newRow("rate abc → NULL") << "leaseRate" << "abc" << "D.LEASE_RATE" << null;
  QTest::newRow("rate 8.5") << "leaseRate" << "8.5" << "D.LEASE_RATE" << QVariant(8.5);
  QTest::newRow("contract rate 1.2345") << "ctLeaseRate" << "1.2345" << "D.CTLEASE_RATE" << QVariant(1.2345);
  QTest::newRow("rate 2.123456, every decimal") << "leaseRate" << "2.123456" << "D.LEASE_RATE" << QVariant(2.123456);
  QTest::newRow("print date 8 digits") << "printYmd" << "20261130" << "D.PRINTYMD" << QVariant("20261130");
  QTest::newRow("print date invalid → NULL") << "printYmd" << "20261131" << "D.PRINTYMD" << null;
  QTest::newRow("print date short → NULL") << "printYmd" << "2026113" << "D.PRINTYMD" << null;
  QTest::newRow("unit price 1234.5 → 1235") << "unitPrice" << "1234.5" << "L.UNIT_PRICE" << QVariant(1235);
  QTest::newRow("unit price 1234.4 → 1234") << "unitPrice" << "1234.4" << "L.UNIT_PRICE" << QVariant(1234);
  QTest::newRow("money -2.5 → -3") << "money" << "-2.5" << "L.MONEY" << QVariant(-3);
  QTest::newRow("price with separators") << "unitPrice" << "1,200" << "L.UNIT_PRICE" << QVariant(1200);
  QTest::newRow("price not a number → 0") << "unitPrice" << "abc" << "L.UNIT_PRICE" << QVariant(0);
  QTest::newRow("quantity 1.25 kept") << "amount" << "1.25" << "CAST(L.AMOUNT AS VARCHAR(30))" << QVariant("1.2500");
  QTest::newRow("quantity empty → 0") << "amount" << "" << "CAST(L.AMOUNT AS VARCHAR(30))" << QVariant("0.0000");
  QTest::newRow("empty item name → ''") << "name" << "" << "L.NAME" << QVariant("");
  QTest::newRow("empty style → ''") << "fields" << "" << "L.FIELDS" << QVariant("");
  // Only the half-width blanks around a text go, as in every editor: a full-width one is part of
  // what the box shows, and stays.
  QTest::newRow("delivery date, full-width blanks") << "deliDate" << "　２０２７／０１／０７　" << "D.DELI_DATE"
                                                    << QVariant("　２０２７／０１／０７　");
  QTest::newRow("delivery place, both blanks") << "deliPlace" << " 　納　 " << "D.DELI_PLACE" << QVariant("　納　");
  QTest::newRow("estimate number, full-width blank") << "esNo" << "　A-1" << "D.ESNO" << QVariant("　A-1");
  QTest::newRow("valid until, full-width blank") << "limitDate" << "３か月　" << "D.LIMITDATE" << QVariant("３か月　");
  QTest::newRow("remarks, full-width blanks") << "notes" << "　備考\r\n二行目　" << "D.NOTES"
                                              << QVariant("　備考\r\n二行目　");
  QTest::newRow("item name, full-width blanks") << "name" << "　品目　" << "L.NAME" << QVariant("　品目　");
  QTest::newRow("unit, full-width blanks") << "unit" << " 　式　 " << "L.UNIT" << QVariant("　式　");
}

void tst_EstimateStore::values() {
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, column);
  QFETCH(QVariant, stored);
  TestProgram p;
  Db& db = p.connect();
  EstimateHeader h = header("顧客");
  EstimateLine l = line("品目");
  if (field == "payment") h.payment = typed;
  if (field == "deliDate") h.deliDate = typed;
  if (field == "deliPlace") h.deliPlace = typed;
  if (field == "esNo") h.esNo = typed;
  if (field == "limitDate") h.limitDate = typed;
  if (field == "notes") h.notes = typed;
  if (field == "unit") l.unit = typed;
  if (field == "leaseRate") h.leaseRate = typed;
  if (field == "ctLeaseRate") h.ctLeaseRate = typed;
  if (field == "printYmd") h.printYmd = typed;
  if (field == "unitPrice") l.unitPrice = typed;
  if (field == "money") l.money = typed;
  if (field == "amount") l.amount = typed;
  if (field == "name") l.name = typed;
  if (field == "fields") l.fields = typed;
  EstimateCache cache;
  cache.setHeader(-1, h);
  cache.setLine(-1, 1, l);
  cache.setState(-1, EstimateState::New);
  {
    Transaction tx(db);
    mdlReport_ES_GetData(db, cache, 1, -1);
    tx.commit();
  }
  const QVariant v = db.scalar("SELECT " + column +
                               " FROM T_AKES_D D JOIN T_AKESBR L ON L.AKESNO = D.AKESNO AND L.AKNO = D.AKNO");
  if (!stored.isValid()) {
    QVERIFY2(v.isNull(), qPrintable(v.toString()));
  } else if (stored.typeId() == QMetaType::Double) {
    QCOMPARE(v.toDouble(), stored.toDouble());
  } else {
    QCOMPARE(v.toString(), stored.toString());
  }
}

void tst_EstimateStore::rewriteReplacesHeaderAndLines() {
  TestProgram p;
  Db& db = p.connect();
  document(db, 3, 1, "顧客A", 3);
  document(db, 4, 1, "顧客B", 2);
  EstimateCache cache;
  mdlReport_ES_GetES(db, cache, 1, 3);
  EstimateHeader h = *cache.header(3);
  h.csName = "顧客A改";
  h.leaseRate = "abc";
  cache.setHeader(3, h);
  cache.setLines(3, {{1, line("新1")}, {2, line("新2")}});
  {
    Transaction tx(db);
    QCOMPARE(mdlReport_ES_GetData(db, cache, 1, 3), 3);
    tx.commit();
  }
  QCOMPARE(db.scalar("SELECT CSNAME FROM T_AKES_D WHERE AKESNO = 3").toString(), "顧客A改");
  QVERIFY(db.scalar("SELECT LEASE_RATE FROM T_AKES_D WHERE AKESNO = 3").isNull());
  QSqlQuery q = db.exec("SELECT AKBRSEQ, NAME FROM T_AKESBR WHERE AKESNO = 3 ORDER BY AKBRSEQ");
  QStringList lines;
  while (q.next()) lines << q.value(0).toString() + ":" + q.value(1).toString();
  QCOMPARE(lines, QStringList({"1:新1", "2:新2"}));
  QCOMPARE(count(db, "SELECT COUNT(*) FROM T_AKESBR WHERE AKESNO = 4"), 2);
  QCOMPARE(db.scalar("SELECT CSNAME FROM T_AKES_D WHERE AKESNO = 4").toString(), "顧客B");
}

// A document read into the cache and left as read (opened in the sheet, nothing changed) is not
// rewritten by the deal save: its padded texts, flags and finer rates stay exactly as stored.
void tst_EstimateStore::documentOnlyReadStaysAsStored() {
  TestProgram p;
  Db& db = p.connect();
  document(db, 3, 1, "顧客A", 2);
  db.execute("UPDATE T_AKES_D SET CSNAME = ' 顧客A ', TAX = 7, LEASE_RATE = 1.234567, NOTES = ' 備考 ' WHERE AKESNO = 3");
  db.execute("UPDATE T_AKESBR SET NAME = ' 品目 ', UNIT_PRICE = 1000 WHERE AKESNO = 3 AND AKBRSEQ = 1");
  const auto stored = [&] {
    QSqlQuery q = db.exec("SELECT CSNAME, TAX, LEASE_RATE, NOTES, RDB$RECORD_VERSION FROM T_AKES_D WHERE AKESNO = 3");
    QStringList out;
    while (q.next())
      for (int c = 0; c < 5; ++c) out << q.value(c).toString();
    QSqlQuery l = db.exec("SELECT AKBRSEQ, NAME, RDB$RECORD_VERSION FROM T_AKESBR WHERE AKESNO = 3 ORDER BY AKBRSEQ");
    while (l.next()) out << l.value(0).toString() + "|" + l.value(1).toString() + "|" + l.value(2).toString();
    return out;
  };
  const QStringList before = stored();
  EstimateCache cache;
  mdlReport_ES_GetES(db, cache, 1, 3);
  EstimateHeader h = *cache.header(3);
  h.issueYmd = "20261216";  // chosen for a print, never stored
  cache.setHeader(3, h);
  for (int round = 1; round <= 2; ++round) {
    Transaction tx(db);
    QCOMPARE(mdlReport_ES_GetData(db, cache, 1, 3), 3);
    tx.commit();
  }
  QCOMPARE(stored(), before);
  // A change is written, and the document is as read again from then on.
  h.esNo = "E-1";
  cache.setHeader(3, h);
  {
    Transaction tx(db);
    mdlReport_ES_GetData(db, cache, 1, 3);
    tx.commit();
  }
  QCOMPARE(db.scalar("SELECT ESNO FROM T_AKES_D WHERE AKESNO = 3").toString(), "E-1");
  QVERIFY(cache.unchangedSinceRead(3));
}

// A document another tool stored, read into the cache and changed in one place: what the user
// changed is written, and every other value stays exactly as stored, wherever its line went.
void tst_EstimateStore::changedDocumentKeepsWhatTheUserLeft_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("linesWritten");
  QTest::newRow("備考") << "notes" << false;
  QTest::newRow("リース会社") << "leaseCp" << false;
  QTest::newRow("税別, then 税込 again") << "tax" << false;
  QTest::newRow("2行目の単価") << "price" << true;
  QTest::newRow("2行目を上へ") << "moved" << true;
  QTest::newRow("1行目を削除") << "deleted" << true;
  QTest::newRow("行を追加") << "added" << true;
  QTest::newRow("案件の顧客を変えた, 備考も") << "customer" << true;
  QTest::newRow("案件の顧客を変えた, 見積書は開いただけ") << "customer only" << false;
}

void tst_EstimateStore::changedDocumentKeepsWhatTheUserLeft() {
  QFETCH(QString, change);
  QFETCH(bool, linesWritten);
  TestProgram p;
  Db& db = p.connect();
  oddDocument(db);
  const QStringList before = storedDocument(db, true);
  EstimateCache cache;
  mdlReport_ES_GetES(db, cache, 1, 3);
  EstimateHeader h = *cache.header(3);
  QMap<int, EstimateLine> lines = cache.lines(3);
  QMap<int, int> readAs;
  QStringList expected = storedDocument(db);
  QStringList header = expected[0].split("|");
  std::optional<QVariant> customer;
  // The header's columns in the order SELECT * gives them.
  const auto set = [&](int column, const QString& value) { header[column] = value; };
  if (change == "notes") {
    h.notes = " 変更 ";
    set(16, "変更");
  } else if (change == "leaseCp") {
    h.leaseCp = "東京リース";
    set(14, "東京リース");
  } else if (change == "tax") {
    h.tax = false;
    h.tax = true;
  } else if (change == "price") {
    lines[2].unitPrice = "600";
    lines[2].money = "600";
    expected[2] = "2|7|保守|1.0000|式|600|600|0|0|5~7~9";
  } else if (change == "moved") {
    std::swap(lines[1], lines[2]);
    readAs = {{1, 2}, {2, 1}};
    expected[1] = "1|7|保守|1.0000|式|500|500|0|0|5~7~9";
    expected[2] = "2|-| 品目 |3.1234| 式 |1000|3000|1200|800|-";
  } else if (change == "deleted") {
    lines = {{1, lines[2]}};
    readAs = {{1, 2}};
    expected = {expected[0], "1|7|保守|1.0000|式|500|500|0|0|5~7~9"};
  } else if (change == "added") {
    lines.insert(3, EstimateLine{"追加", "2", "個", "100", "200", "0", "0", "0~0~0"});
    // A line added takes the header's customer as stored: none.
    expected << "3|-|追加|2.0000|個|100|200|0|0|0~0~0";
  } else if (change == "customer") {
    // A document the save writes takes the deal's customer, in the header and every line.
    customer = 5;
    h.notes = "変更";
    set(16, "変更");
    set(2, "5");
    expected[1].replace("1|-|", "1|5|");
    expected[2].replace("2|7|", "2|5|");
  } else if (change == "customer only") {
    customer = 5;
  }
  expected[0] = header.join("|");
  cache.setHeader(3, h);
  if (readAs.isEmpty())
    cache.setLines(3, lines);
  else
    cache.setLines(3, lines, readAs);
  {
    Transaction tx(db);
    QCOMPARE(mdlReport_ES_GetData(db, cache, 1, 3, customer), 3);
    tx.commit();
  }
  QCOMPARE(storedDocument(db), expected);
  // Lines the user left where they were are not written at all.
  if (!linesWritten) QCOMPARE(storedDocument(db, true).mid(1), before.mid(1));
  // What is stored now is the document as read: a second save writes nothing.
  const QStringList after = storedDocument(db, true);
  {
    Transaction tx(db);
    mdlReport_ES_GetData(db, cache, 1, 3);
    tx.commit();
  }
  QCOMPARE(storedDocument(db, true), after);
}

void tst_EstimateStore::separatorsAndQuotesRoundTrip() {
  TestProgram p;
  Db& db = p.connect();
  EstimateHeader h = header("O'Neil^商会");
  h.deliPlace = "本社'倉庫^2F";
  h.notes = "注意^事項\r\n'引用'";
  h.leaseRate = "0.0125";
  const EstimateLine l{"品名^A'B", "2.5", "式'^", "10000", "25000", "12000", "8000", "1~1~0"};
  EstimateCache cache;
  cache.setHeader(-1, h);
  cache.setLine(-1, 1, l);
  cache.setState(-1, EstimateState::New);
  int n = 0;
  {
    Transaction tx(db);
    n = mdlReport_ES_GetData(db, cache, 1, -1);
    tx.commit();
  }
  EstimateCache fresh;
  mdlReport_ES_GetES(db, fresh, 1, n);
  QCOMPARE(*fresh.header(n), h);
  QCOMPARE(fresh.lines(n).value(1), l);
}

void tst_EstimateStore::everyCachedLineIsStored() {
  // The settings file's row count (or its absence) bounds nothing: every line the cache holds
  // is stored under its own number, empty rows included.
  TestProgram p;
  Db& db = p.connect();
  p.ctx->ini.reportESRow = 0;
  EstimateCache cache;
  cache.setHeader(-1, header("顧客"));
  cache.setLines(-1, {{1, line("A")}, {2, EstimateLine{}}, {45, line("Z")}});
  cache.setState(-1, EstimateState::New);
  Transaction tx(db);
  const int n = mdlReport_ES_GetData(db, cache, 1, -1);
  QSqlQuery q = db.exec("SELECT AKBRSEQ, NAME, UNIT_PRICE FROM T_AKESBR WHERE AKESNO = ? ORDER BY AKBRSEQ", {n});
  QStringList lines;
  while (q.next()) lines << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toInt());
  QCOMPARE(lines, QStringList({"1:A:100", "2::0", "45:Z:100"}));
}

// A text longer than its column (as the sheet of an older version let through, or a workbook
// hands back) is refused by name before the database would end the save; nothing is written.
void tst_EstimateStore::textTooLongIsRefused_data() {
  QTest::addColumn<EstimateHeader>("head");
  QTest::addColumn<EstimateLine>("line");
  QTest::addColumn<QString>("message");
  EstimateLine unit = line("機器");
  unit.unit = QString(60, u'台');
  QTest::newRow("a unit of 60") << header("顧客") << unit << "見積書の2行目の単位は50文字以内で入力してください。";
  QTest::newRow("a name of 101") << header("顧客") << line(QString(101, u'品')) << "見積書の2行目の商品名は100文字以内で入力してください。";
  EstimateHeader contact = header("顧客");
  contact.cstnName = QString(33, u'担');
  QTest::newRow("a contact of 33") << contact << line("機器") << "見積書の顧客担当者名は32文字以内で入力してください。";
  EstimateHeader notes = header("顧客");
  notes.notes = QString(74, u'備') + QStringLiteral("\r\n") + QString(75, u'考');
  QTest::newRow("notes of 151 with CR LF") << notes << line("機器") << "見積書の備考は150文字以内で入力してください。";
}

void tst_EstimateStore::textTooLongIsRefused() {
  QFETCH(EstimateHeader, head);
  QFETCH(EstimateLine, line);
  QFETCH(QString, message);
  TestProgram p;
  Db& db = p.connect();
  EstimateCache cache;
  cache.setHeader(-1, head);
  cache.setLines(-1, {{1, ::line("A")}, {2, line}});
  cache.setState(-1, EstimateState::New);
  try {
    Transaction tx(db);
    mdlReport_ES_GetData(db, cache, 1, -1);
    tx.commit();
    QFAIL("must be refused");
  } catch (const StoreRefusal& r) {
    QCOMPARE(r.message(), message);
  }
  QCOMPARE(count(db, "SELECT COUNT(*) FROM T_AKESBR"), 0);
  QCOMPARE(count(db, "SELECT COUNT(*) FROM T_AKES_D"), 0);
}

void tst_EstimateStore::unreferencedDocumentsOfTheDealGo_data() {
  QTest::addColumn<QList<int>>("kept");
  QTest::addColumn<QList<int>>("left");
  QTest::newRow("middle removed") << QList<int>{1, 3} << QList<int>{1, 3, 4};
  QTest::newRow("none kept") << QList<int>{} << QList<int>{4};
  QTest::newRow("all kept") << QList<int>{3, 2, 1} << QList<int>{1, 2, 3, 4};
}

void tst_EstimateStore::unreferencedDocumentsOfTheDealGo() {
  QFETCH(QList<int>, kept);
  QFETCH(QList<int>, left);
  TestProgram p;
  Db& db = p.connect();
  document(db, 1, 1, "A", 2);
  document(db, 2, 1, "B", 2);
  document(db, 3, 1, "C", 2);
  document(db, 4, 2, "他の案件", 2);
  PNX_DeleteUnreferencedEstimates(db, 1, kept);
  QList<int> headers, lineDocs;
  QSqlQuery q = db.exec("SELECT AKESNO FROM T_AKES_D ORDER BY AKESNO");
  while (q.next()) headers << q.value(0).toInt();
  QSqlQuery l = db.exec("SELECT DISTINCT AKESNO FROM T_AKESBR ORDER BY AKESNO");
  while (l.next()) lineDocs << l.value(0).toInt();
  QCOMPARE(headers, left);
  QCOMPARE(lineDocs, left);
}

// The stored amount stands for a line while its quantity, price and amount are as read, wherever
// the line has moved; a line whose quantity changed, one added since and a document never read
// have their amounts reckoned.
void tst_EstimateStore::keptAmountsAreThoseOfLinesAsRead() {
  TestProgram p;
  Db& db = p.connect();
  oddDocument(db);
  EstimateCache cache;
  mdlReport_ES_GetES(db, cache, 1, 3);
  using Kept = QMap<int, qint64>;
  QCOMPARE(PNX_EstimateKeptAmounts(cache, 3), (Kept{{1, 3000 * kCurrencyScale}, {2, 500 * kCurrencyScale}}));
  const QMap<int, EstimateLine> read = cache.lines(3);
  // The same price typed with a separator is no change.
  EstimateLine first = read.value(1), second = read.value(2);
  first.unitPrice = QStringLiteral("1,000");
  cache.setLines(3, {{1, first}, {2, second}});
  QCOMPARE(PNX_EstimateKeptAmounts(cache, 3), (Kept{{1, 3000 * kCurrencyScale}, {2, 500 * kCurrencyScale}}));
  // Line 2 moved up, a line added below: each moved line keeps its own amount.
  cache.setLines(3, {{1, second}, {2, first}, {3, line("追加")}}, {{1, 2}, {2, 1}, {3, 0}});
  QCOMPARE(PNX_EstimateKeptAmounts(cache, 3), (Kept{{1, 500 * kCurrencyScale}, {2, 3000 * kCurrencyScale}}));
  // Line 1's quantity changed: its amount is reckoned again.
  first.amount = QStringLiteral("2");
  first.money = QStringLiteral("2000");
  cache.setLines(3, {{1, first}, {2, second}});
  QCOMPARE(PNX_EstimateKeptAmounts(cache, 3), (Kept{{2, 500 * kCurrencyScale}}));
  // A document the cache did not read.
  cache.setHeader(-1, header("新規"));
  cache.setLines(-1, {{1, line("新規")}});
  QCOMPARE(PNX_EstimateKeptAmounts(cache, -1), Kept{});
}

QTEST_GUILESS_MAIN(tst_EstimateStore)
#include "tst_EstimateStore.moc"
