/*
 * Tests PatternStore on a real database across the three pattern tables: T_TNDVNM holds names and
 * positions, T_TNDV holds items, and T_TNDVCR holds the assignment of purposes to items. The
 * common default is stored under TNNO 0 and copied to a user as 個人初期設定. Loads fall back to it when
 * the user has no rows of their own. Each update or apply takes a RecordAsRead snapshot from
 * asRead beforehand and is refused once another login has changed or deleted the pattern since
 * that snapshot. Further tests cover the reset to the common default, deletion, administrator
 * rights and two logins adding at the same moment.
 */
#include <QTest>
#include <atomic>
#include <thread>

#include "PatternFixture.h"
#include "analysis/PatternStore.h"
#include "schedule/EntryStore.h"

using namespace analysis_fixture;

// The totalling patterns on a real database: the copy of the common default, the loads with
// their fallbacks, the writes of the editor's buttons, the reset and the rights.
class tst_PatternStore : public QObject {
  Q_OBJECT
 private slots:
  void copyOfTheCommonDefault();
  void copyWaitsForACommonDefaultAndLeavesNothingOnAFault();
  void loadsFallBackToTheCommonDefault();
  void savedItemsAndAssignment_data();
  void savedItemsAndAssignment();
  void itemOfEntry_data();
  void itemOfEntry();
  void resetToTheCommonDefault();
  void deleteForgetsTheRememberedPattern();
  void theCommonDefaultNeedsTheAdministrator();
  void twoLoginsAddingAtOnce_data();
  void twoLoginsAddingAtOnce();
  void staleSaveIsRefused_data();
  void staleSaveIsRefused();
};

namespace {

// The common default gets a second pattern, so a copy shows that it takes every one.
void secondCommonPattern(Db& db) {
  // Gives the common default a second pattern, PSEQ 1, with one item and one assignment row.
  db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (0, 1, '第二', 1)");
  db.execute("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) VALUES (0, 1, 1, '全部', 1)");
  db.execute("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) VALUES (0, 1, 1, 1, 2, 1)");
}

// Replaces the name in the header rows with "*" so that a user's copy can be compared with the
// common default apart from the name.
QStringList withoutNames(QStringList tables) {
  for (QString& r : tables) {
    QStringList f = r.split(u'|');
    // Only header rows have three fields; item rows have four and assignment rows five, as in
    // "0|1|訪問|1" and "0|1|2|1|1".
    if (f.size() == 3) f[1] = QStringLiteral("*");  // the header rows: PSEQ|PNAME|DSPSEQ
    r = f.join(u'|');
  }
  return tables;
}

// Always builds kPatternItems inputs; QStringList::value returns an empty string past the end, so
// items without a given name or mark come out blank.
QList<PatternItemInput> itemInputs(const QStringList& names, const QStringList& shown) {
  QList<PatternItemInput> items;
  for (int i = 0; i < kPatternItems; ++i) items.append({names.value(i), shown.value(i)});
  return items;
}

// Every live purpose under the item of its category (商談..訪問 1, 会議 事務 2, 移動 3, 休暇 4).
QList<PurposeAssignment> byCategory(PatternStore& store, int owner, int pseq) {
  QList<PurposeAssignment> a;
  // Assigns each purpose to the item whose number equals its category number.
  for (const PurposeRow& r : store.loadPurposes(owner, pseq)) a.append({r.dvctno, r.dvno, r.dvctno});
  return a;
}

}  // namespace

