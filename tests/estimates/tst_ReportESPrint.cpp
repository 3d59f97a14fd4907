/*
 * Tests the estimate print end to end: each case puts a header and lines into an EstimateCache,
 * runs mdlReport_ES_Print to write an xlsx, and reads the book back. Env holds the connected
 * TestProgram, the cache and the XlsReport, and sets the server data and tax rate the print reads.
 * Printed finds cells in the saved sheet by the template's "**" markers rather than by fixed
 * addresses, so the checks follow the template's layout. Cases cover header fields, line cells and
 * styles, totals, remark wrapping, rows that do not fit, the preview dialog, a failed write, and
 * amounts loaded from the database.
 */
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "PdfTextCheck.h"
#include "TestProgram.h"
#include "core/Settings.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateStore.h"
#include "estimates/ReportESPrint.h"
#include "platform/report/ReportBook.h"
#include "platform/report/ReportRenderer.h"
#include "platform/xl/Workbook.h"
#include "platform/xl/Xlsx.h"
#include "shell/XlsReport.h"

namespace {

// Read back through **AKNO, so the test shows the deal number prints whole rather than cut short.
constexpr int kDeal = 70001;  // beyond 16 bits
constexpr int kKey = -1;      // a new estimate, printed from the cache

QString templatePath() { return qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportES.xlsx"; }

// Builds a line from the strings the cache holds. The fields string is passed through unchanged;
// lines() shows how its variants print.
EstimateLine item(const QString& name, const QString& q, const QString& unit, const QString& price,
                  const QString& sd = "0", const QString& cost = "0", const QString& style = "0~0~0") {
  EstimateLine l;
  l.name = name;
  l.amount = q;
  l.unit = unit;
  l.unitPrice = price;
  l.sdPrice = sd;
  l.cost = cost;
  l.fields = style;
  return l;
}

// The saved book read back, addressed by the template's markers.
class Printed {
 public:
  // The template is opened separately only to learn where its markers sit. Every lookup then reads
  // the saved book at the template's positions.
  explicit Printed(const QString& path) : m_book(readXlsx(path)) {
    ReportBook b;
    b.open(templatePath());
    m_markers = b.markers("ReportES");
  }
  const XlSheet& sheet() const { return m_book.sheets[0]; }
  // The marker's row is shifted down by one and its column is used as is, so the two coordinates
  // are on different bases. rowOffset n reads the nth row below the marker, which is how line n+1
  // is reached from **NAME.
  QVariant at(const QString& marker, int rowOffset = 0) const {
    const QPoint p = where(marker);
    return sheet().value(p.y() - 1 + rowOffset, p.x());
  }
  QString text(const QString& marker, int rowOffset = 0) const { return at(marker, rowOffset).toString(); }
  const XlStyle& style(const QString& marker, int rowOffset = 0) const {
    const QPoint p = where(marker);
    return m_book.style(sheet().cell(p.y() - 1 + rowOffset, p.x()).style);
  }

 private:
  // Drops the two leading characters and lowercases, so "**TAXKBN" looks up "taxkbn". An unknown
  // marker ends the whole run with qFatal instead of failing one case.
  QPoint where(const QString& marker) const {
    const QString name = marker.mid(2).toLower();
    if (!m_markers.contains(name)) qFatal("no marker %s", qPrintable(marker));
    return m_markers.value(name);
  }
  XlWorkbook m_book;
  QHash<QString, QPoint> m_markers;
};

// Members are built in declaration order, so p exists before xls takes its context. The 0.05 tax
// set here is the 5% behind the totals in lines().
struct Env {
  TestProgram p;
  EstimateCache cache;
  XlsReport xls{*p.ctx};
  Env() {
    p.connect();
    QVERIFY(PNX_GetServerData(*p.ctx));
    p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
    p.ctx->ini.reportESTax = QStringLiteral("0.05");
  }
  // Writes the workbook and reads it back.
  Printed save(const QString& dealName = QStringLiteral("複合機更新")) {
    const QString path = p.path("out.xlsx");
    // QVERIFY returns from the function it is in, which cannot be done in one returning Printed;
    // the lambda gives it a void function. If it fails, save still goes on to read the path.
    [&] { QVERIFY(mdlReport_ES_Print(*p.ctx, xls, cache, kDeal, kKey, dealName, true, path)); }();
    return Printed(path);
  }
};

// Tax and lease are both true; cases change only the fields they test.
EstimateHeader sampleHeader() {
  EstimateHeader h;
  h.csno = 3;
  h.csName = QStringLiteral("A/B商事");
  h.cstnName = QStringLiteral("山田 太郎");
  h.deliPlace = QStringLiteral("貴社指定場所");
  h.deliDate = QStringLiteral("受注後2週間");
  h.payment = QStringLiteral("月末締め翌月末払い");
  h.limitDate = QStringLiteral("発行日より30日");
  h.esNo = QStringLiteral("E-0012");
  h.tax = true;
  h.lease = true;
  return h;
}

}  // namespace

class tst_ReportESPrint : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every case, pointing the runtime directory at the temporary path.
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void templateHoldsTheMarkersAndLines();
  void header_data();
  void header();
  void lines();
  void remarks_data();
  void remarks();
  void whatDoesNotFitIsLeftOutWithAWarning_data();
  void whatDoesNotFitIsLeftOutWithAWarning();
  void previewShowsTheSheet();
  void bookThatCannotBeWrittenIsWarned();
  void storedAmountsPrintAsTheSheetShowsThem();
};

