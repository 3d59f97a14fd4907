#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <memory>

#include "PdfTextCheck.h"
#include "ReportOutputFixture.h"
#include "TestProgram.h"
#include "calendar/ReportPrint.h"
#include "core/RunContext.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/xl/Xlsx.h"
#include "schedule/DayReport.h"
#include "shell/XlsReport.h"

using namespace rofix;

// The daily and weekly report prints and the day-report CSV file, filled from a fixture and
// read back cell by cell.
class tst_ReportPrint : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void minutes_data();
  void minutes();
  void fileNamePart_data();
  void fileNamePart();
  void notes_data();
  void notes();
  void templates_data();
  void templates();

  void dailyReportCells();
  void dailyPageBreaks_data();
  void dailyPageBreaks();
  void dailyNotesLongerThanAPage();
  void dailyStaffSelection_data();
  void dailyStaffSelection();
  void dailyDayWithoutEntries();
  void dailyTimeThatIsNoNumberStopsThePrint();
  void damagedTemplateStopsThePrintWithAWarning_data();
  void damagedTemplateStopsThePrintWithAWarning();

  void weeklyDepartment();
  void weeklyStaffMode();
  void weeklyWithoutStaff();

  void csvRange();
  void csvKeepsTheOldFile();
  void csvOldFileThatCannotBeReplaced();
  void csvThatCannotBeWrittenIsWarned();

 private:
  struct Preview {
    QString title;
    int pages = 0;
  };
  void expectPreview(Preview& out);
  QString xlt() const { return m_p->dir() + QStringLiteral("/xlt"); }
  void weeklyFixture();

  std::unique_ptr<TestProgram> m_p;
};

void tst_ReportPrint::init() {
  m_p = std::make_unique<TestProgram>();
  Db& db = m_p->connect();
  m_p->loginAs(1);
  m_p->ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), xlt());
  staff(db, 2, QStringLiteral("営業 太郎"), 1);
  staff(db, 3, QStringLiteral("営業 花子"), 1);
  staff(db, 5, QStringLiteral("佐藤 次郎"), 1);
  staff(db, 8, QStringLiteral("退職 四郎"), 1, 1);
  department(db, 2, QStringLiteral("営業二部"));
  staff(db, 40, QStringLiteral("田中 五郎"), 2);
  customer(db, 1, QStringLiteral("株式会社エービーシー"), QStringLiteral("ABC商事"));
  customer(db, 2, QStringLiteral("東京精機株式会社"));
  deal(db, 7, QStringLiteral("基幹システム更新"), QStringLiteral("20261220"));
  deal(db, 8, QStringLiteral("保守契約"), QStringLiteral("20270230"));
  // A purpose row whose name is empty: its category's name stands in.
  db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 30, '', '', 2, 0)");
}

void tst_ReportPrint::cleanup() {
  QCOMPARE(m_p->presenter.pending(), 0);
  QCOMPARE(m_p->dialogs.pending(), 0);
  QVERIFY(m_p->presenter.unexpected.isEmpty());
  m_p.reset();
}

void tst_ReportPrint::expectPreview(Preview& out) {
  m_p->dialogs.expectDialog([&out](QDialog& d) {
    out.title = d.windowTitle();
    if (auto* preview = qobject_cast<ReportPreview*>(&d)) out.pages = preview->pageCount();
  });
}

// ---- Small routines ----

void tst_ReportPrint::minutes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("hourDigits");
  QTest::addColumn<int>("expected");  // -1: the conversion fails
  QTest::newRow("HH:MM") << "09:30" << 2 << 570;
  QTest::newRow("H:MM") << "9:30" << 1 << 570;
  QTest::newRow("past the hour") << "09:60" << 2 << 600;
  QTest::newRow("not a number") << "9a:30" << 2 << -1;
  QTest::newRow("empty part") << ":30" << 1 << -1;
}

void tst_ReportPrint::minutes() {
  QFETCH(QString, text);
  QFETCH(int, hourDigits);
  QFETCH(int, expected);
  if (expected < 0)
    QVERIFY_THROWS_EXCEPTION(std::exception, PNX_HMStringToMinutes(text, hourDigits, 2));
  else
    QCOMPARE(PNX_HMStringToMinutes(text, hourDigits, 2), expected);
}

void tst_ReportPrint::fileNamePart_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("expected");
  QTest::newRow("plain") << "営業部" << "営業部";
  QTest::newRow("separators") << "第一/第二\\営業" << "第一_第二_営業";
  QTest::newRow("reserved") << "A:B*C?\"D\"<E>|F" << "A_B_C__D__E__F";
  QTest::newRow("up a folder") << "../営業" << ".._営業";
  QTest::newRow("line break") << "営業\r\n部" << "営業__部";
  QTest::newRow("blank and dot stay") << "営業 1.部" << "営業 1.部";
}

void tst_ReportPrint::fileNamePart() {
  QFETCH(QString, name);
  QFETCH(QString, expected);
  QCOMPARE(PNX_FileNamePart(name), expected);
}

void tst_ReportPrint::notes_data() {
  QTest::addColumn<QString>("notes");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<int>("blocks");
  const QString a46(46, u'a'), a47(47, u'a');
  QTest::newRow("none") << QString() << QStringList() << 1;
  QTest::newRow("three lines") << "一\r\n二\r\n三" << QStringList{"一", "二", "三"} << 1;
  QTest::newRow("four lines") << "一\r\n二\r\n三\r\n四" << QStringList{"一", "二", "三", "四"} << 2;
  QTest::newRow("46 bytes") << a46 << QStringList{a46} << 1;
  // 47 bytes count as two lines; the wide wrap keeps them on one.
  QTest::newRow("47 bytes") << a47 + "\r\nb\r\nc" << QStringList{a47, "b", "c"} << 2;
  QTest::newRow("lone line feeds") << "一\n二\r三" << QStringList{"一", "二", "三"} << 1;
  QTest::newRow("100 double-byte") << QString(100, u'あ') << QStringList{QString(46, u'あ'), QString(46, u'あ'), QString(8, u'あ')} << 2;
}

