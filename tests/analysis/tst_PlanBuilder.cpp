/*
 * Tests PlanBuilder and its period logic. PlanPeriod::of maps any date to a span that runs from a
 * 21st to the next 20th, with zero-based columns and month groups. A PlanBuilder is fed entries
 * through add() or read() and produces one row per deal, customer and staff member, each with its
 * day cells. It also produces statusText() and legendLabels(). Each builder takes a Screen or
 * Print mark rule, and the two differ only in how 予 is chosen. Each test is a Qt data-driven pair:
 * the _data function lists the rows and the matching function checks them.
 */
#include <QTest>

#include "PlanFixture.h"
#include "analysis/PlanBuilder.h"

using namespace planfix;

Q_DECLARE_METATYPE(PlanEntry)

namespace {

// An entry of a line on a day of the period of 2026-12-14, with a stored mark and notes.
PlanEntry entry(int day, int drseq, const QVariant& mark, const QVariant& dvctno = 1, const QVariant& dvno = 2,
                const QString& notes = {}, int akno = 1, int tnno = kTaro) {
  // Builds an entry of customer 1 with rank 1. The day is an offset from 2026-11-21, so in the
  // period of 2026-12-14 (11/21 to 12/20, 30 columns) it equals the column index: 0 is 11/21, 29
  // is 12/20, and 30 or -1 fall outside.
  PlanEntry e;
  e.akno = akno;
  e.akName = QStringLiteral("案件%1").arg(akno);
  e.csno = 1;
  e.csName = QStringLiteral("顧客");
  e.drymd = QDate(2026, 11, 21).addDays(day).toString(QStringLiteral("yyyyMMdd"));
  e.drseq = drseq;
  e.dvctno = dvctno;
  e.dvno = dvno;
  e.dvName = QStringLiteral("目的%1").arg(dvno.toInt());
  e.dvMark = mark;
  e.tnno = tnno;
  e.rank = 1;
  e.notes = notes;
  return e;
}

// A null QVariant of string type, standing for a database Null mark, as opposed to a stored empty
// or blank string.
const QVariant kNull(QMetaType::fromType<QString>());
// The planned-visit prefix. Under the Screen rule, notes must start with it (leading blanks
// allowed) for a markless entry to show 予.
const QString kBooked = QStringLiteral("【営業予定】管理者");

// Renders every row with rowText in the builder's own row order, so a mismatch in QCOMPARE shows
// readable line texts.
QStringList rows(const PlanBuilder& b) {
  QStringList out;
  for (const PlanRow& r : b.rows()) out << rowText(r);
  return out;
}

}  // namespace

class tst_PlanBuilder : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test function and points XDG_RUNTIME_DIR at the temp directory, so Qt finds a
  // runtime directory on every run.
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void period_data();
  void period();
  void marks_data();
  void marks();
  void status_data();
  void status();
  void legend_data();
  void legend();
  void fixtureLines_data();
  void fixtureLines();
  void everyValueIsBound();
};

// The months column reads label:first:count, where first is the zero-based column where that month
// starts. Example: 2023-12-21..2024-01-20 gives December days 21 to 31, which is 11 columns from
// 0, then January from column 11 for 20 columns, 31 in all.
void tst_PlanBuilder::period_data() {
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QDate>("start");
  QTest::addColumn<QDate>("end");
  QTest::addColumn<int>("days");
  QTest::addColumn<QStringList>("months");  // label:first:count
  // A date up to the 20th belongs to the period that ends on that day's month's 20th; from the
  // 21st a new period starts.
  QTest::newRow("the 20th") << QDate(2024, 1, 20) << QDate(2023, 12, 21) << QDate(2024, 1, 20) << 31
                            << QStringList{"12月:0:11", "1月:11:20"};
  QTest::newRow("the 21st") << QDate(2024, 1, 21) << QDate(2024, 1, 21) << QDate(2024, 2, 20) << 31
                            << QStringList{"1月:0:11", "2月:11:20"};
  // Leap year: February 21 to 29 gives 9 columns, plus 20 March days makes 29.
  QTest::newRow("leap February") << QDate(2024, 2, 21) << QDate(2024, 2, 21) << QDate(2024, 3, 20) << 29
                                 << QStringList{"2月:0:9", "3月:9:20"};
  QTest::newRow("February") << QDate(2023, 2, 21) << QDate(2023, 2, 21) << QDate(2023, 3, 20) << 28
                            << QStringList{"2月:0:8", "3月:8:20"};
  // The month button on the 31st lands on the last day of February.
  QTest::newRow("31st a month on") << QDate(2024, 1, 31).addMonths(1) << QDate(2024, 2, 21) << QDate(2024, 3, 20) << 29
                                   << QStringList{"2月:0:9", "3月:9:20"};
  // A period may cross the year: 2026-12-25 gives 2026-12-21 to 2027-01-20.
  QTest::newRow("over the year") << QDate(2026, 12, 25) << QDate(2026, 12, 21) << QDate(2027, 1, 20) << 31
                                 << QStringList{"12月:0:11", "1月:11:20"};
}

