/*
 * Qt Test cases that drive the statistics screen frmAZCircle against a seeded test database and
 * check its grid, pie chart, pie-chart workbook, print layout and the two dialogs it opens. Each
 * case builds a Screen helper, which connects, adds staff, loads the statistics fixture, logs in
 * as the owner and loads the colour table, and then opens the window. The helper turns the visible
 * grid columns and the pie slices into "header=value" and "label|#colour" strings, so each test
 * compares plain string lists. Before a click that should warn or open a dialog, a case sets an
 * expectation on the program's presenter or dialog double, and then checks that the pending count
 * is back to zero.
 */
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "PdfTextCheck.h"
#include "DateTyping.h"
#include "PatternFixture.h"
#include "analysis/AnalysisScreens.h"
#include "analysis/PieChart.h"
#include "analysis/StatisticsPrint.h"
#include "analysis/frmAZCSearchEdit.h"
#include "analysis/frmAZCircle.h"
#include "analysis/frmCircleEdit.h"
#include "core/Colors.h"
#include "core/WorkFolder.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/report/ReportPreview.h"
#include "platform/run/MessagePresenter.h"
#include "platform/xl/Xlsx.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"

using namespace analysis_fixture;

// The statistics screen on a real database: its grid, the pie, the pie-chart workbook, the
// print and the two dialogs it opens by name.
class tst_frmAZCircle : public QObject {
  Q_OBJECT
 private slots:
  // Runs once before every case, so that each screen that opens a dialog by name can find it.
  void initTestCase() { registerAnalysisScreens(); }
  void gridOfTheOwnResult();
  void typedPeriod_data();
  void typedPeriod();
  void slicesAndColours_data();
  void slicesAndColours();
  void rotation_data();
  void rotation();
  void refreshTakesTheNewColours();
  void circleFileLivesInTheRunFolder();
  void printLayout();
  void printRulesAndTheSharedWorkbook();
  void openingCopiesAndRemembers();
  void dialogsKeepOrRecompute();
};

namespace {

// The owner logged in, on the screen with the owner's department and staff selected; the
// clock's today is 2026/12/14, so the period is 2026/11/14 to 2026/12/14.
struct Screen {
  // Declared before db because the constructor binds db to the connection p.connect() returns, and
  // members are initialised in declaration order.
  TestProgram p;
  Db& db;
  std::unique_ptr<frmAZCircle> w;
  // With fixture false, only the staff rows are seeded and the statistics entries are left out.
  explicit Screen(bool fixture = true) : db(p.connect()) {
    addStaff(db);
    if (fixture) statisticsFixture(db);
    p.loginAs(kOwner);
    // The refer mode and the colour table are set on the context before open() constructs the
    // window, so the window sees them from its first paint.
    p.ctx->referMode = 1;
    PNX_LoadColors(*p.ctx);
  }
  // Any earlier window is destroyed when w is reassigned. The fixed size keeps the saved
  // screenshot and the column layout the same from run to run.
  frmAZCircle& open() {
    w = std::make_unique<frmAZCircle>(*p.ctx);
    w->resize(1100, 720);
    w->show();
    return *w;
  }
  // Walks columns 1 to maxCols, skips hidden ones and pairs each header with the value in data row
  // 1. A screen with no columns gives an empty list.
  QStringList grid() const {
    QStringList out;
    for (int c = 1; c <= w->spdList->maxCols(); ++c)
      if (!w->spdList->isColHidden(c)) out << w->spdList->headerText(c, 1) + u'=' + w->spdList->text(c, 1);
    return out;
  }
  // Returns null when the chart has no series, or when its first series is not a pie.
  QPieSeries* pie() const {
    const auto series = w->chart()->series();
    return series.isEmpty() ? nullptr : qobject_cast<QPieSeries*>(series.first());
  }
  // "label|#colour" of the slices.
  QStringList slices() const {
    QStringList out;
    if (QPieSeries* s = pie())
      for (QPieSlice* slice : s->slices()) out << slice->label() + u'|' + slice->color().name();
    return out;
  }
  // Positions are 1-based as the tests pass them: 1 is the colour of the first item.
  QString color(int position) const { return PNX_PieColor(p.ctx->colors, position).name(); }
  // Goes through the same path as a user: it picks the department and the staff member, then
  // clicks 検索.
  void search(int bmno, int tnno) {
    PNX_ComboBoxSelect(w->cmbBumon, bmno);
    PNX_ComboBoxSelect(w->cmbTanto, tnno);
    w->cmdSearch->click();
  }
  // Matches both the pie-chart workbooks (Circle…) and the print workbooks (…Statistics…) in the
  // program folder. Tests expect this list to be empty.
  QStringList workFiles() const {
    return QDir(p.dir()).entryList({"Circle*", "*Statistics*"}, QDir::Files);
  }
};

}  // namespace

