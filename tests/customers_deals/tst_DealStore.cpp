#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <thread>

#include "CustomerFixture.h"
#include "ImportFixture.h"
#include "StoredRows.h"
#include "customers_deals/DealList.h"
#include "customers_deals/DealStore.h"
#include "estimates/EstimateStore.h"
#include "schedule/EntryStore.h"

using namespace csfix;

Q_DECLARE_METATYPE(DealGridRow)

namespace {

// The clock of TestProgram stands at 2026-12-14.
const QDate kToday(2026, 12, 14);

// A stored estimate row of deal akno with its document (2 lines) when akesno > 0.
void estimate(Db& db, int akno, int seq, int akesno, const QString& uriage = "1000", const QString& arari = "250") {
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) VALUES (?, ?, '20261201', ?, ?, ?, ?)",
             {akno, seq, uriage, arari, kTaro, akesno > 0 ? QVariant(akesno) : nullInt()});
  if (akesno <= 0) return;
  db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSNAME, TAX, LEASE) VALUES (?, ?, 1, '株式会社エービーシー', 1, 0)",
             {akesno, akno});
  for (int i = 1; i <= 2; ++i)
    db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST) "
               "VALUES (?, ?, ?, 1, '品目', 1, '台', 500, 500, 600, 400)",
               {akesno, akno, i});
}

// The editor's input for a deal as loaded: fields as stored, grid rows from the stored list.
DealInput loaded(Db& db, int akno) {
  DealStore store(db);
  const DealRecord r = *store.read(akno);
  DealInput in;
  in.akno = akno;
  in.akname = r.akname;
  in.tnno = r.tnno;
  in.csno = r.csno.value_or(0);
  in.jcym = r.jcym;
  in.urym = r.urym;
  in.akesseqText = r.akesseq ? QString::number(*r.akesseq) : QString();
  in.kakudo = r.kakudo;
  in.lvymd = r.lvymd;
  in.nvymd = r.nvymd;
  in.dlymd = r.dlymd;
  in.loadedList = store.readEstimates(akno);
  in.loadedRecord = r.asRead;
  for (const DealEstimateRow& e : in.loadedList)
    in.rows << DealGridRow{e.akesymd, e.uriage ? QString::number(*e.uriage / 10000) : QString(),
                           e.arari ? QString::number(*e.arari / 10000) : QString(),
                           e.akestnno ? QString::number(*e.akestnno) : QString(),
                           e.akesno ? QString::number(*e.akesno) : QString()};
  return in;
}

QStringList rows(Db& db, const QString& sql, const QVariantList& params = {}) { return storedRows(db, sql, params); }

EstimateCache newDocument(int key, const QString& lineName) {
  EstimateCache c;
  EstimateHeader h;
  h.csno = 1;
  h.csName = "新しい見積";
  c.setHeader(key, h);
  c.setLine(key, 1, EstimateLine{lineName, "2", "台", "1000", "2000", "1200", "800", ""});
  c.setState(key, EstimateState::New);
  return c;
}

// Every stored column of the estimate documents, as one text.
QString documents(Db& db) {
  return (rows(db, "SELECT * FROM T_AKES_D ORDER BY AKESNO") +
          rows(db, "SELECT * FROM T_AKESBR ORDER BY AKESNO, AKBRSEQ"))
      .join("\n");
}

// One change the sheet makes to document `key` of a cache, by what it changes.
void changeDocument(EstimateCache& cache, int key, const QString& what) {
  EstimateHeader h = *cache.header(key);
  EstimateLine first = cache.lines(key).value(1);
  if (what == "商品名") first.name = "サーバX";
  if (what == "単位") first.unit = "式";
  if (what == "納入場所") h.deliPlace = "本社";
  if (what == "見積番号") h.esNo = "Q-2026-001";
  if (what == "備考") h.notes = "至急\r\n午前中";
  if (what == "行の削除") cache.setLines(key, {{1, first}});
  if (what == "行の追加") cache.setLine(key, 3, EstimateLine{"設置費", "1", "式", "3000", "3000", "0", "0", ""});
  cache.setHeader(key, h);
  if (what != "行の削除") cache.setLine(key, 1, first);
}

// The tables a save writes, as one text.
QString snapshot(Db& db) {
  return (rows(db, "SELECT AKNO, AKNAME, KAKUDO, DEL_FLG FROM M_AK ORDER BY AKNO") +
          rows(db, "SELECT AKNO, AKESSEQ, AKESNO, CAST(URIAGE AS VARCHAR(30)) FROM T_AKES ORDER BY AKNO, AKESSEQ") +
          rows(db, "SELECT AKESNO, AKNO FROM T_AKES_D ORDER BY AKESNO") +
          rows(db, "SELECT AKESNO, AKBRSEQ, NAME FROM T_AKESBR ORDER BY AKESNO, AKBRSEQ"))
      .join("\n");
}

}  // namespace

