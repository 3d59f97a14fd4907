/*
 * Tests the two owner-scoped named lists: totalling patterns in T_TNDVNM keyed by PSEQ, and search
 * conditions in T_AZC_SC keyed by SCID. Rows are written directly with put, then numbering,
 * renumbering and the pre-save checks are run through NamedList, PatternStore and
 * SearchConditionStore. The results are read back as "number|position" in display order. The data
 * rows show that patterns start numbering at 0, conditions at 1, and that a colleague's entries
 * never affect the owner's.
 */
#include <QTest>

#include "PatternFixture.h"
#include "analysis/NamedList.h"
#include "analysis/PatternStore.h"
#include "analysis/SearchConditionStore.h"

using namespace analysis_fixture;

// The two named lists of the statistics screen, the totalling patterns and the saved search
// conditions: their numbers, display order and the checks before a save.
class tst_NamedList : public QObject {
  Q_OBJECT
 private slots:
  void numbers_data();
  void numbers();
  void renumbering_data();
  void renumbering();
  void checks_data();
  void checks();
};

namespace {

// Kind travels through the data columns as an int, and kindOf maps it back to the list's
// description.
enum Kind { Pattern, Condition };

// Any value other than Pattern selects the condition list.
const NamedListKind& kindOf(int k) { return k == Pattern ? kPatternList : kConditionList; }

// Writes only key, name and position, bypassing every store check, so tests can set up gaps, ties
// and shuffled positions.
void put(Db& db, int kind, int owner, int number, int position, const QString& name) {
  if (kind == Pattern)
    db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (?, ?, ?, ?)", {owner, number, name, position});
  else
    db.execute("INSERT INTO T_AZC_SC (TNNO, SCID, SCNAME, DSPSEQ) VALUES (?, ?, ?, ?)", {owner, number, name, position});
}

// "number:position" of the owner's entries in display order.
QStringList order(Db& db, int kind, int owner) {
  // Sorting by position and then by number makes ties come out in a fixed order.
  return kind == Pattern ? rows(db, "SELECT PSEQ, DSPSEQ FROM T_TNDVNM WHERE TNNO = ? ORDER BY DSPSEQ, PSEQ", {owner})
                         : rows(db, "SELECT SCID, DSPSEQ FROM T_AZC_SC WHERE TNNO = ? ORDER BY DSPSEQ, SCID", {owner});
}

// Adds one entry through the store and returns its number.
int addThroughStore(TestProgram& p, int kind, const QString& name) {
  // A pattern is added with no item inputs and no assignment.
  if (kind == Pattern) return PatternStore(*p.ctx).add(kOwner, name, {}, {});
  // The condition uses the same day for both ends, so it never trips the reversed-dates check.
  const QDate d(2026, 12, 1);
  return SearchConditionStore(*p.ctx).add(kOwner, name, SearchCondition{0, 0, d, d, 0});
}

}  // namespace

// first is the lowest unused number counting from the kind's first number. For example, with 0, 1
// and 3 used, the first add takes 2, and the second add takes 4 because 0 to 3 are now taken.
void tst_NamedList::numbers_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QList<int>>("used");
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("next");  // after the first add
  QTest::newRow("pattern none") << int(Pattern) << QList<int>{} << 0 << 1;
  QTest::newRow("pattern 0 1 3") << int(Pattern) << QList<int>{0, 1, 3} << 2 << 4;
  QTest::newRow("pattern 1 2") << int(Pattern) << QList<int>{1, 2} << 0 << 3;
  QTest::newRow("pattern no gap") << int(Pattern) << QList<int>{0, 1, 2} << 3 << 4;
  QTest::newRow("condition none") << int(Condition) << QList<int>{} << 1 << 2;
  QTest::newRow("condition 1 2 4") << int(Condition) << QList<int>{1, 2, 4} << 3 << 5;
  QTest::newRow("condition 2 3") << int(Condition) << QList<int>{2, 3} << 1 << 4;
}

void tst_NamedList::numbers() {
  QFETCH(int, kind);
  QFETCH(QList<int>, used);
  QFETCH(int, first);
  QFETCH(int, next);
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(kOwner);
  // Positions out of step with the numbers: a new entry still goes last.
  for (int i = 0; i < used.size(); ++i) put(db, kind, kOwner, used[i], 2 * (used.size() - i), QStringLiteral("E%1").arg(i));
  // The free number is read once before any add and must match what the first add returns.
  QCOMPARE(NamedList(db, kindOf(kind)).firstFreeNumber(kOwner), first);
  QCOMPARE(addThroughStore(p, kind, "新規1"), first);
  QCOMPARE(addThroughStore(p, kind, "新規2"), next);
  const QStringList o = order(db, kind, kOwner);
  QCOMPARE(o.size(), used.size() + 2);
  QCOMPARE(o.at(o.size() - 2), QStringLiteral("%1|%2").arg(first).arg(used.size()));
  QCOMPARE(o.last(), QStringLiteral("%1|%2").arg(next).arg(used.size() + 1));
}