void tst_ReportPrint::notes() {
  QFETCH(QString, notes);
  QFETCH(QStringList, lines);
  QFETCH(int, blocks);
  const ReportDNotes n = PNX_ReportD_Notes(notes);
  QCOMPARE(n.lines, lines);
  QCOMPARE(n.blocks(), blocks);
  QVERIFY(n.reserved >= n.lines.size());
}

// The templates as the prints address them: each marker's cell (column from 0, row from 1),
// where the row copies start, and the rows of one page.
void tst_ReportPrint::templates_data() {
  QTest::addColumn<QString>("report");
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QList<QPoint>>("cells");
  QTest::addColumn<int>("pageRows");
  // Header row 1; the block of three rows 4-6 holds the detail markers, "**result" in its
  // first row; 25 blocks a page.
  QTest::newRow("ReportD") << "ReportD"
                           << QStringList{"hiduke", "shimei", "stime", "etime", "vtime", "mvtime", "mokuteki", "nexttime",
                                          "koname", "cstnname1", "cstnname2", "anken", "result"}
                           << QList<QPoint>{{4, 1}, {7, 1}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4},
                                            {0, 5}, {4, 5}, {5, 5}, {0, 6}, {6, 4}}
                           << 3 + 25 * 3;
  // Seven dates from column B on; the staff block from row 3, the name in column A and the
  // six day columns beside it; ten template rows, 40 a page.
  QTest::newRow("ReportW") << "ReportW" << QStringList{"hiduke", "bumon", "shimei", "schedule"}
                           << QList<QPoint>{{1, 2}, {3, 1}, {0, 3}, {1, 3}} << 2 + 40;
}

void tst_ReportPrint::templates() {
  QFETCH(QString, report);
  QFETCH(QStringList, names);
  QFETCH(QList<QPoint>, cells);
  QFETCH(int, pageRows);
  ReportBook b;
  b.open(xlt() + u'/' + report + QStringLiteral(".xlsx"));
  const QHash<QString, QPoint> m = b.markers(report);
  QCOMPARE(m.size(), names.size());
  for (int i = 0; i < names.size(); ++i) QVERIFY2(m.value(names[i], QPoint(-1, -1)) == cells[i], qPrintable(names[i]));
  QCOMPARE(b.pageRows(report), pageRows);
}

// ---- Daily report ----

namespace {

XlLine lineOf(const XlWorkbook& book, int style, ReportSide side) {
  const XlStyle& s = book.style(style);
  switch (side) {
    case ReportSide::Left: return s.left.line;
    case ReportSide::Right: return s.right.line;
    case ReportSide::Top: return s.top.line;
    default: return s.bottom.line;
  }
}

// The rule between a marker's cell and the cell to its right, drawn by either of them.
XlLine rightEdge(const XlWorkbook& book, const FilledSheet& s, int page, const QString& marker, int rowOffset) {
  const XlLine own = lineOf(book, s.styleOf(page, marker, rowOffset), ReportSide::Right);
  return own != XlLine::None ? own : lineOf(book, s.styleOf(page, marker, rowOffset, 1), ReportSide::Left);
}

// The bottom rule of block b on a page, per column 0-11.
QList<XlLine> blockBottom(const XlWorkbook& book, const FilledSheet& s, int page, int block) {
  QList<XlLine> lines;
  for (int c = 0; c < 12; ++c) lines << lineOf(book, s.styleAt(page, c, 3 * block + 6), ReportSide::Bottom);
  return lines;
}

QList<XlLine> repeated(XlLine left, XlLine right) {
  QList<XlLine> l;
  for (int c = 0; c < 12; ++c) l << (c < 6 ? left : right);
  return l;
}

const QStringList kDetail = {"**Stime",    "**Etime",    "**Vtime",     "**Mvtime", "**mokuteki",
                             "**nexttime", "**cstnname1", "**cstnname2", "**koname", "**anken"};

}  // namespace