class tst_DealStore : public QObject {
  Q_OBJECT
 private slots:
  void newDealTakesTheNextNumber();
  void choicesFoundAgain_data();
  void choicesFoundAgain();
  void likelihood_data();
  void likelihood();
  void listRowsAndTheirDocuments_data();
  void listRowsAndTheirDocuments();
  void twoNewDocumentsGetConsecutiveNumbersInGridOrder();
  void listValues_data();
  void listValues();
  void deletedDealIsRevivedAndDeleteKeepsTheList();
  void faultRollsBackEverything_data();
  void faultRollsBackEverything();
  void rowGoneTakesItsDocument_data();
  void rowGoneTakesItsDocument();
  void listChangedByAnotherUserIsRefused_data();
  void listChangedByAnotherUserIsRefused();
  void documentChangedByAnotherUserIsRefused_data();
  void documentChangedByAnotherUserIsRefused();
  void twoUsersAddingDealsGetDifferentNumbers_data() { TestProgram::addModeRows(); }
  void twoUsersAddingDealsGetDifferentNumbers();
  void staleDealRowIsRefused_data();
  void staleDealRowIsRefused();
  void nextVisit_data();
  void nextVisit();
};

void tst_DealStore::newDealTakesTheNextNumber() {
  TestProgram p;
  Db& db = p.connect();
  DealInput in;
  in.akname = QString(120, u'案');
  in.csno = 0;
  in.kakudo = 0;
  DealSaveResult r = DealStore(db).save(in, {}, kToday);
  QCOMPARE(r.akno, 1);  // an empty table
  QVERIFY(r.inserted);
  QCOMPARE(db.scalar("SELECT CHAR_LENGTH(AKNAME) FROM M_AK WHERE AKNO = 1").toInt(), 100);
  QVERIFY(db.scalar("SELECT CSNO FROM M_AK WHERE AKNO = 1").isNull());
  QVERIFY(db.scalar("SELECT TNNO FROM M_AK WHERE AKNO = 1").isNull());
}

// A new deal with 営業 花子 and 株式会社エービーシー chosen in the editor; another user or an
// import changes one of them before 更新: refused naming it, no deal added.
void tst_DealStore::choicesFoundAgain_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("refusal");  // empty: saved
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("nothing changed") << mode << "" << "";
    *row("staff member deleted") << mode << "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 3" << "選択した担当者「営業 花子」は、";
    *row("customer removed") << mode << "DELETE FROM M_CS WHERE CSNO = 1" << "選択した顧客「株式会社エービーシー」は、";
    *row("customer number now another's") << mode << "UPDATE M_CS SET CSNAME = '別会社' WHERE CSNO = 1"
                                          << "選択した顧客「株式会社エービーシー」は、";
  }
}

void tst_DealStore::choicesFoundAgain() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  const int before = db.scalar("SELECT COUNT(*) FROM M_AK").toInt();
  DealInput in;
  in.akname = "選択確認案件";
  in.tnno = kHanako;
  in.csno = 1;
  in.kakudo = 0;
  in.choices = {{&kStaffChoice, {kHanako}, "営業 花子", false}, {&kCustomerChoice, {1}, "株式会社エービーシー", false}};
  if (!change.isEmpty()) p.otherConnection()->execute(change);
  try {
    DealStore(db).save(in, {}, kToday);
    QVERIFY(refusal.isEmpty());
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_AK").toInt(), before + 1);
  } catch (const ChoiceChangedRefusal& r) {
    QVERIFY2(!refusal.isEmpty() && r.message().startsWith(refusal), qPrintable(r.message()));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_AK").toInt(), before);
  }
}

void tst_DealStore::likelihood_data() {
  QTest::addColumn<QVariant>("stored");     // KAKUDO as stored (invalid: Null)
  QTest::addColumn<QVariant>("chosen");     // the list's entry (invalid: none)
  QTest::addColumn<QString>("expected");    // KAKUDO, KAKUDO_OLD, KAKUDO_OLDYMD
  QTest::newRow("B to A") << QVariant(3) << QVariant(4) << "4,3,20261214";
  QTest::newRow("unchanged keeps the old ones") << QVariant(4) << QVariant(4) << "4,2,20261101";
  QTest::newRow("- to C counts") << QVariant() << QVariant(2) << "2,0,20261214";
  QTest::newRow("C to -") << QVariant(2) << QVariant(0) << "0,2,20261214";
  QTest::newRow("empty list: Null, no change") << QVariant(3) << QVariant() << "-,2,20261101";
}

