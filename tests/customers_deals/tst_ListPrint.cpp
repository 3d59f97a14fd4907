/*
 * Tests the printing of the customer list and the deal list into a workbook built from the
 * templates in the program's xlt directory. They cover the template markers, the filled cells and
 * rules, where the page breaks fall, that an empty result shows nothing, and the status-bar
 * progress. Env seeds the fixture rows and logs in. Before each print it queues one expected
 * preview dialog, then checks that the dialog was used and that no unexpected message came. The
 * filled first sheet is then read through Page, which turns page-relative rows into sheet rows
 * using the sheet's row breaks.
 */
#include <QDialog>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTest>

#include "PdfTextCheck.h"
#include "CustomerFixture.h"
#include "customers_deals/CustomerListQuery.h"
#include "customers_deals/DealList.h"
#include "customers_deals/ListPrint.h"
#include "customers_deals/ScreenParts.h"
#include "platform/report/ReportBook.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/xl/Workbook.h"
#include "shell/XlsReport.h"

using namespace csfix;

namespace {

// Every column marker sits on this row, so line n of a page is page row kLine + n.
constexpr int kLine = 3;  // the templates' detail row
constexpr int kCols = 7;  // of the customer list
// Columns of the deal list, from the "no" marker to the "lvymd" marker.
constexpr int kAKCols = 11;

// Filled in by the expected dialog's callback; pages stays 0 unless the dialog is a ReportPreview.
struct Preview {
  QString title;
  int pages = 0;
};

// One page of the filled sheet.
class Page {
 public:
  // Page 0 starts at sheet row 0 and page k at rowBreaks[k - 1], so page must not exceed
  // rowBreaks.size(). The page keeps references, so the workbook must outlive it.
  Page(const XlWorkbook& book, int page, int cols = kCols)
      : m_book(book), m_sheet(book.sheets[0]), m_top(page == 0 ? 0 : m_sheet.rowBreaks[page - 1]), m_cols(cols) {}
  // A cell of the page, row from 1, column from 0.
  QString text(int row, int col) const { return m_sheet.value(m_top + row - 1, col).toString(); }
  // Line n (from 0): the cells joined by "|".
  QString line(int n) const {
    QStringList cells;
    for (int c = 0; c < m_cols; ++c) cells << text(kLine + n, c);
    return cells.join(u'|');
  }
  // The columns of page row `row` with a thin rule under them (the lines between have hair rules), as digits.
  QString rulesUnder(int row) const {
    // Column numbers are appended without separators, so the eleven deal columns read
    // "012345678910".
    QString out;
    for (int c = 0; c < m_cols; ++c)
      if (m_book.style(m_sheet.cell(m_top + row - 1, c).style).bottom.line == XlLine::Thin) out += QString::number(c);
    return out;
  }

 private:
  // References into the workbook, not copies.
  const XlWorkbook& m_book;
  const XlSheet& m_sheet;
  int m_top;
  int m_cols;
};

// Each test builds its own Env, so every test starts from freshly seeded rows, logged in as kTaro.
struct Env {
  TestProgram p;
  Env() {
    addRows(p.connect());
    p.loginAs(kTaro);
    settings(p, 1);
    // Points the templates' server setting at the same xlt directory that the marker tests open
    // directly.
    p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
  }
  // Prints the deals of the filter; the preview is answered into `preview`.
  void printDeals(XlsReport& xls, const QString& bumon, const DealListFilter& f, Preview& preview) {
    // Queued before the print so the modal preview is answered at once; pending() == 0 afterwards
    // proves it was shown.
    p.dialogs.expectDialog([&preview](QDialog& d) {
      preview.title = d.windowTitle();
      if (auto* r = qobject_cast<ReportPreview*>(&d)) preview.pages = r->pageCount();
    });
    QVERIFY(PNX_AKPrint(*p.ctx, xls, bumon, mdlGetSQL_AK(*p.ctx, f)));
    QCOMPARE(p.dialogs.pending(), 0);
    QVERIFY(p.presenter.unexpected.isEmpty());
  }
  // Prints the customers of the filter; the preview is answered into `preview`.
  void print(XlsReport& xls, bool staffSelected, const CustomerListFilter& f, Preview& preview) {
    // Same capture as printDeals, for the customer list.
    p.dialogs.expectDialog([&preview](QDialog& d) {
      preview.title = d.windowTitle();
      if (auto* r = qobject_cast<ReportPreview*>(&d)) preview.pages = r->pageCount();
    });
    QVERIFY(PNX_CSPrint(*p.ctx, xls, staffSelected, mdlGetSQL_CS(*p.ctx, f)));
    QCOMPARE(p.dialogs.pending(), 0);
    QVERIFY(p.presenter.unexpected.isEmpty());
  }
};

}  // namespace