void tst_ReportPrint::dailyReportCells() {
  Db& db = m_p->ctx->db();
  const QString day = QStringLiteral("20261214");
  entry(db, 2, day, 1, "0930", "1100", 15, 30, 1, kShodanDone, 1, 7, "山田部長", "佐藤課長", {},
             "提案書を説明した。\r\n先方の反応は良好。\r\n見積の再提出を依頼された。\r\n次回は来週に訪問。");
  entry(db, 2, day, 2, "930", "1100", 0, 30, 1, kShodanPlan, 1, 0, {}, {}, "見積提出", QString(47, u'x'));
  entry(db, 2, day, 3, "0960", "1100", {}, {}, 2, kKaigiDone, 0, 8);   // a start that is no time of day
  entry(db, 2, day, 4, {}, "1000", {}, {}, 1, kShodanCancel, 1);
  entry(db, 2, day, 5, "0900", {}, 20, {}, 2, 30);
  entry(db, 2, day, 6, "1300", "1230", {}, {}, 1, kShodanDone, 2);     // ends before it starts

  XlsReport xls(*m_p->ctx);
  Preview shown;
  expectPreview(shown);
  PNX_ReportD_Print(*m_p->ctx, QDate(2026, 12, 14), 1, 2, xls);
  QCOMPARE(shown.title, QStringLiteral("営業日報プレビュー"));
  QCOMPARE(shown.pages, 1);
  QCOMPARE(xls.Option().SaveName, QStringLiteral("20261214_営業部_営業 太郎_営業日報"));
  QVERIFY(m_p->logLines().last().endsWith(QStringLiteral("営業日報帳票を出力しました。")));

  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets.size(), 1);
  QCOMPARE(book.sheets[0].name, QStringLiteral("営業 太郎_営業日報"));
  const FilledSheet s(book.sheets[0], templateMarkers(xlt(), QStringLiteral("ReportD")));
  QCOMPARE(s.pages(), 1);
  QCOMPARE(s.text(0, "**hiduke"), QStringLiteral("2026年12月14日"));
  QCOMPARE(s.text(0, "**shimei"), QStringLiteral("営業 太郎"));

  // Each entry's first block: the ten detail cells in marker order.
  const QList<QPair<int, QStringList>> blocks = {
      {0, {"09:30", "11:00", "90分", "(15,30)", "商談", "2026/12/20", "山田部長", "佐藤課長", "株式会社エービーシー", "基幹システム更新"}},
      {1, {"", "", "", "", "", "", "", "", "", ""}},  // the notes' continuation block
      {2, {"", "11:00", "90分", "(,30)", "商談", "", "", "", "見積提出", ""}},
      {3, {"", "11:00", "60分", "", "会議", "", "", "", "", "保守契約"}},
      {4, {"", "10:00", "600分", "", "商談", "", "", "", "株式会社エービーシー", ""}},
      {5, {"09:00", "", "", "(20,)", "社内", "", "", "", "", ""}},
      {6, {"13:00", "12:30", "-30分", "", "商談", "", "", "", "東京精機株式会社", ""}},
      {7, {"", "", "", "", "", "", "", "", "", ""}},
  };
  for (const auto& [b, cells] : blocks)
    for (int i = 0; i < kDetail.size(); ++i)
      QVERIFY2(s.text(0, kDetail[i], 3 * b) == cells[i],
               qPrintable(QStringLiteral("block %1 %2: %3").arg(b).arg(kDetail[i], s.text(0, kDetail[i], 3 * b))));

  // The notes run on over the entry's blocks; a 47-byte line keeps its second row blank.
  const QStringList notes = {"提案書を説明した。", "先方の反応は良好。", "見積の再提出を依頼された。", "次回は来週に訪問。", "", "",
                             QString(47, u'x'), "", ""};
  for (int i = 0; i < notes.size(); ++i) QCOMPARE(s.text(0, "**result", i), notes[i]);

  // Rules: hair between the blocks of one entry on the left only, the closing rule under
  // each entry and each empty block.
  QCOMPARE(blockBottom(book, s, 0, 0), repeated(XlLine::Hair, XlLine::None));
  for (int b = 1; b < 25; ++b) QCOMPARE(blockBottom(book, s, 0, b), repeated(XlLine::Thin, XlLine::Thin));
  // The continuation block's left cells are opened; a first block keeps its sides.
  QCOMPARE(rightEdge(book, s, 0, "**Stime", 3), XlLine::None);
  QCOMPARE(lineOf(book, s.styleOf(0, "**mokuteki", 3), ReportSide::Left), XlLine::None);
  QCOMPARE(lineOf(book, s.styleOf(0, "**cstnname1", 3), ReportSide::Left), XlLine::None);
  QCOMPARE(rightEdge(book, s, 0, "**Stime", 6), XlLine::Thin);
  QCOMPARE(lineOf(book, s.styleOf(0, "**cstnname1", 6), ReportSide::Left), XlLine::Thin);
  // Its left half is one empty area: no rule under its times row either.
  QCOMPARE(lineOf(book, s.styleOf(0, "**Stime", 3), ReportSide::Bottom), XlLine::None);
  QCOMPARE(lineOf(book, s.styleOf(0, "**mokuteki", 3), ReportSide::Bottom), XlLine::None);
  QCOMPARE(lineOf(book, s.styleOf(0, "**Stime", 0), ReportSide::Bottom), XlLine::Hair);
  QCOMPARE(lineOf(book, s.styleOf(0, "**Stime", 6), ReportSide::Bottom), XlLine::Hair);
  // A notes line of 92 bytes, a long customer or deal name shrink to their cells instead of
  // being cut at the cell's edge.
  for (const char* m : {"**result", "**koname", "**anken"}) QVERIFY2(book.style(s.styleOf(0, m, 6)).shrink, m);
  QVERIFY(book.style(s.styleOf(0, "**shimei")).shrink);

  // Totals of the done entries only: 90 + 60 - 30 minutes, travel 15 + 30 + 20.
  QCOMPARE(s.text(0, "**Stime", 72), QStringLiteral("合計"));
  QCOMPARE(s.text(0, "**Vtime", 72), QStringLiteral("120分"));
  QCOMPARE(s.text(0, "**Mvtime", 72), QStringLiteral("(65)"));
}

void tst_ReportPrint::dailyPageBreaks_data() {
  QTest::addColumn<int>("singles");    // one-block entries first
  QTest::addColumn<bool>("twoBlocks");  // then one entry of two blocks
  QTest::addColumn<int>("pages");
  QTest::newRow("last block ends the page, one more follows") << 26 << false << 2;
  QTest::newRow("last block ends the page, totals alone") << 25 << false << 2;
  QTest::newRow("two blocks at block 24") << 24 << true << 2;
  QTest::newRow("two blocks before the last block") << 22 << true << 1;
}

void tst_ReportPrint::dailyPageBreaks() {
  QFETCH(int, singles);
  QFETCH(bool, twoBlocks);
  QFETCH(int, pages);
  Db& db = m_p->ctx->db();
  int seq = 0;
  for (int i = 1; i <= singles; ++i, ++seq)
    entry(db, 3, "20261214", i, "0900", "1000", {}, {}, 1, kShodanDone, 0, 0, {}, {}, QStringLiteral("件名%1").arg(i));
  if (twoBlocks) {
    ++seq;
    entry(db, 3, "20261214", seq, "1000", "1100", {}, {}, 1, kShodanDone, 0, 0, {}, {}, QStringLiteral("件名%1").arg(seq),
          "1\r\n2\r\n3\r\n4");
  }

  XlsReport xls(*m_p->ctx);
  Preview shown;
  expectPreview(shown);
  PNX_ReportD_Print(*m_p->ctx, QDate(2026, 12, 14), 0, 3, xls);
  const XlWorkbook& book = xls.book().book();
  const FilledSheet s(book.sheets[0], templateMarkers(xlt(), QStringLiteral("ReportD")));
  QCOMPARE(s.pages(), pages);
  QCOMPARE(shown.pages, pages);

  // Where each entry went: page and block, read back through its contents.
  int page = 0, block = 0;
  for (int i = 1; i <= seq; ++i) {
    const int need = (twoBlocks && i == seq) ? 2 : 1;
    if (block + need > 25) {
      ++page;
      block = 0;
    }
    QCOMPARE(s.text(page, "**koname", 3 * block), QStringLiteral("件名%1").arg(i));
    QCOMPARE(s.text(page, "**Stime", 3 * block), i == seq && twoBlocks ? QStringLiteral("10:00") : QStringLiteral("09:00"));
    block += need;
    if (block == 25) {
      ++page;
      block = 0;
    }
  }
  for (int p = 0; p < pages; ++p) {
    QCOMPARE(s.text(p, "**hiduke"), QStringLiteral("2026年12月14日"));
    QCOMPARE(s.text(p, "**shimei"), QStringLiteral("営業 花子"));
    QCOMPARE(blockBottom(book, s, p, 24), repeated(XlLine::Thin, XlLine::Thin));
  }
  if (twoBlocks && singles == 24) {
    // Block 24 of the first page stays empty; the entry starts the next page.
    for (const QString& m : kDetail) QCOMPARE(s.text(0, m, 72), QString());
    QCOMPARE(s.text(1, "**result", 3), QStringLiteral("4"));
  }
  // Totals in block 24 of the last page only.
  QCOMPARE(s.text(pages - 1, "**Stime", 72), QStringLiteral("合計"));
  QCOMPARE(s.text(pages - 1, "**Vtime", 72), QStringLiteral("%1分").arg(seq * 60));
  QCOMPARE(s.text(pages - 1, "**Mvtime", 72), QStringLiteral("(0)"));
  if (pages > 1) QVERIFY(s.text(0, "**Stime", 72) != QStringLiteral("合計"));
}

