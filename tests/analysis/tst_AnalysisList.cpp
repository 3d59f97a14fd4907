/*
 * Checks the statistics list and its detail grid against the fixture database. A filter becomes
 * SQL through mdlGetSQL_AZList, each row is read by AnalysisLine::read and turned into text by
 * lineText, and the result is compared with picks from kAllLines. Detail keys go through
 * PNX_AZDetailSQL, and each entry is laid out by PNX_AZDetailLines. Separate data-driven tests
 * cover the minutes text, the splitting of notes into lines, and a check that every filter value
 * reaches the SQL as a bound parameter rather than as literal text.
 */
#include <QSqlQuery>
#include <QTest>

#include "AnalysisFixture.h"
#include "analysis/AnalysisDetail.h"
#include "analysis/AnalysisList.h"
#include "core/TextUtil.h"

using namespace azfix;

// Registers AnalysisDetailKeys as a metatype so that QTest::addColumn and QFETCH can carry it as a
// data column.
Q_DECLARE_METATYPE(AnalysisDetailKeys)

namespace {

// Returns the rows in the order the query yields them, so each expected list also checks the SQL's
// ordering.
QStringList lines(Db& db, const AnalysisFilter& f) {
  const SqlText sql = mdlGetSQL_AZList(f);
  QSqlQuery q = db.exec(sql.sql, sql.params);
  QStringList out;
  while (q.next()) out << lineText(AnalysisLine::read(q));
  return out;
}

// Picks kAllLines rows in the order the indexes are given; an index past the end is out of range
// for QStringList::at.
QStringList select(const QStringList& all, const QList<int>& indexes) {
  QStringList out;
  for (int i : indexes) out << all.at(i);
  return out;
}

// The detail's grid lines of the entries of some keys, "a | b | c | d" each, an entry's block
// ended by "--".
QStringList detail(Db& db, const AnalysisDetailKeys& keys) {
  const SqlText sql = PNX_AZDetailSQL(keys);
  QSqlQuery q = db.exec(sql.sql, sql.params);
  QStringList out;
  while (q.next()) {
    // An entry gives several grid rows; each row's cells are joined with " | ", so an empty cell
    // shows as a run of blanks between the bars.
    for (const QStringList& line : PNX_AZDetailLines(AnalysisDetailEntry::read(q))) out << line.join(QStringLiteral(" | "));
    out << QStringLiteral("--");
  }
  return out;
}

}  // namespace

class tst_AnalysisList : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls init before each test function, so the variable is set again for every test.
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void timeText_data();
  void timeText();
  void filters_data();
  void filters();
  void everyValueIsBound();
  void detailEntries_data();
  void detailEntries();
  void detailSplitNotes_data();
  void detailSplitNotes();
};

// Traced rows: 59 stays "59分"; 60 gives one hour and "00" minutes, padded to two digits; 1500 is
// 25 hours with no rollover into days.
void tst_AnalysisList::timeText_data() {
  QTest::addColumn<QVariant>("minutes");
  QTest::addColumn<QString>("text");
  QTest::newRow("0") << QVariant(0) << "0分";
  QTest::newRow("59") << QVariant(59) << "59分";
  QTest::newRow("60") << QVariant(60) << "1時間00分";
  QTest::newRow("61") << QVariant(61) << "1時間01分";
  QTest::newRow("125") << QVariant(125) << "2時間05分";
  QTest::newRow("1500") << QVariant(1500) << "25時間00分";
  // Data the editor did not write: the remainder keeps its sign.
  QTest::newRow("-90") << QVariant(-90) << "-30分";
  // A null QVariant of type int must give an empty string, unlike QVariant(0), which gives "0分".
  QTest::newRow("null") << QVariant(QMetaType::fromType<int>()) << "";
}

void tst_AnalysisList::timeText() {
  QFETCH(QVariant, minutes);
  QFETCH(QString, text);
  QCOMPARE(PNX_AZTimeText(minutes), text);
}