// Opening runs the search at once. The period is today minus one month, and staff defaults to the
// logged-in owner.
void tst_frmAZCircle::gridOfTheOwnResult() {
  Screen s;
  frmAZCircle& w = s.open();
  QCOMPARE(w.dtpFrom->date(), QDate(2026, 11, 14));
  QCOMPARE(w.dtpTo->date(), QDate(2026, 12, 14));
  QCOMPARE(w.cmbTanto->currentText(), QString("営業 太郎"));
  QCOMPARE(s.grid(), QStringList({"訪問=1時間30分", "社内=8時間30分", "移動=1時間05分"}));
  // The grid always has ten columns. Only the three items of the pattern are visible.
  QCOMPARE(w.spdList->maxCols(), 10);
  for (int c = 4; c <= 10; ++c) QVERIFY(w.spdList->isColHidden(c));
  SpreadGrid reference;
  reference.setMaxCols(1);
  // A second grid converts the same twips width, so the expected pixel width does not depend on
  // the screen's DPI.
  reference.setColWidthTwips(1, 14505 / 3 - 20);
  QCOMPARE(w.spdList->colWidth(2), reference.colWidth(1));
  QVERIFY(w.spdList->alignment(3, 1) & Qt::AlignRight);
  QVERIFY(w.chartShown());
  // The minutes are 90, 510 and 65, 665 in all. Each share is rounded on its own: 13.5% to 14,
  // 76.7% to 77 and 9.8% to 10, so the labels add up to 101%.
  QCOMPARE(s.slices(), QStringList({"訪問 14%|" + s.color(1), "社内 77%|" + s.color(2), "移動 10%|" + s.color(3)}));
  QVERIFY(w.chart()->legend()->isVisible());
  QCOMPARE(w.txtRotate->text(), QString("60"));
  // The default rotation of 60 in the text box is also the pie's start angle.
  QCOMPARE(int(s.pie()->pieStartAngle()), 60);
  w.grab().save(testOutputPath("frmAZCircle.png"));
  // A filter change keeps the columns at 0分 and hides the chart; a pattern change drops them.
  w.dtpFrom->setDate(QDate(2026, 12, 2));
  // A period change does not search again: it zeroes every visible column and hides the chart at
  // once.
  QCOMPARE(s.grid(), QStringList({"訪問=0分", "社内=0分", "移動=0分"}));
  QVERIFY(!w.chartShown());
  // With the chart hidden, 印刷 only shows this message, so it is expected before the click.
  s.p.presenter.expect("出力するデータを表示してください。");
  w.cmdPrint->click();
  w.cmdSearch->click();
  // From 2026/12/2 on, only the later entries count: 訪問 drops to 0 and 移動 to 35 minutes.
  QCOMPARE(s.grid(), QStringList({"訪問=0分", "社内=8時間30分", "移動=35分"}));
  PNX_ComboSelect(w.cmbDVPT, 0);
  // Choosing the first pattern rebuilds the grid with no columns at all, instead of zeroing them.
  QCOMPARE(w.spdList->maxCols(), 0);
  QVERIFY(!w.chartShown());
  // A period reversed is refused.
  w.dtpFrom->setDate(QDate(2026, 12, 15));
  s.p.presenter.expect("集計開始日を集計終了日より前の日付を指定してください。");
  w.cmdSearch->click();
  // The warning was shown and consumed, and the grid stays empty because the search never ran.
  QCOMPARE(s.p.presenter.pending(), 0);
  QCOMPARE(w.spdList->maxCols(), 0);
}