void tst_PatternStore::copyOfTheCommonDefault() {
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  secondCommonPattern(db);
  p.loginAs(kOwner);
  PatternStore store(*p.ctx);
  QVERIFY(store.copyCommonDefault(kOwner));
  // Same numbers, order, items and assignment; every copy named 個人初期設定.
  QCOMPARE(withoutNames(patternTables(db, kOwner)), withoutNames(patternTables(db, 0)));
  QCOMPARE(rows(db, "SELECT DISTINCT PNAME FROM T_TNDVNM WHERE TNNO = ?", {kOwner}), QStringList{"個人初期設定"});
  // The first pattern has one header, ten items and kLivePurposes assignment rows; the second
  // pattern adds one of each: 2 + 11 + kLivePurposes + 1.
  QCOMPARE(patternTables(db, kOwner).size(), 2 + 11 + kLivePurposes + 1);
  // A second opening copies nothing, also after the user changed the copy.
  db.execute("UPDATE T_TNDV SET DSPNAME = '自分' WHERE TNNO = ? AND PSEQ = 0 AND DSPSEQ = 1", {kOwner});
  const QStringList mine = patternTables(db, kOwner);
  // Returns false and writes nothing once the user has any pattern, even one the user has changed.
  QVERIFY(!store.copyCommonDefault(kOwner));
  QCOMPARE(patternTables(db, kOwner), mine);
  // A user who has any pattern receives nothing.
  db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (?, 5, '自作', 0)", {kColleague});
  QVERIFY(!store.copyCommonDefault(kColleague));
  QCOMPARE(patternTables(db, kColleague), QStringList{"5|自作|0"});
}

void tst_PatternStore::copyWaitsForACommonDefaultAndLeavesNothingOnAFault() {
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(kOwner);
  PatternStore store(*p.ctx);
  // Empties the common default, so there is nothing to copy and the copy reports false.
  for (const char* t : {"T_TNDVNM", "T_TNDV", "T_TNDVCR"}) db.execute(QStringLiteral("DELETE FROM %1 WHERE TNNO = 0").arg(t));
  QVERIFY(!store.copyCommonDefault(kOwner));
  QCOMPARE(patternTables(db, kOwner), QStringList());
  // Put back, the next opening copies it.
  failInserts(db, "T_TNDVCR", QStringLiteral("NEW.TNNO = %1").arg(kOwner));
  db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (0, 0, '共通集計初期設定', 0)");
  db.execute("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) VALUES (0, 0, 1, '訪問', 1)");
  db.execute("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) VALUES (0, 0, 1, 1, 2, 1)");
  // A fault in the middle of the copy leaves nothing of it.
  QVERIFY_THROWS_EXCEPTION(DbError, store.copyCommonDefault(kOwner));
  QCOMPARE(patternTables(db, kOwner), QStringList());
  db.execute("DROP TRIGGER TEST_FAULT_T_TNDVCR");
  QVERIFY(store.copyCommonDefault(kOwner));
  // The copied header takes the name 個人初期設定, not the common name.
  QCOMPARE(patternTables(db, kOwner), QStringList({"0|個人初期設定|0", "0|1|訪問|1", "0|1|2|1|1"}));
}

void tst_PatternStore::loadsFallBackToTheCommonDefault() {
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(kOwner);
  // A deleted purpose, a purpose without a category, and a later purpose 商談２ in category 1.
  db.execute("UPDATE M_DV SET DEL_FLG = 1 WHERE DVNO = 5");
  // A purpose in category 9 is listed last, with an empty category name and no item (0).
  db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (9, 40, '孤立', '孤', 2, 0)");
  db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (1, 41, '商談２', '談', 2, 0)");
  // The pattern has a header but no items and no assignment of its own, so the loads must fall
  // back.
  db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (?, 0, '個人初期設定', 0)", {kOwner});
  PatternStore store(*p.ctx);
  // No items and no assignment of its own: those of the common default.
  QMap<int, PatternItem> items = store.loadItems(kOwner, 0);
  QCOMPARE(items.size(), 10);
  QCOMPARE(items[1].name, QString("訪問"));
  QVERIFY(items[4].shown);
  QVERIFY(!items[5].shown);
  QStringList purposes;
  for (const PurposeRow& r : store.loadPurposes(kOwner, 0))
    purposes << QStringLiteral("%1/%2 %3 %4 %5").arg(r.dvctno).arg(r.dvno).arg(r.ctName, r.dvName).arg(r.dspseq);
  // Purposes come ordered by category and then by purpose number; 商談２ has no row in the common
  // default, so its item is 0.
  QCOMPARE(purposes, QStringList({"1/2 訪問 商談 1", "1/8 訪問 訪問 1", "1/41 訪問 商談２ 0", "2/11 社内 会議 2",
                                  "2/14 社内 事務 2", "3/17 移動 移動 3", "4/20 休暇 休暇 4", "9/40  孤立 0"}));
  // Its own rows win; pattern 3 without rows of its own or of the common default counts nothing.
  db.execute("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) VALUES (?, 0, 2, '  自分  ', 1)", {kOwner});
  db.execute("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) VALUES (?, 0, 2, 1, 8, 1)", {kOwner});
  items = store.loadItems(kOwner, 0);
  QCOMPARE(items.keys(), QList<int>{2});
  QCOMPARE(items[2].name, QString("自分"));
  QList<int> assigned;
  for (const PurposeRow& r : store.loadPurposes(kOwner, 0)) assigned << r.dspseq;
  // The owner's single assignment row replaces the common assignment entirely, so every other
  // purpose reads 0.
  QCOMPARE(assigned, QList<int>({0, 2, 0, 0, 0, 0, 0, 0}));
  assigned.clear();
  // Pattern 3 has no rows of its own and none in the common default, so all eight purposes read 0.
  for (const PurposeRow& r : store.loadPurposes(kOwner, 3)) assigned << r.dspseq;
  QCOMPARE(assigned, QList<int>(8, 0));
}