void tst_DealStore::likelihood() {
  QFETCH(QVariant, stored);
  QFETCH(QVariant, chosen);
  QFETCH(QString, expected);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  db.execute("UPDATE M_AK SET KAKUDO = ?, KAKUDO_OLD = 2, KAKUDO_OLDYMD = '20261101' WHERE AKNO = 1",
             {stored.isValid() ? stored : nullInt()});
  DealInput in = loaded(db, 1);
  in.kakudo = chosen.isValid() ? std::optional<int>(chosen.toInt()) : std::nullopt;
  DealStore(db).save(in, {}, kToday);
  QCOMPARE(rows(db, "SELECT KAKUDO, KAKUDO_OLD, KAKUDO_OLDYMD FROM M_AK WHERE AKNO = 1").value(0), expected);
}

// Rows kept by their position in the grid; documents no row refers to go, other deals' stay.
void tst_DealStore::listRowsAndTheirDocuments_data() {
  QTest::addColumn<QList<int>>("keep");  // positions of the loaded rows the grid keeps
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<QStringList>("documents");
  QTest::newRow("middle of three removed") << QList<int>{0, 2} << QStringList{"1,1,1", "1,2,3"} << QStringList{"1", "3", "4"};
  QTest::newRow("empty grid") << QList<int>{} << QStringList{} << QStringList{"4"};
  QTest::newRow("reordered") << QList<int>{2, 0, 1} << QStringList{"1,1,3", "1,2,1", "1,3,2"} << QStringList{"1", "2", "3", "4"};
}

void tst_DealStore::listRowsAndTheirDocuments() {
  QFETCH(QList<int>, keep);
  QFETCH(QStringList, list);
  QFETCH(QStringList, documents);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  estimate(db, 1, 1, 1);
  estimate(db, 1, 2, 2);
  estimate(db, 1, 3, 3);
  estimate(db, 3, 1, 4);
  DealInput in = loaded(db, 1);
  QList<DealGridRow> grid;
  for (int i : keep) grid << in.rows[i];
  in.rows = grid;
  const DealSaveResult r = DealStore(db).save(in, {}, kToday);
  QCOMPARE(rows(db, "SELECT AKNO, AKESSEQ, AKESNO FROM T_AKES WHERE AKNO = 1 ORDER BY AKESSEQ"), list);
  QCOMPARE(rows(db, "SELECT AKESNO FROM T_AKES_D ORDER BY AKESNO"), documents);
  QCOMPARE(rows(db, "SELECT DISTINCT AKESNO FROM T_AKESBR ORDER BY AKESNO"), documents);
  QCOMPARE(rows(db, "SELECT AKNO, AKESSEQ, AKESNO FROM T_AKES WHERE AKNO = 3"), QStringList{"3,1,4"});
  QCOMPARE(r.storedList.size(), keep.size());
  // What the next save compares with is what is stored now.
  QCOMPARE(DealStore(db).readEstimates(1).size(), keep.size());
  for (int i = 0; i < keep.size(); ++i) QVERIFY(r.storedList[i].sameStored(DealStore(db).readEstimates(1)[i]));
}

void tst_DealStore::twoNewDocumentsGetConsecutiveNumbersInGridOrder() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  estimate(db, 1, 1, 1);
  estimate(db, 3, 1, 4);  // the highest number belongs to another deal
  DealInput in = loaded(db, 1);
  EstimateCache cache = newDocument(-2, "二つ目");
  const EstimateCache first = newDocument(-1, "一つ目");
  cache.setHeader(-1, *first.header(-1));
  cache.setLines(-1, first.lines(-1));
  cache.setState(-1, EstimateState::New);
  in.rows = {DealGridRow{"2026/12/14", "", "", "2", "-2"}, in.rows[0], DealGridRow{"2026/12/14", "", "", "2", "-1"}};
  const EstimateCache before = cache;
  const DealSaveResult r = DealStore(db).save(in, cache, kToday);
  QCOMPARE(r.estimateNos, QStringList({"5", "1", "6"}));
  QCOMPARE(rows(db, "SELECT AKESSEQ, AKESNO FROM T_AKES WHERE AKNO = 1 ORDER BY AKESSEQ"),
           QStringList({"1,5", "2,1", "3,6"}));
  QCOMPARE(rows(db, "SELECT AKESNO, NAME FROM T_AKESBR WHERE AKNO = 1 ORDER BY AKESNO, AKBRSEQ"),
           QStringList({"1,品目", "1,品目", "5,二つ目", "6,一つ目"}));
  QCOMPARE(r.cache.state(5), EstimateState::Stored);
  QCOMPARE(r.cache.lines(6).value(1).name, "一つ目");
  QCOMPARE(cache.state(-1), before.state(-1));  // the caller's cache is untouched
}

void tst_DealStore::listValues_data() {
  QTest::addColumn<DealGridRow>("row");
  QTest::addColumn<QString>("stored");  // AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO
  QTest::newRow("typed") << DealGridRow{"2026/12/01", "1,500,000", "-250.5", "3", ""} << "20261201,1500000.0000,-250.5000,3,-";
  QTest::newRow("not numbers") << DealGridRow{"2026/13/01", "abc", "", "x", "y"} << "-,-,-,-,-";
  QTest::newRow("digits date") << DealGridRow{"20261130", "0", "0", "2.4", ""} << "20261130,0.0000,0.0000,2,-";
}