// Notes of more lines than a page holds continue on the next page instead of running past it.
void tst_ReportPrint::dailyNotesLongerThanAPage() {
  Db& db = m_p->ctx->db();
  QStringList lines;
  for (int i = 1; i <= 80; ++i) lines << QStringLiteral("行%1").arg(i);
  const QString notes = lines.mid(0, 40).join(QStringLiteral("\r\n")) + u'\n' + lines.mid(40).join(QStringLiteral("\r\n"));
  entry(db, 2, "20261215", 1, "0900", "1000", {}, {}, 1, kShodanDone, 0, 0, {}, {}, QStringLiteral("最初"));
  entry(db, 2, "20261215", 2, "1000", "1100", {}, {}, 1, kShodanDone, 0, 0, {}, {}, QStringLiteral("長い備考"), notes);
  entry(db, 2, "20261215", 3, "1300", "1400", {}, {}, 1, kShodanDone, 0, 0, {}, {}, QStringLiteral("その次"));

  XlsReport xls(*m_p->ctx);
  Preview shown;
  expectPreview(shown);
  PNX_ReportD_Print(*m_p->ctx, QDate(2026, 12, 15), 1, 2, xls);
  const XlWorkbook& book = xls.book().book();
  const FilledSheet s(book.sheets[0], templateMarkers(xlt(), QStringLiteral("ReportD")));
  QCOMPARE(s.pages(), 2);
  QCOMPARE(s.text(0, "**koname", 0), QStringLiteral("最初"));
  QCOMPARE(s.text(0, "**koname", 3), QStringLiteral("長い備考"));
  // 72 lines in blocks 1-24 of the first page, the other 8 in blocks 0-2 of the second.
  for (int i = 0; i < 80; ++i) {
    const QString at = i < 72 ? s.text(0, "**result", 3 + i) : s.text(1, "**result", i - 72);
    QCOMPARE(at, lines[i]);
  }
  QCOMPARE(s.text(1, "**result", 8), QString());
  for (const QString& m : kDetail) QCOMPARE(s.text(1, m, 0), QString());
  QCOMPARE(s.text(1, "**koname", 9), QStringLiteral("その次"));
  QCOMPARE(blockBottom(book, s, 0, 24), repeated(XlLine::Thin, XlLine::Thin));
  QCOMPARE(blockBottom(book, s, 1, 1), repeated(XlLine::Hair, XlLine::None));
  QCOMPARE(blockBottom(book, s, 1, 2), repeated(XlLine::Thin, XlLine::Thin));
  // Block 0 of the second page continues the entry and is opened like any continuation;
  // the blocks after it are still drawn whole.
  QCOMPARE(rightEdge(book, s, 1, "**Stime", 0), XlLine::None);
  QCOMPARE(lineOf(book, s.styleOf(1, "**Stime", 0), ReportSide::Bottom), XlLine::None);
  QCOMPARE(lineOf(book, s.styleOf(1, "**cstnname1", 0), ReportSide::Left), XlLine::None);
  QCOMPARE(rightEdge(book, s, 1, "**Stime", 9), XlLine::Thin);
  QCOMPARE(lineOf(book, s.styleOf(1, "**Stime", 9), ReportSide::Bottom), XlLine::Hair);
  QCOMPARE(lineOf(book, s.styleOf(1, "**cstnname1", 9), ReportSide::Left), XlLine::Thin);
  QCOMPARE(s.text(1, "**shimei"), QStringLiteral("営業 太郎"));
  QCOMPARE(s.text(1, "**Vtime", 72), QStringLiteral("180分"));
  QCOMPARE(pdfWrittenAsDrawn(ReportRenderer(book), testOutputPath(QStringLiteral("ReportD_long_notes.pdf"))), QString());
  // The same book as a workbook, to be opened in a spreadsheet program.
  xls.Out().Save(testOutputPath(QStringLiteral("ReportD_long_notes.xlsx")));
  QVERIFY(QFile::exists(testOutputPath(QStringLiteral("ReportD_long_notes.xlsx"))));
}

void tst_ReportPrint::dailyStaffSelection_data() {
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QStringList>("sheets");
  QTest::addColumn<QString>("saveName");
  QTest::newRow("department") << 1 << 0 << QStringList{"管理者_営業日報", "営業 太郎_営業日報", "営業 花子_営業日報", "佐藤 次郎_営業日報"}
                              << "20261214_営業部_営業日報";
  QTest::newRow("one staff member") << 1 << 3 << QStringList{"営業 花子_営業日報"} << "20261214_営業部_営業 花子_営業日報";
  QTest::newRow("staff of another department") << 2 << 3 << QStringList{} << "";
  QTest::newRow("every department") << 0 << 0
                                    << QStringList{"管理者_営業日報", "営業 太郎_営業日報", "営業 花子_営業日報", "佐藤 次郎_営業日報",
                                                   "田中 五郎_営業日報"}
                                    << "20261214_営業二部_営業日報";
  QTest::newRow("deleted staff member") << 1 << 8 << QStringList{} << "";
}