void tst_PatternStore::savedItemsAndAssignment_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("stored");  // DSPNAME|DSP_FLG
  QTest::newRow("named, shown") << "訪問" << "1" << "訪問|1";
  QTest::newRow("named, hidden") << "訪問" << "0" << "訪問|0";
  QTest::newRow("named, no mark") << "訪問" << "" << "訪問|0";
  // Trailing ASCII blanks are cut and leading ones are kept; a blank or empty name is stored as
  // "-" with the shown flag 0.
  QTest::newRow("blanks at the end cut") << " 訪問  " << "1" << " 訪問|1";
  QTest::newRow("shown without a name") << "" << "1" << "-|0";
  QTest::newRow("blank name") << "   " << "1" << "-|0";
  QTest::newRow("full-width blank name") << "\u3000\u3000" << "1" << "-|0";
  // Full-width blanks around a real name are kept, while a name made only of full-width blanks
  // counts as blank.
  QTest::newRow("full-width blanks around a name kept") << "\u3000訪問\u3000" << "1" << "\u3000訪問\u3000|1";
  QTest::newRow("a quote") << "O'Neil" << "1" << "O'Neil|1";
}

void tst_PatternStore::savedItemsAndAssignment() {
  QFETCH(QString, name);
  QFETCH(QString, shown);
  QFETCH(QString, stored);
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(kOwner);
  PatternStore store(*p.ctx);
  // Copying first makes pattern 0 exist, so the add takes number 1.
  QVERIFY(store.copyCommonDefault(kOwner));
  QList<PurposeAssignment> assignment = byCategory(store, kOwner, 0);
  // Item 0 means not counted, which is stored as DSPSEQ 0 with DSP_FLG 0 ("1|2|0|0").
  assignment[0].dspseq = 0;  // 商談 not counted
  const int pseq = store.add(kOwner, "新規", itemInputs({name}, {shown}), assignment);
  QCOMPARE(pseq, 1);
  const QStringList items =
      rows(db, "SELECT DSPSEQ, DSPNAME, DSP_FLG FROM T_TNDV WHERE TNNO = ? AND PSEQ = 1 ORDER BY DSPSEQ", {kOwner});
  QCOMPARE(items.size(), 10);
  QCOMPARE(items.first(), "1|" + stored);
  // Items with no input name are stored as "-" and hidden.
  QCOMPARE(items.last(), QString("10|-|0"));
  QCOMPARE(rows(db, "SELECT CTNO, DVNO, DSPSEQ, DSP_FLG FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = 1 ORDER BY CTNO, DVNO",
                {kOwner}),
           QStringList({"1|2|0|0", "1|5|1|1", "1|8|1|1", "2|11|2|1", "2|14|2|1", "3|17|3|1", "4|20|4|1"}));
  QCOMPARE(rows(db, "SELECT PSEQ, PNAME, DSPSEQ FROM T_TNDVNM WHERE TNNO = ? ORDER BY DSPSEQ", {kOwner}),
           QStringList({"0|個人初期設定|0", "1|新規|1"}));
  // 更新 replaces items and assignment; apply leaves the assignment alone.
  store.update(kOwner, 1, "改名", itemInputs({"甲", "乙"}, {"1", "1"}), {{1, 2, 2}}, store.asRead(kOwner, 1, "新規"));
  QCOMPARE(rows(db, "SELECT CTNO, DVNO, DSPSEQ FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = 1", {kOwner}),
           QStringList{"1|2|2"});
  // apply changes the name and items but leaves the assignment alone; item 2, with no name now,
  // becomes "-|0".
  store.apply(kOwner, 1, "再改名", itemInputs({"丙"}, {"0"}), store.asRead(kOwner, 1, "改名"));
  QCOMPARE(rows(db, "SELECT CTNO, DVNO, DSPSEQ FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = 1", {kOwner}),
           QStringList{"1|2|2"});
  QCOMPARE(rows(db, "SELECT DSPNAME, DSP_FLG FROM T_TNDV WHERE TNNO = ? AND PSEQ = 1 AND DSPSEQ <= 2 ORDER BY DSPSEQ",
                {kOwner}),
           QStringList({"丙|0", "-|0"}));
  QCOMPARE(rows(db, "SELECT PNAME FROM T_TNDVNM WHERE TNNO = ? AND PSEQ = 1", {kOwner}), QStringList{"再改名"});
}