void tst_frmAZCircle::typedPeriod_data() {
  QTest::addColumn<QString>("before");  // the text left of the click; empty: Tab in
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QDate>("from");
  QTest::addColumn<QStringList>("grid");
  const QStringList december = {"訪問=0分", "社内=8時間30分", "移動=35分"};
  const QStringList whole = {"訪問=1時間30分", "社内=8時間30分", "移動=1時間05分"};
  // Both the slashed and the plain eight-digit forms give 2026/12/2.
  QTest::newRow("whole date") << "" << "2026/12/2" << QDate(2026, 12, 2) << december;
  QTest::newRow("digits") << "" << "20261202" << QDate(2026, 12, 2) << december;
  // The last day alone: the entry that ends before it starts.
  QTest::newRow("month clicked") << "2026/1" << "12" << QDate(2026, 12, 14) << QStringList{"訪問=0分", "社内=-30分", "移動=0分"};
  // Only the day becomes 30. Nothing lies between 11/14 and 11/30, so the totals equal the whole
  // period.
  QTest::newRow("day clicked") << "2026/11/1" << "30" << QDate(2026, 11, 30) << whole;
  // 12/32 is not a date, so the box keeps its previous value of 2026/11/14.
  QTest::newRow("no date") << "" << "2026/12/32" << QDate(2026, 11, 14) << whole;
}

// The period boxes take what is typed, whole or a part clicked, and 検索 totals that period.
void tst_frmAZCircle::typedPeriod() {
  QFETCH(QString, before);
  QFETCH(QString, typed);
  QFETCH(QDate, from);
  QFETCH(QStringList, grid);
  Screen s;
  frmAZCircle& w = s.open();
  // Focus and key clicks reach the date box only once the window is active.
  QVERIFY(QTest::qWaitForWindowActive(&w));
  if (before.isEmpty()) {
    // Focus starts on 検索, so that the next focus arrives by Tab. QTRY_VERIFY then polls until the
    // whole text is selected, so the typed keys replace it.
    w.cmdSearch->setFocus();
    w.dtpFrom->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w.dtpFrom->lineEdit()->hasSelectedText());
    QTest::keyClicks(w.dtpFrom, typed);
  } else {
    typeIntoDatePart(w.dtpFrom, before, typed);
  }
  // Tab leaves the box, which commits the typed text before the date is read.
  QTest::keyClick(w.dtpFrom, Qt::Key_Tab);
  QCOMPARE(w.dtpFrom->date(), from);
  w.cmdSearch->click();
  QCOMPARE(s.grid(), grid);
}

void tst_frmAZCircle::slicesAndColours_data() {
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<bool>("notZero");
  QTest::addColumn<QStringList>("slices");  // label|colour position
  QTest::addColumn<bool>("legend");
  QTest::addColumn<bool>("shown");
  // With 0-minute items kept, 社内 gets a 0% slice and still takes colour position 2.
  QTest::newRow("a zero item drawn") << 1 << kColleague << false << QStringList{"訪問 79%|1", "社内 0%|2", "移動 21%|3"}
                                     << true << true;
  // With 0-minute items left out, 移動 keeps colour position 3: the colour follows the item's
  // position, not the slice index.
  QTest::newRow("a zero item left out") << 1 << kColleague << true << QStringList{"訪問 79%|1", "移動 21%|3"} << true
                                        << true;
  // A single slice drops its item name from the label, and the legend is hidden.
  QTest::newRow("one slice") << 2 << kOtherDept << true << QStringList{"100%|2"} << false << true;
  // Every item at 0 still builds slices, but the chart is not shown.
  QTest::newRow("all zero") << 2 << 0 << false << QStringList{"訪問 0%|1", "社内 0%|2", "移動 0%|3"} << true << false;
}

