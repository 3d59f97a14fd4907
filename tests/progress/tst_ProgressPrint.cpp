/*
 * Clicks the progress screen's print button and checks the saved workbook against what the screen
 * shows. Each test builds a fresh TestProgram and opens frmAZProgress through the form registry.
 * It may search again for another month or for gross profit, then prints while a dialog handler
 * records the preview's title and page count. Report reads the saved workbook back and finds its
 * cells through the ReportPG template's markers, so the checks follow the template's layout rather
 * than fixed cell addresses. The other tests check that a refused print writes no file and logs
 * nothing, and that the output file sits outside the program folder, is reused by a second print
 * and is gone once the screen closes.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "PdfTextCheck.h"
#include "ProgressFixture.h"
#include "TestProgram.h"
#include "core/Codes.h"
#include "core/Colors.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/report/ReportBook.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/xl/Xlsx.h"
#include "progress/ProgressChartView.h"
#include "progress/ProgressScreens.h"
#include "progress/frmAZProgress.h"
#include "shell/DateBox.h"
#include "shell/FormRegistry.h"

using namespace progressfixture;

namespace {

// The saved workbook read back, its cells found by the template's markers.
class Report {
 public:
  // The markers come from the template under PNX_PROGRAM_DIR/xlt, not from the saved workbook, so
  // a marker the template lacks is simply absent from m_markers.
  explicit Report(const QString& path) : m_book(readXlsx(path)) {
    ReportBook t;
    t.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportPG.xlsx");
    m_markers = t.markers("ReportPG");
  }
  const XlSheet& sheet() const { return m_book.sheets.at(0); }
  // Every lookup lowercases the name first, matching the lowercased keys that templateMarkers also
  // relies on.
  bool has(const QString& marker) const { return m_markers.contains(marker.toLower()); }
  // The cell `rows` below the marker (name without "**").
  QVariant at(const QString& marker, int rows = 0) const {
    // A missing marker returns a "<no marker …>" text instead of reading a cell, so the failing
    // comparison names the marker. Otherwise the row is the marker's y less one plus `rows`: a
    // marker at y 10 read with rows 2 reads sheet row 11, in the marker's column x.
    const QPoint m = m_markers.value(marker.toLower(), QPoint(-1, -1));
    if (m.x() < 0) return QStringLiteral("<no marker %1>").arg(marker);
    return sheet().value(m.y() - 1 + rows, m.x());
  }
  // Unlike at, a missing marker gives QPoint(0, 0) here, not (-1, -1).
  QPoint cellOf(const QString& marker) const { return m_markers.value(marker.toLower()); }
  const XlWorkbook& book() const { return m_book; }

 private:
  XlWorkbook m_book;
  QHash<QString, QPoint> m_markers;
};

// A cell as the test compares it: a number as "n:<value>", a text as it stands.
QString shown(const QVariant& v) {
  // Every numeric cell type compares as "n:" plus four decimals: an Int 100 gives "n:100.0000". A
  // text cell such as "1,000" or "-1" stays text, which is how the count columns and the screen's
  // captions are matched.
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
    return QStringLiteral("n:") + QString::number(v.toDouble(), 'f', 4);
  return v.toString();
}

// Brings a screen amount to shown's numeric form: the parsed value is scaled back by
// kCurrencyScale. Text that does not parse gives a marked string, so the comparison fails and
// shows the text.
QString number(const QString& amountText) {
  qint64 v = 0;
  if (!PNX_ParseCurrency(amountText, v)) return QStringLiteral("<not an amount: %1>").arg(amountText);
  return QStringLiteral("n:") + QString::number(double(v) / double(kCurrencyScale), 'f', 4);
}

// In grid column order: entry c-1 is the marker for grid column c (1..17). Columns 1, 2, 9 and 10
// are amounts, and 3-5 and 11-13 are counts shown with separators.
const QStringList kGridMarkers = {"UZisseki", "URuikei", "UKakutei", "UMikomi", "USittyuu", "UKeikaku", "UTassei",
                                  "UZenkihi", "AZisseki", "ARuikei", "AKakutei", "AMikomi", "ASittyuu", "Arari",
                                  "AKeikaku", "ATassei", "AZenkihi"};

}  // namespace

class tst_ProgressPrint : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void templateMarkers();
  void reportRepeatsTheScreen_data();
  void reportRepeatsTheScreen();
  void hiddenResultPrintsNothing();
  void missingTemplateWritesNothing();
  void failingTotalsStopThePrint();
  void oneWorkbookOfTheRunFolder();

 private:
  // Defaults to 15 April 2024 and sales, which needs no new search.
  frmAZProgress* open(int bmno, int tnno, const QDate& month = QDate(2024, 4, 15), bool sales = true);
  // Clicks 印刷 and answers the preview; its title and pages are kept.
  void print();
  // Rebuilt by init for every test function and data row.
  std::unique_ptr<TestProgram> p;
  std::unique_ptr<frmAZProgress> m_view;
  QString m_previewTitle;
  int m_previewPages = 0;
};

// Sets one style and one CJK font for the whole run, and registers the progress screens so that
// PNX_CreateForm can build frmAZProgress by name.
void tst_ProgressPrint::initTestCase() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  registerProgressScreens();
}

void tst_ProgressPrint::init() {
  qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
  p = std::make_unique<TestProgram>();
  prepare(*p);
  // Points the template folder at the program's xlt folder; missingTemplateWritesNothing replaces
  // it with an empty folder.
  p->ctx->serverData.set("SHEET^XLTSHEET", qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
}

void tst_ProgressPrint::cleanup() {
  // The view is released before the program because it was created on p's context.
  m_view.reset();
  p.reset();
}

// The search keys and reference mode 1 are set on the context before PNX_CreateForm builds the
// screen.
frmAZProgress* tst_ProgressPrint::open(int bmno, int tnno, const QDate& month, bool sales) {
  p->ctx->login.searchBmno = bmno;
  p->ctx->login.searchTnno = tnno;
  p->ctx->referMode = 1;
  PNX_LoadColors(*p->ctx);
  m_view.reset(static_cast<frmAZProgress*>(PNX_CreateForm(*p->ctx, QStringLiteral("frmAZProgress"))));
  m_view->resize(1280, 760);
  m_view->show();
  // Searches again only when the month differs from the date the screen opened with, or when gross
  // profit is wanted. optValue[1] is the choice that later shows the "粗利" titles.
  if (month != m_view->dtpYMD->date() || !sales) {
    m_view->dtpYMD->setDate(month);
    if (!sales) m_view->optValue[1]->setChecked(true);
    m_view->cmdSearch->click();
  }
  return m_view.get();
}

void tst_ProgressPrint::print() {
  m_previewTitle.clear();
  m_previewPages = 0;
  // The handler runs when a dialog opens during the click. Only the "staff member" data row also
  // saves a screenshot, at a fixed size.
  p->dialogs.expectDialog([this](QDialog& d) {
    m_previewTitle = d.windowTitle();
    if (auto* preview = qobject_cast<ReportPreview*>(&d)) m_previewPages = preview->pageCount();
    if (QTest::currentDataTag() == QByteArray("staff member")) {
      d.resize(1000, 1100);
      QVERIFY(d.grab().save(testOutputPath(QStringLiteral("ReportPG_preview.png"))));
    }
  });
  m_view->cmdPrint->click();
  // No expected dialog is left waiting, so the preview did appear and was answered.
  QCOMPARE(p->dialogs.pending(), 0);
}

// Checks that the template holds every marker the print fills, with the layout the other tests
// rely on.
void tst_ProgressPrint::templateMarkers() {
  ReportBook b;
  b.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportPG.xlsx");
  const QHash<QString, QPoint> m = b.markers("ReportPG");
  QStringList names = {"Title", "TitleDay", "DTitle1", "DTitle2", "Bumon", "Name", "UMTarget", "UKTarget",
                       "UZTarget", "AMTarget", "AKTarget", "AZTarget", "Day", "Date", "Zisseki", "Yosou", "Zenki",
                       "Keikaku", "RDate", "RZisseki", "RYosou", "RZenki", "Rkeikaku"};
  names += kGridMarkers;
  for (const QString& n : names) QVERIFY2(m.contains(n.toLower()), qPrintable(n));
  // The grid's markers share a row, the charts' figures theirs, and each chart has its rows
  // below its title before the figures begin.
  for (const QString& n : kGridMarkers) QCOMPARE(m.value(n.toLower()).y(), m.value("day").y());
  // DTitle1 and Date are more than 12 rows apart, which leaves room for the monthly chart that is
  // anchored at DTitle1.
  QVERIFY(m.value("date").y() - m.value("dtitle1").y() > 12);
  QCOMPARE(m.value("rdate").y(), m.value("date").y());
}

void tst_ProgressPrint::reportRepeatsTheScreen_data() {
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QDate>("month");
  QTest::addColumn<bool>("sales");
  QTest::addColumn<QString>("bumon");
  QTest::addColumn<QString>("name");
  // Four cases: a staff member, a department with gross profit, an empty selection, and a month
  // with no data. The bumon and name columns are the head texts expected for each.
  QTest::newRow("staff member") << kDept1 << kTaro << QDate(2024, 4, 15) << true << "部門名：営業部"
                                << "担当者名：営業 太郎";
  QTest::newRow("department, gross profit") << kDept1 << 0 << QDate(2024, 4, 15) << false << "部門名：営業部" << "";
  QTest::newRow("blank selection") << 0 << 0 << QDate(2024, 4, 15) << true << "" << "";
  QTest::newRow("February 2009, nothing") << kDept2 << kHanako << QDate(2009, 2, 10) << true << "部門名：営業二部"
                                          << "担当者名：営業 花子";
}

void tst_ProgressPrint::reportRepeatsTheScreen() {
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(QDate, month);
  QFETCH(bool, sales);
  QFETCH(QString, bumon);
  QFETCH(QString, name);
  frmAZProgress* w = open(bmno, tnno, month, sales);
  QVERIFY(w->resultVisible());
  print();
  QVERIFY(p->presenter.unexpected.isEmpty());
  QCOMPARE(m_previewTitle, QStringLiteral("進捗プレビュー"));
  QCOMPARE(m_previewPages, 1);
  QCOMPARE(p->logLines().filter(QStringLiteral("進捗帳票を出力しました。")).size(), 1);
  const QString path = p->ctx->analyzeOutFile;
  // Every data row expects this name, the February 2009 row included, so the file name does not
  // follow the searched month.
  QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("20240415_Progress.xlsx"));
  QVERIFY(QFile::exists(path));
  const Report r(path);
  QCOMPARE(r.sheet().name, QStringLiteral("進捗"));

  // The head.
  QCOMPARE(r.at("Title").toString(), QStringLiteral("進 捗"));
  QCOMPARE(r.at("TitleDay").toString(), month.toString(QStringLiteral("(yyyy年M月)")));
  const QString what = sales ? QStringLiteral("売上") : QStringLiteral("粗利");
  QCOMPARE(r.at("DTitle1").toString(), what + QStringLiteral("(月別)(千円)"));
  QCOMPARE(r.at("DTitle2").toString(), what + QStringLiteral("(累計)(千円)"));
  QCOMPARE(r.at("Bumon").toString(), bumon);
  QCOMPARE(r.at("Name").toString(), name);

  // The six totals as the screen's captions.
  const QList<std::pair<QString, QLabel*>> totals = {{"UMTarget", w->lblUMTarget}, {"UKTarget", w->lblUKTarget},
                                                     {"UZTarget", w->lblUZResult}, {"AMTarget", w->lblAMTarget},
                                                     {"AKTarget", w->lblAKTarget}, {"AZTarget", w->lblAZResult}};
  // The cell must hold the caption's text itself: a numeric cell would come out as "n:…" and fail.
  // The zero-month totals are matched against the lblUZResult and lblAZResult captions.
  for (const auto& [marker, label] : totals) QCOMPARE(shown(r.at(marker)), label->text());

  // The grid, row by row as the screen's: amounts as numbers, deal sums with separators.
  SpreadGrid* g = w->spdList;
  // Grid rows are 1-based, and grid row r is read r-1 rows below each marker.
  QVERIFY(g->maxRows() >= 5);
  for (int row = 1; row <= g->maxRows(); ++row) {
    QCOMPARE(shown(r.at("Day", row - 1)), g->text(0, row));
    for (int c = 1; c <= 17; ++c) {
      const QString screen = g->text(c, row);
      QString expected = screen;
      // Amount columns are compared numerically, for example "100" on the screen against a cell
      // holding 100 ("n:100.0000"). Count columns are compared as English-separated text, so 1000
      // becomes "1,000", as the UKakutei check below shows.
      if (c == 1 || c == 2 || c == 9 || c == 10) expected = number(screen);
      if ((c >= 3 && c <= 5) || (c >= 11 && c <= 13)) expected = QLocale(QLocale::English).toString(screen.toLongLong());
      QCOMPARE(shown(r.at(kGridMarkers[c - 1], row - 1)), expected);
    }
  }
  // The row after the grid's last row must be empty, so no extra rows were written.
  QCOMPARE(shown(r.at("Day", g->maxRows())), QString());
  if (tnno == kTaro) {
    QCOMPARE(shown(r.at("AKakutei")), QStringLiteral("-1"));  // 1,000,000 yen sold at a 1,500 yen loss
    QCOMPARE(shown(r.at("UZisseki")), QStringLiteral("n:100.0000"));
    QCOMPARE(shown(r.at("UKakutei")), QStringLiteral("1,000"));
  }

  // The charts' figures: the screen's months and values; the monthly chart's empty months "0".
  const QStringList monthMarkers = {"Zisseki", "Yosou", "Zenki", "Keikaku"};
  const QStringList sumMarkers = {"RZisseki", "RYosou", "RZenki", "Rkeikaku"};
  const QStringList monthLabels = w->cspMonth->categories();
  QCOMPARE(monthLabels.size(), 9);
  // The nine months run from six months before the searched month to two months after it: for
  // April 2024 that is 2023/10 to 2024/06.
  QCOMPARE(monthLabels.first(), month.addMonths(-6).toString(QStringLiteral("yyyy/MM")));
  for (int i = 0; i < 9; ++i) QCOMPARE(r.at("Date", i).toString(), monthLabels[i]);
  QCOMPARE(shown(r.at("Date", 9)), QString());
  for (int s = 0; s < 4; ++s) {
    const QList<double> values = w->cspMonth->values(s);
    for (int i = 0; i < 9; ++i) {
      // An empty month must be the text "0", since a numeric zero cell would show as "n:0.0000".
      // Non-zero months are numbers.
      const QString expected = values[i] == 0 ? QStringLiteral("0") : QStringLiteral("n:") + QString::number(values[i], 'f', 4);
      QCOMPARE(shown(r.at(monthMarkers[s], i)), expected);
    }
  }
  const QStringList sumLabels = w->cspSum->categories();
  // The cumulative chart has twelve months, and every value is written as a number, zeros
  // included.
  QCOMPARE(sumLabels.size(), 12);
  for (int i = 0; i < 12; ++i) QCOMPARE(r.at("RDate", i).toString(), sumLabels[i]);
  for (int s = 0; s < 4; ++s) {
    const QList<double> values = w->cspSum->values(s);
    for (int i = 0; i < 12; ++i)
      QCOMPARE(shown(r.at(sumMarkers[s], i)), QStringLiteral("n:") + QString::number(values[i], 'f', 4));
  }

  // Both charts drawn below their titles.
  const QList<XlPicture>& pictures = r.sheet().pictures;
  QCOMPARE(pictures.size(), 2);
  const QPoint t1 = r.cellOf("DTitle1"), t2 = r.cellOf("DTitle2");
  // Picture anchors are compared with the marker's x and y directly, without the one-row offset
  // that at applies.
  QCOMPARE(QPoint(pictures[0].col, pictures[0].row), QPoint(t1.x(), t1.y()));
  QCOMPARE(QPoint(pictures[1].col, pictures[1].row), QPoint(t2.x(), t2.y()));
  QImage chart;
  QVERIFY(chart.loadFromData(pictures[0].png, "PNG"));
  // The chart PNG must be at least 1000 pixels wide.
  QVERIFY(chart.width() >= 1000);
  if (QTest::currentDataTag() == QByteArray("staff member")) QVERIFY(chart.save(testOutputPath(QStringLiteral("ReportPG_chart1.png"))));

  if (QTest::currentDataTag() == QByteArray("staff member")) {
    // Renders the read-back workbook, which must fit one page. pdfWrittenAsDrawn returns an empty
    // text when the PDF matches, and the xlsx is kept next to the PNG and PDF outputs.
    ReportRenderer renderer(r.book());
    QCOMPARE(renderer.pageCount(), 1);
    QCOMPARE(pdfWrittenAsDrawn(renderer, testOutputPath(QStringLiteral("ReportPG.pdf"))), QString());
    QFile::remove(testOutputPath(QStringLiteral("ReportPG.xlsx")));
    QVERIFY(QFile::copy(path, testOutputPath(QStringLiteral("ReportPG.xlsx"))));
  }
}

// Changing the date without searching hides the result, so print only shows a message: no preview,
// no file, no log line.
void tst_ProgressPrint::hiddenResultPrintsNothing() {
  frmAZProgress* w = open(kDept1, kTaro);
  w->dtpYMD->setDate(QDate(2024, 5, 1));
  QVERIFY(!w->resultVisible());
  p->presenter.expect(QStringLiteral("出力するデータを表示してください。"));
  w->cmdPrint->click();
  QVERIFY(p->presenter.unexpected.isEmpty());
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(p->ctx->analyzeOutFile.isEmpty());
  QVERIFY(p->logLines().filter(QStringLiteral("進捗帳票")).isEmpty());
}

void tst_ProgressPrint::missingTemplateWritesNothing() {
  // The empty temporary folder serves as the template folder; the screen still opens, but print
  // stops with the template message.
  QTemporaryDir empty;
  p->ctx->serverData.set("SHEET^XLTSHEET", empty.path());
  frmAZProgress* w = open(kDept1, kTaro);
  p->presenter.expect(QStringLiteral("帳票テンプレートが見つかりません。"));
  w->cmdPrint->click();
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(p->ctx->analyzeOutFile.isEmpty());
  QVERIFY(p->logLines().filter(QStringLiteral("進捗帳票")).isEmpty());
}

void tst_ProgressPrint::failingTotalsStopThePrint() {
  frmAZProgress* w = open(kDept1, kTaro);
  // The screen keeps its figures, but print reads the totals again through the closed connection
  // and stops with the message naming PNX_AZProgress_GetTotal.
  p->ctx->db().close();  // the connection lost after the screen was filled
  p->presenter.expect(QStringLiteral("予期しないエラーが発生しました。(PNX_AZProgress_GetTotal)"));
  w->cmdPrint->click();
  QVERIFY(p->presenter.unexpected.isEmpty());
  // The expected message was shown and consumed.
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(p->ctx->analyzeOutFile.isEmpty());
  QVERIFY(p->logLines().filter(QStringLiteral("進捗帳票")).isEmpty());
}

// Checks that a file with the output's name in the program folder is neither used nor changed. The
// output goes elsewhere, is overwritten in place by a second print, and is removed when the screen
// closes.
void tst_ProgressPrint::oneWorkbookOfTheRunFolder() {
  // A workbook of the same name in the program folder belongs to someone else.
  const QString foreign = p->ctx->programDir + QStringLiteral("/20240415_Progress.xlsx");
  {
    QFile f(foreign);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("someone else's");
  }
  frmAZProgress* w = open(kDept1, kTaro);
  print();
  const QString first = p->ctx->analyzeOutFile;
  QVERIFY(QFile::exists(first));
  // The output's folder differs from the program folder.
  QVERIFY(QFileInfo(first).absolutePath() != QFileInfo(foreign).absolutePath());
  {
    QFile f(first);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("stale");
  }
  // The file was overwritten with "stale", so the Title read back below proves the second print
  // rewrote the same path.
  print();
  QCOMPARE(p->ctx->analyzeOutFile, first);
  QCOMPARE(Report(first).at("Title").toString(), QStringLiteral("進 捗"));
  QCOMPARE(p->logLines().filter(QStringLiteral("進捗帳票を出力しました。")).size(), 2);
  w->close();
  // Closing the screen removes the output file, while the foreign file keeps its bytes.
  QVERIFY(!QFile::exists(first));
  QFile f(foreign);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("someone else's"));
}

QTEST_MAIN(tst_ProgressPrint)
#include "tst_ProgressPrint.moc"