void tst_DealStore::listValues() {
  QFETCH(DealGridRow, row);
  QFETCH(QString, stored);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  DealInput in = loaded(db, 1);
  in.rows = {row};
  DealStore(db).save(in, {}, kToday);
  QCOMPARE(rows(db, "SELECT AKESYMD, CAST(URIAGE AS VARCHAR(30)), CAST(ARARI AS VARCHAR(30)), AKESTNNO, AKESNO "
                    "FROM T_AKES WHERE AKNO = 1")
               .value(0),
           stored);
}

void tst_DealStore::deletedDealIsRevivedAndDeleteKeepsTheList() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  estimate(db, 2, 1, 1);
  DealStore(db).save(loaded(db, 2), {}, kToday);
  QCOMPARE(db.scalar("SELECT DEL_FLG FROM M_AK WHERE AKNO = 2").toInt(), 0);
  DealStore(db).markDeleted(2);
  QCOMPARE(db.scalar("SELECT DEL_FLG FROM M_AK WHERE AKNO = 2").toInt(), 1);
  QCOMPARE(rows(db, "SELECT AKESSEQ, AKESNO FROM T_AKES WHERE AKNO = 2"), QStringList{"1,1"});
  QCOMPARE(rows(db, "SELECT COUNT(*) FROM T_AKESBR WHERE AKNO = 2"), QStringList{"2"});
}

// A fault at any step leaves every table as it was, and the same save goes through once the
// fault is gone.
void tst_DealStore::faultRollsBackEverything_data() {
  QTest::addColumn<QString>("trigger");
  QTest::addColumn<bool>("newDeal");
  QTest::newRow("document store") << "CREATE TRIGGER TR_FAULT FOR T_AKESBR BEFORE INSERT AS BEGIN "
                                     "IF (NEW.NAME = '二つ目') THEN NEW.AKBRSEQ = 1/0; END"
                                  << false;
  QTest::newRow("list insert") << "CREATE TRIGGER TR_FAULT FOR T_AKES BEFORE INSERT AS BEGIN "
                                  "IF (NEW.AKESSEQ = 2) THEN NEW.AKNO = 1/0; END"
                               << true;
  // Qt's driver forgets a transaction whose commit the database refused (its locks stay until
  // the run ends), so the commit's failure is raised at the commit call itself.
  QTest::newRow("commit") << "" << true;
}

void tst_DealStore::faultRollsBackEverything() {
  QFETCH(QString, trigger);
  QFETCH(bool, newDeal);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  estimate(db, 1, 1, 1);
  estimate(db, 1, 2, 2);
  if (!trigger.isEmpty())
    db.exec(trigger);
  else
    PNX_SetDealCommitFault([] { throw DbError("connection lost at commit"); });
  DealInput in = newDeal ? DealInput{} : loaded(db, 1);
  in.akname = "失敗する案件";
  EstimateCache cache = newDocument(-1, "二つ目");
  in.rows << DealGridRow{"2026/12/14", "100", "10", "2", "-1"} << DealGridRow{"2026/12/14", "200", "20", "2", ""};
  const QString before = snapshot(db);
  QVERIFY_THROWS_EXCEPTION(DbError, DealStore(db).save(in, cache, kToday));
  QVERIFY(!db.inTransaction());
  QCOMPARE(snapshot(db), before);
  QCOMPARE(cache.state(-1), EstimateState::New);
  if (!trigger.isEmpty()) db.exec("DROP TRIGGER TR_FAULT");
  PNX_SetDealCommitFault({});
  DealSaveResult r;
  try {
    r = DealStore(db).save(in, cache, kToday);
  } catch (const std::exception& e) {
    QFAIL(e.what());
  }
  QCOMPARE(r.akno, newDeal ? 9 : 1);
  QCOMPARE(db.scalar("SELECT AKNAME FROM M_AK WHERE AKNO = ?", {r.akno}).toString(), "失敗する案件");
  QCOMPARE(rows(db, "SELECT AKESSEQ, AKESNO FROM T_AKES WHERE AKNO = ? ORDER BY AKESSEQ", {r.akno}).size(),
           in.rows.size());
}

// After this editor read the list, another user stores a new estimate of the same deal, or
// an administrator's deal import changes a row's 売上額: the message names both.
void tst_DealStore::listChangedByAnotherUserIsRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<bool>("byImport");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow(name + ": another user's save") << mode << false;
    QTest::newRow(name + ": a deal import") << mode << true;
  }
}