void tst_frmAZCircle::slicesAndColours() {
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(bool, notZero);
  QFETCH(QStringList, slices);
  QFETCH(bool, legend);
  QFETCH(bool, shown);
  Screen s;
  // Removing the other department's staff entries leaves department 2 with no time, which the "all
  // zero" row relies on.
  if (!shown) s.db.execute("DELETE FROM T_DR WHERE TNNO = ?", {kOtherDept});
  frmAZCircle& w = s.open();
  w.chkNotZero->setChecked(notZero);
  s.search(bmno, tnno);
  QStringList expected;
  // Expands each "label|position" into the label followed by that position's colour name.
  for (const QString& e : slices) expected << e.section(u'|', 0, 0) + u'|' + s.color(e.section(u'|', 1).toInt());
  QCOMPARE(s.slices(), expected);
  QCOMPARE(w.chart()->legend()->isVisible(), legend);
  QCOMPARE(w.chartShown(), shown);
  // A slice shows its label only when its value is above zero.
  for (QPieSlice* slice : s.pie()->slices()) QCOMPARE(slice->isLabelVisible(), slice->value() > 0);
  if (!shown) {
    s.p.presenter.expect("出力するデータを表示してください。");
    w.cmdPrint->click();
    QCOMPARE(s.p.presenter.pending(), 0);
  }
}

void tst_frmAZCircle::rotation_data() {
  QTest::addColumn<QString>("angle");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("start");
  QTest::newRow("90") << "90" << "" << 90;
  // 44.5 rounds half to even, to 44.
  QTest::newRow("a half to even") << "44.5" << "" << 44;
  // 360 is taken and comes out as a start angle of 0.
  QTest::newRow("360") << "360" << "" << 0;
  // Each refused entry leaves the pie at its earlier 60 degrees.
  QTest::newRow("not a number") << "abc" << "回転角を指定してください。" << 60;
  // Full-width digits and point are read as 90.5, which rounds half to even to 90.
  QTest::newRow("full-width") << "９０．５" << "" << 90;
  QTest::newRow("exponent") << "1e2" << "回転角を指定してください。" << 60;
  QTest::newRow("400") << "400" << "回転角は、0～360の間で指定してください。" << 60;
  QTest::newRow("-1") << "-1" << "回転角は、0～360の間で指定してください。" << 60;
}

void tst_frmAZCircle::rotation() {
  QFETCH(QString, angle);
  QFETCH(QString, message);
  QFETCH(int, start);
  Screen s;
  frmAZCircle& w = s.open();
  // Snapshot of the workbook bytes before the rotation, to prove afterwards that rotating does not
  // rewrite the file.
  const QByteArray file = [&] {
    QFile f(w.circleFile());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  w.txtRotate->setText(angle);
  if (!message.isEmpty()) s.p.presenter.expect(message);
  w.cmdRotate->click();
  QCOMPARE(s.p.presenter.pending(), 0);
  QCOMPARE(int(s.pie()->pieStartAngle()), start);
  // The end angle always stays one full turn after the start.
  QCOMPARE(int(s.pie()->pieEndAngle()), start + 360);
  // The workbook keeps the rotation of its build.
  QFile f(w.circleFile());
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), file);
}

void tst_frmAZCircle::refreshTakesTheNewColours() {
  Screen s;
  frmAZCircle& w = s.open();
  // Colours changed in the context after opening are not used until RefreshData.
  s.p.ctx->colors.values[ColorTable::CIRCLEGRAPH01] = PNX_RGB(1, 2, 3);
  s.p.ctx->colors.values[ColorTable::CIRGRAPHBACK] = PNX_RGB(200, 210, 220);
  // Checks first that the slice does not already have the new colour, so the later comparison
  // proves the refresh applied it.
  QVERIFY(!s.slices().first().endsWith("|#010203"));
  w.RefreshData();
  QCOMPARE(s.slices().first(), QString("訪問 14%|#010203"));
  QCOMPARE(w.chart()->backgroundBrush().color(), QColor(200, 210, 220));
  // The refresh repaints but keeps the same three grid columns.
  QCOMPARE(s.grid().size(), 3);
}