// Each drop-down entry stands for one item: two items named alike, or one named as 指定なし or
// nothing, are told apart by their numbers, and the entry chosen gives back its own item.
void tst_PatternStore::itemOfEntry_data() {
  QTest::addColumn<int>("entry");
  QTest::addColumn<int>("item");
  // Entry 0 is the fixed 指定なし, meaning not assigned, and maps to item 0; a negative or too large
  // entry also gives 0.
  QTest::newRow("not assigned") << 0 << 0;
  QTest::newRow("shown item") << 2 << 3;
  QTest::newRow("first of one name") << 1 << 2;
  QTest::newRow("second of one name") << 3 << 4;
  QTest::newRow("named as not assigned") << 4 << 6;
  QTest::newRow("without a name") << 5 << 7;
  QTest::newRow("no entry") << -1 << 0;
  QTest::newRow("past the last") << 6 << 0;
}

void tst_PatternStore::itemOfEntry() {
  QFETCH(int, entry);
  QFETCH(int, item);
  QMap<int, PatternItem> items;
  items.insert(1, {1, "", false});
  items.insert(2, {2, "訪問", true});
  items.insert(3, {3, "社内", true});
  items.insert(4, {4, "訪問", true});
  items.insert(5, {5, "休暇", false});
  items.insert(6, {6, "指定なし", true});
  items.insert(7, {7, "", true});
  QCOMPARE(PatternStore::itemOfEntry(items, entry), item);
  QMap<int, int> entryOf;
  QCOMPARE(PatternStore::dropDownEntries(items, &entryOf),
           QStringList({"指定なし", "訪問", "社内", "訪問（No.4）", "指定なし（No.6）", "（No.7）"}));
  QCOMPARE(entryOf, (QMap<int, int>{{0, 0}, {2, 1}, {3, 2}, {4, 3}, {6, 4}, {7, 5}}));
}