void tst_PlanBuilder::period() {
  QFETCH(QDate, date);
  QFETCH(QDate, start);
  QFETCH(QDate, end);
  QFETCH(int, days);
  QFETCH(QStringList, months);
  const PlanPeriod p = PlanPeriod::of(date);
  QCOMPARE(p.start, start);
  QCOMPARE(p.end, end);
  QCOMPARE(p.days, days);
  QStringList labels;
  for (const PlanPeriod::Month& m : p.months()) labels << QStringLiteral("%1:%2:%3").arg(m.label).arg(m.first).arg(m.count);
  QCOMPARE(labels, months);
  // indexOf gives the column of a date: the end date is the last column, and one day past either
  // edge returns -1.
  QCOMPARE(p.indexOf(end), days - 1);
  QCOMPARE(p.indexOf(end.addDays(1)), -1);
  QCOMPARE(p.indexOf(start.addDays(-1)), -1);
}

// Every row is fed to both a Screen and a Print builder. Each expected text is a line's key fields
// followed by the filled cells as column:mark, with empty marks still listing their column.
void tst_PlanBuilder::marks_data() {
  QTest::addColumn<QList<PlanEntry>>("entries");
  QTest::addColumn<QStringList>("screen");
  QTest::addColumn<QStringList>("print");
  // A second entry of a line on a day is "重" whatever the marks, also after an empty mark.
  QTest::newRow("second entry") << QList<PlanEntry>{entry(0, 1, "●"), entry(0, 2, "商"), entry(1, 1, kNull),
                                                    entry(1, 2, "●"), entry(1, 3, kNull)}
                                << QStringList{"案件1|顧客|A|2 0:重,1:重"} << QStringList{"案件1|顧客|A|2 0:重,1:重"};
  // The stored mark as it is; blanks alone are no mark.
  QTest::newRow("stored mark") << QList<PlanEntry>{entry(0, 1, " ●"), entry(1, 1, "  ")}
                               << QStringList{"案件1|顧客|A|2 0: ●,1:"} << QStringList{"案件1|顧客|A|2 0: ●,1:"};
  // "予": the screen takes notes that begin with the planned-visit prefix, the paper category 2.
  QTest::newRow("planned visit") << QList<PlanEntry>{entry(0, 1, kNull, 0, 0, "  " + kBooked),
                                                     entry(1, 1, kNull, 0, 0, "会議" + kBooked),
                                                     entry(2, 1, "", 2, 40, "打合せ")}
                                 << QStringList{"案件1|顧客|A|2 0:予,1:,2:"} << QStringList{"案件1|顧客|A|2 0:,1:,2:予"};
  // A stored mark wins over both 予 rules: category 2 with booked notes still shows 会 on screen and
  // on paper.
  QTest::newRow("mark before category 2") << QList<PlanEntry>{entry(0, 1, "会", 2, 11, kBooked)}
                                          << QStringList{"案件1|顧客|A|2 0:会"} << QStringList{"案件1|顧客|A|2 0:会"};
  // Lines in the order their first entries come; one per deal, customer and staff member.
  QTest::newRow("lines") << QList<PlanEntry>{entry(3, 1, "●", 1, 2, {}, 7), entry(2, 1, "●", 1, 2, {}, 7, kHanako),
                                             entry(0, 1, "●", 1, 2, {}, 5), entry(4, 1, "●", 1, 2, {}, 7)}
                         << QStringList{"案件7|顧客|A|2 3:●,4:●", "案件7|顧客|A|3 2:●", "案件5|顧客|A|2 0:●"}
                         << QStringList{"案件7|顧客|A|2 3:●,4:●", "案件7|顧客|A|3 2:●", "案件5|顧客|A|2 0:●"};
  // The period's last day fills the last column; the next 21st is not read.
  QTest::newRow("period edges") << QList<PlanEntry>{entry(29, 1, "●"), entry(30, 1, "●"), entry(-1, 1, "●")}
                                << QStringList{"案件1|顧客|A|2 29:●"} << QStringList{"案件1|顧客|A|2 29:●"};
}

