/*
 * Tests the workbook model with its .xlsx writer and reader: a rich book built in code is written,
 * read back and compared, files saved by LibreOffice Calc or written in Excel's manner are read,
 * and read errors are checked. Further slots check cell names, number formatting with
 * xlFormatValue, and row insertion, where names, merges, the print area, row breaks and pictures
 * must follow the moved rows. Written files go to one temporary directory shared by all slots,
 * each under its own name.
 */
#include <QTemporaryDir>
#include <QTest>

#include "TestProgram.h"
#include "platform/xl/NumberFormat.h"
#include "platform/xl/Xlsx.h"

// The workbook model, its .xlsx writer and reader.
class tst_Xlsx : public QObject {
  Q_OBJECT
 private slots:
  void roundTripKeepsEverything();
  void emptyBookIsWrittenWithOneSheet();
  void readsLibreOfficeFile();
  void readsExcelStyleFile();
  void missingOrBrokenFileIsAClearError();
  void cellNames_data();
  void cellNames();
  void numberFormats_data();
  void numberFormats();
  void readsNamesSavedByLibreOffice();
  void insertRowsMovesWhatLiesBelow_data();
  void insertRowsMovesWhatLiesBelow();
  void insertedRowsTakeACopiedRow();

 private:
  // Created with the test object and removed with it, together with every file written into it.
  QTemporaryDir m_dir;
};

// A book that uses every part of the model.
static XlWorkbook richBook() {
  XlWorkbook book;
  XlSheet a;
  a.name = QStringLiteral("営業日報");
  XlStyle title;
  title.fontName = QStringLiteral("Noto Serif CJK JP");
  title.fontSize = 16;
  title.bold = true;
  title.italic = true;
  title.underline = true;
  // Colours are 32-bit values with the top byte FF; the LibreOffice test masks that byte off
  // before comparing.
  title.fontColor = 0xFF1F4E79;
  title.hAlign = XlHAlign::Center;
  title.vAlign = XlVAlign::Center;
  const int sTitle = book.addStyle(title);
  XlStyle boxed;
  boxed.left = {XlLine::Thin, 0};
  boxed.right = {XlLine::Medium, 0xFFFF0000};
  boxed.top = {XlLine::Hair, 0};
  boxed.bottom = {XlLine::Double, 0};
  boxed.fill = 0xFFDDEBF7;
  boxed.wrap = true;
  boxed.numberFormat = QStringLiteral("#,##0\"円\"");
  boxed.hAlign = XlHAlign::Right;
  boxed.indent = 1;
  const int sBoxed = book.addStyle(boxed);
  XlStyle strike;
  strike.strike = true;
  strike.shrink = true;
  strike.numberFormat = QStringLiteral("yyyy/mm/dd");
  const int sStrike = book.addStyle(strike);

  // Ampersand, angle brackets and quotes must survive being written into the file and read back.
  a.cellRef(0, 0) = {QStringLiteral("見本 & <テスト> \"引用\""), sTitle};
  a.cellRef(1, 1) = {1234567.0, sBoxed};
  a.cellRef(1, 2) = {-0.125, 0};
  a.cellRef(2, 0) = {true, 0};
  a.cellRef(2, 3) = {QString(), sBoxed};  // an empty text, as prints write to blank a cell
  a.cellRef(3, 4) = {QVariant(), sBoxed};  // style only
  // Leading blanks and a CR LF must come back as they were; checked after the round trip.
  a.cellRef(4, 0) = {QStringLiteral("  先頭の空白\r\n二行目"), 0};
  a.cellRef(5, 5) = {45000.5, sStrike};
  // A text of blanks only must stay a text, not become an empty cell.
  a.cellRef(6, 0) = {QStringLiteral("   "), 0};
  a.merges.append(XlRange{0, 0, 0, 5});
  a.merges.append(XlRange{6, 1, 8, 2});
  a.setColumnWidth(0, 4.5);
  a.setColumnWidth(1, 20);
  a.setColumnWidth(2, 20);
  a.setColumnWidth(4, 12.25);
  a.setRowHeight(0, 30);
  a.setRowHeight(7, 6.75);
  // rowRef creates the row's entry just to carry the hidden flag.
  a.rowRef(9).hidden = true;
  a.defaultRowHeight = 18;
  a.defaultColWidth = 9;
  a.page.paperSize = 12;
  a.page.landscape = true;
  a.page.marginLeft = 0.63;
  a.page.marginTop = 0.12;
  a.page.marginRight = 0.63;
  a.page.marginBottom = 0.51;
  a.page.marginHeader = 0.2;
  a.page.marginFooter = 0.2;
  a.page.centerHorizontally = true;
  a.page.centerVertically = true;
  a.page.scale = 85;
  a.page.fitToPage = true;
  a.page.fitToWidth = 1;
  a.page.fitToHeight = 0;
  a.page.printArea = XlRange{0, 0, 80, 11};
  a.rowBreaks = {27, 54};
  a.colBreaks = {6};
  a.showGridLines = false;
  XlPicture pic;
  pic.row = 2;
  pic.col = 3;
  pic.width = 120;
  pic.height = 60;
  pic.png = QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
  a.pictures.append(pic);
  // Names are scoped to the sheet; lookups elsewhere ignore case, as "N" is found as "n".
  a.setName(QStringLiteral("AKNAME"), XlRange{1, 1, 1, 1});
  a.setName(QStringLiteral("明細"), XlRange{4, 0, 6, 2});
  book.sheets.append(a);

  XlSheet b;
  // A sheet name with an apostrophe and brackets must stay readable wherever the sheet is referred
  // to by name.
  b.name = QStringLiteral("It's [2]");
  b.setValue(0, 0, QStringLiteral("二枚目"));
  b.setName(QStringLiteral("DBINFO"), XlRange{0, 0, 0, 0});
  book.sheets.append(b);
  return book;
}