void tst_PatternStore::resetToTheCommonDefault() {
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(kOwner);
  PatternStore store(*p.ctx);
  QVERIFY(store.copyCommonDefault(kOwner));
  // Customizes pattern 0, adds a second pattern, and moves pattern 0 to position 7, so the reset
  // can be seen to keep the name and position.
  store.update(kOwner, 0, "個人初期設定", itemInputs({"自分"}, {"1"}), {{1, 2, 1}}, store.asRead(kOwner, 0, "個人初期設定"));
  store.add(kOwner, "二番", itemInputs({"二"}, {"1"}), {});
  db.execute("UPDATE T_TNDVNM SET DSPSEQ = 7 WHERE TNNO = ? AND PSEQ = 0", {kOwner});
  QVERIFY(store.resetToCommon(kOwner, 0));
  QCOMPARE(rows(db, "SELECT DSPSEQ, DSPNAME, DSP_FLG FROM T_TNDV WHERE TNNO = ? AND PSEQ = 0 ORDER BY DSPSEQ", {kOwner}),
           rows(db, "SELECT DSPSEQ, DSPNAME, DSP_FLG FROM T_TNDV WHERE TNNO = 0 ORDER BY DSPSEQ"));
  QCOMPARE(rows(db, "SELECT CTNO, DVNO, DSPSEQ FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = 0 ORDER BY CTNO, DVNO", {kOwner}),
           rows(db, "SELECT CTNO, DVNO, DSPSEQ FROM T_TNDVCR WHERE TNNO = 0 ORDER BY CTNO, DVNO"));
  // The name and place stay; the other pattern is untouched.
  QCOMPARE(rows(db, "SELECT PSEQ, PNAME, DSPSEQ FROM T_TNDVNM WHERE TNNO = ? ORDER BY PSEQ", {kOwner}),
           QStringList({"0|個人初期設定|7", "1|二番|1"}));
  QCOMPARE(rows(db, "SELECT DSPNAME FROM T_TNDV WHERE TNNO = ? AND PSEQ = 1 AND DSPSEQ = 1", {kOwner}),
           QStringList{"二"});
  // Without a common default nothing changes.
  store.update(kOwner, 0, "個人初期設定", itemInputs({"自分"}, {"1"}), {{1, 2, 1}}, store.asRead(kOwner, 0, "個人初期設定"));
  // With the common assignment rows gone, the reset refuses even though the common items still
  // exist.
  db.execute("DELETE FROM T_TNDVCR WHERE TNNO = 0");
  const QStringList before = patternTables(db, kOwner);
  QVERIFY(!store.resetToCommon(kOwner, 0));
  QCOMPARE(patternTables(db, kOwner), before);
}

void tst_PatternStore::deleteForgetsTheRememberedPattern() {
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(kOwner);
  PatternStore store(*p.ctx);
  QVERIFY(store.copyCommonDefault(kOwner));
  for (const char* n : {"一", "二", "三"}) store.add(kOwner, n, itemInputs({n}, {"1"}), byCategory(store, kOwner, 0));
  // Remembers pattern 3 as the search pattern; removing a different pattern must leave it.
  p.ctx->searchPseq = 3;
  store.remove(kOwner, 2);
  QCOMPARE(p.ctx->searchPseq, 3);
  // The positions close up after the removal: pattern 3 moves from position 3 to 2.
  QCOMPARE(rows(db, "SELECT PSEQ, DSPSEQ FROM T_TNDVNM WHERE TNNO = ? ORDER BY DSPSEQ", {kOwner}),
           QStringList({"0|0", "1|1", "3|2"}));
  QCOMPARE(rows(db, "SELECT COUNT(*) FROM T_TNDV WHERE TNNO = ? AND PSEQ = 2", {kOwner}), QStringList{"0"});
  QCOMPARE(rows(db, "SELECT COUNT(*) FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = 2", {kOwner}), QStringList{"0"});
  store.remove(kOwner, 3);
  // Removing the remembered pattern sets the remembered number back to 0.
  QCOMPARE(p.ctx->searchPseq, 0);
  // The freed number is taken again.
  QCOMPARE(store.add(kOwner, "四", {}, {}), 2);
}

void tst_PatternStore::theCommonDefaultNeedsTheAdministrator() {
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(kOwner);
  PatternStore store(*p.ctx);
  const QStringList common = patternTables(db, 0);
  const QString noRight = "管理者権限がないため実行できません。";
  // Writes to owner 0 by a user without the administrator flag throw StoreRefusal before anything
  // is written.
  try {
    store.update(0, 0, "共通集計初期設定", itemInputs({"乗っ取り"}, {"1"}), {}, store.asRead(0, 0, "共通集計初期設定"));
    QFAIL("a user without the flag wrote the common default");
  } catch (const StoreRefusal& r) {
    QCOMPARE(r.message(), noRight);
  }
  QVERIFY_THROWS_EXCEPTION(StoreRefusal, store.apply(0, 0, "x", itemInputs({"x"}, {"1"}), store.asRead(0, 0, "x")));
  QVERIFY_THROWS_EXCEPTION(StoreRefusal, store.add(0, "x", {}, {}));
  QVERIFY_THROWS_EXCEPTION(StoreRefusal, store.remove(0, 0));
  QCOMPARE(patternTables(db, 0), common);
  // After the administrator logs in, the same update goes through.
  p.loginAs(kAdmin);
  store.update(0, 0, "共通集計初期設定", itemInputs({"管理"}, {"1"}), byCategory(store, 0, 0),
               store.asRead(0, 0, "共通集計初期設定"));
  QCOMPARE(rows(db, "SELECT DSPNAME FROM T_TNDV WHERE TNNO = 0 AND DSPSEQ = 1"), QStringList{"管理"});
}