void tst_frmAZCircle::circleFileLivesInTheRunFolder() {
  Screen s;
  frmAZCircle& w = s.open();
  const QString first = w.circleFile();
  // The name is Circle plus the clock's time as yyyyMMddhhmmss, here 2026/12/14 10:00:00.
  QCOMPARE(QFileInfo(first).fileName(), QString("Circle20261214100000.xlsx"));
  QCOMPARE(QFileInfo(first).absolutePath(), QDir(PNX_RunFolder(*s.p.ctx)).absolutePath());
  const XlWorkbook book = readXlsx(first);
  QCOMPARE(book.sheets.size(), 2);
  // The first sheet lists one item per row, name in column 0 and minutes in column 1. Row 3 is 移動
  // with 65 minutes.
  QCOMPARE(book.sheets[0].value(1, 0).toString(), QString("訪問"));
  QCOMPARE(book.sheets[0].value(3, 1).toDouble(), 65.0);
  QCOMPARE(book.sheets[1].name, QString("Graph1"));
  QCOMPARE(book.sheets[1].pictures.size(), 1);
  // Within the same second the name is the same and the file is written again.
  s.db.execute("UPDATE T_DR SET DRENDTIME = '1100' WHERE TNNO = ? AND DRYMD = '20261201' AND DRSEQ = 1", {kOwner});
  w.cmdSearch->click();
  QCOMPARE(w.circleFile(), first);
  QCOMPARE(readXlsx(first).sheets[0].value(1, 1).toDouble(), 120.0);
  // One second later the name changes. The new search deletes the old file and writes a new one.
  s.p.clock.current = s.p.clock.current.addSecs(1);
  w.cmdSearch->click();
  QVERIFY(!QFileInfo::exists(first));
  QVERIFY(QFileInfo::exists(w.circleFile()));
  const QString second = w.circleFile();
  QCOMPARE(s.workFiles(), QStringList());
  w.close();
  QVERIFY(!QFileInfo::exists(second));
  // mid(9) compares the log text after its first nine characters.
  QCOMPARE(s.p.logLines().last().mid(9), QString("統計画面 UNLOAD"));
}