void tst_PlanBuilder::marks() {
  QFETCH(QList<PlanEntry>, entries);
  QFETCH(QStringList, screen);
  QFETCH(QStringList, print);
  // The period 2026-11-21 to 2026-12-20, which the entry helper's day offsets are counted against.
  const PlanPeriod period = PlanPeriod::of(QDate(2026, 12, 14));
  // Both builders get the same entries in the same order, so the screen and print expectations
  // differ only by rule.
  PlanBuilder s(period, PlanMarkRule::Screen), p(period, PlanMarkRule::Print);
  for (const PlanEntry& e : entries) {
    s.add(e);
    p.add(e);
  }
  QCOMPARE(rows(s), screen);
  QCOMPARE(rows(p), print);
  // A claimed cell keeps its last claimer.
  if (QTest::currentDataTag() == QByteArray("second entry")) {
    // On day 1 the entries have drseq 1, 2 and 3, and the cell holds drseq 3 even though that
    // entry's mark is Null.
    QCOMPARE(s.rows()[0].cells[1].drseq, 3);
    QCOMPARE(s.rows()[0].cells[1].tnno, kTaro);
  }
}

// In both rows the count in parentheses is 4, matching the four filled days 0 to 3. ● stays at 3
// even when two of those days turn into 重 through their second entries.
void tst_PlanBuilder::status_data() {
  QTest::addColumn<QList<PlanEntry>>("entries");
  QTest::addColumn<QString>("status");
  const PlanEntry planned = entry(0, 1, kNull, 0, 0, kBooked);
  const QList<PlanEntry> dots{entry(1, 1, "●"), entry(2, 1, "●"), entry(3, 1, "●")};
  QTest::newRow("with 重") << (QList<PlanEntry>{planned} << dots << entry(1, 2, kNull) << entry(2, 2, "商"))
                          << "予：1 ●：3 重：2(4件)";
  QTest::newRow("without 重") << (QList<PlanEntry>{planned} << dots) << "予：1 ●：3 (4件)";
  // Lines whose entries carry no mark have no legend.
  QTest::newRow("no marks") << QList<PlanEntry>{entry(0, 1, kNull)} << "データなし";
  // An empty builder reports データなし, the same as lines whose entries carry no mark.
  QTest::newRow("nothing") << QList<PlanEntry>{} << "データなし";
}

void tst_PlanBuilder::status() {
  QFETCH(QList<PlanEntry>, entries);
  QFETCH(QString, status);
  PlanBuilder b(PlanPeriod::of(QDate(2026, 12, 14)), PlanMarkRule::Screen);
  for (const PlanEntry& e : entries) b.add(e);
  QCOMPARE(b.statusText(), status);
}

// Ordinary labels join the mark and purpose name with a full-width colon; the 予 and 重 labels use
// an ASCII one. When the slots run short, ordinary labels give way from the end: 24 ordinary marks
// with both flags keep 22 ordinary ones, with 予 and 重 in slots 22 and 23.
void tst_PlanBuilder::legend_data() {
  QTest::addColumn<int>("ordinary");
  QTest::addColumn<bool>("planned");
  QTest::addColumn<bool>("doubled");
  QTest::addColumn<QStringList>("tail");  // the labels from `from` on
  QTest::addColumn<int>("from");
  QTest::newRow("3 and both") << 3 << true << true << QStringList{"予:営業予定", "重:重複登録", ""} << 3;
  QTest::newRow("3 only") << 3 << false << false << QStringList{"", ""} << 3;
  QTest::newRow("3 and 重") << 3 << false << true << QStringList{"重:重複登録", ""} << 3;
  QTest::newRow("22 and both") << 22 << true << true << QStringList{"予:営業予定", "重:重複登録"} << 22;
  QTest::newRow("24 and both") << 24 << true << true << QStringList{"予:営業予定", "重:重複登録"} << 22;
  QTest::newRow("23 and 予") << 23 << true << false << QStringList{"予:営業予定"} << 23;
  QTest::newRow("24 and 重") << 24 << false << true << QStringList{"重:重複登録"} << 23;
  // Without 予 or 重, the first label is still the first ordinary mark even with 30 of them.
  QTest::newRow("30") << 30 << false << false << QStringList{"①：目的1"} << 0;
}