void tst_DealStore::listChangedByAnotherUserIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(bool, byImport);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  estimate(db, 1, 1, 1);
  DealInput mine = loaded(db, 1);
  if (byImport) {
    // Values the import takes as they are.
    db.execute("UPDATE M_AK SET URYM = NULL, LVYMD = NULL WHERE AKNO = 4");
    mine = loaded(db, 1);
    OtherUser admin(p, kAdmin);
    QVERIFY(importEdited(admin.ctx, p.dir(), CSVTableKind::AK, [](const QString& line) {
      QStringList f = line.split(',');
      if (f[0] == "1") f[18] = "1234";
      return f.join(',');
    }));
    QCOMPARE(db.scalar("SELECT CAST(URIAGE AS INTEGER) FROM T_AKES WHERE AKNO = 1 AND AKESSEQ = 1").toInt(), 1234);
  } else {
    std::unique_ptr<Db> other = p.otherConnection();
    DealInput theirs = loaded(*other, 1);
    theirs.rows << DealGridRow{"2026/12/14", "900", "90", "3", "-1"};
    const DealSaveResult stored = DealStore(*other).save(theirs, newDocument(-1, "他のユーザ"), kToday);
    QCOMPARE(stored.estimateNos.value(1), "2");
  }
  const QString before = snapshot(db);
  mine.akname = "書き換え";
  try {
    DealStore(db).save(mine, {}, kToday);
    QFAIL("the save went through");
  } catch (const StoreRefusal& r) {
    QCOMPARE(r.message(), QString::fromUtf8(kDealListChangedText));
    QVERIFY(r.message().contains("他のユーザ、Excelからの取込またはCSVの取込で更新されました"));
  }
  QCOMPARE(snapshot(db), before);
  if (!byImport) QCOMPARE(rows(db, "SELECT NAME FROM T_AKESBR WHERE AKESNO = 2"), QStringList{"他のユーザ"});
  // Read again, the list saves.
  mine.loadedList = DealStore(db).readEstimates(1);
  DealStore(db).save(mine, {}, kToday);
  QCOMPARE(db.scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1").toString(), "書き換え");
}

// Deal 1 lists rows 1 and 2 with documents 1 and 2, deal 3 a row with document 3. A row that
// goes takes its estimate document (header and lines) with it, whether the deal editor's save
// or a deal import removes it; a document a row still names stays, wherever the row stands.
void tst_DealStore::rowGoneTakesItsDocument_data() {
  QTest::addColumn<QString>("road");
  QTest::addColumn<QStringList>("documents");  // left after, with their lines
  QTest::newRow("deal editor's save without row 1") << "save" << QStringList{"2,1", "2,2", "3,1", "3,2"};
  QTest::newRow("import without row 1") << "import without 1" << QStringList{"2,1", "2,2", "3,1", "3,2"};
  QTest::newRow("import naming no document on row 1") << "import unnamed" << QStringList{"2,1", "2,2", "3,1", "3,2"};
  QTest::newRow("import without deal 1") << "import without deal" << QStringList{"3,1", "3,2"};
  QTest::newRow("import swapping rows 1 and 2") << "import swap" << QStringList{"1,1", "1,2", "2,1", "2,2", "3,1", "3,2"};
  QTest::newRow("import of the file as exported") << "import" << QStringList{"1,1", "1,2", "2,1", "2,2", "3,1", "3,2"};
}

void tst_DealStore::rowGoneTakesItsDocument() {
  QFETCH(QString, road);
  QFETCH(QStringList, documents);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  // Values the import takes as they are.
  db.execute("UPDATE M_AK SET URYM = NULL, LVYMD = NULL WHERE AKNO = 4");
  estimate(db, 1, 1, 1);
  estimate(db, 1, 2, 2, "2000");
  estimate(db, 3, 1, 3);
  if (road == "save") {
    DealInput in = loaded(db, 1);
    in.rows.removeAt(0);
    DealStore(db).save(in, {}, kToday);
  } else {
    OtherUser admin(p, kAdmin);
    QVERIFY(importEdited(admin.ctx, p.dir(), CSVTableKind::AK, [&](const QString& line) {
      QStringList f = line.split(',');
      if (f[0] != "1") return line;
      if (road == "import without deal") return QString();
      if (road == "import without 1") {
        if (f[16] == "1") return QString();
        f[16] = "1";
      }
      if (road == "import unnamed" && f[16] == "1") f[22] = "";
      if (road == "import swap") f[16] = f[16] == "1" ? "2" : "1";
      return f.join(',');
    }));
    QCOMPARE(admin.presenter.pending(), 0);
  }
  QCOMPARE(rows(db, "SELECT D.AKESNO, L.AKBRSEQ FROM T_AKES_D D JOIN T_AKESBR L ON L.AKNO = D.AKNO AND L.AKESNO = D.AKESNO "
                    "ORDER BY D.AKESNO, L.AKBRSEQ"),
           documents);
  // No line is left without its header, and every row names a document that is there.
  QCOMPARE(rows(db, "SELECT COUNT(*) FROM T_AKESBR L WHERE NOT EXISTS "
                    "(SELECT 1 FROM T_AKES_D D WHERE D.AKNO = L.AKNO AND D.AKESNO = L.AKESNO)"),
           QStringList{"0"});
  QCOMPARE(rows(db, "SELECT COUNT(*) FROM T_AKES E WHERE E.AKESNO IS NOT NULL AND NOT EXISTS "
                    "(SELECT 1 FROM T_AKES_D D WHERE D.AKNO = E.AKNO AND D.AKESNO = E.AKESNO)"),
           QStringList{"0"});
}