void tst_ReportESPrint::templateHoldsTheMarkersAndLines() {
  Env e;
  ReportBook b;
  b.open(templatePath());
  const QHash<QString, QPoint> m = b.markers("ReportES");
  for (const char* name : {"akname", "csname", "cstnname", "deli_place", "deli_date", "payment", "limitdate", "esno",
                           "taxkbn", "lease", "leasecp", "akno", "printymd", "ctlease", "rate", "note", "gokei", "tax",
                           "tax_label", "esmoney", "esmoney_label", "esmoney_top", "esmoney_caption", "lease_info",
                           "lease_label", "lease_fee"})
    QVERIFY2(m.contains(QLatin1String(name)), name);
  // The line markers share one row, and as many rows follow as a new database prints.
  const int lineRow = m.value("name").y();
  for (const char* name : {"amount", "unit", "unit_price", "money", "sd_price", "cost"})
    QCOMPARE(m.value(QLatin1String(name)).y(), lineRow);
  // On a new database the setting is 30, and the total row must sit at least that many rows below
  // the line row, so every line that may print has a row of its own.
  const int maxRow = e.p.ctx->serverData.value("OPTION^REPORT_ES_MAXROW").toInt();
  QCOMPARE(maxRow, 30);
  QVERIFY(m.value("gokei").y() - lineRow >= maxRow);
  QVERIFY(m.value("note").y() > m.value("gokei").y());
  // Counts the rows from the note row to the page end, both included. For example, a note on row
  // 40 of a 45-row page leaves 6 rows.
  QVERIFY(b.pageRows("ReportES") - m.value("note").y() + 1 >= 6);
}

// The header markers by the tax and lease choices, rates and issue date.
void tst_ReportESPrint::header_data() {
  QTest::addColumn<bool>("taxIncluded");
  QTest::addColumn<bool>("leaseHidden");
  QTest::addColumn<QString>("rate");
  QTest::addColumn<QString>("issue");
  QTest::addColumn<QStringList>("out");  // TAXKBN, LEASE, RATE, PRINTYMD, tax label, amount label, lease label
  // With tax included and lease hidden, both flags print "0". An empty rate prints empty.
  QTest::newRow("税込, 非表示, 令和") << true << true << "" << "20240501"
                                 << QStringList{"0", "0", "", "令和06年05月01日", "内消費税額", "見積金額(税込)", ""};
  // A rate of 3.5 prints as 0.035, the typed figure divided by 100, as **CTLEASE turns 2.25 into
  // 0.0225.
  QTest::newRow("税別, 表示 3.5, 平成") << false << false << "3.5" << "20080501"
                                   << QStringList{"1", "1", "0.035", "平成20年05月01日", "消費税額", "見積金額(税別)",
                                                  "月額リース料金"};
  // A rate that is not a number and an empty issue date each print an empty cell instead of
  // failing the print.
  QTest::newRow("no issue date, rate not a number") << true << false << "abc" << ""
                                                    << QStringList{"0", "1", "", "", "内消費税額", "見積金額(税込)",
                                                                   "月額リース料金"};
}

