/*
 * Tests the sales plan print. Each test builds the plan fixture's Env, runs PNX_AZPlanPrint on the
 * SQL of a PlanFilter for the test clock's Monday, answers the preview dialog and reads the filled
 * workbook back. Page shifts rows by the row break that starts a page, so every page reads its own
 * rows from 1. The tests compare headings, the day numbers and month labels, each line's marks
 * against marks() strings, and the rules of the cells. print() must set up the dialog expectation
 * before the print runs, because the preview opens inside that call.
 */
#include <QDialog>
#include <QTest>

#include "PdfTextCheck.h"
#include "PlanFixture.h"
#include "analysis/AZPlanPrint.h"
#include "analysis/PlanBuilder.h"
#include "platform/report/ReportBook.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/xl/Workbook.h"
#include "shell/XlsReport.h"

using namespace planfix;

namespace {

constexpr int kDetail = 9;     // the template's detail row (rows from 1)
constexpr int kDayRow = 8;     // the day numbers; the month labels one row above
// Columns count from 0, so the 30 days of the period take columns 3 to 32.
constexpr int kFirstDay = 3;   // column D

enum Side { Left, Right, Top, Bottom };

// One page of the filled sheet.
class Page {
 public:
  // Page 0 starts at sheet row 0; page p starts at rowBreaks[p - 1], so with a break at k, row 1
  // of page 1 is sheet row k (from 0).
  Page(const XlWorkbook& book, const XlSheet& sheet, int page)
      : m_book(book), m_sheet(sheet), m_top(page == 0 ? 0 : sheet.rowBreaks[page - 1]) {}
  QString text(int row, int col) const { return m_sheet.value(m_top + row - 1, col).toString(); }
  // A rule of a cell, drawn by the cell or by its neighbour on that side.
  bool rule(int row, int col, Side side) const {
    // A rule between two cells may be stored on either of them, so each side also checks the
    // neighbour's facing edge; Left skips the neighbour in column 0.
    switch (side) {
      case Left: return own(row, col).left.line != XlLine::None || (col > 0 && own(row, col - 1).right.line != XlLine::None);
      case Right: return own(row, col).right.line != XlLine::None || own(row, col + 1).left.line != XlLine::None;
      case Top: return own(row, col).top.line != XlLine::None || own(row - 1, col).bottom.line != XlLine::None;
      default: return own(row, col).bottom.line != XlLine::None || own(row + 1, col).top.line != XlLine::None;
    }
  }
  // True only when all four sides have a rule, from the cell itself or its neighbours.
  bool boxed(int row, int col) const {
    return rule(row, col, Left) && rule(row, col, Right) && rule(row, col, Top) && rule(row, col, Bottom);
  }
  // Line n: "deal|customer|rank|the marks of the days joined by ,".
  QString line(int n, int days) const {
    // Empty cells read as empty strings, so a blank line of 30 days gives "|||" and 29 commas.
    QStringList marks;
    for (int i = 0; i < days; ++i) marks << text(kDetail + n, kFirstDay + i);
    return QStringList({text(kDetail + n, 0), text(kDetail + n, 1), text(kDetail + n, 2), marks.join(u',')}).join(u'|');
  }

 private:
  // Turns a page cell's style index into the workbook's style; rows are from 1, as in text().
  const XlStyle& own(int row, int col) const { return m_book.style(m_sheet.cell(m_top + row - 1, col).style); }
  const XlWorkbook& m_book;
  const XlSheet& m_sheet;
  int m_top;
};

// Starts from `days` empty strings and sets the listed indices, e.g. marks(30, {{10, "重"}}) is 10
// commas, 重, then 19 commas.
QString marks(int days, const QList<std::pair<int, QString>>& set) {
  QStringList m(days);
  for (const auto& [i, mark] : set) m[i] = mark;
  return m.join(u',');
}

}  // namespace

class tst_AZPlanPrint : public QObject {
  Q_OBJECT
 private slots:
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void templateMarkers();
  void printsThePlan();
  void pages_data();
  void pages();
  void noLinesShowsNothing();

 private:
  int print(Env& env, XlsReport& xls, const QString& bumon, const QString& tanto, int bmno, int tnno);
};