void tst_DealStore::documentChangedByAnotherUserIsRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");  // what the first user changed in the document
  QList<QPair<QByteArray, TestProgram::Mode>> modes{{"embedded", TestProgram::Mode::Embedded}};
  if (TestProgram::serverAvailable()) modes.append({"server", TestProgram::Mode::Server});
  for (const auto& [name, mode] : modes)
    for (const char* change : {"商品名", "単位", "納入場所", "見積番号", "備考", "行の削除", "行の追加"})
      QTest::newRow((name + ": " + change).constData()) << mode << QString::fromUtf8(change);
}

// Two users open the same estimate document of a deal; the first changes it (the row's
// amounts stay), and the second's older copy must not overwrite it: refused, nothing written.
// Read again, the second user's change goes in beside the first's.
void tst_DealStore::documentChangedByAnotherUserIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  estimate(db, 1, 1, 1);
  std::unique_ptr<Db> other = p.otherConnection();
  DealInput mine = loaded(db, 1);
  DealInput theirs = loaded(*other, 1);
  EstimateCache myCache, theirCache;
  mdlReport_ES_GetES(db, myCache, 1, 1);
  mdlReport_ES_GetES(*other, theirCache, 1, 1);

  changeDocument(myCache, 1, change);
  DealSaveResult saved = DealStore(db).save(mine, myCache, kToday);
  // The cache as that save left it holds what is stored: saving it again is no clash.
  mine.loadedList = saved.storedList;
  mine.loadedRecord = saved.storedRecord;
  saved = DealStore(db).save(mine, saved.cache, kToday);
  const QString afterMine = snapshot(db) + documents(db);

  theirCache.setLine(1, 2, EstimateLine{"他のユーザ", "1", "台", "500", "500", "600", "400", ""});
  theirs.akname = "書き換え";
  try {
    DealStore(*other).save(theirs, theirCache, kToday);
    QFAIL("the older copy overwrote the document");
  } catch (const DealChangedRefusal& r) {
    QCOMPARE(r.message(), QString::fromUtf8(kDealEstimateChangedText).arg(1));
    QCOMPARE(r.documents, QList<int>{1});
  }
  QCOMPARE(snapshot(db) + documents(db), afterMine);

  // As the editor does after the refusal: the document forgotten, read again by the sheet.
  theirCache.remove(1);
  mdlReport_ES_GetES(*other, theirCache, 1, 1);
  theirCache.setLine(1, 2, EstimateLine{"他のユーザ", "1", "台", "500", "500", "600", "400", ""});
  theirs.loadedList = DealStore(*other).readEstimates(1);
  DealStore(*other).save(theirs, theirCache, kToday);
  EstimateCache both;
  mdlReport_ES_GetES(db, both, 1, 1);
  QCOMPARE(both.lines(1).value(2).name, "他のユーザ");
  QCOMPARE(*both.header(1), *myCache.header(1));
  QCOMPARE(both.lines(1).value(1), myCache.lines(1).value(1));
  if (change == "行の追加") QCOMPARE(both.lines(1).value(3).name, "設置費");
  QCOMPARE(db.scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1").toString(), "書き換え");
}

void tst_DealStore::twoUsersAddingDealsGetDifferentNumbers() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  const DbConfig cfg = p.ctx->ini.database;
  constexpr int kSaves = 12;
  QStringList errors[2];
  auto worker = [&](int who) {
    try {
      Db mine(cfg);
      mine.open();
      for (int i = 0; i < kSaves; ++i) {
        DealInput in;
        in.akname = QStringLiteral("同時%1-%2").arg(who).arg(i);
        in.rows << DealGridRow{"2026/12/14", "100", "10", "2", "-1"};
        DealStore(mine).save(in, newDocument(-1, in.akname), kToday);
      }
    } catch (const std::exception& e) {
      errors[who] << QString::fromUtf8(e.what());
    }
  };
  std::thread a(worker, 0);
  std::thread b(worker, 1);
  a.join();
  b.join();
  QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0].join("; ")));
  QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1].join("; ")));
  QCOMPARE(db.scalar("SELECT COUNT(DISTINCT AKNO) FROM M_AK WHERE AKNAME LIKE '同時%'").toInt(), 2 * kSaves);
  QCOMPARE(db.scalar("SELECT COUNT(DISTINCT AKESNO) FROM T_AKES_D").toInt(), 2 * kSaves);
  // Each deal's row points at its own document.
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_AKES A JOIN T_AKES_D D ON D.AKESNO = A.AKESNO AND D.AKNO = A.AKNO "
                     "JOIN T_AKESBR L ON L.AKESNO = D.AKESNO JOIN M_AK K ON K.AKNO = A.AKNO AND K.AKNAME = L.NAME")
               .toInt(),
           2 * kSaves);
  // Every save counted its line's unit once, whichever of the two had to start over.
  QCOMPARE(db.scalar("SELECT SUU FROM T_AKESBR_UNIT WHERE UNIT = '台'").toInt(), 2 * kSaves);
}