void tst_frmAZCircle::printLayout() {
  Screen s;
  frmAZCircle& w = s.open();
  // Builds the print request by hand from the screen's state, so the layout function can be
  // checked without going through the button.
  CirclePrintRequest r;
  r.bumonText = w.cmbBumon->currentText();
  r.tantoText = w.cmbTanto->currentText();
  r.from = w.dtpFrom->date();
  r.to = w.dtpTo->date();
  r.angle = 60;
  r.circleFile = w.circleFile();
  r.data = w.MobjData();
  r.drawing = w.drawing();
  int withTime = 0;
  const XlWorkbook book = PNX_AZCircleLayout(readXlsx(w.circleFile()), r, "png", &withTime);
  // withTime reports how many items were written with a time: all three here.
  QCOMPARE(withTime, 3);
  QCOMPARE(book.sheets.size(), 1);
  const XlSheet& sh = book.sheets[0];
  QCOMPARE(sh.name, QString("Sheet1"));
  QCOMPARE(sh.value(1, 0).toString(), QString("統 計"));
  QVERIFY(sh.merges.contains(XlRange::fromA1("A2:J2")));
  const XlStyle& title = book.style(sh.cell(1, 0).style);
  QCOMPARE(title.fontSize, 20.0);
  QVERIFY(title.underline);
  QCOMPARE(title.hAlign, XlHAlign::Center);
  QCOMPARE(sh.value(3, 0).toString(), QString("(2026/11/14 ～ 2026/12/14)"));
  QVERIFY(sh.merges.contains(XlRange::fromA1("A4:J4")));
  QCOMPARE(book.style(sh.cell(3, 0).style).fontSize, 12.0);
  QCOMPARE(sh.value(4, 0).toString(), QString("部門名：営業部"));
  QCOMPARE(sh.value(4, 2).toString(), QString("担当者名：営業 太郎"));
  // Rows 3 and 6 are thin 5-point spacers between the heading blocks.
  QCOMPARE(sh.rowHeight(2), 5.0);
  QCOMPARE(sh.rowHeight(5), 5.0);
  const QStringList names{"訪問", "社内", "移動"}, times{"1時間30分", "8時間30分", "1時間05分"};
  // All ten columns are 14 wide. Only the first three hold a name and time, with thin borders, and
  // the rest stay empty.
  for (int k = 0; k < 10; ++k) {
    QCOMPARE(sh.columnWidth(k), 14.0);
    if (k < 3) {
      QCOMPARE(sh.value(6, k).toString(), names[k]);
      QCOMPARE(sh.value(7, k).toString(), times[k]);
      const XlStyle& name = book.style(sh.cell(6, k).style);
      const XlStyle& time = book.style(sh.cell(7, k).style);
      QCOMPARE(name.hAlign, XlHAlign::Center);
      QCOMPARE(time.hAlign, XlHAlign::Right);
      for (const XlStyle* st : {&name, &time})
        for (const XlBorderSide& b : {st->left, st->right, st->top, st->bottom}) QCOMPARE(b.line, XlLine::Thin);
    } else {
      QVERIFY(!sh.value(6, k).isValid());
      QVERIFY(!sh.value(7, k).isValid());
    }
  }
  // The item table below the printed area.
  QCOMPARE(sh.value(59, 0).toString(), QString("訪問"));
  QCOMPARE(sh.value(61, 1).toDouble(), 65.0);
  QVERIFY(!sh.value(1, 1).isValid());
  QCOMPARE(sh.pictures.size(), 1);
  // The chart picture is anchored at A10.
  QCOMPARE(sh.pictures[0].row, 9);
  QCOMPARE(sh.pictures[0].col, 0);
  QCOMPARE(sh.pictures[0].width, 805.0);
  QCOMPARE(sh.pictures[0].height, 430.0);
  QCOMPARE(sh.page.printArea, XlRange::fromA1("A1:J44"));
  QVERIFY(sh.page.landscape && sh.page.centerHorizontally && sh.page.centerVertically);
  QVERIFY(sh.page.fitToPage);
  QCOMPARE(sh.page.fitToWidth, 1);
  // Margins are given in inches: 25 points is 25/72.
  QCOMPARE(sh.page.marginTop, 25.0 / 72.0);
  QCOMPARE(sh.page.marginLeft, 25.0 / 72.0);
  // A blank department and staff member leave A5 and C5 empty.
  r.bumonText.clear();
  r.tantoText.clear();
  const XlWorkbook blank = PNX_AZCircleLayout(readXlsx(w.circleFile()), r, "png");
  QVERIFY(!blank.sheets[0].value(4, 0).isValid());
  QVERIFY(!blank.sheets[0].value(4, 2).isValid());

  // Through the button: the preview of one page, written as a PDF to look at.
  const QString pdf = testOutputPath("Statistics.pdf");
  QFile::remove(pdf);
  // The save dialog is answered with the PDF path. The callback runs when the preview opens, and
  // saves and checks the PDF from inside it.
  s.p.dialogs.answerFile(pdf);
  int pages = 0;
  s.p.dialogs.expectDialog([&](QDialog& d) {
    auto* preview = qobject_cast<ReportPreview*>(&d);
    QVERIFY(preview);
    pages = preview->pageCount();
    QVERIFY(preview->savePdf());
    // A viewer finds in the PDF the text the page shows.
    const QString mismatch = pdfTextMismatch(pdf, drawnTexts(preview->renderer()));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  });
  w.cmdPrint->click();
  QCOMPARE(s.p.dialogs.pending(), 0);
  QCOMPARE(pages, 1);
  QVERIFY(QFileInfo(pdf).size() > 0);
  QCOMPARE(s.p.logLines().last().mid(9), QString("統計帳票を出力しました。"));
  // The print workbook is named after today's date plus Statistics.xlsx.
  QCOMPARE(QFileInfo(s.p.ctx->analyzeOutFile).fileName(), QString("20261214Statistics.xlsx"));
  // The workbook on disk is the copy, never the layout.
  QCOMPARE(readXlsx(s.p.ctx->analyzeOutFile).sheets.size(), 2);
  // Renders the PDF to a PNG for viewing. The exit code is ignored, so a missing pdftoppm does not
  // fail the test.
  QProcess::execute("pdftoppm", {"-png", "-r", "60", "-singlefile", pdf, testOutputPath("Statistics")});
}