// sameContent fills diff with what differs, so a failure shows where.
void tst_Xlsx::roundTripKeepsEverything() {
  const XlWorkbook book = richBook();
  const QString path = m_dir.filePath(QStringLiteral("round.xlsx"));
  writeXlsx(book, path);
  const XlWorkbook back = readXlsx(path);
  QString diff;
  QVERIFY2(book.sameContent(back, &diff), qPrintable(diff));
  // Written again, the file reads back the same once more: nothing drifts.
  const QString again = m_dir.filePath(QStringLiteral("again.xlsx"));
  writeXlsx(back, again);
  QVERIFY2(book.sameContent(readXlsx(again), &diff), qPrintable(diff));
  // Checks the text of blanks and line break directly, beyond sameContent.
  QCOMPARE(back.sheets[0].value(4, 0).toString(), QStringLiteral("  先頭の空白\r\n二行目"));
  // The empty text stays a QString rather than turning into a blank cell.
  QCOMPARE(back.sheets[0].value(2, 3).typeId(), QMetaType::QString);
}

// An empty book is written with one sheet, which reads back with no used rows.
void tst_Xlsx::emptyBookIsWrittenWithOneSheet() {
  XlWorkbook empty;
  const QString path = m_dir.filePath(QStringLiteral("empty.xlsx"));
  writeXlsx(empty, path);
  const XlWorkbook back = readXlsx(path);
  QCOMPARE(back.sheets.size(), 1);
  QCOMPARE(back.sheets[0].usedRowCount(), 0);
}