void tst_DealStore::staleDealRowIsRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");   // what happens to deal 1 after this editor read it
  QTest::addColumn<QString>("refusal");  // empty: saved
  const QString changed = "案件「システム更新」は、画面を開いた後に他のユーザ、案件一覧またはCSVの取込で更新されました。\r\n"
                          "保存を中止し、案件情報を読み込み直します。内容を確認してから、もう一度更新してください。";
  const QString deleted = "案件「システム更新」は、画面を開いた後に他のユーザ、案件一覧またはCSVの取込で削除されました。\r\n"
                          "保存を中止し、画面を閉じます。";
  for (const auto& [name, mode] : TestProgram::modes()) {
    const auto row = [&](const char* change, const QString& refusal) {
      QTest::newRow((name + ": " + change).constData()) << mode << QString(change) << refusal;
    };
    row("renamed in the deal list", changed);
    row("renamed in another deal editor", changed);
    row("deleted in another deal editor", deleted);
    row("the import's new name", changed);
    row("the import's removal", deleted);
    row("another deal renamed in the list", "");
  }
}

// This editor has deal 1 open; the deal list, another user's editor or a CSV import changes or
// removes it. 更新 without a change must not put the old values back, nor bring the deal back:
// refused, naming the deal, nothing written. Read again, it saves, keeping theirs.
void tst_DealStore::staleDealRowIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  estimate(db, 1, 1, 1);
  // Values the import takes as they are.
  db.execute("UPDATE M_AK SET URYM = NULL, LVYMD = NULL WHERE AKNO = 4");
  const DealInput mine = loaded(db, 1);

  OtherUser other(p, kAdmin);
  if (change == "renamed in the deal list") QVERIFY(PNX_AKListUpdate(other.ctx, 1, DealListField::Name, QString("改名")));
  if (change == "another deal renamed in the list")
    QVERIFY(PNX_AKListUpdate(other.ctx, 3, DealListField::Name, QString("改名")));
  if (change == "renamed in another deal editor") {
    DealInput theirs = loaded(other.ctx.db(), 1);
    theirs.akname = "改名";
    DealStore(other.ctx.db()).save(theirs, {}, kToday);
  }
  if (change == "deleted in another deal editor") DealStore(other.ctx.db()).markDeleted(1);
  if (change.startsWith("the import"))
    QVERIFY(importEdited(other.ctx, p.dir(), CSVTableKind::AK, [&](const QString& line) {
      if (!line.startsWith("1,")) return line;
      return change == "the import's removal" ? QString() : QString(line).replace("システム更新", "改名");
    }));

  const QString before = snapshot(db) + documents(db);
  try {
    DealStore(db).save(mine, {}, kToday);
    QVERIFY2(refusal.isEmpty(), "the save went through");
  } catch (const RecordChangedRefusal& r) {
    QCOMPARE(r.message(), refusal);
    QCOMPARE(r.deleted(), refusal.contains("削除"));
  }
  if (refusal.isEmpty()) {
    QCOMPARE(db.scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 3").toString(), "改名");
    return;
  }
  QCOMPARE(snapshot(db) + documents(db), before);
  if (refusal.contains("削除")) return;
  // Read again: the save keeps the name the other wrote.
  const DealSaveResult saved = DealStore(db).save(loaded(db, 1), {}, kToday);
  QCOMPARE(db.scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1").toString(), "改名");
  // What the editor now holds is what is stored: its next save is no clash.
  DealInput next = loaded(db, 1);
  next.loadedRecord = saved.storedRecord;
  next.akname = "再改名";
  DealStore(db).save(next, {}, kToday);
  QCOMPARE(db.scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1").toString(), "再改名");
}

// The planned next visit of a saved deal; another user (a second connection) changes its
// staff member, customer or deal between the deal's commit and the booking. A customer the
// editor read deleted (kept on the deal) is refused as one deleted since, in words of its own;
// each refusal says what books the visit in the editor, which stays open.
void tst_DealStore::nextVisit_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<int>("login");
  QTest::addColumn<int>("staff");
  QTest::addColumn<bool>("existing");  // an entry of that customer and deal already on that day
  QTest::addColumn<bool>("readKept");  // the editor read the customer deleted (the deal keeps it)
  QTest::addColumn<QString>("meanwhile");  // what another user did after the deal was saved
  QTest::addColumn<QString>("outcome");  // "added", "nothing", or the refusal
  QTest::addColumn<QStringList>("day");  // DRSEQ, CSNO, AKNO, NOTES of the staff member's day
  const QString other = "1,1,0,朝会";
  const QStringList booked{"1,1,1,【営業予定】 次回訪問予定", "2,1,0,朝会"};
  const QString gone = "は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。\r\n";
  const QString again = "を読み込み直します。選び直してから、もう一度更新してください。";
  const QString kept = "顧客「株式会社エービーシー」は、削除されているか登録されていません。\r\n顧客を選び直してから、もう一度更新してください。";
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("own day: added, renumbered") << mode << kTaro << kTaro << false << false << "" << "added" << booked;
    *row("already there") << mode << kTaro << kTaro << true << false << "" << "nothing"
                          << QStringList{"1,1,0,朝会", "2,1,1,既存"};
    *row("administrator for another") << mode << kAdmin << kTaro << false << false << "" << "added" << booked;
    *row("another's day, no right") << mode << kHanako << kTaro << false << false << ""
                                    << "他の担当者「営業 太郎」のスケジュールを変更する権限がありません。\r\n"
                                       "担当者を選び直してから、もう一度更新してください。"
                                    << QStringList{other};
    *row("deal deleted since") << mode << kTaro << kTaro << false << false << "UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 1"
                               << "この案件は、保存の後に他のユーザまたはCSVの取込で削除されました。" << QStringList{other};
    *row("staff member deleted since") << mode << kTaro << kTaro << false << false
                                       << "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2"
                                       << "担当者「営業 太郎」" + gone + "担当者" + again << QStringList{other};
    *row("customer gone since") << mode << kTaro << kTaro << false << false << "DELETE FROM M_CS WHERE CSNO = 1"
                                << "顧客「株式会社エービーシー」" + gone + "顧客" + again << QStringList{other};
    *row("customer deleted since") << mode << kTaro << kTaro << false << false
                                   << "UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1"
                                   << "顧客「株式会社エービーシー」" + gone + "顧客" + again << QStringList{other};
    *row("customer number now another's") << mode << kTaro << kTaro << false << false
                                          << "UPDATE M_CS SET CSNAME = '別会社' WHERE CSNO = 1"
                                          << "顧客「株式会社エービーシー」" + gone + "顧客" + again << QStringList{other};
    *row("customer read deleted: refused as deleted since") << mode << kTaro << kTaro << false << true
                                                            << "UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1" << kept
                                                            << QStringList{other};
    *row("customer read deleted, live again") << mode << kTaro << kTaro << false << true << "" << "added" << booked;
  }
}