void tst_ReportPrint::dailyStaffSelection() {
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(QStringList, sheets);
  QFETCH(QString, saveName);
  m_p->ctx->db().execute("UPDATE M_TN SET TNNAME = '管理者' WHERE TNNO = 1");
  XlsReport xls(*m_p->ctx);
  Preview shown;
  expectPreview(shown);
  PNX_ReportD_Print(*m_p->ctx, QDate(2026, 12, 14), bmno, tnno, xls);
  QStringList names;
  for (const XlSheet& sh : xls.book().book().sheets) names << sh.name;
  QCOMPARE(names, sheets);
  QCOMPARE(xls.Option().SaveName, saveName);
  // The preview and the log line come also when nobody was printed.
  QCOMPARE(shown.title, QStringLiteral("営業日報プレビュー"));
  QVERIFY(m_p->logLines().last().endsWith(QStringLiteral("営業日報帳票を出力しました。")));
}

void tst_ReportPrint::dailyDayWithoutEntries() {
  // A department name that holds a path separator does not reach the file name as one.
  m_p->ctx->db().execute("UPDATE M_BM SET BMNAME = '営業/本部' WHERE BMNO = 1");
  XlsReport xls(*m_p->ctx);
  Preview shown;
  expectPreview(shown);
  PNX_ReportD_Print(*m_p->ctx, QDate(2026, 12, 14), 1, 5, xls);
  QCOMPARE(xls.Option().SaveName, QStringLiteral("20261214_営業_本部_佐藤 次郎_営業日報"));
  const XlWorkbook& book = xls.book().book();
  const FilledSheet s(book.sheets[0], templateMarkers(xlt(), QStringLiteral("ReportD")));
  QCOMPARE(s.pages(), 1);
  for (int b = 0; b < 25; ++b) {
    QCOMPARE(blockBottom(book, s, 0, b), repeated(XlLine::Thin, XlLine::Thin));
    if (b < 24)
      for (const QString& m : kDetail) QCOMPARE(s.text(0, m, 3 * b), QString());
  }
  QCOMPARE(s.text(0, "**Stime", 72), QStringLiteral("合計"));
  QCOMPARE(s.text(0, "**Vtime", 72), QStringLiteral("0分"));
  QCOMPARE(s.text(0, "**Mvtime", 72), QStringLiteral("(0)"));
  QCOMPARE(s.text(0, "**result", 0), QString());
}

void tst_ReportPrint::dailyTimeThatIsNoNumberStopsThePrint() {
  entry(m_p->ctx->db(), 2, "20261214", 1, "0930", "1100", {}, {}, 1, kShodanDone);
  entry(m_p->ctx->db(), 2, "20261214", 2, "9a30", "1100", {}, {}, 1, kShodanDone);
  m_p->presenter.expect(QStringLiteral("予期しないエラーが発生しました。(mdlPrint_ReportD)"));
  XlsReport xls(*m_p->ctx);
  PNX_ReportD_Print(*m_p->ctx, QDate(2026, 12, 14), 1, 2, xls);
  // No preview (no dialog was scripted) and no print log line.
  QVERIFY(!m_p->logLines().join(u'\n').contains(QStringLiteral("営業日報帳票を出力しました。")));
  QCOMPARE(m_p->presenter.shown.last().style, 16);
}

void tst_ReportPrint::damagedTemplateStopsThePrintWithAWarning_data() {
  QTest::addColumn<QString>("report");
  QTest::addColumn<QString>("damage");
  QTest::addColumn<QString>("said");
  const QString broken = QStringLiteral("帳票テンプレートが壊れているため、出力を中止しました。");
  for (const QString& report : {QStringLiteral("ReportD"), QStringLiteral("ReportW")}) {
    QTest::addRow("%s, sheet renamed", qPrintable(report))
        << report << "sheet" << broken + "\n%1\n帳票テンプレート " + report + ".xlsx にシート \"" + report + "\" がありません。";
    QTest::addRow("%s, marker broken", qPrintable(report))
        << report << "marker" << broken + "\n%1\n帳票テンプレート " + report + ".xlsx のシート " + report + " にマーカー";
    QTest::addRow("%s, not a workbook", qPrintable(report))
        << report << "text" << broken + "\n%1\n帳票テンプレートを読めません";
    QTest::addRow("%s, missing", qPrintable(report)) << report << "missing" << "帳票テンプレートが見つかりません。\n%1";
  }
}

// A template on disk that a user renamed a sheet of, broke a marker of or replaced: the print
// stops with a warning naming the file and what is wrong, and the run goes on.
void tst_ReportPrint::damagedTemplateStopsThePrintWithAWarning() {
  QFETCH(QString, report);
  QFETCH(QString, damage);
  QFETCH(QString, said);
  const QString path = xlt() + u'/' + report + QStringLiteral(".xlsx");
  if (damage == "sheet" || damage == "marker") {
    XlWorkbook book = readXlsx(path);
    if (damage == "sheet") {
      book.sheets[0].name = QStringLiteral("Renamed");
    } else {
      ReportBook b;
      b.open(path);
      const QPoint at = b.markers(report).value(QStringLiteral("hiduke"));  // rows from 1
      book.sheets[0].setValue(at.y() - 1, at.x(), QStringLiteral("**hizuke"));
    }
    writeXlsx(book, path);
  } else if (damage == "text") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a workbook\n");
  } else {
    QVERIFY(QFile::remove(path));
  }

  XlsReport xls(*m_p->ctx);
  m_p->presenter.expect(said.arg(QDir::toNativeSeparators(path)));
  if (report == "ReportD") {
    entry(m_p->ctx->db(), 2, "20261214", 1, "0930", "1100", {}, {}, 1, kShodanDone);
    PNX_ReportD_Print(*m_p->ctx, QDate(2026, 12, 14), 1, 2, xls);
  } else {
    weeklyFixture();
    ReportWRequest req;
    req.date = QDate(2026, 12, 16);
    req.bumonText = QStringLiteral("営業部");
    req.staff = {{2, "営業 太郎"}};
    PNX_ReportW_Print(*m_p->ctx, xls, req);
  }
  QCOMPARE(m_p->presenter.pending(), 0);
  QCOMPARE(m_p->presenter.shown.last().style, 48);
  QVERIFY(!m_p->run.ended());
  // No preview (none was scripted) and no print log line.
  QVERIFY(!m_p->logLines().join(u'\n').contains(QStringLiteral("帳票を出力しました。")));
}