class tst_ListPrint : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every test function and gives Qt a writable runtime directory in the temp path.
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void templateMarkers();
  void cells_data();
  void cells();
  void pages_data();
  void pages();
  void noRowsShowsNothing();
  void dealTemplateMarkers();
  void dealCells_data();
  void dealCells();
  void dealPages_data();
  void dealPages();
  void noDealsShowNothing();
  void progressIsShownAndPaintedSparingly();
  void progressEndsAsThePreviewOpens();
};

void tst_ListPrint::templateMarkers() {
  ReportBook b;
  b.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportCS.xlsx");
  const QHash<QString, QPoint> m = b.markers("ReportCS");
  const QStringList names = {"no", "csname", "csnamer", "yubinno", "address1", "telno", "rank"};
  // Marker names are listed in column order; each must lie on the detail row in its own column.
  for (int c = 0; c < kCols; ++c) QCOMPARE(m.value(names[c]), QPoint(c, kLine));
  QVERIFY(m.contains("tanto"));
  // The page spans the header rows plus kCSPrintLines detail lines, ending at row kLine +
  // kCSPrintLines - 1.
  QCOMPARE(b.pageRows("ReportCS"), kLine + kCSPrintLines - 1);
}

// The lines of the fixture's customers; the header names the first customer's staff member
// only when the list has a staff member selected.
void tst_ListPrint::cells_data() {
  QTest::addColumn<bool>("staffSelected");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QString>("header");
  QTest::newRow("no staff selected") << false << 0 << "";
  QTest::newRow("staff selected") << true << kHanako << "担当者: 営業 花子";
}

void tst_ListPrint::cells() {
  QFETCH(bool, staffSelected);
  QFETCH(int, tnno);
  QFETCH(QString, header);
  Env env;
  env.p.connect().execute(
      "UPDATE M_CS SET POSTNO = '100-0001', ADDRESS1 = '東京都千代田区千代田1-1', ADDRESS2 = NULL WHERE CSNO = 3");
  env.p.connect().execute("UPDATE M_CS SET ADDRESS1 = '大阪市', ADDRESS2 = '北区1-2' WHERE CSNO = 10");
  XlsReport xls(*env.p.ctx);
  Preview preview;
  CustomerListFilter f;
  // A department is set only together with a staff member; tnno 0 leaves both unfiltered.
  f.bmno = tnno ? 1 : 0;
  f.tnno = tnno;
  env.print(xls, staffSelected, f, preview);
  QCOMPARE(preview.title, "顧客一覧プレビュー");
  QCOMPARE(preview.pages, 1);
  QCOMPARE(xls.Option().SaveName, "20261214_顧客一覧");
  QCOMPARE(env.p.logLines().filter("顧客一覧帳票を出力しました。").size(), 1);
  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets[0].name, "顧客一覧");
  const Page page(book, 0);
  QCOMPARE(page.text(1, 3), header);
  QStringList expected;
  if (tnno)
    expected = {"3|O'Reilly商会||100-0001|東京都千代田区千代田1-1 ||C", "10|株式会社花子商店|||大阪市 北区1-2||B"};
  else
    expected = {"1|株式会社エービーシー|ABC商事|| |03-1111-2222|A", "2|東京精機株式会社||| |03-3333-4444|B",
                "3|O'Reilly商会||100-0001|東京都千代田区千代田1-1 ||C", "4|田中物産||| ||D", "5|無担当商店||| ||-",
                "6|ランクなし工業||| ||-", "8|退職者の顧客||| ||B", "9|大阪の顧客||| ||A",
                "10|株式会社花子商店|||大阪市 北区1-2||B"};
  for (int n = 0; n < expected.size(); ++n) QCOMPARE(page.line(n), expected[n]);
  // The row after the last customer stays blank.
  QCOMPARE(page.line(expected.size()), "||||||");
  // Only the last filled line carries a thin rule under all seven columns.
  QCOMPARE(page.rulesUnder(kLine + int(expected.size()) - 1), "0123456");
}

