/*
 * Exercises ReportBook's template filling on the sample workbook: init() reopens the template
 * before each test, which then calls beginSheet, writes through cell(marker, columnOffset,
 * rowOffset) or pos(column, row), optionally brackets pages with startPage/nextPage, calls
 * endSheet, and inspects the resulting XlWorkbook. The addressing is mixed: markers and pos use
 * zero-based columns and one-based rows counted from the current page's top, while XlSheet::value
 * and cell take a zero-based row, then column; for example pos(5, 25) is value(24, 5). Each
 * started page begins 25 sheet rows below the previous one unless rowCopy has grown it. Misuse
 * throws ReportError, whose message the error test inspects.
 */
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "TestProgram.h"
#include "platform/report/ReportBook.h"
#include "platform/xl/Xlsx.h"

// The template filling of the report layer, on the sample template
// (resources/templates/ReportSample.json): header markers **Bumon (A2) and **Hiduke (D2),
// a heading row 3, detail markers on row 4 (**No **Name **Busho **Naiyou **Jikan **Biko,
// columns A-F), a page of 25 rows, and **Page in F25.
class tst_ReportBook : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void templateMarkersAndPageHeight();
  void markersMatchInAnyCase_data();
  void markersMatchInAnyCase();
  void offsetsMoveByWholeCellsOfThePage();
  void errorsSayWhatIsWrong_data();
  void errorsSayWhatIsWrong();
  void writesBeforeAPageStartBelongToEveryPage();
  void writesBetweenPagesReachEveryPage();
  void sheetWithoutStartedPageHasOnePage();
  void pagesStackWithBreaksAndGrowPastTheTemplate();
  void rowCopyTakesTheCurrentRowWithValuesAndStyles();
  void rulesAndAlignment();
  void removingALineRemovesTheNeighboursToo();
  void unwrittenMarkersAreBlank();
  void sheetNames_data();
  void sheetNames();
  void sheetsGetCleanUniqueNames();
  void emptyBook();
  void picturesGoToTheirPage();
  void filledBookSurvivesSaveAndRead();

 private:
  QString sample() const;
  const XlSheet& only(ReportBook& b);
  ReportBook m_book;
  QTemporaryDir m_dir;
};

QString tst_ReportBook::sample() const {
  // If PNX_PROGRAM_DIR is unset, the empty value leaves the path as "/xlt/ReportSample.xlsx".
  return qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt/ReportSample.xlsx");
}

const XlSheet& tst_ReportBook::only(ReportBook& b) {
  const XlWorkbook& book = b.book();
  // qFatal aborts the whole run rather than failing one test, since a reference must be returned.
  if (book.sheets.size() != 1) qFatal("expected one sheet, got %d", int(book.sheets.size()));
  return book.sheets[0];
}

void tst_ReportBook::init() {
  // A fresh ReportBook keeps sheets and open pages from the previous test out of this one.
  m_book = ReportBook();
  m_book.open(sample());
}

void tst_ReportBook::templateMarkersAndPageHeight() {
  // Markers are keyed in lower case and give QPoint(column, one-based row): **Hiduke in D2 is (3,
  // 2). The nine are two header markers, six detail markers and **Page.
  const auto markers = m_book.markers(QStringLiteral("ReportSample"));
  QCOMPARE(markers.value(QStringLiteral("hiduke")), QPoint(3, 2));
  QCOMPARE(markers.value(QStringLiteral("no")), QPoint(0, 4));
  QCOMPARE(markers.value(QStringLiteral("biko")), QPoint(5, 4));
  QCOMPARE(markers.size(), 9);
  // The sheet name is also matched without regard to case.
  QCOMPARE(m_book.pageRows(QStringLiteral("reportsample")), 25);
}

void tst_ReportBook::markersMatchInAnyCase_data() {
  QTest::addColumn<QString>("marker");
  QTest::newRow("as in the template") << "**Hiduke";
  QTest::newRow("lower") << "**hiduke";
  QTest::newRow("upper") << "**HIDUKE";
  QTest::newRow("blanks around") << " **hIDUKE ";
}