void tst_AnalysisList::filters_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QStringList>("expected");
  // The dates travel as yyyyMMdd strings and are parsed in filters().
  const QString from = QStringLiteral("20261114"), to = QStringLiteral("20261214");
  // The blank department lists the live staff of every office.
  QTest::newRow("blank department") << 1 << 0 << 0 << from << to << kAllLines;
  // Department 1 owns the first seven rows of kAllLines, so the full list is ordered by
  // department.
  QTest::newRow("department 1") << 1 << 1 << 0 << from << to << select(kAllLines, {0, 1, 2, 3, 4, 5, 6});
  QTest::newRow("department 2") << 1 << 2 << 0 << from << to << select(kAllLines, {7});
  QTest::newRow("department of office 2") << 1 << 3 << 0 << from << to << select(kAllLines, {8});
  QTest::newRow("staff member") << 1 << 1 << kHanako << from << to << select(kAllLines, {6});
  // A staff member who is flagged deleted lists nothing, even though the department matches.
  QTest::newRow("deleted staff member") << 1 << 1 << kRetired << from << to << QStringList();
  // Reference mode 0: the user's own department and staff member (太郎 of department 1),
  // whatever the lists hold.
  QTest::newRow("reference mode 0") << 0 << 2 << kJiro << from << to << select(kAllLines, {0, 1, 2, 3, 4, 5});
  QTest::newRow("reference mode 0, blank lists") << 0 << 0 << 0 << from << to << select(kAllLines, {0, 1, 2, 3, 4, 5});
  // from and to on the same day still match the entries of that day.
  QTest::newRow("one day") << 1 << 0 << 0 << "20261202" << "20261202"
                           << QStringList{"2/1/1/2/1 営業 太郎|株式会社エービーシー|訪問|商談|基幹システム更改 45分"};
  // Widening the range by one day on each side adds the entries on 11/13 and 12/15 into row 3,
  // which grows from 45分 to 4時間45分; both ends of the range are therefore inclusive.
  QTest::newRow("first and last day included")
      << 1 << 1 << kTaro << "20261113" << "20261215"
      << QStringList{kAllLines[0], kAllLines[1], kAllLines[2],
                     "2/1/1/2/1 営業 太郎|株式会社エービーシー|訪問|商談|基幹システム更改 4時間45分", kAllLines[4],
                     kAllLines[5]};
}

void tst_AnalysisList::filters() {
  QFETCH(int, referMode);
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QStringList, expected);
  Env env(kTaro);
  // Must be set before forUser runs, because forUser reads the context.
  env.ctx().referMode = referMode;
  const AnalysisFilter f = AnalysisFilter::forUser(env.ctx(), QDate::fromString(from, QStringLiteral("yyyyMMdd")),
                                                   QDate::fromString(to, QStringLiteral("yyyyMMdd")), bmno, tnno);
  QCOMPARE(lines(*env.db, f), expected);
}

void tst_AnalysisList::everyValueIsBound() {
  AnalysisFilter f;
  f.from = QDate(2026, 11, 14);
  f.to = QDate(2026, 12, 14);
  // Unusual numbers are used so that their appearance in the SQL text could only come from being
  // written in literally.
  f.bmno = 7771;
  f.tnno = 8881;
  const SqlText sql = mdlGetSQL_AZList(f);
  for (const char* value : {"20261114", "20261214", "7771", "8881"}) QVERIFY2(!sql.sql.contains(QLatin1String(value)), value);
  // Each '?' placeholder must have exactly one bound parameter.
  QCOMPARE(sql.params.size(), int(sql.sql.count(u'?')));
  AnalysisDetailKeys k{.tnno = 8881, .csno = 0, .akno = 5551, .dvctno = 6661, .dvno = 0, .fromYmd = 20261114, .toYmd = 20261214};
  const SqlText d = PNX_AZDetailSQL(k);
  for (const char* value : {"20261114", "20261214", "5551", "6661", "8881"}) QVERIFY2(!d.sql.contains(QLatin1String(value)), value);
  QCOMPARE(d.params.size(), int(d.sql.count(u'?')));
}