// A full page ends the sheet's first page; one more customer opens a second one.
void tst_ListPrint::pages_data() {
  QTest::addColumn<int>("customers");
  QTest::addColumn<int>("pages");
  // The rows rely on kCSPrintLines being 45, as the checks on line kCSPrintLines - 1 show.
  QTest::newRow("45, one page") << 45 << 1;
  QTest::newRow("46, two pages") << 46 << 2;
}

void tst_ListPrint::pages() {
  QFETCH(int, customers);
  QFETCH(int, pages);
  Env env;
  Db& db = env.p.connect();
  db.execute("DELETE FROM M_CS");
  // Rank comes from i % 5: customer 1 gets 1, shown "A", and customer 45 gets 0, shown "-";
  // customer 46 again gets "A".
  for (int i = 1; i <= customers; ++i) customer(db, i, QStringLiteral("顧客%1").arg(i), kTaro, i % 5);
  XlsReport xls(*env.p.ctx);
  Preview preview;
  CustomerListFilter f;
  f.bmno = 1;
  f.tnno = kTaro;
  env.print(xls, true, f, preview);
  const XlWorkbook& book = xls.book().book();
  // The sheet has one row break fewer than it has pages.
  QCOMPARE(book.sheets[0].rowBreaks.size() + 1, pages);
  QCOMPARE(preview.pages, pages);
  const Page first(book, 0);
  QCOMPARE(first.text(1, 3), "担当者: 営業 太郎");
  QCOMPARE(first.line(0), "1|顧客1||| ||A");
  QCOMPARE(first.line(kCSPrintLines - 1), "45|顧客45||| ||-");
  QCOMPARE(first.rulesUnder(kLine + kCSPrintLines - 1), "0123456");
  // The line above a full page's last line has no thin rule, so a page-end rule is drawn only
  // once.
  QCOMPARE(first.rulesUnder(kLine + kCSPrintLines - 2), "");
  if (pages == 2) {
    const Page second(book, 1);
    QCOMPARE(second.text(1, 3), "担当者: 営業 太郎");
    QCOMPARE(second.line(0), "46|顧客46||| ||A");
    QCOMPARE(second.rulesUnder(kLine), "0123456");
    QCOMPARE(second.line(1), "||||||");
    // An empty string means the PDF text matched what the renderer drew.
    QCOMPARE(pdfWrittenAsDrawn(ReportRenderer(book), testOutputPath("ReportCS_46.pdf")), QString());
  }
}

void tst_ListPrint::noRowsShowsNothing() {
  Env env;
  XlsReport xls(*env.p.ctx);
  CustomerListFilter f;
  f.name = QStringLiteral("存在しない顧客");
  // With no rows the print still reports success, but it shows no dialog or message and writes no
  // log line.
  QVERIFY(PNX_CSPrint(*env.p.ctx, xls, false, mdlGetSQL_CS(*env.p.ctx, f)));
  QCOMPARE(env.p.dialogs.dialogsShown.size(), 0);
  QVERIFY(env.p.presenter.shown.isEmpty());
  QCOMPARE(env.p.logLines().filter("帳票を出力しました").size(), 0);
}

void tst_ListPrint::dealTemplateMarkers() {
  ReportBook b;
  b.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportAK.xlsx");
  const QHash<QString, QPoint> m = b.markers("ReportAK");
  const QStringList names = {"no",    "ankenname", "tantoname", "csname", "jcymd", "urymd",
                             "kd",    "kdo",       "uriage",    "arari",  "lvymd"};
  // Same check as for the customer template, over the eleven deal columns.
  for (int c = 0; c < kAKCols; ++c) QCOMPARE(m.value(names[c]), QPoint(c, kLine));
  QVERIFY(m.contains("tanto"));
  QCOMPARE(b.pageRows("ReportAK"), kLine + kAKPrintLines - 1);
}