void tst_PatternStore::twoLoginsAddingAtOnce_data() { TestProgram::addModeRows(); }

void tst_PatternStore::twoLoginsAddingAtOnce() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(kOwner);
  PatternStore first(*p.ctx);
  QVERIFY(first.copyCommonDefault(kOwner));
  const QList<PurposeAssignment> assignment = byCategory(first, kOwner, 0);
  // The first login is half way through its 追加: its transaction holds pattern 1, not committed.
  auto mine = p.otherConnection();
  RunContext& ctx = *p.ctx;
  std::swap(ctx.connection, mine);
  auto tx = std::make_unique<Transaction>(ctx.db());
  first.add(kOwner, "甲", itemInputs({"甲"}, {"1"}), assignment);
  std::swap(ctx.connection, mine);

  // The second login adds at the same moment: it takes the same number and waits for the first.
  std::atomic<bool> done = false;
  QString refusal, error;
  // The thread builds its own RunContext and Db connection rather than sharing the test's.
  std::thread second([&] {
    RecordingRunControl run;
    ScriptedPresenter presenter(&run);
    FixedClock clock;
    ScriptedDialogRunner dialogs;
    RunContext other(p.dir(), presenter, run, clock, dialogs);
    try {
      other.connection = std::make_unique<Db>(ctx.ini.database);
      other.connection->open();
      other.login.tnno = kOwner;
      PatternStore(other).add(kOwner, "乙", itemInputs({"乙"}, {"1"}), assignment);
    } catch (const StoreRefusal& r) {
      refusal = r.message();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    done = true;
  });
  // Polls Firebird's MON$STATEMENTS for up to 20 seconds, waiting for an active insert into
  // T_TNDVNM on another attachment (the second add blocked on the lock), or for the thread to
  // finish.
  QTRY_VERIFY_WITH_TIMEOUT(db.exists("SELECT 1 FROM MON$STATEMENTS S WHERE S.MON$STATE = 1 "
                                     "AND S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND S.MON$SQL_TEXT CONTAINING ?",
                                     {"INSERT INTO T_TNDVNM"}) ||
                               done,
                           20000);
  // If the thread has already finished, the second add did not wait for the open transaction.
  QVERIFY2(!done, "the second login did not wait for the first");
  tx->commit();
  second.join();
  QCOMPARE(error, QString());
  // After the commit, the second add must end with the clash refusal and nothing else.
  QCOMPARE(refusal, NamedList(db, kPatternList).clashText());
  // One pattern stored whole; nothing of the other.
  QCOMPARE(rows(db, "SELECT PSEQ, PNAME, DSPSEQ FROM T_TNDVNM WHERE TNNO = ? ORDER BY PSEQ", {kOwner}),
           QStringList({"0|個人初期設定|0", "1|甲|1"}));
  QCOMPARE(rows(db, "SELECT COUNT(*) FROM T_TNDV WHERE TNNO = ? AND PSEQ = 1", {kOwner}), QStringList{"10"});
  // No row of 乙 exists in any owner's items, so the refused add left nothing behind.
  QCOMPARE(rows(db, "SELECT COUNT(*) FROM T_TNDV WHERE DSPNAME = '乙'"), QStringList{"0"});
  QCOMPARE(rows(db, "SELECT COUNT(*) FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = 1", {kOwner}),
           QStringList{QString::number(kLivePurposes)});
}