void tst_AnalysisList::detailEntries_data() {
  QTest::addColumn<AnalysisDetailKeys>("keys");
  QTest::addColumn<QStringList>("expected");
  // Takes the fourth CRLF-separated part of kNotes and everything after it, then wraps it the way
  // the detail does.
  const QStringList notes = PNX_TextWrapOS(kNotes.section(QStringLiteral("\r\n"), 3));
  // A QCOMPARE inside the data function stops the test if the wrap no longer gives the two lines
  // the rows below expect.
  QCOMPARE(notes.size(), 2);
  // Newest first; a block of max(3, notes lines) lines; the deal twice on line 3.
  QTest::newRow("three days of one line")
      << AnalysisDetailKeys{.tnno = kTaro, .csno = 1, .akno = 1, .dvctno = 1, .dvno = kShodanDone, .fromYmd = 20261114,
                            .toYmd = 20261214}
      << QStringList{
             "【営業 太郎】2026/12/09 | 10:00～10:30(,) | 商談 | 一行目",
             "株式会社エービーシー | 30分 | 山田部長 | ",
             "基幹システム更改 | 基幹システム更改 |  | O'Neil様へ\"至急\"",
             "  |   |   | " + notes[0],
             "  |   |   | " + notes[1],
             "--",
             "【営業 太郎】2026/12/02 | 13:00～13:45(,15) | 商談 | ",
             "株式会社エービーシー | 45分 | 山田部長 | ",
             "基幹システム更改 | 基幹システム更改 |  | ",
             "--",
             "【営業 太郎】2026/12/01 | 09:00～10:30(,) | 商談 | ",
             "株式会社エービーシー | 1時間30分 | 山田部長 | ",
             "基幹システム更改 | 基幹システム更改 |  | ",
             "--"};
  // Keys 0 match Null and 0; an entry without an end time shows 0分.
  QTest::newRow("keys 0, stored as Null or 0")
      << AnalysisDetailKeys{.tnno = kTaro, .csno = 0, .akno = 0, .dvctno = 2, .dvno = 0, .fromYmd = 20261114,
                            .toYmd = 20261214}
      << QStringList{"【営業 太郎】2026/12/10 | 16:00～16:30(,) | 社内 | ", "  | 30分 | 山田部長 | ", "  |   |  | ", "--"};
  // Without an end time, the time cell ends at "～" and the duration is 0分.
  QTest::newRow("no end time")
      << AnalysisDetailKeys{.tnno = kTaro, .csno = 2, .akno = 0, .dvctno = 1, .dvno = kShodanDone, .fromYmd = 20261204,
                            .toYmd = 20261204}
      << QStringList{"【営業 太郎】2026/12/04 | 14:00～(,) | 商談 | ", "長い名前の取引先株式会社 | 0分 | 山田部長 | ",
                     "  |   |  | ", "--"};
  QTest::newRow("three-character time")
      << AnalysisDetailKeys{.tnno = kTaro, .csno = 0, .akno = 0, .dvctno = 2, .dvno = kKaigiDone, .fromYmd = 20261114,
                            .toYmd = 20261214}
      << QStringList{"【営業 太郎】2026/12/05 | 09:30～11:00(,) | 会議 | ", "  | 1時間30分 | 山田部長 | ", "  |   |  | ",
                     "--"};
  // No entry matches, so the output has no "--" at all.
  QTest::newRow("nothing") << AnalysisDetailKeys{.tnno = kHanako, .csno = 1, .fromYmd = 20261114, .toYmd = 20261214}
                           << QStringList();
}

void tst_AnalysisList::detailEntries() {
  QFETCH(AnalysisDetailKeys, keys);
  QFETCH(QStringList, expected);
  Env env;
  QCOMPARE(detail(*env.db, keys), expected);
}

void tst_AnalysisList::detailSplitNotes_data() {
  QTest::addColumn<QString>("notes");
  QTest::addColumn<QStringList>("expected");
  // Empty notes still fill the minimum block of three lines.
  QTest::newRow("empty") << "" << QStringList{"", "", ""};
  QTest::newRow("one line") << "訪問" << QStringList{"訪問"};
  // Splitting on CRLF keeps empty segments, including leading and trailing ones.
  QTest::newRow("empty line between") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
  QTest::newRow("leading break") << "\r\na" << QStringList{"", "a"};
  QTest::newRow("trailing break") << "a\r\n" << QStringList{"a", ""};
  QTest::newRow("quote") << "O'Neil" << QStringList{"O'Neil"};
}

void tst_AnalysisList::detailSplitNotes() {
  QFETCH(QString, notes);
  QFETCH(QStringList, expected);
  QCOMPARE(PNX_AZDetailSplitNotes(notes), expected);
}

// The moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_AnalysisList)
#include "tst_AnalysisList.moc"