void tst_ReportESPrint::header() {
  QFETCH(bool, taxIncluded);
  QFETCH(bool, leaseHidden);
  QFETCH(QString, rate);
  QFETCH(QString, issue);
  QFETCH(QStringList, out);
  Env e;
  EstimateHeader h = sampleHeader();
  h.tax = taxIncluded;
  h.lease = leaseHidden;
  h.leaseRate = rate;
  h.ctLeaseRate = QStringLiteral("2.25");
  // A lease company of blanks only must print as an empty cell.
  h.leaseCp = QStringLiteral("  ");
  h.issueYmd = issue;
  e.cache.setHeader(kKey, h);
  // The slash in the deal name is kept in **AKNAME, but the sheet is named with an underscore in
  // its place.
  const Printed b = e.save(QStringLiteral("複合機/更新"));
  QCOMPARE(b.text("**TAXKBN"), out[0]);
  QCOMPARE(b.text("**LEASE"), out[1]);
  QCOMPARE(b.text("**RATE"), out[2]);
  QCOMPARE(b.text("**PRINTYMD"), out[3]);
  QCOMPARE(b.text("**TAX_LABEL"), out[4]);
  QCOMPARE(b.text("**ESMONEY_LABEL"), out[5]);
  QCOMPARE(b.text("**LEASE_LABEL"), out[6]);
  QCOMPARE(b.at("**CTLEASE").toDouble(), 0.0225);
  QCOMPARE(b.text("**LEASECP"), QString());
  // Names as typed, whole; the sheet's name only cleaned of what a sheet name cannot hold.
  QCOMPARE(b.text("**CSNAME"), QStringLiteral("A/B商事"));
  QCOMPARE(b.text("**AKNAME"), QStringLiteral("複合機/更新"));
  QCOMPARE(b.sheet().name, QStringLiteral("複合機_更新"));
  QCOMPARE(b.at("**AKNO").toInt(), kDeal);
  for (const char* m : {"**CSTNNAME", "**DELI_PLACE", "**DELI_DATE", "**PAYMENT", "**LIMITDATE", "**ESNO"})
    QVERIFY2(!b.text(QLatin1String(m)).isEmpty(), m);
  QCOMPARE(b.text("**ESNO"), QStringLiteral("E-0012"));
  // A successful print must end the log with its completion message.
  QVERIFY(e.p.logLines().last().endsWith(QStringLiteral("見積書帳票を出力しました。")));
}