// tests/platform/xl/data/libreoffice.xlsx was saved by LibreOffice Calc from a sheet typed
// there: shared strings, a number with a format, a merge, borders, a fill, widths, heights,
// a print area and a manual page break.
void tst_Xlsx::readsLibreOfficeFile() {
  const XlWorkbook book = readXlsx(QStringLiteral(PNX_XL_DATA "/libreoffice.xlsx"));
  QCOMPARE(book.sheets.size(), 2);
  const XlSheet& s = book.sheets[0];
  QCOMPARE(s.name, QStringLiteral("ReportLO"));
  QCOMPARE(s.value(0, 0).toString(), QStringLiteral("営業日報"));
  QCOMPARE(s.value(3, 0).toString(), QStringLiteral("**Stime"));
  QCOMPARE(s.value(3, 1).toString(), QStringLiteral("**ETIME"));
  QCOMPARE(s.value(5, 1).toDouble(), 1234.5);
  // The format stored with the cell, applied to 1234.5, gives two places and a thousands
  // separator.
  QCOMPARE(xlFormatValue(s.value(5, 1), book.style(s.cell(5, 1).style).numberFormat), QStringLiteral("1,234.50"));
  QVERIFY(book.style(s.cell(0, 0).style).bold);
  QCOMPARE(book.style(s.cell(0, 0).style).fontSize, 14.0);
  QCOMPARE(book.style(s.cell(0, 0).style).hAlign, XlHAlign::Center);
  QVERIFY(s.merges.contains(XlRange{0, 0, 0, 3}));
  QCOMPARE(book.style(s.cell(3, 0).style).bottom.line, XlLine::Thin);
  // Only the red, green and blue bits are compared; the top byte is masked off.
  QCOMPARE(book.style(s.cell(2, 0).style).fill & 0xFFFFFF, 0xFFFF00u);
  // Width and height are accepted within a tolerance rather than exactly.
  QVERIFY(qAbs(s.columnWidth(3) - 30) < 1.0);
  QVERIFY(qAbs(s.rowHeight(0) - 30) < 0.5);
  QCOMPARE(s.page.printArea, (XlRange{0, 0, 19, 3}));
  QCOMPARE(s.rowBreaks, QList<int>{10});
  QVERIFY(s.page.landscape);
  QCOMPARE(book.sheets[1].value(0, 0).toString(), QStringLiteral("二枚目"));
}

// tests/platform/xl/data/excel-like.xlsx is written by make_excel_like.py the way Excel writes a
// workbook: extension attributes, theme colours with tints, phonetic guides, rich text,
// inline strings, formulas with their cached values, a quoted sheet name in the print area.
void tst_Xlsx::readsExcelStyleFile() {
  const XlWorkbook book = readXlsx(QStringLiteral(PNX_XL_DATA "/excel-like.xlsx"));
  QCOMPARE(book.sheets.size(), 1);
  const XlSheet& s = book.sheets[0];
  QCOMPARE(s.name, QStringLiteral("見積 (2)"));
  QCOMPARE(s.page.printArea, (XlRange{0, 0, 29, 4}));
  QCOMPARE(s.value(0, 0).toString(), QStringLiteral("御見積書"));  // without its reading
  const XlStyle& title = book.style(s.cell(0, 0).style);
  QVERIFY(title.bold && title.underline);
  QCOMPARE(title.fontSize, 18.0);
  QCOMPARE(title.fontColor, 0xFFC00000u);
  QCOMPARE(title.hAlign, XlHAlign::CenterContinuous);
  QCOMPARE(title.vAlign, XlVAlign::Center);
  QCOMPARE(s.value(2, 0).toString(), QStringLiteral("品名 "));
  const XlStyle& boxed = book.style(s.cell(2, 0).style);
  QVERIFY(boxed.wrap);
  QCOMPARE(boxed.left.line, XlLine::Thin);
  QCOMPARE(boxed.top.line, XlLine::Medium);
  QCOMPARE(boxed.bottom.line, XlLine::Double);
  QVERIFY(boxed.fill != 0 && qBlue(boxed.fill) > qRed(boxed.fill) && qRed(boxed.fill) > 0xC0);  // a light accent blue
  QCOMPARE(s.value(2, 1).toString(), QStringLiteral("**NAME"));
  QCOMPARE(xlFormatValue(s.value(2, 2), book.style(s.cell(2, 2).style).numberFormat), QStringLiteral("¥1,234,567"));
  QCOMPARE(xlFormatValue(s.value(2, 3), book.style(s.cell(2, 3).style).numberFormat), QStringLiteral("2008/5/1"));
  QCOMPARE(s.value(3, 0).toString(), QStringLiteral("行内の文字"));
  QCOMPARE(s.value(3, 1).toDouble(), 1234567.0);
  QCOMPARE(s.value(3, 2).toString(), QStringLiteral("行内の文字!"));
  QCOMPARE(s.value(3, 3), QVariant(true));
  // A formula cell gives its cached value; an error result comes back as its text.
  QCOMPARE(s.value(3, 4).toString(), QStringLiteral("#DIV/0!"));
  QCOMPARE(s.value(5, 0).toString(), QStringLiteral("  "));
  QCOMPARE(s.rowHeight(0), 30.0);
  QCOMPARE(s.defaultRowHeight, 18.75);
  QCOMPARE(s.columnWidth(0), 30.625);
  QCOMPARE(s.columnWidth(4), 12.625);
  QVERIFY(s.merges.contains(XlRange{0, 0, 0, 2}));
  QVERIFY(s.page.fitToPage);
  QCOMPARE(s.page.fitToHeight, 0);
  QCOMPARE(s.page.scale, 91);
  QVERIFY(s.page.centerHorizontally);
  QCOMPARE(s.rowBreaks, QList<int>{5});
  QVERIFY(!s.showGridLines);
}