void tst_DealStore::nextVisit() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(int, login);
  QFETCH(int, staff);
  QFETCH(bool, existing);
  QFETCH(bool, readKept);
  QFETCH(QString, meanwhile);
  QFETCH(QString, outcome);
  QFETCH(QStringList, day);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  p.loginAs(login);
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, CSNO, DVCTNO, DVNO, AKNO, NOTES) "
             "VALUES (?, '20261220', 1, '0900', '1000', 1, 0, 0, 0, '朝会')",
             {staff});
  if (existing)
    db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, CSNO, DVCTNO, DVNO, AKNO, NOTES) "
               "VALUES (?, '20261220', 2, '1300', 1, 0, 0, 1, '既存')",
               {staff});
  if (!meanwhile.isEmpty()) p.otherConnection()->execute(meanwhile);
  NextVisit visit;
  visit.tnno = staff;
  visit.tnName = db.scalar("SELECT TNNAME FROM M_TN WHERE TNNO = ?", {staff}).toString();
  visit.drymd = "20261220";
  visit.csno = 1;
  visit.csName = "株式会社エービーシー";
  visit.csKept = readKept;
  visit.akno = 1;
  QString got;
  try {
    got = PNX_BookNextVisit(*p.ctx, visit) ? "added" : "nothing";
  } catch (const StoreRefusal& r) {
    got = r.message();
  }
  QCOMPARE(got, outcome);
  QCOMPARE(rows(db, "SELECT DRSEQ, CSNO, AKNO, NOTES FROM T_DR WHERE TNNO = ? AND DRYMD = '20261220' ORDER BY DRSEQ",
                {staff}),
           day);
  // Booked again with the entry still there: nothing more.
  if (got == "added") {
    QVERIFY(!PNX_BookNextVisit(*p.ctx, visit));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR WHERE TNNO = ?", {staff}).toInt(), 2);
  }
}

QTEST_GUILESS_MAIN(tst_DealStore)
#include "tst_DealStore.moc"
