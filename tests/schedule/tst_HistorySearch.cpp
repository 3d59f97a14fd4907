/*
 * Checks that HistorySearch, read portion by portion, gives exactly the rows and the order of one
 * reference query over T_DR joined to M_DV, for several filters and portion sizes. A seeded
 * generator fills entries over bursts of days far apart, so every run sees the same rows. walk
 * drains a search with next until atEnd and builds keys in the same form as reference, so the two
 * compare as string lists. Further tests bound the statements that the first portion and the jump
 * over a long gap cost, and cover an empty table, day texts that are no dates and the fields of
 * returned entries.
 */
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

#include "ReportFixture.h"
#include "schedule/HistorySearch.h"

using namespace report_fixture;

namespace {

// Joins staff, day and sequence with slashes, so that for example 2, "20261214", 3 becomes
// "2/20261214/3"; both the reference and the walk use it, so their lists compare directly.
QString key(int tnno, const QString& drymd, int drseq) { return QStringLiteral("%1/%2/%3").arg(tnno).arg(drymd).arg(drseq); }

// The history as one query gives it, for comparison with the portions.
QStringList reference(Db& db, const HistoryFilter& f) {
  // Rows whose purpose has STATUS 3 are left out; the LEFT JOIN together with the IS NULL branch
  // keeps rows that match no M_DV row at all.
  QString sql = QStringLiteral(
      "SELECT DR.TNNO, DR.DRYMD, DR.DRSEQ FROM T_DR DR"
      " LEFT JOIN M_DV DV ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO"
      " WHERE (DV.STATUS <> 3 OR DV.STATUS IS NULL)");
  // A filter value of 0 or less adds no condition; each positive one adds its AND clause and its
  // parameter in the same order, so the placeholders and the values line up.
  QVariantList params;
  if (f.tnno > 0) {
    sql += " AND DR.TNNO = ?";
    params << f.tnno;
  }
  if (f.csno > 0) {
    sql += " AND DR.CSNO = ?";
    params << f.csno;
  }
  if (f.akno > 0) {
    sql += " AND DR.AKNO = ?";
    params << f.akno;
  }
  // Newest day first, then sequence and start time descending, with the staff number as the last
  // tie breaker; the portions must reproduce this order exactly.
  sql += " ORDER BY DR.DRYMD DESC, DR.DRSEQ DESC, DR.DRSTARTTIME DESC, DR.TNNO";
  QStringList out;
  QSqlQuery q = db.exec(sql, params);
  while (q.next()) out << key(q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt());
  return out;
}

// Every portion in turn; `shortPortions` counts portions smaller than asked before the end.
QStringList walk(Db& db, const HistoryFilter& f, int portion, int* shortPortions = nullptr) {
  HistorySearch search(db, f);
  QStringList out;
  int shortOnes = 0;
  while (!search.atEnd()) {
    const QList<HistoryEntry> part = search.next(portion);
    // Only a portion that comes before the end counts as short, because the last portion may hold
    // fewer rows than asked.
    if (!search.atEnd() && part.size() < portion) ++shortOnes;
    for (const HistoryEntry& e : part) out << key(e.tnno, e.drymd, e.drseq);
  }
  if (shortPortions) *shortPortions = shortOnes;
  return out;
}

// Entries of three staff members over bursts of days years apart (a gap of a year and a
// half, planned days in the next year), with customers, deals and some cancelled entries.
void seed(Db& db) {
  // The fixed seed makes every run insert the same rows, so the size bounds checked in the tests
  // hold on every run.
  QRandomGenerator rng(1214);
  Transaction t(db);
  const QList<std::pair<QDate, int>> bursts = {
      {QDate(2022, 3, 1), 40}, {QDate(2023, 9, 10), 25}, {QDate(2026, 11, 20), 30}, {QDate(2027, 4, 1), 5}};
  for (const auto& [first, days] : bursts)
    for (int d = 0; d < days; ++d) {
      const QString drymd = first.addDays(d).toString("yyyyMMdd");
      for (int tnno : {kAdmin, kOwner, kOther}) {
        // bounded(0, 5) excludes 5, so each staff member gets zero to four entries per day,
        // numbered 1..count.
        const int count = int(rng.bounded(0, 5));
        for (int seq = 1; seq <= count; ++seq) {
          const int roll = int(rng.bounded(10));
          // A roll of 0 refers to kShodanCancel and a roll of 1 leaves DVNO null through orNull;
          // the other eight of ten refer to kShodanDone. The start time is 800 + 100 * seq padded
          // to four digits: seq 1 gives "0900", seq 4 gives "1200".
          const QVariant dvno = roll == 0 ? QVariant(kShodanCancel) : roll == 1 ? QVariant() : QVariant(kShodanDone);
          db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, CSNO, DVCTNO, DVNO, AKNO) "
                     "VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
                     {tnno, drymd, seq, QStringLiteral("%1").arg(800 + 100 * seq, 4, 10, QLatin1Char('0')),
                      int(rng.bounded(1, 3)), orNull(dvno), int(rng.bounded(1, 3))});
        }
      }
    }
  t.commit();
}

}  // namespace

class tst_HistorySearch : public QObject {
  Q_OBJECT
 private slots:
  void portionsKeepTheOneQueryOrder_data();
  void portionsKeepTheOneQueryOrder();
  void firstPortionReadsLittle();
  void nothingFound();
  void daysThatAreNoDates();
  void rowsOfAnEntry();
};

