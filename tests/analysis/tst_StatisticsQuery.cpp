/*
 * Tests StatisticsQuery on a database built from the pattern fixture. It checks that compute()
 * (one grouped read mapped in memory) and computeNested() give identical totals per item under
 * each filter. It then checks the minutes text of PNX_StatisticsTimeText, and which slices
 * PNX_PieDrawing keeps along with the workbook PNX_CircleBook builds from them. Every database
 * test connects, adds staff, loads the fixture and logs in as the owner before building a filter.
 */
#include <QTest>

#include "PatternFixture.h"
#include "analysis/CircleBook.h"
#include "analysis/StatisticsQuery.h"

using namespace analysis_fixture;

// The statistics totals on a real database: one grouped read mapped in memory, equal to the
// nested statement that totals per item in the database.
class tst_StatisticsQuery : public QObject {
  Q_OBJECT
 private slots:
  void totals_data();
  void totals();
  void threeCharacterTimes();
  void patternWithoutShownItems();
  void timeText_data();
  void timeText();
  void drawnSlices_data();
  void drawnSlices();
};

namespace {

// Renders items as dspseq:name:position:minutes joined by spaces, so a whole result compares as
// one string.
QString text(const StatisticsData& data) {
  QStringList out;
  for (const StatisticsItem& it : data) out << QStringLiteral("%1:%2:%3:%4").arg(it.dspseq).arg(it.name).arg(it.position).arg(it.minutes);
  return out.join(u' ');
}

}  // namespace

void tst_StatisticsQuery::totals_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QString>("expected");  // dspseq:name:position:minutes
  // The owner alone, in department 1, from 12/01 to 12/14.
  QTest::newRow("staff") << 1 << 1 << kOwner << "1:訪問:1:90 2:社内:2:510 3:移動:3:65";
  // Department 1 adds its other staff: visits rise from the owner's 90 to 165 and travel from 65
  // to 85.
  QTest::newRow("department") << 1 << 1 << 0 << "1:訪問:1:165 2:社内:2:510 3:移動:3:85";
  QTest::newRow("blank department") << 1 << 0 << 0 << "1:訪問:1:225 2:社内:2:555 3:移動:3:95";
  QTest::newRow("other department") << 1 << 2 << 0 << "1:訪問:1:0 2:社内:2:45 3:移動:3:0";
  // A staff member named together with a department they do not belong to gives zero totals rather
  // than dropping the department condition.
  QTest::newRow("staff outside the department") << 1 << 2 << kOwner << "1:訪問:1:0 2:社内:2:0 3:移動:3:0";
  QTest::newRow("deleted staff member") << 1 << 1 << kGone << "1:訪問:1:0 2:社内:2:0 3:移動:3:0";
  // A condition of another department applied under reference mode 0 reads the own entries.
  QTest::newRow("reference mode 0") << 0 << 2 << kOtherDept << "1:訪問:1:90 2:社内:2:510 3:移動:3:65";
}

// Both methods are compared against the same string, so the in-memory mapping and the nested
// statement must agree item by item.
void tst_StatisticsQuery::totals() {
  QFETCH(int, referMode);
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(QString, expected);
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  statisticsFixture(db);
  p.loginAs(kOwner);
  // referMode is set after login and before forUser, which reads it from the context.
  p.ctx->referMode = referMode;
  const StatisticsFilter f =
      StatisticsFilter::forUser(*p.ctx, QDate(2026, 12, 1), QDate(2026, 12, 14), bmno, tnno, 0);
  StatisticsQuery q(db);
  QCOMPARE(text(q.compute(f)), expected);
  QCOMPARE(text(q.computeNested(f)), expected);
}

void tst_StatisticsQuery::threeCharacterTimes() {
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  statisticsFixture(db);
  p.loginAs(kOwner);
  p.ctx->referMode = 1;
  // Times stored in three characters are read as 9:30 and 8:00. The result shows 30 minutes
  // counted under 訪問 and 90 under 社内.
  putEntry(db, {kColleague, "20261210", 1, "930", "1000", 1, 2, 0, 0});
  putEntry(db, {kColleague, "20261210", 2, "800", "930", 2, 11, 0, 0});
  const StatisticsFilter f =
      StatisticsFilter::forUser(*p.ctx, QDate(2026, 12, 10), QDate(2026, 12, 10), 1, kColleague, 0);
  QCOMPARE(text(StatisticsQuery(db).compute(f)), QString("1:訪問:1:30 2:社内:2:90 3:移動:3:0"));
}

