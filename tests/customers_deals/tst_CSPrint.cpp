/*
 * Tests printing the customer list into the ReportCS spreadsheet template. The tests check the
 * template's markers, the cells of each printed line, page breaks after kCSPrintLines lines, and
 * that an empty list prints nothing. Each test builds an Env and runs PNX_CSPrint on the statement
 * that mdlGetSQL_CS builds from a CustomerListFilter. It then reads the filled workbook through
 * Page, which turns page rows into sheet rows using the sheet's row breaks. The preview dialog is
 * answered by a handler registered before the print, which stores its title and page count in a
 * Preview.
 */
#include <QDialog>
#include <QTest>

#include "CustomerFixture.h"
#include "customers_deals/CustomerListQuery.h"
#include "customers_deals/ListPrint.h"
#include "platform/report/ReportBook.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/xl/Workbook.h"
#include "shell/XlsReport.h"

using namespace csfix;

namespace {

constexpr int kLine = 3;  // the template's detail row
// The columns no, csname, csnamer, yubinno, address1, telno and rank, at columns 0 to 6 in that
// order.
constexpr int kCols = 7;

// Filled by the dialog handler; pages stays 0 if the dialog shown is not a ReportPreview.
struct Preview {
  QString title;
  int pages = 0;
};

// One page of the filled sheet.
class Page {
 public:
  // Page 0 starts at sheet row 0 and page k at rowBreaks[k-1], so page row r is sheet row m_top +
  // r - 1; with a first break at 50, row 3 of page 1 is sheet row 52.
  Page(const XlWorkbook& book, int page)
      : m_book(book), m_sheet(book.sheets[0]), m_top(page == 0 ? 0 : m_sheet.rowBreaks[page - 1]) {}
  // A cell of the page, row from 1, column from 0.
  QString text(int row, int col) const { return m_sheet.value(m_top + row - 1, col).toString(); }
  // Line n (from 0): the seven cells joined by "|".
  QString line(int n) const {
    // A line with no customer joins seven empty cells into "||||||", which the tests use to show
    // that nothing follows the last customer.
    QStringList cells;
    for (int c = 0; c < kCols; ++c) cells << text(kLine + n, c);
    return cells.join(u'|');
  }
  // The columns of page row `row` with a thin rule under them (the lines between have hair rules), as digits.
  QString rulesUnder(int row) const {
    QString out;
    // "0123456" means all seven columns carry a thin bottom rule; "" means none do.
    for (int c = 0; c < kCols; ++c)
      if (m_book.style(m_sheet.cell(m_top + row - 1, c).style).bottom.line == XlLine::Thin) out += QString::number(c);
    return out;
  }

 private:
  // References into the XlsReport's book, so a Page must not outlive the report it was built from.
  const XlWorkbook& m_book;
  const XlSheet& m_sheet;
  int m_top;
};

struct Env {
  TestProgram p;
  // Loads the fixture rows, logs in as 営業 太郎 with reference mode 1 and an empty customer-name
  // option, and points SHEET^XLTSHEET at the template folder under PNX_PROGRAM_DIR.
  Env() {
    addRows(p.connect());
    p.loginAs(kTaro);
    settings(p, 1);
    p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
  }
  // Prints the customers of the filter; the preview is answered into `preview`.
  void print(XlsReport& xls, bool staffSelected, const CustomerListFilter& f, Preview& preview) {
    // Registered before the print so the preview opened during PNX_CSPrint is answered; pending()
    // at 0 afterwards shows that the expected dialog was consumed.
    p.dialogs.expectDialog([&preview](QDialog& d) {
      preview.title = d.windowTitle();
      if (auto* r = qobject_cast<ReportPreview*>(&d)) preview.pages = r->pageCount();
    });
    // A failing QVERIFY here returns only from print, so the calling test goes on and its later
    // checks fail as well.
    QVERIFY(PNX_CSPrint(*p.ctx, xls, staffSelected, mdlGetSQL_CS(*p.ctx, f)));
    QCOMPARE(p.dialogs.pending(), 0);
    QVERIFY(p.presenter.unexpected.isEmpty());
  }
};

}  // namespace

class tst_CSPrint : public QObject {
  Q_OBJECT
 private slots:
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void templateMarkers();
  void cells_data();
  void cells();
  void pages_data();
  void pages();
  void noRowsShowsNothing();
};

void tst_CSPrint::templateMarkers() {
  ReportBook b;
  b.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportCS.xlsx");
  const QHash<QString, QPoint> m = b.markers("ReportCS");
  const QStringList names = {"no", "csname", "csnamer", "yubinno", "address1", "telno", "rank"};
  for (int c = 0; c < kCols; ++c) QCOMPARE(m.value(names[c]), QPoint(c, kLine));
  QVERIFY(m.contains("tanto"));
  // The page holds rows up to the last detail line: with 45 lines this is 3 + 45 - 1 = 47.
  QCOMPARE(b.pageRows("ReportCS"), kLine + kCSPrintLines - 1);
}

// The lines of the fixture's customers; the header names the first customer's staff member
// only when the list has a staff member selected.
void tst_CSPrint::cells_data() {
  QTest::addColumn<bool>("staffSelected");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QString>("header");
  QTest::newRow("no staff selected") << false << 0 << "";
  QTest::newRow("staff selected") << true << kHanako << "担当者: 営業 花子";
}