void tst_ReportBook::markersMatchInAnyCase() {
  QFETCH(QString, marker);
  m_book.beginSheet(QStringLiteral("REPORTSAMPLE"));
  // **Hiduke resolves to D2, which is value(1, 3).
  m_book.setValue(m_book.cell(marker), QStringLiteral("2026年12月14日"));
  QCOMPARE(only(m_book).value(1, 3).toString(), QStringLiteral("2026年12月14日"));
}

void tst_ReportBook::offsetsMoveByWholeCellsOfThePage() {
  m_book.beginSheet(QStringLiteral("ReportSample"));
  m_book.startPage();
  // **Name is B4, and five rows down is B9, which is value(8, 1).
  m_book.setValue(m_book.cell(QStringLiteral("**Name"), 0, 5), QStringLiteral("六行下"));
  // Two columns right and one row down from B4 is D5, value(4, 3); the int is stored as a double.
  m_book.setValue(m_book.cell(QStringLiteral("**Name"), 2, 1), 42);
  // Negative offsets reach the heading above the marker.
  m_book.setValue(m_book.cell(QStringLiteral("**Naiyou"), -1, -1), QStringLiteral("部署"));
  // F25 is the last row of the first page.
  m_book.setValue(m_book.pos(5, 25), QStringLiteral("1/1"));
  m_book.nextPage();
  m_book.startPage();
  m_book.setValue(m_book.cell(QStringLiteral("**Name"), 0, 5), QStringLiteral("二頁目"));
  m_book.endSheet();
  const XlSheet& s = only(m_book);
  QCOMPARE(s.value(8, 1).toString(), QStringLiteral("六行下"));
  QCOMPARE(s.value(4, 3).toDouble(), 42.0);
  QCOMPARE(s.value(4, 3).typeId(), QMetaType::Double);
  QCOMPARE(s.value(2, 2).toString(), QStringLiteral("部署"));
  QCOMPARE(s.value(24, 5).toString(), QStringLiteral("1/1"));
  // The second page's row 9 is sheet row 25 + 9.
  QCOMPARE(s.value(25 + 8, 1).toString(), QStringLiteral("二頁目"));
  // D5 of the second page (sheet row 29) was never written, so the 42 stayed on page one.
  QVERIFY(!s.value(25 + 4, 3).isValid());
}

void tst_ReportBook::errorsSayWhatIsWrong_data() {
  QTest::addColumn<int>("what");
  QTest::addColumn<QString>("text");
  // "what" selects the switch case; the message need only contain the text.
  QTest::newRow("unknown marker") << 0 << "マーカー \"**Nothing\" がありません";
  QTest::newRow("missing sheet") << 1 << "シート \"ReportXX\" がありません";
  QTest::newRow("missing template") << 2 << "帳票テンプレートが見つかりません";
  QTest::newRow("row 0") << 3 << "シートの外";
  QTest::newRow("offset above the sheet") << 4 << "シートの外";
  QTest::newRow("cell before Begin") << 5 << "シートが始まっていません";
  QTest::newRow("broken template") << 6 << "帳票テンプレートを読めません";
}