void tst_PlanBuilder::legend() {
  QFETCH(int, ordinary);
  QFETCH(bool, planned);
  QFETCH(bool, doubled);
  QFETCH(QStringList, tail);
  QFETCH(int, from);
  PlanBuilder b(PlanPeriod::of(QDate(2026, 12, 14)), PlanMarkRule::Screen);
  // Ordinary mark i on a line of its own, purpose number i + 1: the legend's order.
  for (int i = 0; i < ordinary; ++i) b.add(entry(0, 1, QString(QChar(0x2460 + i)), 1, i + 1, {}, 100 + i));
  if (planned) b.add(entry(1, 1, kNull, 0, 0, kBooked));
  if (doubled) {
    // 重 needs a second entry on the same day and line. The planned entry already serves as the
    // first; otherwise a markless one is added before the ● entry.
    if (!planned) b.add(entry(1, 1, kNull));
    b.add(entry(1, 2, "●"));
  }
  const QStringList labels = b.legendLabels();
  QCOMPARE(labels.size(), kPlanLegendLabels);
  // Every slot before `from` must hold the ordinary labels in entry order, each numbered from 1.
  for (int k = 0; k < from; ++k) QCOMPARE(labels[k], QString(QChar(0x2460 + k)) + "：目的" + QString::number(k + 1));
  QCOMPARE(labels.mid(from, tail.size()), tail);
}

// The rows come from the fixture database. Department 1 drops the fourth fixture line, and a
// single staff member keeps only that member's line.
void tst_PlanBuilder::fixtureLines_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("every department") << 1 << 0 << 0 << kScreenRows;
  QTest::newRow("department 1") << 1 << 1 << 0
                                << QStringList{kScreenRows[0], kScreenRows[1], kScreenRows[2], kScreenRows[4]};
  QTest::newRow("one staff member") << 1 << 1 << kHanako << QStringList{kScreenRows[1]};
  // Reference mode 0: 太郎's own lines whatever the lists hold.
  QTest::newRow("reference mode 0") << 0 << 2 << kJiro
                                    << QStringList{kScreenRows[0], kScreenRows[2], kScreenRows[4]};
}

void tst_PlanBuilder::fixtureLines() {
  QFETCH(int, referMode);
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(QStringList, expected);
  // Logs in as 太郎. referMode is set before PlanFilter::forUser, which reads the context to decide
  // whether the department and staff arguments count.
  Env env(kTaro);
  env.ctx().referMode = referMode;
  const PlanFilter f = PlanFilter::forUser(env.ctx(), QDate(2026, 12, 14), bmno, tnno);
  PlanBuilder b(PlanPeriod::of(f.date), PlanMarkRule::Screen);
  // Runs the statement that mdlGetSQL_AZPlan builds from the filter and adds every returned row to
  // the builder.
  b.read(*env.db, mdlGetSQL_AZPlan(f));
  QCOMPARE(rows(b), expected);
  if (QTest::currentDataTag() == QByteArray("every department")) {
    QCOMPARE(b.statusText(), "予：1 商：5 重：1(6件)");
    QCOMPARE(b.legendLabels().mid(0, 4), (QStringList{"商：商談", "予:営業予定", "重:重複登録", ""}));
    // The second entry of 12/01 holds the cell.
    QCOMPARE(b.rows()[0].cells[10].drseq, 2);
    // Each line holds its staff member's name, which a refused booking names.
    QCOMPARE(b.rows()[0].key.tnName, "営業 太郎");
    QCOMPARE(b.rows()[1].key.tnName, "営業 花子");
    // On paper category 2 is "予" and the booked visit shows nothing.
    PlanBuilder p(PlanPeriod::of(f.date), PlanMarkRule::Print);
    p.read(*env.db, mdlGetSQL_AZPlan(f));
    // Under the Print rule, the category 2 entry on 12/03 (column 12) shows 予 while the booked
    // visit's cell on 12/02 stays blank.
    QCOMPARE(rowText(p.rows()[0]), "基幹システム更改|株式会社エービーシー|A|2 10:重,11:,12:予");
  }
}

// The period bounds derived from 12/14 (20261121 and 20261220), the department and the staff
// number must reach the database only as bound parameters. Unusual values such as 7771 keep them
// from matching SQL text by chance.
void tst_PlanBuilder::everyValueIsBound() {
  PlanFilter f;
  f.date = QDate(2026, 12, 14);
  f.bmno = 7771;
  f.tnno = 8881;
  const SqlText sql = mdlGetSQL_AZPlan(f);
  for (const char* value : {"20261121", "20261220", "7771", "8881"}) QVERIFY2(!sql.sql.contains(QLatin1String(value)), value);
  // Each ? placeholder has exactly one parameter.
  QCOMPARE(sql.params.size(), int(sql.sql.count(u'?')));
  QVERIFY(!sql.sql.contains("GROUP BY"));
  QVERIFY(sql.sql.endsWith("DR.TNNO"));
}

QTEST_MAIN(tst_PlanBuilder)
#include "tst_PlanBuilder.moc"