void tst_PatternStore::staleSaveIsRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");   // what another login does after this editor loaded the pattern
  QTest::addColumn<QString>("action");   // this editor's 更新 or 反映
  QTest::addColumn<QString>("refusal");  // empty: saved
  const QString changed = "は、画面を開いた後に他のユーザで更新されました。\r\n保存を中止し、集計パターン情報を読み込み直します。"
                          "内容を確認してから、もう一度更新してください。";
  const QString deleted = "は、画面を開いた後に他のユーザで削除されました。\r\n保存を中止し、画面を閉じます。";
  for (const auto& [name, mode] : TestProgram::modes()) {
    const auto row = [&](const char* change, const char* action, const QString& refusal) {
      QTest::newRow((name + ": " + change + ", " + action).constData()) << mode << QString(change) << QString(action)
                                                                         << refusal;
    };
    row("the common default's items by another administrator", "update", "集計パターン「共通集計初期設定」" + changed);
    row("items on another computer", "apply", "集計パターン「甲」" + changed);
    row("a purpose moved to another category", "update", "集計パターン「甲」" + changed);
    row("deleted on another computer", "update", "集計パターン「甲」" + deleted);
    row("another pattern changed", "update", "");
  }
}

// Two logins (the same user on two computers, or two administrators on the common default) edit
// one pattern, or a purpose of it moves meanwhile: the later save would put back what it read,
// or bring back a deleted pattern. Refused, naming the pattern, nothing written.
void tst_PatternStore::staleSaveIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QString, action);
  QFETCH(QString, refusal);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addStaff(db);
  // In the common-default rows the pattern is owner 0's pattern 0, edited by two administrators.
  const bool common = change.startsWith("the common default");
  const int owner = common ? 0 : kOwner;
  p.loginAs(common ? kAdmin : kOwner);
  PatternStore store(*p.ctx);
  QVERIFY(store.copyCommonDefault(kOwner));
  QCOMPARE(store.add(kOwner, "甲", itemInputs({"一", "二"}, {"1", "1"}), byCategory(store, kOwner, 0)), 1);
  const int pseq = common ? 0 : 1;
  // The snapshot is taken before the other login acts, so any later change makes it stale.
  const RecordAsRead read = store.asRead(owner, pseq, common ? "共通集計初期設定" : "甲");

  OtherRun other(p, common ? kAdmin : kOwner);
  PatternStore theirs(other.ctx);
  // The other login saves with the pattern's current name and its own fresh snapshot, changing
  // only the items.
  const auto theirSave = [&](int n) {
    theirs.update(owner, n, n == 0 && !common ? "個人初期設定" : common ? "共通集計初期設定" : "甲",
                  itemInputs({"別", "二"}, {"1", "1"}), byCategory(theirs, owner, n), theirs.asRead(owner, n, ""));
  };
  if (change.startsWith("the common default") || change.startsWith("items")) theirSave(pseq);
  // The other login changes pattern 0, which leaves this editor's snapshot of pattern 1 valid.
  if (change == "another pattern changed") theirSave(0);
  if (change == "deleted on another computer") theirs.remove(kOwner, 1);
  if (change == "a purpose moved to another category") {
    Transaction tx(other.ctx.db());
    // Runs in its own transaction and must touch at least one pattern row.
    QVERIFY(PNX_MovePurposePatternRows(other.ctx.db(), 1, 2, 2) > 0);
    tx.commit();
  }

  const QStringList before = patternTables(db, owner);
  try {
    if (action == "update") store.update(owner, pseq, "乙", itemInputs({"三"}, {"1"}), {}, read);
    if (action == "apply") store.apply(owner, pseq, "乙", itemInputs({"三"}, {"1"}), read);
    // Getting here while a refusal is expected means the stale save was written.
    QVERIFY2(refusal.isEmpty(), "the save went through");
  } catch (const RecordChangedRefusal& r) {
    QCOMPARE(r.message(), refusal);
    // deleted() is true only for the deletion message.
    QCOMPARE(r.deleted(), refusal.contains("削除"));
  }
  if (refusal.isEmpty()) {
    QCOMPARE(rows(db, "SELECT PNAME FROM T_TNDVNM WHERE TNNO = ? AND PSEQ = 1", {kOwner}), QStringList{"乙"});
    return;
  }
  // A refused save leaves every table of the owner exactly as before.
  QCOMPARE(patternTables(db, owner), before);
}

QTEST_MAIN(tst_PatternStore)
#include "tst_PatternStore.moc"