// The dialog handler records the preview's page count; it stays 0 if the dialog is not a
// ReportPreview.
int tst_AZPlanPrint::print(Env& env, XlsReport& xls, const QString& bumon, const QString& tanto, int bmno, int tnno) {
  int pages = 0;
  env.p.dialogs.expectDialog([&pages](QDialog& d) {
    QCOMPARE(d.windowTitle(), "計画プレビュー");
    if (auto* p = qobject_cast<ReportPreview*>(&d)) pages = p->pageCount();
  });
  // On 2026-12-14 the plan period is 2026-11-21 (index 0) to 2026-12-20 (index 29).
  PNX_AZPlanPrint(env.ctx(), xls, bumon, tanto, QDate(2026, 12, 14),
                  mdlGetSQL_AZPlan(PlanFilter::forUser(env.ctx(), QDate(2026, 12, 14), bmno, tnno)));
  // QCOMPARE returns from the function on failure, which an int function cannot do, so it runs in
  // a lambda called at once.
  [&] { QCOMPARE(env.p.dialogs.pending(), 0); }();
  return pages;
}

// Markers are (column, row from 1); a page holds the heading rows plus kAZPlanPrintLines detail
// rows, hence kDetail + kAZPlanPrintLines - 1.
void tst_AZPlanPrint::templateMarkers() {
  ReportBook b;
  b.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportPL.xlsx");
  const QHash<QString, QPoint> m = b.markers("ReportPL");
  QCOMPARE(m.value("anken"), QPoint(0, kDetail));
  QCOMPARE(m.value("csname"), QPoint(1, kDetail));
  QCOMPARE(m.value("kakudo"), QPoint(2, kDetail));
  QCOMPARE(m.value("value"), QPoint(kFirstDay, kDetail));
  QCOMPARE(m.value("date"), QPoint(kFirstDay, kDayRow));
  for (const char* header : {"bumon", "tanto", "range"}) QVERIFY2(m.contains(header), header);
  QCOMPARE(b.pageRows("ReportPL"), kDetail + kAZPlanPrintLines - 1);
}

// With no department and no staff member, all five lines of the fixture fit on one page.
void tst_AZPlanPrint::printsThePlan() {
  Env env;
  XlsReport xls(env.ctx());
  QCOMPARE(print(env, xls, QString(), QString(), 0, 0), 1);
  QCOMPARE(xls.Option().SaveName, "20261214_計画");
  QCOMPARE(env.p.logLines().filter("計画帳票を出力しました。").size(), 1);
  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets[0].name, "計画");
  const Page page(book, book.sheets[0], 0);
  const QHash<QString, QPoint> m = [] {
    ReportBook b;
    b.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportPL.xlsx");
    return b.markers("ReportPL");
  }();
  const QPoint range = m.value("range"), bumon = m.value("bumon"), tanto = m.value("tanto");
  QCOMPARE(page.text(range.y(), range.x()), "(2026/11/21 ～ 2026/12/20)");
  QCOMPARE(page.text(bumon.y(), bumon.x()), "");
  QCOMPARE(page.text(tanto.y(), tanto.x()), "");
  // Month labels over the first day and the 1st, a rule at their left, along the top and at the
  // right end; every day number boxed.
  for (int i = 0; i < 30; ++i) {
    const int col = kFirstDay + i;
    // Index 0 is 11/21 and index 10 is 12/01, where the month changes.
    const QString label = i == 0 ? "11月" : i == 10 ? "12月" : "";
    QCOMPARE(page.text(kDayRow - 1, col), label);
    QCOMPARE(page.rule(kDayRow - 1, col, Left), !label.isEmpty());
    QVERIFY(page.rule(kDayRow - 1, col, Top));
    // The month groups close at index 9 (11/30) and at index 29, the period's end.
    QCOMPARE(page.rule(kDayRow - 1, col, Right), i == 29 || i == 9);
    QCOMPARE(page.text(kDayRow, col), QString::number(QDate(2026, 11, 21).addDays(i).day()));
    QVERIFY(page.boxed(kDayRow, col));
  }
  // On paper category 2 without a mark is "予" and the booked visit shows nothing.
  QCOMPARE(page.line(0, 30), "基幹システム更改|株式会社エービーシー|A|" + marks(30, {{10, "重"}, {12, "予"}}));
  QCOMPARE(page.line(1, 30), "基幹システム更改|株式会社エービーシー|A|" + marks(30, {{10, "商"}}));
  QCOMPARE(page.line(2, 30), "保守契約の更新|長い名前の取引先株式会社|-|" + marks(30, {{29, "商"}}));
  QCOMPARE(page.line(3, 30), "閉店商事の案件|閉店商事|-|" + marks(30, {{19, "商"}}));
  QCOMPARE(page.line(4, 30), "新規案件|新規商事|-|" + marks(30, {{24, "商"}}));
  QCOMPARE(page.line(5, 30), "|||" + QString(29, u','));
  for (int n = 0; n < 5; ++n)
    for (int i = 0; i < 30; ++i) QVERIFY(page.boxed(kDetail + n, kFirstDay + i));
  for (int c = 0; c < 3; ++c) {
    QVERIFY(page.rule(kDetail + 4, c, Bottom));
    QCOMPARE(book.style(book.sheets[0].cell(kDetail + 3 - 1, c).style).bottom.line, XlLine::Hair);
  }

  // The department and the staff member head the page when given.
  XlsReport again(env.ctx());
  print(env, again, "営業部", "営業 太郎", 1, kTaro);
  const XlWorkbook& book2 = again.book().book();
  const Page p2(book2, book2.sheets[0], 0);
  QCOMPARE(p2.text(bumon.y(), bumon.x()), "部門名：営業部");
  QCOMPARE(p2.text(tanto.y(), tanto.x()), "担当名：営業 太郎");
  QCOMPARE(p2.line(0, 30), "基幹システム更改|株式会社エービーシー|A|" + marks(30, {{10, "重"}, {12, "予"}}));
  QCOMPARE(p2.line(1, 30), "保守契約の更新|長い名前の取引先株式会社|-|" + marks(30, {{29, "商"}}));
}