void tst_HistorySearch::portionsKeepTheOneQueryOrder_data() {
  QTest::addColumn<int>("tnno");
  QTest::addColumn<int>("csno");
  QTest::addColumn<int>("akno");
  QTest::addColumn<int>("portion");
  QTest::newRow("everything, small portions") << 0 << 0 << 0 << 7;
  QTest::newRow("everything, large portions") << 0 << 0 << 0 << 150;
  QTest::newRow("staff member") << kOwner << 0 << 0 << 5;
  QTest::newRow("customer") << 0 << 1 << 0 << 5;
  QTest::newRow("deal of a staff member") << kOther << 0 << 2 << 5;
  QTest::newRow("nobody's") << kJiro << 0 << 0 << 5;
}

void tst_HistorySearch::portionsKeepTheOneQueryOrder() {
  QFETCH(int, tnno);
  QFETCH(int, csno);
  QFETCH(int, akno);
  QFETCH(int, portion);
  Env env;
  seed(*env.db);
  const HistoryFilter f{tnno, csno, akno};
  const QStringList expected = reference(*env.db, f);
  // Starts at -1, so the comparison with 0 also proves that walk wrote the count.
  int shortPortions = -1;
  QCOMPARE(walk(*env.db, f, portion, &shortPortions), expected);
  QCOMPARE(shortPortions, 0);
  // The seed writes no entries for kJiro; every other filter must match more than 40 rows so that
  // portions of 5 or 7 really split the result.
  if (tnno != kJiro) QVERIFY(expected.size() > 40);
}

void tst_HistorySearch::firstPortionReadsLittle() {
  Env env;
  seed(*env.db);
  const int total = int(reference(*env.db, {}).size());
  // Over every entry the first portion comes from the newest days only: a handful of
  // statements, a part of the entries.
  HistorySearch all(*env.db, {});
  const QList<HistoryEntry> first = all.next(20);
  QVERIFY(first.size() >= 20);
  // The first portion is at least the 20 asked for but less than a quarter of all entries, so it
  // cannot have read everything.
  QVERIFY2(first.size() < total / 4, qPrintable(QString::number(first.size())));
  QCOMPARE(first.first().drymd.left(4), "2027");
  QVERIFY2(all.statements() < 40, qPrintable(QString::number(all.statements())));
  // The walk jumps the gap of a year and a half without a statement per empty range.
  HistorySearch staff(*env.db, {.tnno = kOwner});
  int before = 0;
  while (!staff.atEnd()) {
    const QList<HistoryEntry> part = staff.next(10);
    // The day texts are yyyyMMdd, so comparing them as text follows day order; the loop stops at
    // the first portion that reaches the burst before the gap.
    if (!part.isEmpty() && part.last().drymd < "2023") break;
    before = staff.statements();
  }
  // before holds the statements counted up to the last portion still after the gap, so the
  // difference is what crossing the gap cost.
  QVERIFY2(staff.statements() - before < 40, qPrintable(QString::number(staff.statements() - before)));
}

void tst_HistorySearch::nothingFound() {
  Env env;
  for (const HistoryFilter& f : {HistoryFilter{}, HistoryFilter{kOwner, 0, 0}, HistoryFilter{0, 1, 0}}) {
    HistorySearch s(*env.db, f);
    // On an empty table the first next is empty and ends the search; asking again must stay empty.
    QVERIFY(s.next(10).isEmpty());
    QVERIFY(s.atEnd());
    QVERIFY(s.next(10).isEmpty());
  }
}

void tst_HistorySearch::daysThatAreNoDates() {
  Env env;
  Db& db = *env.db;
  // One day text is no valid date; the walk with portions of one must still give all four entries
  // in the order of the reference, with no filter and with the kOwner filter.
  for (const char* day : {"20261214", "2026XX01", "20250101", "20240229"})
    put(db, {.drymd = QString::fromLatin1(day), .start = "0900", .csno = 1});
  const QStringList expected = reference(db, {});
  QCOMPARE(expected.size(), 4);
  QCOMPARE(walk(db, {}, 1), expected);
  QCOMPARE(walk(db, {.tnno = kOwner}, 1), expected);
}

void tst_HistorySearch::rowsOfAnEntry() {
  Env env;
  put(*env.db, {.tnno = kOwner, .drseq = 1, .start = "0900", .end = "1030", .moveB = 30, .moveA = 0, .csno = 1,
                .akno = 1, .tanto1 = "山田部長", .tanto2 = "佐藤課長", .notes = "メモ"});
  // The second entry has category 2 and no purpose, no start time and no customer; its contents
  // text is what the search returns as the customer.
  put(*env.db, {.tnno = kOwner, .drseq = 2, .dvctno = 2, .dvno = QVariant(), .contents = "資料作成"});
  HistorySearch s(*env.db, {.tnno = kOwner});
  const QList<HistoryEntry> rows = s.next(10);
  QCOMPARE(rows.size(), 2);
  const HistoryEntry& later = rows.at(0);  // DRSEQ descending
  QCOMPARE(later.drseq, 2);
  QCOMPARE(later.customer, "資料作成");
  QCOMPARE(later.dvName, "社内");  // no purpose: the category's name
  QVERIFY(later.status.isNull());
  QVERIFY(later.startTime.isNull());
  const HistoryEntry& e = rows.at(1);
  QCOMPARE(e.tnName, "営業 太郎");
  QCOMPARE(e.customer, "株式会社エービーシー");
  // The first entry's customer, deal, purpose and staff names come from the fixture rows that the
  // numbers refer to.
  QCOMPARE(e.akName, "基幹システム更改");
  QCOMPARE(e.dvName, "商談");
  QCOMPARE(e.startTime.toString(), "0900");
  QCOMPARE(e.moveB.toInt(), 30);
  QCOMPARE(e.cstnName2, "佐藤課長");
  QCOMPARE(e.notes, "メモ");
}

QTEST_MAIN(tst_HistorySearch)
#include "tst_HistorySearch.moc"