// A missing file and a file that is not a zip must each raise XlError with a message naming the
// problem; QFAIL is reached only if nothing is thrown.
void tst_Xlsx::missingOrBrokenFileIsAClearError() {
  try {
    readXlsx(m_dir.filePath(QStringLiteral("nothing.xlsx")));
    QFAIL("no error");
  } catch (const XlError& e) {
    QVERIFY(QString::fromStdString(e.what()).contains(QStringLiteral("見つかりません")));
  }
  const QString text = m_dir.filePath(QStringLiteral("text.xlsx"));
  QFile f(text);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("not a zip");
  f.close();
  try {
    readXlsx(text);
    QFAIL("no error");
  } catch (const XlError& e) {
    QVERIFY(QString::fromStdString(e.what()).contains(QStringLiteral("xlsx")));
  }
}

// Columns count from zero in letters: 25 is Z, 26 AA, 51 AZ, 16383 XFD; row 1048575 is written
// 1048576. Parsing each name must give the row and column back.
void tst_Xlsx::cellNames_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("name");
  QTest::newRow("A1") << 0 << 0 << "A1";
  QTest::newRow("Z9") << 8 << 25 << "Z9";
  QTest::newRow("AA10") << 9 << 26 << "AA10";
  QTest::newRow("AZ1") << 0 << 51 << "AZ1";
  QTest::newRow("XFD1048576") << 1048575 << 16383 << "XFD1048576";
}

void tst_Xlsx::cellNames() {
  QFETCH(int, row);
  QFETCH(int, col);
  QFETCH(QString, name);
  QCOMPARE(xlCellName(row, col), name);
  int r = -1, c = -1;
  QVERIFY(xlParseCellName(name, &r, &c));
  QCOMPARE(r, row);
  QCOMPARE(c, col);
}