void tst_frmAZCircle::printRulesAndTheSharedWorkbook() {
  Screen s;
  frmAZCircle& w = s.open();
  const QString folder = PNX_RunFolder(*s.p.ctx);
  // A progress report printed before: the statistics print deletes its workbook.
  const QString progress = QDir(folder).filePath("20261214_Progress.xlsx");
  QFile(progress).open(QIODevice::WriteOnly);
  QVERIFY(PNX_SetAnalyzeOutFile(*s.p.ctx, progress));
  // The preview is accepted and closed without doing anything.
  s.p.dialogs.expectDialog([](QDialog&) {});
  w.cmdPrint->click();
  // The context holds one output file. Printing statistics deletes the progress workbook
  // registered before it.
  QVERIFY(!QFileInfo::exists(progress));
  const QString statistics = s.p.ctx->analyzeOutFile;
  QVERIFY(QFileInfo::exists(statistics));
  // And the reverse, the progress report after the statistics print.
  QFile(progress).open(QIODevice::WriteOnly);
  // Registering the progress file in turn deletes the statistics workbook.
  QVERIFY(PNX_SetAnalyzeOutFile(*s.p.ctx, progress));
  QVERIFY(!QFileInfo::exists(statistics));

  // No item above 0: no preview, but the log line.
  CirclePrintRequest r;
  r.from = r.to = QDate(2026, 12, 14);
  r.circleFile = w.circleFile();
  // Neither item is above zero, so the print logs its line but opens no preview.
  r.data = {{1, "訪問", 1, 0}, {2, "社内", 2, -90}};
  PNX_AZCirclePrint(*s.p.ctx, &w, r);
  QCOMPARE(s.p.logLines().last().mid(9), QString("統計帳票を出力しました。"));
  QCOMPARE(s.p.dialogs.pending(), 0);
  // A pie-chart workbook gone or broken is said, and nothing is printed.
  const auto printed = [&] { return s.p.logLines().filter("統計帳票を出力しました。").size(); };
  const auto lines = printed();
  // A workbook name that does not exist in the run folder.
  r.circleFile = QDir(folder).filePath("Circle19990101000000.xlsx");
  s.p.presenter.expect("統計グラフの作業ファイルが見つかりません。");
  PNX_AZCirclePrint(*s.p.ctx, &w, r);
  // The file now exists but holds text that is not a workbook, which gives the second message.
  QFile broken(r.circleFile);
  QVERIFY(broken.open(QIODevice::WriteOnly));
  broken.write("not a workbook");
  broken.close();
  s.p.presenter.expect("統計グラフの作業ファイルを読み込めないため、印刷できません。");
  PNX_AZCirclePrint(*s.p.ctx, &w, r);
  QCOMPARE(s.p.presenter.pending(), 0);
  QCOMPARE(printed(), lines);
  // Neither failure ends the program run.
  QVERIFY(!s.p.run.ended());
  // Closing deletes the last print's workbook; the program folder never held one.
  s.p.dialogs.expectDialog([](QDialog&) {});
  w.cmdPrint->click();
  QVERIFY(QFileInfo::exists(s.p.ctx->analyzeOutFile));
  const QString last = s.p.ctx->analyzeOutFile;
  w.close();
  QVERIFY(!QFileInfo::exists(last));
  QCOMPARE(s.workFiles(), QStringList());
}