// Lines cell by cell, and the figures the sheet shows: a comment line carries only its name
// with its alignment and bold; a quantity that is not a number and a blank unit print empty.
void tst_ReportESPrint::lines() {
  Env e;
  EstimateHeader h = sampleHeader();
  h.lease = false;
  h.leaseRate = QStringLiteral("1.000");
  e.cache.setHeader(kKey, h);
  // Keys 1 to 5 print in order at offsets 0 to 4 below the **NAME row.
  e.cache.setLines(kKey, {{1, item("【ハードウェア】", "", "", "0", "0", "0", "2~1~1")},
                          {2, item("複合機 本体", "3", "台", "1000", "1250", "800", "1~1~0")},
                          {3, item("保守", "0.35", "式", "7")},
                          {4, item("搬入", "abc", "  ", "5000", "0", "0", "")},
                          {5, item("値引", "1", "式", "-1")}});
  const Printed b = e.save();
  // Comment line: its name with centre and bold, nothing else.
  QCOMPARE(b.text("**NAME", 0), QStringLiteral("【ハードウェア】"));
  QCOMPARE(b.style("**NAME", 0).hAlign, XlHAlign::Center);
  QVERIFY(b.style("**NAME", 0).bold);
  for (const char* m : {"**AMOUNT", "**UNIT", "**UNIT_PRICE", "**MONEY", "**SD_PRICE", "**COST"})
    QVERIFY2(!b.at(QLatin1String(m), 0).isValid() || b.text(QLatin1String(m), 0).isEmpty(), m);
  // Normal line, right-aligned bold name.
  QCOMPARE(b.style("**NAME", 1).hAlign, XlHAlign::Right);
  QVERIFY(b.style("**NAME", 1).bold);
  QCOMPARE(b.at("**AMOUNT", 1).toDouble(), 3.0);
  QCOMPARE(b.text("**UNIT", 1), QStringLiteral("台"));
  QCOMPARE(b.style("**UNIT", 1).hAlign, XlHAlign::Center);
  QCOMPARE(b.at("**UNIT_PRICE", 1).toDouble(), 1000.0);
  // 3 × 1000.
  QCOMPARE(b.at("**MONEY", 1).toDouble(), 3000.0);
  QCOMPARE(b.at("**SD_PRICE", 1).toDouble(), 1250.0);
  QCOMPARE(b.at("**COST", 1).toDouble(), 800.0);
  QCOMPARE(b.style("**COST", 1).hAlign, XlHAlign::Right);
  // 0.35 × 7 rounds in decimal to 3 (Small_Number 2 on a new database).
  QCOMPARE(b.at("**MONEY", 2).toDouble(), 3.0);
  QCOMPARE(b.style("**NAME", 2).bold, false);
  QCOMPARE(b.text("**AMOUNT", 3), QString());
  QCOMPARE(b.text("**UNIT", 3), QString());
  // A quantity of "abc" gives an amount of 0, not a failed print.
  QCOMPARE(b.at("**MONEY", 3).toDouble(), 0.0);
  QCOMPARE(b.at("**MONEY", 4).toDouble(), -1.0);
  // 3000 + 3 + 0 - 1 = 3002; 5 % tax 150; with tax 3152; lease 1.000: 30.02 → 100.
  QCOMPARE(b.at("**GOKEI").toDouble(), 3002.0);
  QCOMPARE(b.at("**TAX").toDouble(), 150.0);
  QCOMPARE(b.at("**ESMONEY").toDouble(), 3152.0);
  QCOMPARE(b.at("**ESMONEY_TOP").toDouble(), 3152.0);
  QCOMPARE(b.at("**LEASE_FEE").toDouble(), 100.0);
  QCOMPARE(b.text("**LEASE_INFO"), QStringLiteral("リース料率: 1.000%"));
  // With five lines, offset 5 must stay empty, so nothing prints past the last line.
  QCOMPARE(b.text("**NAME", 5), QString());
  // For a person to look at: the saved book as the preview draws it, as PDF and picture.
  const XlWorkbook saved = readXlsx(e.p.path("out.xlsx"));
  ReportRenderer r(saved);
  QCOMPARE(r.pageCount(), 1);
  QCOMPARE(pdfWrittenAsDrawn(r, testOutputPath("ReportES.pdf")), QString());
  const QSizeF paper = r.paperSize(0);
  // The image is twice the paper size, so the picture has a finer scale than the page units.
  QImage img((paper * 2).toSize(), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  r.paint(painter, 0, QRectF(QPointF(0, 0), paper * 2));
  painter.end();
  img.save(testOutputPath("ReportES_page.png"));
  QFile::copy(e.p.path("out.xlsx"), testOutputPath("ReportES.xlsx"));
}

void tst_ReportESPrint::remarks_data() {
  QTest::addColumn<QString>("notes");
  QTest::addColumn<QStringList>("rows");
  // 60 characters that count as 120 bytes. The expected rows below split them 50 and 10, so a
  // piece holds 100 bytes.
  const QString longOne = QString(60, QChar(u'あ'));  // 120 bytes: two pieces
  QTest::newRow("A, empty, B") << "A\r\n\r\nB" << QStringList{"A", "", "B"};
  QTest::newRow("starts with a break") << "\r\nA" << QStringList{"", "A"};
  QTest::newRow("a long paragraph moves the next down")
      << longOne + "\r\nB'" << QStringList{QString(50, QChar(u'あ')), QString(10, QChar(u'あ')), "B'"};
  // Blanks only print one empty note row, not nothing and not the blanks.
  QTest::newRow("blanks only") << "   " << QStringList{""};
}

void tst_ReportESPrint::remarks() {
  QFETCH(QString, notes);
  QFETCH(QStringList, rows);
  Env e;
  EstimateHeader h = sampleHeader();
  h.notes = notes;
  e.cache.setHeader(kKey, h);
  const Printed b = e.save();
  for (int r = 0; r < rows.size(); ++r) QCOMPARE(b.text("**NOTE", r), rows[r]);
  // The row after the last expected one must be empty, so no extra remark row is written.
  QCOMPARE(b.text("**NOTE", rows.size()), QString());
}

// OPTION^REPORT_ES_MAXROW bounds the lines printed; remarks beyond the template's rows are
// left out too; each with a warning, the rest printed.
void tst_ReportESPrint::whatDoesNotFitIsLeftOutWithAWarning_data() {
  QTest::addColumn<QString>("maxRow");
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("remarkRows");
  QTest::addColumn<int>("printed");
  QTest::addColumn<QStringList>("warnings");
  QTest::newRow("MAXROW 2, 3 lines") << "2" << 3 << 1 << 2 << QStringList{"明細行が帳票の行数を超えています。"};
  QTest::newRow("MAXROW 2, 2 lines") << "2" << 2 << 1 << 2 << QStringList{};
  // A setting of 99 is still capped at the template's 30 line rows, so the 31st line is left out
  // with the warning.
  QTest::newRow("MAXROW above the template") << "99" << 31 << 1 << 30 << QStringList{"明細行が帳票の行数を超えています。"};
  // Twenty remark rows exceed the note rows counted in the template test. The one line still
  // prints and only the remarks warn.
  QTest::newRow("remarks beyond their rows") << "30" << 1 << 20 << 1 << QStringList{"備考が帳票の行数を超えています。"};
}

void tst_ReportESPrint::whatDoesNotFitIsLeftOutWithAWarning() {
  QFETCH(QString, maxRow);
  QFETCH(int, lines);
  QFETCH(int, remarkRows);
  QFETCH(int, printed);
  QFETCH(QStringList, warnings);
  Env e;
  // Set after Env's constructor and before the print reads it.
  e.p.ctx->serverData.set("OPTION^REPORT_ES_MAXROW", maxRow);
  EstimateHeader h = sampleHeader();
  QStringList notes;
  for (int i = 1; i <= remarkRows; ++i) notes << QStringLiteral("備考%1").arg(i);
  h.notes = notes.join("\r\n");
  e.cache.setHeader(kKey, h);
  for (int i = 1; i <= lines; ++i) e.cache.setLine(kKey, i, item(QStringLiteral("品%1").arg(i), "1", "個", "100"));
  // Each expected warning is the stated text plus the common second line. pending() of 0
  // afterwards proves each one was shown.
  for (const QString& w : warnings) e.p.presenter.expect(w + QStringLiteral("\r\n超えた行は印刷されません。"));
  const Printed b = e.save();
  QCOMPARE(e.p.presenter.pending(), 0);
  for (int i = 0; i < printed; ++i) QCOMPARE(b.text("**NAME", i), QStringLiteral("品%1").arg(i + 1));
  // Only checked below 30, because at 30 the offset would reach past the template's line rows.
  if (printed < 30) QCOMPARE(b.text("**NAME", printed), QString());
  // The total is the estimate's, printed lines or not.
  QCOMPARE(b.at("**GOKEI").toDouble(), 100.0 * lines);
}

void tst_ReportESPrint::previewShowsTheSheet() {
  Env e;
  e.cache.setHeader(kKey, sampleHeader());
  e.cache.setLine(kKey, 1, item("複合機", "1", "台", "450000", "500000", "300000"));
  QString title;
  e.p.dialogs.expectDialog([&](QDialog& d) {
    title = d.windowTitle();
    QWidget* w = &d;
    w->resize(850, 650);
    d.grab().save(testOutputPath("ReportES_preview.png"));
  });
  // With the save flag false and no path, the print opens the preview dialog. The expected dialog
  // handler records its title and grabs a picture.
  QVERIFY(mdlReport_ES_Print(*e.p.ctx, e.xls, e.cache, kDeal, kKey, "複合機更新", false, QString()));
  QCOMPARE(e.p.dialogs.pending(), 0);
  QCOMPARE(title, QStringLiteral("見積書プレビュー"));
  // A setting that is not a number stops the print with a message naming it.
  e.p.ctx->serverData.set("OPTION^REPORT_ES_MAXROW", "");
  e.p.presenter.expect("OPTION^REPORT_ES_MAXROW");
  // An empty setting makes the print return false before any file exists at the given path.
  QVERIFY(!mdlReport_ES_Print(*e.p.ctx, e.xls, e.cache, kDeal, kKey, "複合機更新", true, e.p.path("x.xlsx")));
  QVERIFY(!QFile::exists(e.p.path("x.xlsx")));
}

// A book the system will not write (the working name beside it is too long, as a full disk would
// be) gets a warning naming it, the old file is kept, and the run goes on.
void tst_ReportESPrint::bookThatCannotBeWrittenIsWarned() {
  Env e;
  e.cache.setHeader(kKey, sampleHeader());
  e.cache.setLine(kKey, 1, item("複合機", "1", "台", "450000", "500000", "300000"));
  // The file is created with "old" first, so the checks after the failed print can prove it was
  // left as it was.
  const QString path = e.p.path(QString(246, u'b') + QStringLiteral(".xlsx"));
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  e.p.presenter.expect(QStringLiteral("ファイルを保存できませんでした。"));
  QVERIFY(!mdlReport_ES_Print(*e.p.ctx, e.xls, e.cache, kDeal, kKey, "複合機更新", true, path));
  QCOMPARE(e.p.presenter.pending(), 0);
  // The failed save is a warning only; the program run must still be going.
  QVERIFY(!e.p.run.ended());
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("old"));
}