void tst_Xlsx::numberFormats_data() {
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("shown");
  QTest::newRow("general int") << QVariant(1234567.0) << "General" << "1234567";
  // 0.1 + 0.2 is not exactly 0.3 as a double, yet General shows 0.3.
  QTest::newRow("general fraction") << QVariant(0.1 + 0.2) << "General" << "0.3";
  // The estimate's quantity column: a negative section that puts its own minus before General.
  QTest::newRow("-General, negative") << QVariant(-2.0) << "General;-General;\"\"" << "-2";
  QTest::newRow("-General, positive") << QVariant(3.12) << "General;-General;\"\"" << "3.12";
  // Zero takes the third section, an empty literal, and shows nothing.
  QTest::newRow("-General, zero") << QVariant(0.0) << "General;-General;\"\"" << "";
  QTest::newRow("General with a unit") << QVariant(1.5) << "General\"式\"" << "1.5式";
  QTest::newRow("thousands") << QVariant(1234567.0) << "#,##0" << "1,234,567";
  QTest::newRow("thousands negative") << QVariant(-1234.0) << "#,##0" << "-1,234";
  // The last placeholder is 0, so zero still shows one digit.
  QTest::newRow("zero #,#0") << QVariant(0.0) << "#,#0" << "0";
  QTest::newRow("decimals") << QVariant(2.5) << "0.00" << "2.50";
  QTest::newRow("#0.0") << QVariant(12.345) << "#0.0" << "12.3";
  QTest::newRow("percent") << QVariant(0.035) << "0.0%" << "3.5%";
  QTest::newRow("literal suffix") << QVariant(90.0) << "0\"分\"" << "90分";
  // A negative section replaces the minus: -5 shows as (5).
  QTest::newRow("negative section") << QVariant(-5.0) << "#,##0;(#,##0)" << "(5)";
  // The colour tag changes nothing in the text.
  QTest::newRow("colour tag") << QVariant(-5.0) << "#,##0;[Red]-#,##0" << "-5";
  // The locale tag leaves only its symbol in the text.
  QTest::newRow("yen") << QVariant(1500.0) << "[$¥-411]#,##0" << "¥1,500";
  // Serial 45292 is 2024-01-01, a Monday, as the next row's weekday shows.
  QTest::newRow("date") << QVariant(45292.0) << "yyyy/mm/dd" << "2024/01/01";
  QTest::newRow("date ja") << QVariant(45292.0) << "yyyy\"年\"m\"月\"d\"日\"(aaa)" << "2024年1月1日(月)";
  // Half a day is 12:00; 5/1440 of a day is 5 minutes.
  QTest::newRow("time") << QVariant(0.5 + 5.0 / 1440) << "hh:mm" << "12:05";
  // A text value passes through unformatted, leading zero and all.
  QTest::newRow("text stays") << QVariant(QStringLiteral("0930")) << "#,##0" << "0930";
  QTest::newRow("text format") << QVariant(12.0) << "@" << "12";
}

void tst_Xlsx::numberFormats() {
  QFETCH(QVariant, value);
  QFETCH(QString, format);
  QFETCH(QString, shown);
  QCOMPARE(xlFormatValue(value, format), shown);
}

// tests/platform/xl/data/names-libreoffice.xlsx: a book this program wrote with names on two
// sheets (one with a quote in its name), opened and saved again by LibreOffice Calc, which
// keeps them as sheet-scoped names.
void tst_Xlsx::readsNamesSavedByLibreOffice() {
  const XlWorkbook book = readXlsx(QStringLiteral(PNX_XL_DATA "/names-libreoffice.xlsx"));
  QCOMPARE(book.sheets.size(), 2);
  QCOMPARE(book.sheets[0].namedRange(QStringLiteral("akname")), (XlRange{1, 1, 1, 1}));
  QCOMPARE(book.sheets[0].namedRange(QStringLiteral("明細")), (XlRange{4, 0, 6, 2}));
  QCOMPARE(book.sheets[1].namedRange(QStringLiteral("DBINFO")), (XlRange{0, 0, 0, 0}));
  // DBINFO belongs to the second sheet, so the first finds an invalid range.
  QVERIFY(!book.sheets[0].namedRange(QStringLiteral("DBINFO")).isValid());
  QCOMPARE(book.sheets[0].page.printArea, (XlRange{0, 0, 80, 11}));
}

// One rule for names, merges and the print area: a range below the inserted rows moves, one
// across them grows, one above stays.
void tst_Xlsx::insertRowsMovesWhatLiesBelow_data() {
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("last");
  QTest::addColumn<int>("at");
  QTest::addColumn<int>("newFirst");
  QTest::addColumn<int>("newLast");
  // Two rows are inserted at row 5: a range starting at or below 5 moves down by 2, one that
  // reaches row 5 from above grows by 2 (3–5 becomes 3–7), and one ending at row 4 stays.
  QTest::newRow("below") << 8 << 9 << 5 << 10 << 11;
  QTest::newRow("starts at the insertion") << 5 << 6 << 5 << 7 << 8;
  QTest::newRow("across") << 3 << 6 << 5 << 3 << 8;
  QTest::newRow("last row at the insertion") << 3 << 5 << 5 << 3 << 7;
  QTest::newRow("ends just above") << 3 << 4 << 5 << 3 << 4;
}