void tst_frmAZCircle::openingCopiesAndRemembers() {
  Screen s;
  // A user without patterns receives the common default.
  s.p.loginAs(kColleague);
  // Remembers pattern 7, which the colleague does not have.
  s.p.ctx->searchPseq = 7;
  frmAZCircle& w = s.open();
  // Opening copied the common default into the user's patterns as PSEQ 0.
  QCOMPARE(rows(s.db, "SELECT PSEQ, PNAME FROM T_TNDVNM WHERE TNNO = ?", {kColleague}),
           QStringList{"0|個人初期設定"});
  // The remembered pattern is not one of the user's: the first is selected and remembered.
  QCOMPARE(w.cmbDVPT->currentText(), QString("個人初期設定"));
  QCOMPARE(s.p.ctx->searchPseq, 0);
  // The default pattern has four items, including 休暇.
  QCOMPARE(s.grid(), QStringList({"訪問=1時間15分", "社内=0分", "移動=20分", "休暇=0分"}));
  // A pattern without shown items: no columns and no chart.
  s.db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (?, 1, '空', 1)", {kColleague});
  s.db.execute("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) VALUES (?, 1, 1, '隠し', 0)", {kColleague});
  // Refills the list so that the new pattern can be chosen. Choosing it stores its PSEQ on the
  // context straight away.
  PNX_ComboSet_DVPT(*s.p.ctx, w.cmbDVPT, kColleague);
  PNX_ComboBoxSelect(w.cmbDVPT, 1);
  QCOMPARE(s.p.ctx->searchPseq, 1);
  w.cmdSearch->click();
  QCOMPARE(w.spdList->maxCols(), 0);
  QVERIFY(!w.chartShown());
  // With no shown items, no data is kept for the chart or the print.
  QVERIFY(w.MobjData().isEmpty());
}

void tst_frmAZCircle::dialogsKeepOrRecompute() {
  Screen s;
  frmAZCircle& w = s.open();
  // The result shown before the dialogs, to compare with after 集計変更.
  const QStringList shown = s.grid();
  // 集計変更 keeps the shown result; its rename of the pattern reaches the list.
  s.p.dialogs.expectDialog([](QDialog& d) {
    auto& editor = dynamic_cast<frmCircleEdit&>(d);
    // The editor opens on the screen's current pattern, 0.
    QCOMPARE(editor.openPseq(), 0);
    editor.cmdClose->click();
  });
  w.cmdDVEdit->click();
  QCOMPARE(s.grid(), shown);
  QVERIFY(w.chartShown());
  // 検索条件選択 with the same conditions: the chart still shows and the totals are read again.
  s.db.execute("UPDATE T_DR SET DRENDTIME = '1100' WHERE TNNO = ? AND DRYMD = '20261201' AND DRSEQ = 1", {kOwner});
  s.p.dialogs.expectDialog([](QDialog& d) {
    auto& conditions = dynamic_cast<frmAZCSearchEdit&>(d);
    // The dialog opens prefilled with the screen's department, staff member and start date.
    QCOMPARE(conditions.plngBumon(), 1);
    QCOMPARE(conditions.plngTanto(), kOwner);
    QCOMPARE(conditions.pdatYMDFrom(), QDate(2026, 11, 14));
    conditions.cmdLoad->click();
  });
  w.cmdSearchCd->click();
  QCOMPARE(s.grid().first(), QString("訪問=2時間00分"));
  QVERIFY(w.chartShown());
  // Another department applied: the values go to 0分, the chart hides, nothing is read.
  s.p.dialogs.expectDialog([](QDialog& d) {
    auto& conditions = dynamic_cast<frmAZCSearchEdit&>(d);
    // Choosing department 2 and applying changes the screen's filter without a search.
    PNX_ComboBoxSelect(conditions.cmbBumon, 2);
    conditions.cmdLoad->click();
  });
  w.cmdSearchCd->click();
  QCOMPARE(w.cmbBumon->currentText(), QString("開発部"));
  QCOMPARE(s.grid(), QStringList({"訪問=0分", "社内=0分", "移動=0分"}));
  QVERIFY(!w.chartShown());
  QCOMPARE(s.p.dialogs.pending(), 0);
}

QTEST_MAIN(tst_frmAZCircle)
#include "tst_frmAZCircle.moc"