void tst_StatisticsQuery::patternWithoutShownItems() {
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  statisticsFixture(db);
  p.loginAs(kOwner);
  // With every one of the owner's items hidden, both methods return an empty list rather than zero
  // rows.
  db.execute("UPDATE T_TNDV SET DSP_FLG = 0 WHERE TNNO = ?", {kOwner});
  const StatisticsFilter f = StatisticsFilter::forUser(*p.ctx, QDate(2026, 12, 1), QDate(2026, 12, 14), 0, 0, 0);
  QCOMPARE(StatisticsQuery(db).compute(f), StatisticsData());
  QCOMPARE(StatisticsQuery(db).computeNested(f), StatisticsData());
  // Shown items without any counted purpose: every item at 0.
  db.execute("UPDATE T_TNDV SET DSP_FLG = 1 WHERE TNNO = ? AND DSPSEQ IN (5, 6)", {kOwner});
  db.execute("UPDATE T_TNDV SET DSPNAME = ' 移動 ' WHERE TNNO = ? AND DSPSEQ = 6", {kOwner});
  // Positions count only the shown items, so dspseqs 5 and 6 get positions 1 and 2, and the blanks
  // around ' 移動 ' are dropped.
  QCOMPARE(text(StatisticsQuery(db).compute(f)), QString("5::1:0 6:移動:2:0"));
}

// Below 60 only minutes are shown. From 60 on, whole hours come with two-digit minutes, and hours
// run past 24. The -90 row pins -30分 as the output for that negative input.
void tst_StatisticsQuery::timeText_data() {
  QTest::addColumn<int>("minutes");
  QTest::addColumn<QString>("text");
  QTest::newRow("0") << 0 << "0分";
  QTest::newRow("59") << 59 << "59分";
  QTest::newRow("60") << 60 << "1時間00分";
  QTest::newRow("125") << 125 << "2時間05分";
  QTest::newRow("1500") << 1500 << "25時間00分";
  QTest::newRow("-90") << -90 << "-30分";
}

void tst_StatisticsQuery::timeText() {
  QFETCH(int, minutes);
  QFETCH(QString, text);
  QCOMPARE(PNX_StatisticsTimeText(minutes), text);
}

// notZero drops items with zero minutes, and a negative item is never drawn. hasData is false when
// nothing positive is drawn, even if zero slices are.
void tst_StatisticsQuery::drawnSlices_data() {
  QTest::addColumn<bool>("notZero");
  QTest::addColumn<QList<int>>("minutes");  // of items at positions 1, 2, ...
  QTest::addColumn<QList<int>>("drawn");    // positions drawn
  QTest::addColumn<bool>("hasData");
  QTest::newRow("zero left out") << true << QList<int>{30, 0, 45} << QList<int>{1, 3} << true;
  QTest::newRow("zero drawn") << false << QList<int>{30, 0, 45} << QList<int>{1, 2, 3} << true;
  QTest::newRow("all zero") << false << QList<int>{0, 0} << QList<int>{1, 2} << false;
  QTest::newRow("all zero, left out") << true << QList<int>{0, 0} << QList<int>{} << false;
  QTest::newRow("negative never") << false << QList<int>{-30, 10} << QList<int>{2} << true;
}

void tst_StatisticsQuery::drawnSlices() {
  QFETCH(bool, notZero);
  QFETCH(QList<int>, minutes);
  QFETCH(QList<int>, drawn);
  QFETCH(bool, hasData);
  StatisticsData data;
  // Each item's dspseq and position are both i + 1, so the drawn positions name the input minutes
  // directly.
  for (int i = 0; i < minutes.size(); ++i) data.append({i + 1, QStringLiteral("項目%1").arg(i + 1), i + 1, minutes[i]});
  const PieDrawing d = PNX_PieDrawing(data, notZero);
  QList<int> positions;
  for (const PieSlice& s : d.slices) positions << s.position;
  QCOMPARE(positions, drawn);
  QCOMPARE(d.hasData, hasData);
  // The workbook's item table holds the drawn items from row 2.
  const XlWorkbook book = PNX_CircleBook(d, {});
  QCOMPARE(book.sheets.size(), 2);
  QCOMPARE(book.sheets[0].name, QString("Sheet1"));
  QCOMPARE(book.sheets[1].name, QString("Graph1"));
  // The header cell of the item table is an empty string; names go in column 0 and minutes in
  // column 1 as numbers.
  QCOMPARE(book.sheets[0].value(0, 0), QVariant(QString("")));
  for (int i = 0; i < d.slices.size(); ++i) {
    QCOMPARE(book.sheets[0].value(i + 1, 0).toString(), d.slices[i].name);
    QCOMPARE(book.sheets[0].value(i + 1, 1).toDouble(), double(d.slices[i].minutes));
  }
}

QTEST_MAIN(tst_StatisticsQuery)
#include "tst_StatisticsQuery.moc"