void tst_AZPlanPrint::pages_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("pages");
  QTest::newRow("50 lines, one page") << 50 << 1;
  QTest::newRow("51 lines, two pages") << 51 << 2;
}

// Each line is its own deal, 100 + i, with one entry on 12/01 (index 10) and no times.
void tst_AZPlanPrint::pages() {
  QFETCH(int, lines);
  QFETCH(int, pages);
  Env env;
  env.db->execute("DELETE FROM T_DR");
  for (int i = 0; i < lines; ++i) {
    env.db->execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (?, ?, 2, 1, 0)",
                    {100 + i, QStringLiteral("案件%1").arg(100 + i)});
    put(*env.db, {.drymd = "20261201", .drseq = i + 1, .csno = 1, .akno = 100 + i});
  }
  XlsReport xls(env.ctx());
  QCOMPARE(print(env, xls, "営業部", QString(), 1, 0), pages);
  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets[0].rowBreaks.size() + 1, pages);
  const Page first(book, book.sheets[0], 0);
  QCOMPARE(first.line(49, 30), "案件149|株式会社エービーシー|A|" + marks(30, {{10, "商"}}));
  for (int c = 0; c < 3; ++c) QVERIFY(first.rule(kDetail + 49, c, Bottom));
  if (pages == 2) {
    // The header on every page; the page's one line closed by its bottom rule.
    const Page second(book, book.sheets[0], 1);
    // Page two repeats the whole header: month label, day numbers and department.
    QCOMPARE(second.text(kDayRow - 1, kFirstDay), "11月");
    QCOMPARE(second.text(kDayRow, kFirstDay + 29), "20");
    QVERIFY(second.boxed(kDayRow, kFirstDay + 29));
    QVERIFY(second.text(3, 0).startsWith("部門名：営業部"));
    QCOMPARE(second.line(0, 30), "案件150|株式会社エービーシー|A|" + marks(30, {{10, "商"}}));
    for (int c = 0; c < 3; ++c) QVERIFY(second.rule(kDetail, c, Bottom));
    QCOMPARE(second.line(1, 30), "|||" + QString(29, u','));
    QCOMPARE(pdfWrittenAsDrawn(ReportRenderer(book), testOutputPath("ReportPL_two_pages.pdf")), QString());
  }
}

// With no entries the print opens no preview, shows no message and writes no log line.
void tst_AZPlanPrint::noLinesShowsNothing() {
  Env env;
  env.db->execute("DELETE FROM T_DR");
  XlsReport xls(env.ctx());
  PNX_AZPlanPrint(env.ctx(), xls, QString(), QString(), QDate(2026, 12, 14),
                  mdlGetSQL_AZPlan(PlanFilter::forUser(env.ctx(), QDate(2026, 12, 14), 0, 0)));
  QVERIFY(env.p.dialogs.dialogsShown.isEmpty());
  QVERIFY(env.p.presenter.shown.isEmpty());
  QCOMPARE(env.p.logLines().filter("帳票を出力しました。").size(), 0);
}

QTEST_MAIN(tst_AZPlanPrint)
#include "tst_AZPlanPrint.moc"