void tst_CSPrint::cells() {
  QFETCH(bool, staffSelected);
  QFETCH(int, tnno);
  QFETCH(QString, header);
  Env env;
  // Customer 3 gets only ADDRESS1; the expected line still ends that cell with a blank, so the two
  // address parts are joined by a blank even when the second is Null.
  env.p.connect().execute(
      "UPDATE M_CS SET POSTNO = '100-0001', ADDRESS1 = '東京都千代田区千代田1-1', ADDRESS2 = NULL WHERE CSNO = 3");
  env.p.connect().execute("UPDATE M_CS SET ADDRESS1 = '大阪市', ADDRESS2 = '北区1-2' WHERE CSNO = 10");
  XlsReport xls(*env.p.ctx);
  Preview preview;
  CustomerListFilter f;
  // Hanako belongs to department 1, so the department is set only together with her.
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
  // The header cell sits at page row 1, column 3, and stays empty when no staff member is
  // selected.
  QCOMPARE(page.text(1, 3), header);
  QStringList expected;
  // Customer 7 (deleted) is missing; ranks 1 to 4 print as A to D, and rank 0 or Null prints as
  // "-".
  if (tnno)
    expected = {"3|O'Reilly商会||100-0001|東京都千代田区千代田1-1 ||C", "10|株式会社花子商店|||大阪市 北区1-2||B"};
  else
    expected = {"1|株式会社エービーシー|ABC商事|| |03-1111-2222|A", "2|東京精機株式会社||| |03-3333-4444|B",
                "3|O'Reilly商会||100-0001|東京都千代田区千代田1-1 ||C", "4|田中物産||| ||D", "5|無担当商店||| ||-",
                "6|ランクなし工業||| ||-", "8|退職者の顧客||| ||B", "9|大阪の顧客||| ||A",
                "10|株式会社花子商店|||大阪市 北区1-2||B"};
  for (int n = 0; n < expected.size(); ++n) QCOMPARE(page.line(n), expected[n]);
  QCOMPARE(page.line(expected.size()), "||||||");
  // Only the last printed line has a thin rule under every column.
  QCOMPARE(page.rulesUnder(kLine + int(expected.size()) - 1), "0123456");
}

// A full page ends the sheet's first page; one more customer opens a second one.
void tst_CSPrint::pages_data() {
  QTest::addColumn<int>("customers");
  QTest::addColumn<int>("pages");
  // 45 customers exactly fill one page; the 46th opens a second.
  QTest::newRow("45, one page") << 45 << 1;
  QTest::newRow("46, two pages") << 46 << 2;
}

void tst_CSPrint::pages() {
  QFETCH(int, customers);
  QFETCH(int, pages);
  Env env;
  Db& db = env.p.connect();
  db.execute("DELETE FROM M_CS");
  // Ranks cycle through i % 5, so customer 45 has rank 0 ("-") and customer 46 rank 1 ("A").
  for (int i = 1; i <= customers; ++i) customer(db, i, QStringLiteral("顧客%1").arg(i), kTaro, i % 5);
  XlsReport xls(*env.p.ctx);
  Preview preview;
  CustomerListFilter f;
  f.bmno = 1;
  f.tnno = kTaro;
  env.print(xls, true, f, preview);
  const XlWorkbook& book = xls.book().book();
  // Each row break starts a further page.
  QCOMPARE(book.sheets[0].rowBreaks.size() + 1, pages);
  QCOMPARE(preview.pages, pages);
  const Page first(book, 0);
  QCOMPARE(first.text(1, 3), "担当者: 営業 太郎");
  QCOMPARE(first.line(0), "1|顧客1||| ||A");
  QCOMPARE(first.line(kCSPrintLines - 1), "45|顧客45||| ||-");
  QCOMPARE(first.rulesUnder(kLine + kCSPrintLines - 1), "0123456");
  // The line above the last one on a full page has no thin rule.
  QCOMPARE(first.rulesUnder(kLine + kCSPrintLines - 2), "");
  if (pages == 2) {
    const Page second(book, 1);
    QCOMPARE(second.text(1, 3), "担当者: 営業 太郎");
    // The second page repeats the staff header and holds only customer 46, with the closing rule
    // under it.
    QCOMPARE(second.line(0), "46|顧客46||| ||A");
    QCOMPARE(second.rulesUnder(kLine), "0123456");
    QCOMPARE(second.line(1), "||||||");
    // Writes the two-page report as a PDF to the test output; only the write's success is checked.
    QVERIFY(ReportRenderer(book).writePdf(testOutputPath("ReportCS_46.pdf")));
  }
}

// A filter that matches no customer still returns true, but shows no dialog, shows no message and
// writes no log line.
void tst_CSPrint::noRowsShowsNothing() {
  Env env;
  XlsReport xls(*env.p.ctx);
  CustomerListFilter f;
  f.name = QStringLiteral("存在しない顧客");
  QVERIFY(PNX_CSPrint(*env.p.ctx, xls, false, mdlGetSQL_CS(*env.p.ctx, f)));
  QCOMPARE(env.p.dialogs.dialogsShown.size(), 0);
  QVERIFY(env.p.presenter.shown.isEmpty());
  QCOMPARE(env.p.logLines().filter("帳票を出力しました").size(), 0);
}

QTEST_MAIN(tst_CSPrint)
#include "tst_CSPrint.moc"