void tst_NamedList::renumbering_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QList<int>>("positions");  // of the entries numbered from the first number on
  QTest::addColumn<QStringList>("after");     // "number|position" in display order
  // Numbers stay, and positions become 0..n-1 in the previous display order; in the reversed row,
  // entry 2 sat at 0, so it stays first.
  QTest::newRow("pattern 0 2 5") << int(Pattern) << QList<int>{0, 2, 5} << QStringList{"0|0", "1|1", "2|2"};
  QTest::newRow("pattern reversed") << int(Pattern) << QList<int>{5, 2, 0} << QStringList{"2|0", "1|1", "0|2"};
  // Two rows on one position stay two rows: each is updated by its own key.
  QTest::newRow("pattern shared position") << int(Pattern) << QList<int>{1, 1, 3} << QStringList{"0|0", "1|1", "2|2"};
  QTest::newRow("condition 0 2 5") << int(Condition) << QList<int>{0, 2, 5} << QStringList{"1|0", "2|1", "3|2"};
  QTest::newRow("condition shared position") << int(Condition) << QList<int>{4, 4, 4}
                                             << QStringList{"1|0", "2|1", "3|2"};
}

void tst_NamedList::renumbering() {
  QFETCH(int, kind);
  QFETCH(QList<int>, positions);
  QFETCH(QStringList, after);
  TestProgram p;
  Db& db = p.connect();
  for (int i = 0; i < positions.size(); ++i)
    put(db, kind, kOwner, kindOf(kind).firstNumber + i, positions[i], QStringLiteral("E%1").arg(i));
  // A colleague's entry at position 7 with the same number must survive renumbering untouched,
  // since renumber works per owner.
  put(db, kind, kColleague, kindOf(kind).firstNumber, 7, "他人");
  NamedList(db, kindOf(kind)).renumber(kOwner);
  QCOMPARE(order(db, kind, kOwner), after);
  QCOMPARE(order(db, kind, kColleague), QStringList{QStringLiteral("%1|7").arg(kindOf(kind).firstNumber)});
}