// A stored document whose amounts are not quantity × price (another tool wrote them): the
// print shows the stored amounts, as the sheet does, and their total; a line whose quantity
// was changed since shows the reckoned amount.
void tst_ReportESPrint::storedAmountsPrintAsTheSheetShowsThem() {
  Env e;
  Db& db = e.p.ctx->db();
  // The header is stored under estimate number 5. The lines below store MONEY values that differ
  // from quantity × price, for example 1 × 123 stored as 456.
  db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, TAX, LEASE) VALUES (5, ?, 3, 0, 1)", {kDeal});
  const auto line = [&](int seq, const char* amount, int price, int money) {
    db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST, FIELDS) "
               "VALUES (5, ?, ?, 3, '品', ?, '式', ?, ?, 0, 0, '0~0~0')",
               {kDeal, seq, QString::fromLatin1(amount), price, money});
  };
  line(1, "3.1234", 1000, 3000);
  line(2, "1", 123, 456);
  line(3, "-2", 99999, -199998);
  // Loads the stored estimate into the cache under key 5, the key the print then reads.
  mdlReport_ES_GetES(db, e.cache, kDeal, 5);
  const QString path = e.p.path("stored.xlsx");
  QVERIFY(mdlReport_ES_Print(*e.p.ctx, e.xls, e.cache, kDeal, 5, QStringLiteral("複合機更新"), true, path));
  const Printed b(path);
  QCOMPARE(b.at("**MONEY", 0).toDouble(), 3000.0);
  QCOMPARE(b.at("**MONEY", 1).toDouble(), 456.0);
  QCOMPARE(b.at("**MONEY", 2).toDouble(), -199998.0);
  // 3000 + 456 − 199998 = −196542, the stored amounts added, not 3.1234 × 1000 and the rest
  // reckoned again.
  QCOMPARE(b.at("**GOKEI").toDouble(), -196542.0);
  // The quantity of line 2 changed (as the sheet leaves it in the cache): 3 × 123.
  QMap<int, EstimateLine> lines = e.cache.lines(5);
  lines[2].amount = QStringLiteral("3");
  lines[2].money = QStringLiteral("369");
  // The changed lines must be written back, because lines() hands out a copy of the cache's map.
  e.cache.setLines(5, lines);
  const QString again = e.p.path("changed.xlsx");
  QVERIFY(mdlReport_ES_Print(*e.p.ctx, e.xls, e.cache, kDeal, 5, QStringLiteral("複合機更新"), true, again));
  const Printed changed(again);
  QCOMPARE(changed.at("**MONEY", 0).toDouble(), 3000.0);
  QCOMPARE(changed.at("**MONEY", 1).toDouble(), 369.0);
  QCOMPARE(changed.at("**GOKEI").toDouble(), -196629.0);
}

// QTEST_MAIN builds the application object the dialogs and painting need, then runs every private
// slot in order.
QTEST_MAIN(tst_ReportESPrint)
#include "tst_ReportESPrint.moc"