// The cells' formats and the header with and without a department.
void tst_ListPrint::dealCells_data() {
  QTest::addColumn<QString>("bumon");
  QTest::addColumn<QString>("header");
  QTest::newRow("no department") << "" << "部門名: 全て";
  QTest::newRow("a department") << "営業部" << "部門名: 営業部";
}

void tst_ListPrint::dealCells() {
  QFETCH(QString, bumon);
  QFETCH(QString, header);
  Env env;
  Db& db = env.p.connect();
  db.execute("DELETE FROM M_AK");
  // The dates are expected to print blank for "20240230" (no such day) and for the seven-digit
  // "2024061", and as 2024/06/15 for "20240615".
  deal(db, 1, "A案件", kTaro, 1, "202405", "2024", 255, "20240230");
  deal(db, 2, "B案件", kHanako, 3, "202406", "202412", 4, "20240615");
  deal(db, 3, "C案件", kTaro, 2, {}, {}, -1, "2024061");
  db.execute("UPDATE M_AK SET KAKUDO_OLD = 2 WHERE AKNO = 2");
  db.execute("UPDATE M_AK SET AKESSEQ = 1 WHERE AKNO IN (1, 3)");
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, URIAGE, ARARI) VALUES (1, 1, 1234567, 0)");
  // Amounts are rounded for printing: 123456789012.5 prints as "123,456,789,013" and -1500.4 as
  // "-1,500".
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, URIAGE, ARARI) VALUES (3, 1, 123456789012.5, -1500.4)");
  XlsReport xls(*env.p.ctx);
  Preview preview;
  env.printDeals(xls, bumon, DealListFilter{}, preview);
  QCOMPARE(preview.title, "案件一覧プレビュー");
  QCOMPARE(preview.pages, 1);
  QCOMPARE(xls.Option().SaveName, "20261214_案件一覧");
  QCOMPARE(env.p.logLines().filter("案件一覧帳票を出力しました。").size(), 1);
  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets[0].name, "案件一覧");
  const Page page(book, 0, kAKCols);
  QCOMPARE(page.text(1, 4), header);
  QCOMPARE(page.line(0), "1|A案件|営業 太郎|株式会社エービーシー|2024/05||NG|-|1,234,567|0|");
  QCOMPARE(page.line(1), "2|B案件|営業 花子|O'Reilly商会|2024/06|2024/12|A|C|||2024/06/15");
  QCOMPARE(page.line(2), "3|C案件|営業 太郎|東京精機株式会社|||-|-|123,456,789,013|-1,500|");
  // The last of the three deals carries the thin rule under all eleven columns.
  QCOMPARE(page.rulesUnder(kLine + 2), "012345678910");
}

void tst_ListPrint::dealPages_data() {
  QTest::addColumn<int>("deals");
  QTest::addColumn<int>("pages");
  // These rows rely on kAKPrintLines being 40 deals per page.
  QTest::newRow("40, one page") << 40 << 1;
  QTest::newRow("41, two pages") << 41 << 2;
}