// ---- Weekly report ----

void tst_ReportPrint::weeklyFixture() {
  Db& db = m_p->ctx->db();
  staff(db, 12, QStringLiteral("鈴木 一郎"), 1);
  customer(db, 3, QStringLiteral("長い名前の顧客"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"));
  holiday(db, 1, "20261216", QStringLiteral("創立記念日"));
  holiday(db, 2, "20261219", QStringLiteral("会社休日"));
  holiday(db, 3, "20261218", QStringLiteral("年末年始特別休業準備期間"));  // 14 characters with the brackets
  holiday(db, 4, "2026121X", QStringLiteral("壊れた日付"));
  holiday(db, 5, "20261221", QStringLiteral("翌週"));
  // Staff member 2: every kind of line.
  entry(db, 2, "20261214", 1, "0930", "1100", {}, {}, 1, kShodanDone, 1);
  entry(db, 2, "20261214", 2, "1300", "1500", {}, {}, 1, kShodanDone, 2);
  entry(db, 2, "20261215", 1, "930", "1100", {}, {}, 1, kShodanDone, 1);
  entry(db, 2, "20261215", 2, {}, {}, {}, {}, 1, kShodanDone, 1, 0, {}, {}, "見積提出");
  entry(db, 2, "20261215", 3, {}, {}, {}, {}, 1, kShodanDone, 1);
  entry(db, 2, "20261215", 4, "1000", {}, {}, {}, 2, kKaigiDone);
  entry(db, 2, "20261215", 5, {}, "1700", {}, {}, 2, 30);
  entry(db, 2, "20261215", 6, "0000", "0000", {}, {}, 2, kKaigiDone, 0, 0, {}, {}, "直行");
  entry(db, 2, "20261216", 1, "1000", "1100", {}, {}, 1, kShodanPlan, 3);
  entry(db, 2, "20261219", 1, "1000", "1200", {}, {}, 1, kShodanDone, 1);
  entry(db, 2, "20261220", 1, "1300", "1400", {}, {}, 2, kKaigiDone);
  entry(db, 2, "20261220", 2, "1500", "1600", {}, {}, 1, kShodanCancel, 2);
  entry(db, 2, "20261221", 1, "1500", "1600", {}, {}, 1, kShodanDone, 2);  // the next week
  // Staff member 3: 41 lines on Thursday; 5: 100 lines on Tuesday; 12 none.
  for (int i = 1; i <= 41; ++i) entry(db, 3, "20261217", i, "0900", "1000", {}, {}, 2, kKaigiDone);
  for (int i = 1; i <= 100; ++i) entry(db, 5, "20261215", i, "0900", "1000", {}, {}, 2, kKaigiDone);
}

void tst_ReportPrint::weeklyDepartment() {
  weeklyFixture();
  ReportWRequest req;
  req.date = QDate(2026, 12, 16);
  req.bumonText = QStringLiteral("営業部");
  req.staff = {{2, "営業 太郎"}, {3, "営業 花子"}, {5, "佐藤 次郎"}, {12, "鈴木 一郎"}};
  XlsReport xls(*m_p->ctx);
  Preview shown;
  expectPreview(shown);
  PNX_ReportW_Print(*m_p->ctx, xls, req);
  QCOMPARE(shown.title, QStringLiteral("週報プレビュー"));
  QCOMPARE(xls.Option().SaveName, QStringLiteral("20261214_営業部_週報"));
  QVERIFY(m_p->logLines().last().endsWith(QStringLiteral("週報帳票を出力しました。")));

  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets.size(), 1);
  QCOMPARE(book.sheets[0].name, QStringLiteral("営業部_週報"));
  const FilledSheet s(book.sheets[0], templateMarkers(xlt(), QStringLiteral("ReportW")));
  // Pages: 1 for staff member 2, 2 for 3 (41 lines), 3 for 5 (100 lines), 1 for 12.
  QCOMPARE(s.pages(), 7);
  const QStringList owners = {"営業 太郎", "営業 花子", "営業 花子", "佐藤 次郎", "佐藤 次郎", "佐藤 次郎", "鈴木 一郎"};
  const QStringList dates = {"12月14日(月)", "12月15日(火)", "12月16日(水)", "12月17日(木)", "12月18日(金)", "12月19日(土)", "12月20日(日)"};
  for (int p = 0; p < 7; ++p) {
    QCOMPARE(s.text(p, "**Bumon"), QStringLiteral("営業部"));
    QCOMPARE(s.text(p, "**Shimei"), owners[p]);
    for (int i = 0; i < 7; ++i) QCOMPARE(s.text(p, "**Hiduke", 0, i), dates[i]);
  }

  auto column = [&](int page, int d, int rows) {
    QStringList l;
    for (int i = 0; i < rows; ++i) l << s.text(page, "**Schedule", i, d);
    return l;
  };
  // Staff member 2's week.
  QCOMPARE(column(0, 0, 4), (QStringList{"09:30～11:00 ABC商事", "13:00～15:00", "東京精機株式会社", ""}));
  QCOMPARE(column(0, 1, 7), (QStringList{"09:30～11:00 ABC商事", "見積提出", " ABC商事", "10:00～ 会議", "～17:00 社内", "直行", ""}));
  QCOMPARE(column(0, 2, 5), (QStringList{"【創立記念日】", "10:00～11:00", "ABCDEFGHIJKLMNOPQRSTUVWXYZab", "cdefghijklmn", ""}));
  QCOMPARE(column(0, 3, 1), (QStringList{""}));
  QCOMPARE(column(0, 4, 3), (QStringList{"【年末年始特別休業準備期間", "】", ""}));
  // Saturday and Sunday share the last column, each day under its date, after the holiday.
  QCOMPARE(column(0, 5, 8), (QStringList{"19【会社休日】", "12/19", "10:00～12:00 ABC商事", "12/20", "13:00～14:00 会議",
                                         "15:00～16:00", "東京精機株式会社", ""}));

  auto ruleRow = [&](int page, int offset, ReportSide side) {
    QList<XlLine> l;
    for (int j = 0; j < 8; ++j) l << lineOf(book, s.styleOf(page, "**Shimei", offset, j), side);
    return l;
  };
  const QList<XlLine> thin(8, XlLine::Thin);
  // 7 lines: the template's ten rows, closed by the top rule of offset 10; no rows added.
  QCOMPARE(ruleRow(0, 10, ReportSide::Top), thin);
  QCOMPARE(s.text(0, "**Schedule", 10, 5), QString());
  // 41 lines: a full page closed under its 40th row, then one line.
  QCOMPARE(ruleRow(1, 39, ReportSide::Bottom), thin);
  QCOMPARE(s.text(1, "**Schedule", 39, 3), QStringLiteral("09:00～10:00 会議"));
  QCOMPARE(s.text(2, "**Schedule", 0, 3), QStringLiteral("09:00～10:00 会議"));
  QCOMPARE(s.text(2, "**Schedule", 1, 3), QString());
  QCOMPARE(ruleRow(2, 10, ReportSide::Top), thin);
  // The added rows are blank and carry no rule of their own.
  QCOMPARE(s.text(1, "**Shimei", 20), QString());
  QCOMPARE(ruleRow(1, 20, ReportSide::Top), QList<XlLine>(8, XlLine::None));
  // 100 lines: 40, 40 and 20, the last page closed under its 20th row.
  QCOMPARE(ruleRow(3, 39, ReportSide::Bottom), thin);
  QCOMPARE(ruleRow(4, 39, ReportSide::Bottom), thin);
  QCOMPARE(ruleRow(5, 19, ReportSide::Bottom), thin);
  QCOMPARE(s.text(5, "**Schedule", 19, 1), QStringLiteral("09:00～10:00 会議"));
  QCOMPARE(s.text(5, "**Schedule", 20, 1), QString());
  // Every member's block shows the week's holidays; one without entries gets them alone.
  for (int p : {1, 3, 6}) {
    QCOMPARE(s.text(p, "**Schedule", 0, 2), QStringLiteral("【創立記念日】"));
    QCOMPARE(s.text(p, "**Schedule", 0, 5), QStringLiteral("19【会社休日】"));
  }
  QCOMPARE(column(6, 0, 2), (QStringList{"", ""}));
  // A 28-byte line of wide letters shrinks to its day column instead of running into the next.
  for (int d = 0; d < 6; ++d) QVERIFY(book.style(s.styleOf(0, "**Schedule", 3, d)).shrink);
  // So does a long name in its one row of the name column.
  QVERIFY(book.style(s.styleOf(0, "**Shimei")).shrink);
  QCOMPARE(ruleRow(6, 10, ReportSide::Top), thin);
  QCOMPARE(pdfWrittenAsDrawn(ReportRenderer(book), testOutputPath(QStringLiteral("ReportW_department.pdf"))), QString());
  xls.Out().Save(testOutputPath(QStringLiteral("ReportW_department.xlsx")));
}

void tst_ReportPrint::weeklyStaffMode() {
  weeklyFixture();
  ReportWRequest req;
  req.date = QDate(2026, 12, 20);  // a Sunday belongs to the week before it
  req.bumonText = QStringLiteral("営業部");
  req.staffMode = true;
  req.tantoText = QStringLiteral("営業 太郎");
  req.staff = {{2, "営業 太郎"}};
  XlsReport xls(*m_p->ctx);
  Preview shown;
  expectPreview(shown);
  PNX_ReportW_Print(*m_p->ctx, xls, req);
  QCOMPARE(shown.pages, 1);
  QCOMPARE(xls.Option().SaveName, QStringLiteral("20261214_営業部_営業 太郎_週報"));
  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets[0].name, QStringLiteral("2_週報"));
  const FilledSheet s(book.sheets[0], templateMarkers(xlt(), QStringLiteral("ReportW")));
  QCOMPARE(s.text(0, "**Hiduke", 0, 0), QStringLiteral("12月14日(月)"));
  QCOMPARE(s.text(0, "**Schedule", 0, 0), QStringLiteral("09:30～11:00 ABC商事"));
}