void tst_Xlsx::insertRowsMovesWhatLiesBelow() {
  QFETCH(int, first);
  QFETCH(int, last);
  QFETCH(int, at);
  QFETCH(int, newFirst);
  QFETCH(int, newLast);
  XlSheet s;
  s.setName(QStringLiteral("N"), XlRange{first, 1, last, 2});
  s.merges.append(XlRange{first, 1, last, 2});
  s.page.printArea = XlRange{first, 0, last, 5};
  s.setValue(first, 1, QStringLiteral("first"));
  s.setValue(last, 2, QStringLiteral("last"));
  s.insertRows(at, 2);
  QCOMPARE(s.namedRange(QStringLiteral("n")), (XlRange{newFirst, 1, newLast, 2}));
  QCOMPARE(s.merges, QList<XlRange>{(XlRange{newFirst, 1, newLast, 2})});
  QCOMPARE(s.page.printArea, (XlRange{newFirst, 0, newLast, 5}));
  // A cell at or below the insertion row moves down by 2; one above stays.
  QCOMPARE(s.value(first >= at ? first + 2 : first, 1).toString(), QStringLiteral("first"));
  QCOMPARE(s.value(last >= at ? last + 2 : last, 2).toString(), QStringLiteral("last"));
}

// insertRows(3, 2) moves old row 3 to row 5 and old row 4 to row 6; copyRow(5, r) then fills rows
// 3 and 4 from it with values, styles, height and the merge lying within the row. The merge across
// rows 2–4 grows to 2–6 and is not copied, so there are 4 merges: three row merges and the grown
// one. Row break 10 moves to 12 while 2 stays; the picture moves from row 6 to 8.
void tst_Xlsx::insertedRowsTakeACopiedRow() {
  XlWorkbook book;
  XlStyle boxed;
  boxed.bottom = {XlLine::Hair, 0};
  const int sBoxed = book.addStyle(boxed);
  XlSheet s;
  s.cellRef(3, 0) = {14.0, sBoxed};
  s.cellRef(3, 1) = {QStringLiteral("品名"), sBoxed};
  s.merges.append(XlRange{3, 1, 3, 3});   // within the row: copied with it
  s.merges.append(XlRange{2, 5, 4, 5});   // across rows: grows, is not copied
  s.setRowHeight(3, 21);
  s.cellRef(4, 0) = {15.0, sBoxed};
  s.rowBreaks = {2, 10};
  XlPicture pic;
  pic.row = 6;
  s.pictures.append(pic);

  s.insertRows(3, 2);
  for (int r : {3, 4}) s.copyRow(5, r);
  for (int r : {3, 4, 5}) {
    QCOMPARE(s.value(r, 0).toDouble(), 14.0);
    QCOMPARE(s.cell(r, 1).style, sBoxed);
    QCOMPARE(s.rowHeight(r), 21.0);
    QVERIFY(s.merges.contains(XlRange{r, 1, r, 3}));
  }
  QCOMPARE(s.value(6, 0).toDouble(), 15.0);
  QVERIFY(s.merges.contains(XlRange{2, 5, 6, 5}));
  QCOMPARE(s.merges.size(), 4);
  QCOMPARE(s.rowBreaks, (QList<int>{2, 12}));
  QCOMPARE(s.pictures[0].row, 8);
  // Past the filled rows an insertion only moves what points there.
  s.insertRows(40, 3);
  // Rows 0 to 6 hold cells; inserting at 40 adds no filled row, so the count stays 7.
  QCOMPARE(s.rowCount(), 7);
}

QTEST_GUILESS_MAIN(tst_Xlsx)
#include "tst_Xlsx.moc"