void tst_ReportBook::errorsSayWhatIsWrong() {
  QFETCH(int, what);
  QFETCH(QString, text);
  try {
    // Every case must throw ReportError before reaching QFAIL.
    switch (what) {
      case 0:
        m_book.beginSheet(QStringLiteral("ReportSample"));
        m_book.cell(QStringLiteral("**Nothing"));
        break;
      case 1: m_book.beginSheet(QStringLiteral("ReportXX")); break;
      case 2: m_book.open(m_dir.filePath(QStringLiteral("ReportNone.xlsx"))); break;
      case 3:
        m_book.beginSheet(QStringLiteral("ReportSample"));
        // Rows are one-based, so row 0 lies outside the sheet.
        m_book.pos(0, 0);
        break;
      case 4:
        m_book.beginSheet(QStringLiteral("ReportSample"));
        // **Hiduke is in row 2, so three rows up is row -1.
        m_book.cell(QStringLiteral("**Hiduke"), 0, -3);
        break;
      // The template is open but beginSheet was never called.
      case 5: m_book.cell(QStringLiteral("**Hiduke")); break;
      case 6: {
        QFile f(m_dir.filePath(QStringLiteral("Broken.xlsx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file starts with "PK", like a zip archive, but is not one.
        f.write("PK no zip");
        f.close();
        m_book.open(f.fileName());
        break;
      }
    }
    QFAIL("no error");
  } catch (const ReportError& e) {
    // what() is read as UTF-8, since the messages are Japanese.
    const QString said = QString::fromUtf8(e.what());
    QVERIFY2(said.contains(text), qPrintable(said));
  }
}

void tst_ReportBook::writesBeforeAPageStartBelongToEveryPage() {
  m_book.beginSheet(QStringLiteral("ReportSample"));
  // Written before any startPage, so the value appears on all three pages at sheet row 25p+1.
  m_book.setValue(m_book.cell(QStringLiteral("**Hiduke")), QStringLiteral("12月14日"));
  for (int p = 0; p < 3; ++p) {
    m_book.startPage();
    // **Page is F25, so page p's value lands in value(25p+24, 5).
    m_book.setValue(m_book.cell(QStringLiteral("**Page")), QStringLiteral("%1 / 3").arg(p + 1));
    m_book.nextPage();
  }
  m_book.endSheet();
  const XlSheet& s = only(m_book);
  for (int p = 0; p < 3; ++p) {
    QCOMPARE(s.value(25 * p + 1, 3).toString(), QStringLiteral("12月14日"));
    QCOMPARE(s.value(25 * p + 24, 5).toString(), QStringLiteral("%1 / 3").arg(p + 1));
  }
}

void tst_ReportBook::writesBetweenPagesReachEveryPage() {
  // A list whose last page was full: the closing rule is drawn after Next, with no page open.
  m_book.beginSheet(QStringLiteral("ReportSample"));
  m_book.startPage();
  // B4 is value(3, 1) on the first page and value(28, 1) on the second.
  m_book.setValue(m_book.pos(1, 4), QStringLiteral("一"));
  m_book.nextPage();
  m_book.startPage();
  m_book.setValue(m_book.pos(1, 4), QStringLiteral("二"));
  m_book.nextPage();
  // Row 23 (value row 22) gets a bottom rule across A to F on both pages; the check looks at
  // column D.
  m_book.setLine(m_book.pos(0, 23, 5, 23), ReportSide::Bottom, ReportRule::Thin);
  m_book.endSheet();
  const XlWorkbook& book = m_book.book();
  const XlSheet& s = book.sheets[0];
  // The final nextPage, with no startPage after it, adds no third page, so there is one break.
  QCOMPARE(s.rowBreaks, QList<int>{25});
  QCOMPARE(s.value(3, 1).toString(), QStringLiteral("一"));
  QCOMPARE(s.value(28, 1).toString(), QStringLiteral("二"));
  for (int p = 0; p < 2; ++p) QCOMPARE(book.style(s.cell(25 * p + 22, 3).style).bottom.line, XlLine::Thin);
}

void tst_ReportBook::sheetWithoutStartedPageHasOnePage() {
  m_book.beginSheet(QStringLiteral("ReportSample"));
  // With no page started, writes land in the template's rows directly: B4, then B6.
  m_book.setValue(m_book.cell(QStringLiteral("**Name")), QStringLiteral("見積"));
  m_book.setValue(m_book.cell(QStringLiteral("**Name"), 0, 2), QStringLiteral("三行目"));
  m_book.endSheet();
  const XlSheet& s = only(m_book);
  QVERIFY(s.rowBreaks.isEmpty());
  // The print area is the one page: rows 0 to 24, columns A to F.
  QCOMPARE(s.page.printArea, (XlRange{0, 0, 24, 5}));
  QCOMPARE(s.value(3, 1).toString(), QStringLiteral("見積"));
  QCOMPARE(s.value(5, 1).toString(), QStringLiteral("三行目"));
  // Only the page's rows, with the template's look.
  QCOMPARE(s.value(0, 0).toString(), QStringLiteral("見本帳票（営業活動一覧）"));
  // The template's title row keeps its height.
  QCOMPARE(s.rowHeight(0), 32.0);
  // "Fit to one page" becomes the percent that fits one page (516 points and some room for
  // other programs' measures into 510), so that a spreadsheet program keeps the page breaks.
  QVERIFY(!s.page.fitToPage);
  QCOMPARE(s.page.scale, 94);
}

void tst_ReportBook::pagesStackWithBreaksAndGrowPastTheTemplate() {
  m_book.beginSheet(QStringLiteral("ReportSample"));
  m_book.startPage();
  m_book.startPage();  // a start while a page is open ends that page
  // The No marker in A4 plus 26 rows is A30, sheet row 25 + 29.
  m_book.rowCopy(4, 30);  // past the template's 25 rows: this page is 30 rows high
  m_book.setValue(m_book.cell(QStringLiteral("**No"), 0, 26), 27);
  m_book.nextPage();
  m_book.startPage();
  m_book.endSheet();
  const XlSheet& s = only(m_book);
  // The second page is 30 rows high, so the third starts at 55 and the print area ends at 55 + 25
  // - 1 = 79.
  QCOMPARE(s.rowBreaks, (QList<int>{25, 55}));
  QCOMPARE(s.page.printArea, (XlRange{0, 0, 79, 5}));
  QCOMPARE(s.value(25 + 29, 0).toDouble(), 27.0);
  // The copied row takes the detail row's height of 24.
  QCOMPARE(s.rowHeight(25 + 29), 24.0);
  // Every page starts with the template's header.
  for (int top : {0, 25, 55}) QCOMPARE(s.value(top + 2, 1).toString(), QStringLiteral("氏名"));
}

void tst_ReportBook::rowCopyTakesTheCurrentRowWithValuesAndStyles() {
  m_book.beginSheet(QStringLiteral("ReportSample"));
  m_book.startPage();
  // The value and alignment set on B4 before the copy reach B6 and share B4's style index.
  m_book.setValue(m_book.cell(QStringLiteral("**Name")), QStringLiteral("山田"));
  m_book.setAlign(m_book.cell(QStringLiteral("**Name")), ReportAlign::Center);
  m_book.rowCopy(4, 6);
  // A row's merges come along: row 2 holds A2:C2 and D2:F2.
  m_book.rowCopy(2, 8);
  m_book.endSheet();
  const XlWorkbook& book = m_book.book();
  const XlSheet& s = book.sheets[0];
  QCOMPARE(s.value(5, 1).toString(), QStringLiteral("山田"));
  QCOMPARE(s.cell(5, 1).style, s.cell(3, 1).style);
  QCOMPARE(book.style(s.cell(5, 1).style).hAlign, XlHAlign::Center);
  QCOMPARE(book.style(s.cell(5, 0).style).left.line, XlLine::Thin);
  QCOMPARE(book.style(s.cell(5, 0).style).bottom.line, XlLine::Hair);
  QCOMPARE(s.rowHeight(5), 24.0);
  // Row 8 of the page is value row 7; both merges of row 2 are copied.
  QVERIFY(s.merges.contains((XlRange{7, 0, 7, 2})));
  QVERIFY(s.merges.contains((XlRange{7, 3, 7, 5})));
  // Row 8 takes row 2's height of 20.
  QCOMPARE(s.rowHeight(7), 20.0);
}

void tst_ReportBook::rulesAndAlignment() {
  m_book.beginSheet(QStringLiteral("ReportSample"));
  m_book.startPage();
  // Raw rule numbers are accepted alongside ReportRule; the checks below show 16777216 drawing
  // Thin, 117440512 Hair, 0 None and 2 << 24 Medium.
  m_book.setLine(m_book.pos(0, 6, 5, 6), ReportSide::Bottom, 16777216);
  m_book.setLine(m_book.pos(0, 7, 2, 7), ReportSide::Bottom, 117440512);
  m_book.setLine(m_book.pos(3, 7, 5, 7), ReportSide::Bottom, 0);
  // A box on one cell (B10) rules all four of its sides; the colour byte is checked as ARGB
  // 0xFFFF0000.
  m_book.setLine(m_book.pos(1, 10), ReportSide::Box, 16777216 | 0x0000FF);  // red
  m_book.setLine(m_book.pos(0, 12, 5, 13), ReportSide::Box, 2 << 24);
  // Raw alignment codes: the checks show 23 right, 21 left and 22 centered; setting Top on F4
  // afterwards keeps its horizontal centering.
  m_book.setAlign(m_book.cell(QStringLiteral("**Naiyou")), 23);
  m_book.setAlign(m_book.cell(QStringLiteral("**Jikan")), 21);
  m_book.setAlign(m_book.cell(QStringLiteral("**Biko")), 22);
  m_book.setAlign(m_book.cell(QStringLiteral("**Biko")), ReportAlign::Top);
  m_book.setBold(m_book.cell(QStringLiteral("**Name")), true);
  // **Bumon is merged over A2:C2, so the rule covers A2 through C2 and not D2.
  m_book.setLine(m_book.cell(QStringLiteral("**Bumon")), ReportSide::Bottom, ReportRule::Medium);  // merged A2:C2
  m_book.endSheet();
  const XlWorkbook& book = m_book.book();
  const XlSheet& s = book.sheets[0];
  auto st = [&](int r, int c) { return book.style(s.cell(r, c).style); };
  for (int c = 0; c <= 5; ++c) QCOMPARE(st(5, c).bottom.line, XlLine::Thin);
  for (int c = 0; c <= 2; ++c) QCOMPARE(st(6, c).bottom.line, XlLine::Hair);
  for (int c = 3; c <= 5; ++c) QCOMPARE(st(6, c).bottom.line, XlLine::None);
  QCOMPARE(st(9, 1).left, (XlBorderSide{XlLine::Thin, 0xFFFF0000}));
  QCOMPARE(st(9, 1).top.line, XlLine::Thin);
  QCOMPARE(st(9, 1).bottom.line, XlLine::Thin);
  // A box around a range rules its outline only.
  QCOMPARE(st(11, 2).top.line, XlLine::Medium);
  QCOMPARE(st(11, 2).bottom.line, XlLine::None);  // inside the range nothing changes
  QCOMPARE(st(12, 0).left.line, XlLine::Medium);
  QCOMPARE(st(12, 5).right.line, XlLine::Medium);
  QCOMPARE(st(12, 3).bottom.line, XlLine::Medium);
  QCOMPARE(st(3, 3).hAlign, XlHAlign::Right);
  QCOMPARE(st(3, 4).hAlign, XlHAlign::Left);
  QCOMPARE(st(3, 5).hAlign, XlHAlign::Center);
  QCOMPARE(st(3, 5).vAlign, XlVAlign::Top);
  QVERIFY(st(3, 1).bold);
  for (int c = 0; c <= 2; ++c) QCOMPARE(st(1, c).bottom.line, XlLine::Medium);
  QCOMPARE(st(1, 3).bottom.line, XlLine::None);
  // Bold was set on B4 only, so A4 stays plain.
  QVERIFY(!st(3, 0).bold);
}

void tst_ReportBook::removingALineRemovesTheNeighboursToo() {
  m_book.beginSheet(QStringLiteral("ReportSample"));
  m_book.startPage();
  // The heading row 3 has inner lines (left sides) and the detail row 4 its own left and
  // right rules; opening B4's left side must not leave A4's right side drawn.
  m_book.setLine(m_book.cell(QStringLiteral("**Name")), ReportSide::Left, 0);
  // Clearing B4's top must also clear B3's bottom, while C4's left rule stays Thin.
  m_book.setLine(m_book.cell(QStringLiteral("**Name")), ReportSide::Top, 0);
  m_book.endSheet();
  const XlWorkbook& book = m_book.book();
  const XlSheet& s = book.sheets[0];
  QCOMPARE(book.style(s.cell(3, 1).style).left.line, XlLine::None);
  QCOMPARE(book.style(s.cell(3, 0).style).right.line, XlLine::None);
  QCOMPARE(book.style(s.cell(2, 1).style).bottom.line, XlLine::None);
  QCOMPARE(book.style(s.cell(3, 2).style).left.line, XlLine::Thin);
}

void tst_ReportBook::unwrittenMarkersAreBlank() {
  m_book.beginSheet(QStringLiteral("ReportSample"));
  m_book.startPage();
  // A value starting with ** written by the program, then copied to row 5, so B4 and B5 are
  // skipped below.
  m_book.setValue(m_book.cell(QStringLiteral("**Name")), QStringLiteral("**そのまま"));
  m_book.rowCopy(4, 5);
  m_book.endSheet();
  const XlSheet& s = only(m_book);
  // Every other cell in A to F must have lost its marker text: markers left unwritten are blanked.
  for (int r = 0; r < s.rowCount(); ++r)
    for (int c = 0; c < 6; ++c) {
      const QString t = s.value(r, c).toString();
      if ((r == 3 || r == 4) && c == 1) continue;
      QVERIFY2(!t.startsWith(QLatin1String("**")), qPrintable(xlCellName(r, c) + QLatin1Char(' ') + t));
    }
  // A value that only looks like a marker is the print's own and stays.
  QCOMPARE(s.value(3, 1).toString(), QStringLiteral("**そのまま"));
  QCOMPARE(s.value(4, 1).toString(), QStringLiteral("**そのまま"));
  // The blanked marker cells keep their look.
  QVERIFY(s.cell(3, 0).style != 0);
}

void tst_ReportBook::sheetNames_data() {
  QTest::addColumn<QString>("wanted");
  QTest::addColumn<QStringList>("taken");
  QTest::addColumn<QString>("name");
  QTest::newRow("plain") << "山田_営業日報" << QStringList() << "山田_営業日報";
  QTest::newRow("forbidden characters") << "a/b\\c?d*e[f]g:h" << QStringList() << "a_b_c_d_e_f_g_h";
  QTest::newRow("quotes at the ends") << "'見積'" << QStringList() << "見積";
  QTest::newRow("blanks only") << "   " << QStringList() << "Sheet";
  QTest::newRow("31 characters") << QString(40, QLatin1Char('x')) << QStringList() << QString(31, QLatin1Char('x'));
  QTest::newRow("taken") << "一覧" << QStringList{"一覧"} << "一覧(2)";
  // "report(2)" takes (2) without regard to case, so the next free suffix is (3).
  QTest::newRow("taken in another case") << "Report" << QStringList{"REPORT", "report(2)"} << "Report(3)";
  // The base is cut to 28 characters so that "(2)" still fits within 31.
  QTest::newRow("taken and long") << QString(31, QLatin1Char('y')) << QStringList{QString(31, QLatin1Char('y'))}
                                  << QString(28, QLatin1Char('y')) + "(2)";
}

void tst_ReportBook::sheetNames() {
  QFETCH(QString, wanted);
  QFETCH(QStringList, taken);
  QFETCH(QString, name);
  QCOMPARE(ReportBook::cleanSheetName(wanted, taken), name);
}

void tst_ReportBook::sheetsGetCleanUniqueNames() {
  // Two staff members of one name each get a sheet of the daily report.
  for (int i = 0; i < 2; ++i) {
    m_book.beginSheet(QStringLiteral("ReportSample"));
    // The slash becomes _, and the second sheet of the same name gets "(2)".
    m_book.setSheetName(QStringLiteral("山田/太郎_営業日報"));
    m_book.endSheet();
  }
  m_book.beginSheet(QStringLiteral("ReportSample"));  // no name: the template sheet's
  const XlWorkbook& book = m_book.book();
  // The third sheet counts already, though endSheet has not been called for it.
  QCOMPARE(book.sheets.size(), 3);
  QCOMPARE(book.sheets[0].name, QStringLiteral("山田_太郎_営業日報"));
  QCOMPARE(book.sheets[1].name, QStringLiteral("山田_太郎_営業日報(2)"));
  QCOMPARE(book.sheets[2].name, QStringLiteral("ReportSample"));
}

void tst_ReportBook::emptyBook() {
  // A print whose selection found nobody begins no sheet and still shows its book.
  const XlWorkbook& book = m_book.book();
  QCOMPARE(book.sheets.size(), 0);
  const QString path = m_dir.filePath(QStringLiteral("empty.xlsx"));
  // Saving a book of no sheets still writes a file that reads back with one sheet.
  m_book.save(path);
  QCOMPARE(readXlsx(path).sheets.size(), 1);
}

void tst_ReportBook::picturesGoToTheirPage() {
  // A 40 by 20 PNG is built in memory to serve as the picture.
  QImage chart(40, 20, QImage::Format_RGB32);
  chart.fill(Qt::blue);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  chart.save(&buffer, "PNG");
  m_book.beginSheet(QStringLiteral("ReportSample"));
  m_book.startPage();
  m_book.nextPage();
  m_book.startPage();
  // Two rows below **Naiyou (D4) is D6 of the second page: sheet row 25 + 5, column 3; the width
  // 200 is kept as given.
  m_book.addPicture(m_book.cell(QStringLiteral("**Naiyou"), 0, 2), png, 200, 100);
  m_book.endSheet();
  const XlSheet& s = only(m_book);
  QCOMPARE(s.pictures.size(), 1);
  QCOMPARE(s.pictures[0].row, 25 + 5);
  QCOMPARE(s.pictures[0].col, 3);
  QCOMPARE(s.pictures[0].width, 200.0);
  const QString path = m_dir.filePath(QStringLiteral("picture.xlsx"));
  m_book.save(path);
  // Pictures must read back equal to what was placed.
  QCOMPARE(readXlsx(path).sheets[0].pictures, s.pictures);
}

void tst_ReportBook::filledBookSurvivesSaveAndRead() {
  m_book.beginSheet(QStringLiteral("ReportSample"));
  m_book.setValue(m_book.cell(QStringLiteral("**Hiduke")), QStringLiteral("2026年12月14日"));
  for (int n = 0; n < 30; ++n) {
    if (n % 20 == 0) m_book.startPage();
    const int line = n % 20;
    m_book.rowCopy(4, 4 + line);
    m_book.setValue(m_book.cell(QStringLiteral("**No"), 0, line), n + 1);
    m_book.setValue(m_book.cell(QStringLiteral("**Name"), 0, line), QStringLiteral("担当者%1").arg(n + 1));
    if (line == 19) m_book.nextPage();
  }
  m_book.setLine(m_book.pos(0, 13, 5, 13), ReportSide::Bottom, ReportRule::Thin);
  const QString path = m_dir.filePath(QStringLiteral("filled.xlsx"));
  m_book.save(path);
  QString diff;
  // sameContent compares the in-memory book with the file read back and fills diff on a mismatch.
  QVERIFY2(m_book.book().sameContent(readXlsx(path), &diff), qPrintable(diff));
}

QTEST_GUILESS_MAIN(tst_ReportBook)
#include "tst_ReportBook.moc"