void tst_ReportPrint::weeklyWithoutStaff() {
  ReportWRequest req;
  req.date = QDate(2026, 12, 16);
  req.bumonText = QStringLiteral("空の部門");
  XlsReport xls(*m_p->ctx);
  PNX_ReportW_Print(*m_p->ctx, xls, req);  // no preview was scripted: none may come
  QVERIFY(!m_p->logLines().join(u'\n').contains(QStringLiteral("週報帳票を出力しました。")));
}

// ---- Day-report CSV ----

namespace {

QByteArray cp932(const QString& text) {
  QStringEncoder encode("CP932");
  return encode(text);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void csvEntries(Db& db) {
  entry(db, 2, "20261214", 1, "0930", "1100", 15, 30, 1, kShodanDone, 1, 7, "山田部長", "佐藤, 課長", {},
             "提案書を説明。\r\n\"至急\"の依頼あり");
  entry(db, 2, "20261214", 2, "930", "1100", 0, 30, 1, kShodanPlan, 1, 0, {}, {}, "見積提出");
  entry(db, 2, "20261215", 1, {}, "1000", 15, 0, 2, 30, 0, 8);
  entry(db, 2, "20261215", 2, "0900", {}, {}, {}, 1, kShodanCancel);
  entry(db, 3, "20261215", 1, "1300", "1230", {}, {}, 2, kKaigiDone);
  entry(db, 3, "20261216", 1, "1300", "1400", {}, {}, 2, kKaigiDone);  // after the range
  entry(db, 2, "20261213", 1, "1300", "1400", {}, {}, 2, kKaigiDone);  // before it
}

}  // namespace

void tst_ReportPrint::csvRange() {
  csvEntries(m_p->ctx->db());
  const QString path = m_p->path(QStringLiteral("out/日報.csv"));  // the folder is made
  const ReportCsvResult r = PNX_ReportD_WriteCSV(*m_p->ctx, path, m_p->path(QStringLiteral("out")), {5, 2, 3},
                                                 QDate(2026, 12, 14), QDate(2026, 12, 15), QStringLiteral("csv"));
  QCOMPARE(r, ReportCsvResult::Written);
  const QString expected = QStringLiteral(
      "\"日付\",\"担当者名\",\"開始時刻\",\"終了時刻\",\"訪問時間\",\"移動時間\",\"目的\",\"次回訪問日\",\"顧客名\",\"面談者1\",\"面談者2\",\"案件名\",\"備考\"\r\n"
      "\"20261214\",\"営業 太郎\",\"09:30\",\"11:00\",\"90分\",\"(15,30)\",\"商談\",\"2026/12/20\",\"株式会社エービーシー\",\"山田部長\",\"佐藤, 課長\",\"基幹システム更新\",\"提案書を説明。\r\n\"\"至急\"\"の依頼あり\"\r\n"
      "\"20261214\",\"営業 太郎\",\"\",\"11:00\",\"90分\",\"(,30)\",\"商談\",\"\",\"見積提出\",\"\",\"\",\"\",\"\"\r\n"
      "\"20261215\",\"営業 太郎\",\"\",\"10:00\",\"600分\",\"(15,)\",\"社内\",\"\",\"\",\"\",\"\",\"保守契約\",\"\"\r\n"
      "\"20261215\",\"営業 太郎\",\"09:00\",\"\",\"\",\"\",\"商談\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
      "\"20261215\",\"営業 花子\",\"13:00\",\"12:30\",\"-30分\",\"\",\"会議\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
  const QByteArray bytes = readAll(path);
  QCOMPARE(bytes, cp932(expected));
  QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
  // Nothing but the file itself is left in the folder.
  QCOMPARE(QDir(m_p->path(QStringLiteral("out"))).entryList(QDir::Files), QStringList{"日報.csv"});
  QVERIFY(PNX_ReportD_CSVExists(*m_p->ctx, {5, 3}, QDate(2026, 12, 15), QDate(2026, 12, 15)));
  QVERIFY(!PNX_ReportD_CSVExists(*m_p->ctx, {5, 40}, QDate(2026, 12, 1), QDate(2026, 12, 31)));
}

// An empty or failed run leaves an existing file as it was; a good one replaces it whole.
void tst_ReportPrint::csvKeepsTheOldFile() {
  csvEntries(m_p->ctx->db());
  const QString path = m_p->path(QStringLiteral("日報.csv"));
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  QCOMPARE(PNX_ReportD_WriteCSV(*m_p->ctx, path, m_p->dir(), {5, 40}, QDate(2026, 12, 14), QDate(2026, 12, 15),
                                QStringLiteral("csv")),
           ReportCsvResult::NoEntries);
  QCOMPARE(readAll(path), QByteArray("old"));

  entry(m_p->ctx->db(), 3, "20261215", 2, "9a30", "1400", {}, {}, 2, kKaigiDone);
  m_p->presenter.expect(QStringLiteral("予期しないエラーが発生しました。(frmPRReport_frmPRReport_ReportD_CSVOutput)"));
  QCOMPARE(PNX_ReportD_WriteCSV(*m_p->ctx, path, m_p->dir(), {2, 3}, QDate(2026, 12, 14), QDate(2026, 12, 15),
                                QStringLiteral("frmPRReport_frmPRReport_ReportD_CSVOutput")),
           ReportCsvResult::Failed);
  QCOMPARE(readAll(path), QByteArray("old"));

  QCOMPARE(PNX_ReportD_WriteCSV(*m_p->ctx, path, m_p->dir(), {2}, QDate(2026, 12, 14), QDate(2026, 12, 14),
                                QStringLiteral("csv")),
           ReportCsvResult::Written);
  QVERIFY(readAll(path).startsWith(cp932(QStringLiteral("\"日付\","))));
  QCOMPARE(readAll(path).count("\r\n"), 4);  // header, two entries, one line break inside the notes
}

void tst_ReportPrint::csvOldFileThatCannotBeReplaced() {
  csvEntries(m_p->ctx->db());
  const QString path = m_p->path(QStringLiteral("日報.csv"));
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  m_p->presenter.expect(QStringLiteral("次のファイルには保存できません。\r\n【") + path +
                        QStringLiteral("】\r\n読み取り専用か、書き込む権限のないファイルです。"));
  QCOMPARE(PNX_ReportD_WriteCSV(*m_p->ctx, path, m_p->dir(), {2}, QDate(2026, 12, 14), QDate(2026, 12, 15),
                                QStringLiteral("csv")),
           ReportCsvResult::Warned);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QCOMPARE(readAll(path), QByteArray("old"));
}

// A file the system will not replace (here the working name beside it is too long, as a full
// disk would be) is the user's to mend: a warning naming it, the old file kept, the run goes on.
void tst_ReportPrint::csvThatCannotBeWrittenIsWarned() {
  csvEntries(m_p->ctx->db());
  const QString path = m_p->path(QString(246, u'b') + QStringLiteral(".csv"));
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  m_p->presenter.expect(QStringLiteral("CSVファイルを保存できませんでした。"));
  QCOMPARE(PNX_ReportD_WriteCSV(*m_p->ctx, path, m_p->dir(), {2}, QDate(2026, 12, 14), QDate(2026, 12, 15),
                                QStringLiteral("csv")),
           ReportCsvResult::Failed);
  QCOMPARE(m_p->presenter.pending(), 0);
  QVERIFY(!m_p->run.ended());
  QCOMPARE(readAll(path), QByteArray("old"));
}

QTEST_MAIN(tst_ReportPrint)
#include "tst_ReportPrint.moc"