void tst_ListPrint::dealPages() {
  QFETCH(int, deals);
  QFETCH(int, pages);
  Env env;
  Db& db = env.p.connect();
  db.execute("DELETE FROM M_AK");
  for (int i = 1; i <= deals; ++i) deal(db, i, QStringLiteral("案件%1").arg(i), kTaro, 1, "202612", {}, 4);
  XlsReport xls(*env.p.ctx);
  Preview preview;
  env.printDeals(xls, QStringLiteral("営業部"), DealListFilter{}, preview);
  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets[0].rowBreaks.size() + 1, pages);
  QCOMPARE(preview.pages, pages);
  const Page first(book, 0, kAKCols);
  QCOMPARE(first.line(kAKPrintLines - 1), "40|案件40|営業 太郎|株式会社エービーシー|2026/12||A|-|||");
  QCOMPARE(first.rulesUnder(kLine + kAKPrintLines - 1), "012345678910");
  QCOMPARE(first.rulesUnder(kLine + kAKPrintLines - 2), "");
  if (pages == 2) {
    const Page second(book, 1, kAKCols);
    // The department header repeats on the second page.
    QCOMPARE(second.text(1, 4), "部門名: 営業部");
    QCOMPARE(second.line(0), "41|案件41|営業 太郎|株式会社エービーシー|2026/12||A|-|||");
    QCOMPARE(second.rulesUnder(kLine), "012345678910");
    // An empty deal line is ten bars, one fewer than the column count.
    QCOMPARE(second.line(1), "||||||||||");
    QCOMPARE(pdfWrittenAsDrawn(ReportRenderer(book), testOutputPath("ReportAK_41.pdf")), QString());
  }
}

void tst_ListPrint::noDealsShowNothing() {
  Env env;
  XlsReport xls(*env.p.ctx);
  DealListFilter f;
  f.csName = QStringLiteral("存在しない顧客");
  // An empty deal result behaves like an empty customer result.
  QVERIFY(PNX_AKPrint(*env.p.ctx, xls, QString(), mdlGetSQL_AK(*env.p.ctx, f)));
  QCOMPARE(env.p.dialogs.dialogsShown.size(), 0);
  QVERIFY(env.p.presenter.shown.isEmpty());
  QCOMPARE(env.p.logLines().filter("帳票を出力しました").size(), 0);
}

// The status bar follows every page of a long print, but is painted only now and then: at once
// for the first page, then at most every tenth of a second.
void tst_ListPrint::progressIsShownAndPaintedSparingly() {
  QStatusBar bar;
  bar.resize(400, 24);
  bar.show();
  QVERIFY(QTest::qWaitForWindowExposed(&bar));
  // Counts the paint events the bar receives; it returns false so painting still happens.
  struct Paints : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++n;
      return false;
    }
  } paints;
  bar.installEventFilter(&paints);
  // 29990 rows at 40 per page come to 749.75, so 750 pages; the final message confirms that total.
  const auto progress = screen_parts::printProgress(&bar, 29990, 40);
  QElapsedTimer t;
  t.start();
  progress(1);
  // The first page is painted immediately, before any time has passed.
  QCOMPARE(paints.n, 1);
  // The remaining 749 pages arrive in a tight loop, far faster than the paint interval.
  for (int page = 2; page <= 750; ++page) progress(page);
  const qint64 ms = t.elapsed();
  QCOMPARE(bar.currentMessage(), QStringLiteral("帳票を作成しています。（750 / 750 ページ）"));
  // Allows one paint per 100 ms elapsed, plus the first page's paint and one more.
  QVERIFY2(paints.n <= ms / 100 + 2, qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints.n).arg(ms)));
}

// The caller hears that the filling is over before the preview shows, so that its status bar
// says nothing of a print in progress while the user looks at the preview.
void tst_ListPrint::progressEndsAsThePreviewOpens() {
  Env env;
  Db& db = env.p.connect();
  db.execute("DELETE FROM M_CS");
  // One more customer than a page holds, so the print spans two pages.
  for (int i = 1; i <= kCSPrintLines + 1; ++i) customer(db, i, QStringLiteral("顧客%1").arg(i), kTaro, 1);
  XlsReport xls(*env.p.ctx);
  QStringList heard;
  env.p.dialogs.expectDialog([&](QDialog&) { heard << "preview"; });
  // The page callback receives the page count; the second callback fires when filling ends.
  QVERIFY(PNX_CSPrint(*env.p.ctx, xls, false, mdlGetSQL_CS(*env.p.ctx, CustomerListFilter{}),
                      [&](int pages) { heard << QStringLiteral("page %1").arg(pages); },
                      [&] { heard << "preview opens"; }));
  // Filling must end before the preview dialog appears.
  QCOMPARE(heard, (QStringList{"page 1", "preview opens", "preview"}));
}

QTEST_MAIN(tst_ListPrint)
#include "tst_ListPrint.moc"