void tst_NamedList::checks_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("entries");  // the owner's entries (see seedList)
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("open");   // the pattern or condition being saved
  QTest::addColumn<bool>("own");   // patterns: the user's own, not the common default
  QTest::addColumn<bool>("reversed");
  QTest::addColumn<QString>("message");  // empty: the save may go on
  // SaveMode goes into the data column as an int and is cast back in checks().
  const int add = int(SaveMode::Add), upd = int(SaveMode::Update);
  // Twenty full-width characters pass, so the limit counts characters.
  const QString a20(20, u'あ');
  const QString pLong = "集計パターン名に登録可能な最大文字数は20文字です。";
  const QString pMany = "登録可能な集計パターンは100件までです。";
  const QString pRename = "【個人初期設定】の集計パターン名は変更できません。";
  const QString pEmpty = "集計パターン名が入力されていません。";
  const QString pDupAdd = "同一集計パターン名があるため追加できません。";
  const QString pDupUpd = "同一集計パターン名があるため更新できません。";
  QTest::newRow("p 20 chars") << int(Pattern) << add << 3 << a20 << 0 << true << false << "";
  QTest::newRow("p 21 chars") << int(Pattern) << add << 3 << a20 + "あ" << 0 << true << false << pLong;
  // A trailing blank counts toward the 20-character limit; the row below fails with 21.
  QTest::newRow("p 20 with a blank") << int(Pattern) << add << 3 << QString(19, u'a') + " " << 0 << true << false << "";
  QTest::newRow("p 21 with a blank") << int(Pattern) << add << 3 << a20 + " " << 0 << true << false << pLong;
  // 99 existing entries may grow to 100, but 100 may not; the colleague's three entries are not
  // counted.
  QTest::newRow("p add to 99") << int(Pattern) << add << 99 << "新規" << 0 << true << false << "";
  QTest::newRow("p add to 100") << int(Pattern) << add << 100 << "新規" << 0 << true << false << pMany;
  // An update is measured against 100 entries that include the one being updated, so only 101 is
  // refused.
  QTest::newRow("p update of 100") << int(Pattern) << upd << 100 << "既存" << 1 << true << false << "";
  QTest::newRow("p update of 101") << int(Pattern) << upd << 101 << "既存" << 1 << true << false << pMany;
  // With both too long and too many, the length message wins, so length is checked first.
  QTest::newRow("p length before count") << int(Pattern) << add << 100 << a20 + "あ" << 0 << true << false << pLong;
  // Renaming the user's own pattern 0 is refused, but the common default (own false) may be
  // renamed.
  QTest::newRow("p renaming own 0") << int(Pattern) << upd << 3 << "改名" << 0 << true << false << pRename;
  QTest::newRow("p own 0 unchanged") << int(Pattern) << upd << 3 << "個人初期設定" << 0 << true << false << "";
  QTest::newRow("p common default renamed") << int(Pattern) << upd << 3 << "改名" << 0 << false << false << "";
  // The rename message comes before the empty-name message.
  QTest::newRow("p rename of 0 before empty") << int(Pattern) << upd << 3 << "" << 0 << true << false << pRename;
  QTest::newRow("p empty") << int(Pattern) << add << 3 << "" << 0 << true << false << pEmpty;
  QTest::newRow("p duplicate add") << int(Pattern) << add << 3 << "既存" << 0 << true << false << pDupAdd;
  // A trailing blank does not make the name differ from 既存 when looking for duplicates.
  QTest::newRow("p duplicate trailing blank") << int(Pattern) << add << 3 << "既存 " << 0 << true << false << pDupAdd;
  QTest::newRow("p duplicate update") << int(Pattern) << upd << 3 << "別名" << 1 << true << false << pDupUpd;
  // Keeping the open entry's own name is not a clash with itself.
  QTest::newRow("p own name unchanged") << int(Pattern) << upd << 3 << "既存" << 1 << true << false << "";
  QTest::newRow("p other case") << int(Pattern) << add << 3 << "既存x" << 0 << true << false << "";
  const QString cLong = "検索条件パターン名に登録可能な最大文字数は20文字です。";
  const QString cMany = "登録可能な検索条件パターンは100件までです。";
  const QString cEmpty = "検索条件パターン名が入力されていません。";
  const QString cDupAdd = "同一検索条件パターン名があるため追加できません。";
  const QString cDupUpd = "同一検索条件パターン名があるため更新できません。";
  const QString reversed = "開始日が終了日より前の日付です。";
  QTest::newRow("c 20 chars") << int(Condition) << add << 2 << a20 << 0 << true << false << "";
  QTest::newRow("c 21 chars") << int(Condition) << add << 2 << a20 + "あ" << 0 << true << false << cLong;
  QTest::newRow("c add to 99") << int(Condition) << add << 99 << "新規" << 0 << true << false << "";
  QTest::newRow("c add to 100") << int(Condition) << add << 100 << "新規" << 0 << true << false << cMany;
  QTest::newRow("c update of 100") << int(Condition) << upd << 100 << "既存" << 1 << true << false << "";
  QTest::newRow("c empty") << int(Condition) << add << 2 << "" << 0 << true << false << cEmpty;
  QTest::newRow("c duplicate add") << int(Condition) << add << 2 << "別名" << 0 << true << false << cDupAdd;
  QTest::newRow("c duplicate update") << int(Condition) << upd << 2 << "別名" << 1 << true << false << cDupUpd;
  QTest::newRow("c own name unchanged") << int(Condition) << upd << 2 << "既存" << 1 << true << false << "";
  QTest::newRow("c dates reversed") << int(Condition) << add << 2 << "新規" << 0 << true << true << reversed;
  // A duplicate name is reported before reversed dates.
  QTest::newRow("c duplicate before dates") << int(Condition) << add << 2 << "既存" << 0 << true << true << cDupAdd;
}

void tst_NamedList::checks() {
  QFETCH(int, kind);
  QFETCH(int, mode);
  QFETCH(int, entries);
  QFETCH(QString, name);
  QFETCH(int, open);
  QFETCH(bool, own);
  QFETCH(bool, reversed);
  QFETCH(QString, message);
  TestProgram p;
  Db& db = p.connect();
  seedList(db, kindOf(kind), kOwner, entries);
  // The colleague holds the same names, which shows that only the owner's entries take part in the
  // checks.
  seedList(db, kindOf(kind), kColleague, 3);
  NameCheck c;
  if (kind == Pattern) {
    c = PatternStore(*p.ctx).check(kOwner, SaveMode(mode), name, open, own);
  } else {
    // Reversed means the 15th up to the 14th; equal dates pass.
    const QDate from(2026, 12, reversed ? 15 : 14), to(2026, 12, 14);
    c = SearchConditionStore(*p.ctx).check(kOwner, SaveMode(mode), name, open, from, to);
  }
  QCOMPARE(c.message, message);
  // passed() must be true exactly when the message is empty.
  QCOMPARE(c.passed(), message.isEmpty());
}

QTEST_MAIN(tst_NamedList)
#include "tst_NamedList.moc"
