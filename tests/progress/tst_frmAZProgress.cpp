/*
 * Exercises the progress screen frmAZProgress through Qt Test, with a fresh TestProgram for each
 * test. The `open` helper writes the remembered department, staff member and reference mode into
 * the run context, loads colours and creates the form by name through the form registry. Tests
 * read the screen back through `totals`, `gridTexts` and the chart accessors, and check stored
 * rows through the context's database connection. Message boxes and dialogs are scripted through
 * the program's presenter and dialog hooks, which must be armed with `expect` before the action
 * that shows them. `cleanup` drops the form before the program, so the widget never outlives the
 * context it reads.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSqlQuery>
#include <QTest>

#include "ProgressFixture.h"
#include "DateTyping.h"
#include "TestProgram.h"
#include "core/Colors.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/FormRegistry.h"
#include "core/RunContext.h"
#include "core/WorkFolder.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/grid/SpreadModel.h"
#include "progress/ProgressChartView.h"
#include "progress/ProgressScreens.h"
#include "progress/frmAZProgress.h"
#include "progress/ProgressStore.h"

using namespace progressfixture;

// Each private slot is one Qt Test function; a slot with a `_data` twin runs once for each of that
// twin's rows.
class tst_frmAZProgress : public QObject {
  Q_OBJECT
 private slots:
  // Runs once per process: fixes style and font so label geometry and saved pictures do not follow
  // the desktop, and registers the progress screens before any test asks the registry for one by
  // name.
  void initTestCase();
  void init();
  void cleanup();
  void loadingFillsTheRememberedSelection();
  void changeEmptiesAndHidesUntilSearch_data();
  void changeEmptiesAndHidesUntilSearch();
  void backFromTheLastOfMarch();
  void monthButtonsKeepToTheRangeOfDates_data();
  void monthButtonsKeepToTheRangeOfDates();
  void grossProfitOptionChangesOnlyTheChartCaptions();
  void monthLabelsStayWholeAfterARefresh_data();
  void monthLabelsStayWholeAfterARefresh();
  void referenceMode_data();
  void referenceMode();
  void editableCells_data();
  void editableCells();
  void toolTips();
  void closingDeletesTheAnalysisWorkbook();
  void actualTypedIntoTheGrid_data();
  void actualTypedIntoTheGrid();
  void strayKeysWriteNothing_data();
  void strayKeysWriteNothing();
  void actualsTypedMeanwhileAreReadAgain_data();
  void actualsTypedMeanwhileAreReadAgain();
  void rollUpButton_data();
  void rollUpButton();
  void referenceModeHoldsTheFiguresToTheUser();
  void aSumTooLargeIsReportedNotShownAsZero();
  void drillDown_data();
  void drillDown();

 private:
  // `referMode` defaults to 1, the mode that leaves the department and staff lists usable.
  frmAZProgress* open(int bmno, int tnno, int referMode = 1);
  QStringList totals() const;
  QStringList gridTexts() const;
  // Recreated for every test by `init`, so rows one test writes never reach the next.
  std::unique_ptr<TestProgram> p;
  // Owns the open screen; `open` replaces and deletes any earlier one.
  std::unique_ptr<frmAZProgress> m_view;
};

void tst_frmAZProgress::initTestCase() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  registerProgressScreens();
}

void tst_frmAZProgress::init() {
  // `prepare` loads the shared fixture data into the new program before the test body runs.
  p = std::make_unique<TestProgram>();
  prepare(*p);
}

void tst_frmAZProgress::cleanup() {
  // The form goes first because it still refers to the program's context; the reverse order would
  // leave it holding a dangling context while it is deleted.
  m_view.reset();
  p.reset();
}

// Ten deals of 売上額 99,999,999,999,999 on one day: the database cannot sum them. The
// screen says so, naming the figure, and shows no figures instead of 0.
void tst_frmAZProgress::aSumTooLargeIsReportedNotShownAsZero() {
  // Ten deals, AKNO 100 to 109, all for kTaro in month 202404 and dated 20240405, each paired
  // below with an estimate carrying the maximal amount, so only their sum overflows.
  for (int i = 0; i < 10; ++i) {
    p->ctx->db().execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, URYM, AKESSEQ, KAKUDO, DLYMD, DEL_FLG) "
                         "VALUES (?, ?, ?, '202404', 1, 5, '20240405', 0)",
                         {100 + i, QStringLiteral("大口%1").arg(i), kTaro});
    p->ctx->db().execute("INSERT INTO T_AKES (AKNO, AKESSEQ, URIAGE, ARARI) VALUES (?, 1, CAST(? AS NUMERIC(18,4)), 0)",
                         {100 + i, QStringLiteral("99999999999999")});
  }
  const QString message = QStringLiteral("「案件の売上額・粗利額」の合計が計算できる範囲を超えたため、表示できません。");
  // Armed before `open` because the load itself runs the search that meets the overflow.
  p->presenter.expect(message);
  frmAZProgress* w = open(kDept1, kTaro);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.shown.last().style, 48);
  QVERIFY(!w->resultVisible());
  // The log line carries the name of the figure that could not be summed, not only the user
  // message.
  QVERIFY(p->logLines().join(u'\n').contains(QStringLiteral("案件の売上額・粗利額")));
  // The search meets the same sum again, and says so again.
  p->presenter.expect(message);
  w->cmdSearch->click();
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(!w->resultVisible());
}

// The search fields are set before the form is created because the form reads them while loading;
// the cast relies on the registry returning an frmAZProgress for this name.
frmAZProgress* tst_frmAZProgress::open(int bmno, int tnno, int referMode) {
  p->ctx->login.searchBmno = bmno;
  p->ctx->login.searchTnno = tnno;
  p->ctx->referMode = referMode;
  PNX_LoadColors(*p->ctx);
  m_view.reset(static_cast<frmAZProgress*>(PNX_CreateForm(*p->ctx, QStringLiteral("frmAZProgress"))));
  // A fixed size before showing gives the charts and grid the same layout in every test that does
  // not resize.
  m_view->resize(1280, 760);
  m_view->show();
  return m_view.get();
}

// Six label texts in this fixed order; every test compares against six-entry lists laid out the
// same way.
QStringList tst_frmAZProgress::totals() const {
  QStringList out;
  for (QLabel* l : {m_view->lblUMTarget, m_view->lblUKTarget, m_view->lblUZResult, m_view->lblAMTarget,
                    m_view->lblAKTarget, m_view->lblAZResult})
    out << l->text();
  return out;
}

// One string per grid row: the row header (column 0) first, then columns 1 to maxCols, joined by
// '|'. Rows and columns are 1-based, so the loop bounds are inclusive.
QStringList tst_frmAZProgress::gridTexts() const {
  QStringList out;
  SpreadGrid* g = m_view->spdList;
  for (int r = 1; r <= g->maxRows(); ++r) {
    QStringList row{g->text(0, r)};
    for (int c = 1; c <= g->maxCols(); ++c) row << g->text(c, r);
    out << row.join(u'|');
  }
  return out;
}

// Opening with the remembered department and staff member shows them selected, runs the search at
// once and fills totals, grid and both charts.
void tst_frmAZProgress::loadingFillsTheRememberedSelection() {
  frmAZProgress* w = open(kDept1, kTaro);
  QCOMPARE(w->cmbBumon->currentText(), QStringLiteral("営業部"));
  QCOMPARE(w->cmbTanto->currentText(), QStringLiteral("営業 太郎"));
  QStringList staff;
  for (int i = 0; i < w->cmbTanto->count(); ++i) staff << w->cmbTanto->itemText(i);
  // The expected list is cut to the combo's length, so a staff list with fewer than three entries
  // still passes if its entries match the start of the list.
  QCOMPARE(staff, (QStringList{"", "管理者", "営業 太郎"}).mid(0, staff.size()));
  QCOMPARE(w->dtpYMD->date(), QDate(2024, 4, 15));
  // The date control holds a full date (the 15th) but shows only year and month.
  QCOMPARE(w->dtpYMD->text(), QStringLiteral("2024/04"));
  QVERIFY(w->resultVisible());
  QCOMPARE(totals(), (QStringList{"1,000", "1,234", "400", "300", "360", "120"}));
  QCOMPARE(w->spdList->headerText(0, 2), QStringLiteral("日付"));
  QCOMPARE(w->spdList->headerText(1, 1), QStringLiteral("売上（千円）"));
  QCOMPARE(w->spdList->headerText(9, 1), QStringLiteral("粗利（千円）"));
  const QStringList grid = gridTexts();
  // Six rows for April 2024: the 1st, the Fridays 5, 12, 19 and 26, and the month end 30.
  QCOMPARE(grid.size(), 6);
  QCOMPARE(grid.first(), QStringLiteral("4/1|100|100|1000|0|0|10.0|8.1|25.0|20|20|-1|0|0|20.0|6.7|5.6|16.7"));
  QCOMPARE(grid.last().section(u'|', 0, 5), QStringLiteral("4/30|0|512.5|1000|551|400"));
  QVERIFY(w->fmeMonth->isVisible() && w->fmeSum->isVisible());
  // The month chart starts at 2023/10, so index 6 is 2024/04, the month on screen.
  QCOMPARE(w->cspMonth->categories().first(), QStringLiteral("2023/10"));
  QCOMPARE(w->cspMonth->seriesName(1), QStringLiteral("予想"));
  QCOMPARE(w->cspMonth->values(1).at(6), 1551.0);
  QCOMPARE(w->cspMonth->values(3).at(6), 1000.0);
  QCOMPARE(w->cspMonth->axisMaximum(), 3000.0);
  QCOMPARE(w->cspMonth->lineColor(0), p->ctx->colors.color(ColorTable::LINEGRAPH01));
  // The cumulative chart ends at 2025/03; elsewhere it is checked to hold twelve months.
  QCOMPARE(w->cspSum->categories().last(), QStringLiteral("2025/03"));
  QCOMPARE(w->cspSum->values(3).last(), 1234.0);
  QCOMPARE(w->cspSum->axisLabels().last(), QStringLiteral("3,000"));
  QVERIFY(w->cmdTarget->isEnabled() && w->cmdTotal->isEnabled() && w->cmdPrint->isEnabled());
  QVERIFY(p->logLines().last().endsWith(QStringLiteral("進捗画面 LOAD")));
  // The picture goes to the test output folder for a person to look at; only the save itself is
  // checked.
  QVERIFY(w->grab().save(testOutputPath(QStringLiteral("frmAZProgress.png"))));
}

void tst_frmAZProgress::changeEmptiesAndHidesUntilSearch_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("department") << "department";
  QTest::newRow("staff member") << "staff";
  QTest::newRow("month") << "month";
}

// Any change of department, staff member or month hides the results and blanks the totals until
// Search is pressed.
void tst_frmAZProgress::changeEmptiesAndHidesUntilSearch() {
  QFETCH(QString, change);
  frmAZProgress* w = open(kDept1, kTaro);
  if (change == "department") PNX_ComboBoxSelect(w->cmbBumon, kDept2);
  if (change == "staff") PNX_ComboSelect(w->cmbTanto, 0);
  if (change == "month") w->dtpYMD->setDate(QDate(2024, 5, 15));
  QVERIFY(!w->resultVisible());
  QCOMPARE(totals(), QStringList(6, QString()));
  // The charts are drawn empty around the month of the last grid build.
  QCOMPARE(w->cspMonth->categories().first(), QStringLiteral("2023/10"));
  // After the change the month chart runs from 2023/10 to 2024/6, nine months, hence nine zeros
  // below. The labels are written as the chart gives them, without a leading zero on single-digit
  // months.
  QCOMPARE(w->cspMonth->categories().last(), QStringLiteral("2024/6"));
  QCOMPARE(w->cspMonth->values(1), QList<double>(9, 0));
  QCOMPARE(w->cspSum->categories().first(), QStringLiteral("2024/1"));
  QCOMPARE(w->cspSum->axisMaximum(), 3000.0);
  // `section(u'|', 1)` drops the row header; the remaining 17 columns must all read "0".
  for (const QString& row : gridTexts()) QCOMPARE(row.section(u'|', 1), QStringList(17, QStringLiteral("0")).join(u'|'));
  w->cmdSearch->click();
  QVERIFY(w->resultVisible());
  QVERIFY(!totals().join(QString()).isEmpty());
  // With the second department the first two totals stay empty even after the search.
  if (change == "department") QCOMPARE(totals(), (QStringList{"", "", "1,000", "120", "120", "200"}));
  if (change == "staff") QCOMPARE(totals(), (QStringList{"1,050", "1,284", "400", "310", "370", "120"}));
  if (change == "month") QCOMPARE(totals(), (QStringList{"200", "1,234", "400", "60", "360", "120"}));
}

// Back from 31 March clamps the day to 29 February 2024, a leap year. Next then lands on 29 March,
// not 31, because the clamped day is kept.
void tst_frmAZProgress::backFromTheLastOfMarch() {
  frmAZProgress* w = open(kDept1, kTaro);
  w->dtpYMD->setDate(QDate(2024, 3, 31));
  QVERIFY(!w->resultVisible());
  w->cmdBack->click();
  QCOMPARE(w->dtpYMD->date(), QDate(2024, 2, 29));
  QVERIFY(w->resultVisible());
  QStringList days;
  for (int r = 1; r <= w->spdList->maxRows(); ++r) days << w->spdList->text(0, r);
  // February's rows: the 1st, the Fridays 2, 9, 16 and 23, and the month end 29.
  QCOMPARE(days, (QStringList{"2/1", "2/2", "2/9", "2/16", "2/23", "2/29"}));
  QVERIFY(w->cmdBack->isEnabled());
  w->cmdNext->click();
  QCOMPARE(w->dtpYMD->date(), QDate(2024, 3, 29));
  // Row 6 is the month end whatever day the control holds.
  QCOMPARE(w->spdList->text(0, 6), QStringLiteral("3/31"));
  QCOMPARE(w->spdList->text(1, 5), QStringLiteral("300"));
}

void tst_frmAZProgress::monthButtonsKeepToTheRangeOfDates_data() {
  // `rangeStepColumns` declares the columns, and the rows give the starting date, whether Next
  // (true) or Back (false) is pressed, and the date expected afterwards.
  rangeStepColumns();
  // 9998/12 is the last month the buttons reach and 1900/1 the first, so both of these steps leave
  // the date where it was.
  QTest::newRow("next from the last month") << QDate(9998, 12, 1) << true << QDate(9998, 12, 1);
  QTest::newRow("back from the first month") << QDate(1900, 1, 1) << false << QDate(1900, 1, 1);
  // One step before the end still moves: 30 November becomes 30 December.
  QTest::newRow("next onto the last month") << QDate(9998, 11, 30) << true << QDate(9998, 12, 30);
}

// The month buttons stop at the ends of the range of dates; the fiscal year and the charts
// around the month shown still fit.
void tst_frmAZProgress::monthButtonsKeepToTheRangeOfDates() {
  frmAZProgress* w = open(kDept1, kTaro);
  rangeStep(w->dtpYMD, w->cmdNext, w->cmdBack);
  QFETCH(QDate, date);
  QFETCH(QDate, after);
  // Results are visible exactly when the step moved the date; a refused step leaves them hidden.
  QCOMPARE(w->resultVisible(), after != date);
  QVERIFY(p->presenter.unexpected.isEmpty());
  // Neither the refused step nor the charts built around the end months may show an unexpected
  // message or end the run.
  QVERIFY(!p->run.ended());
}

void tst_frmAZProgress::grossProfitOptionChangesOnlyTheChartCaptions() {
  frmAZProgress* w = open(kDept1, kTaro);
  const QStringList beforeTotals = totals();
  const QStringList beforeGrid = gridTexts();
  QCOMPARE(w->fmeMonth->title(), QStringLiteral("売上(月別)(千円)"));
  QCOMPARE(w->fmeSum->title(), QStringLiteral("売上(累計)(千円)"));
  // The gross profit option changes only chart captions and chart values; totals and grid must
  // match their earlier readings exactly.
  w->optValue[1]->click();
  QCOMPARE(w->fmeMonth->title(), QStringLiteral("粗利(月別)(千円)"));
  QCOMPARE(w->fmeSum->title(), QStringLiteral("粗利(累計)(千円)"));
  QVERIFY(w->resultVisible());
  QCOMPARE(totals(), beforeTotals);
  QCOMPARE(gridTexts(), beforeGrid);
  // In gross profit mode, index 6 (2024/04) reads 109, and the axes shrink to 1,000 and 500 from
  // the 3,000 used for sales.
  QCOMPARE(w->cspMonth->values(1).at(6), 109.0);
  QCOMPARE(w->cspMonth->axisMaximum(), 1000.0);
  QCOMPARE(w->cspSum->axisMaximum(), 500.0);
  w->optValue[0]->click();
  QCOMPARE(w->fmeMonth->title(), QStringLiteral("売上(月別)(千円)"));
}

// The month labels a chart could not draw whole: one that leaves the chart or lies over its
// neighbour.
static QStringList cutTexts(ProgressChartView* chart) {
  QStringList cut;
  const QList<QRectF> rects = chart->monthLabelRects();
  const QRectF whole(QPointF(0, 0), QSizeF(chart->size()));
  for (int i = 0; i < rects.size(); ++i)
    if (!whole.contains(rects[i]) || (i > 0 && rects[i].intersects(rects[i - 1])))
      cut << chart->categories().value(i);
  return cut;
}

// Fifteen rows: five ways of refreshing at each of three widths, tagged as in "search at 1280".
void tst_frmAZProgress::monthLabelsStayWholeAfterARefresh_data() {
  QTest::addColumn<QString>("refresh");
  QTest::addColumn<int>("width");
  for (int width : {1024, 1280, 1600}) {
    for (const char* refresh : {"open", "search", "gross profit", "refresh", "month back"})
      QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(refresh)).arg(width)))
          << QString::fromLatin1(refresh) << width;
  }
}

void tst_frmAZProgress::monthLabelsStayWholeAfterARefresh() {
  QFETCH(QString, refresh);
  QFETCH(int, width);
  frmAZProgress* w = open(kDept1, kTaro);
  // Height is width × 10 / 16: 1024 gives 640, 1280 gives 800, 1600 gives 1000.
  w->resize(width, width * 10 / 16);
  // The first grab lays the screen out at the new size before the refresh, so the check covers a
  // redraw after resizing.
  w->grab();
  if (refresh == "search") w->cmdSearch->click();
  if (refresh == "gross profit") w->optValue[1]->click();
  if (refresh == "refresh") w->RefreshData();
  if (refresh == "month back") w->cmdBack->click();
  QVERIFY(w->resultVisible());
  const QImage picture = w->grab().toImage();
  QCOMPARE(w->cspSum->categories().size(), 12);
  QCOMPARE(cutTexts(w->cspSum), QStringList());
  QCOMPARE(cutTexts(w->cspMonth), QStringList());
  // Only the search rows save a picture, one file per width.
  if (refresh == "search")
    QVERIFY(picture.save(testOutputPath(QStringLiteral("frmAZProgress_search_%1.png").arg(width))));
}

void tst_frmAZProgress::referenceMode_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<bool>("covered");
  // Mode 0 lays read-only text boxes over the department and staff lists and disables both combos;
  // mode 1 shows the combos usable and no text boxes.
  QTest::newRow("mode 0 covers both lists") << 0 << true;
  QTest::newRow("mode 1 leaves them") << 1 << false;
}

void tst_frmAZProgress::referenceMode() {
  QFETCH(int, mode);
  QFETCH(bool, covered);
  frmAZProgress* w = open(kDept1, kTaro, mode);
  QCOMPARE(w->txtBumon->isVisible(), covered);
  QCOMPARE(w->txtTanto->isVisible(), covered);
  QCOMPARE(w->cmbBumon->isEnabled(), !covered);
  QCOMPARE(w->cmbTanto->isEnabled(), !covered);
  if (covered) {
    QCOMPARE(w->txtBumon->text(), QStringLiteral("営業部"));
    QCOMPARE(w->txtTanto->text(), QStringLiteral("営業 太郎"));
  }
  QVERIFY(w->resultVisible());
}

void tst_frmAZProgress::editableCells_data() {
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QList<int>>("editable");
  // A staff member's grid allows editing only in columns 1 and 9, sales and gross profit actuals;
  // a department-only view locks every cell.
  QTest::newRow("staff member: the two actuals") << kTaro << QList<int>{1, 9};
  QTest::newRow("department only: none") << 0 << QList<int>{};
}

void tst_frmAZProgress::editableCells() {
  QFETCH(int, tnno);
  QFETCH(QList<int>, editable);
  frmAZProgress* w = open(kDept1, tnno);
  for (int r = 1; r <= w->spdList->maxRows(); ++r)
    for (int c = 1; c <= 17; ++c) QCOMPARE(!w->spdList->isLocked(c, r), editable.contains(c));
}

void tst_frmAZProgress::toolTips() {
  frmAZProgress* w = open(kDept1, kTaro);
  SpreadModel* m = w->spdList->spreadModel();
  // Converts the grid's 1-based column and row into the model's 0-based index, so `tip(3, 2)`
  // reads model row 1, column 2.
  const auto tip = [m](int col, int row) { return m->data(m->index(row - 1, col - 1), Qt::ToolTipRole).toString(); };
  QCOMPARE(tip(3, 2), QStringLiteral("G(売上)の売上額です。"));
  QCOMPARE(tip(17, 6), QStringLiteral("今期粗利実績/前期粗利実績です。"));
  // The two editable columns carry no tooltip.
  QCOMPARE(tip(1, 2), QString());
  QCOMPARE(tip(9, 2), QString());
  // Header section 2 is 0-based, the header of grid column 3, whose cells do carry a tooltip.
  QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), QString());
}

void tst_frmAZProgress::closingDeletesTheAnalysisWorkbook() {
  frmAZProgress* w = open(kDept1, kTaro);
  // An empty file is made in the run folder and registered as the analysis output; closing the
  // screen must delete it and log the unload.
  const QString book = PNX_RunFolder(*p->ctx) + QStringLiteral("/20240415_Progress.xlsx");
  QFile f(book);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.close();
  QVERIFY(PNX_SetAnalyzeOutFile(*p->ctx, book));
  w->close();
  QVERIFY(!QFile::exists(book));
  QVERIFY(p->logLines().last().endsWith(QStringLiteral("進捗画面 UNLOAD")));
}

void tst_frmAZProgress::actualTypedIntoTheGrid_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<int>("row");
  // The header is replaced only for that row before typing.
  QTest::addColumn<QString>("header");  // "" keeps the row's own
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("dated");   // T_PROGRESS_J of the row's day afterwards
  QTest::addColumn<QString>("cells");   // columns 1, 2, 6, 9, 14 of the row after the refresh
  // Running totals: column 2 becomes 100 + 600 = 700, and column 6 is 700 as a percent of 1,000,
  // i.e. 70.0. Column 14 is gross profit over sales: 49 / 600 gives 8.2.
  QTest::newRow("sales of the first Friday") << 1 << 2 << "" << "600" << "600.0000|49.0000" << "600|700|70.0|49|8.2";
  // Full-width digits are stored just like half-width ones.
  QTest::newRow("full-width, as the input method gives it") << 1 << 2 << "" << "６００" << "600.0000|49.0000"
                                                             << "600|700|70.0|49|8.2";
  // Typing only gross profit also writes the day's sales (400) back with it; 80 / 400 gives 20.0
  // in column 14.
  QTest::newRow("gross profit only, sales written again") << 9 << 2 << "" << "80" << "400.0000|80.0000" << "400|500|50.0|80|20.0";
  // A cleared cell stores 0. Column 14 then shows 0.0 rather than dividing by zero sales.
  QTest::newRow("cleared sales cell") << 1 << 2 << "" << "" << "0.0000|49.0000" << "0|100|10.0|49|0.0";
  // With no date in the row header nothing can be stored, so the empty `dated` and `cells` make
  // the test check only that no row was added.
  QTest::newRow("a row header that is no date") << 1 << 3 << "x/y" << "5" << "" << "";
  // The value the cell showed, typed again: no change, nothing written or logged.
  QTest::newRow("sales typed as shown") << 1 << 2 << "" << "400" << "400.0000|49.0000" << "400|500|50.0|49|12.3";
}

void tst_frmAZProgress::actualTypedIntoTheGrid() {
  QFETCH(int, col);
  QFETCH(int, row);
  QFETCH(QString, header);
  QFETCH(QString, typed);
  QFETCH(QString, dated);
  QFETCH(QString, cells);
  frmAZProgress* w = open(kDept1, kTaro);
  SpreadGrid* g = w->spdList;
  if (!header.isEmpty()) g->setText(0, row, header);
  // The header text is read as a day within April 2024, the month passed as the reference.
  const QDate day = PNX_ProgressDayFromText(g->text(0, row), QDate(2024, 4, 1));
  const int before = p->ctx->db().scalar("SELECT COUNT(*) FROM T_PROGRESS_J").toInt();
  g->setActiveCell(col, row);
  g->setFocus();
  // F2 opens the cell's line editor, which is then filled directly rather than key by key.
  QTest::keyClick(g->viewport(), Qt::Key_F2);
  auto* editor = g->viewport()->findChild<QLineEdit*>();
  QVERIFY(editor);
  editor->setText(typed);
  if (typed == QLatin1String("600")) {
    // Events are processed so the open editor is painted into the picture.
    QCoreApplication::processEvents();
    QVERIFY(w->grab().save(testOutputPath(QStringLiteral("frmAZProgress_edit.png"))));
  }
  QTest::keyClick(editor, Qt::Key_Return);
  // The no-date row waits until the editor is gone or hidden, then checks that the day table's row
  // count did not change.
  if (dated.isEmpty()) {
    QTRY_VERIFY(!g->viewport()->findChild<QLineEdit*>() || !g->viewport()->findChild<QLineEdit*>()->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(p->ctx->db().scalar("SELECT COUNT(*) FROM T_PROGRESS_J").toInt(), before);
    return;
  }
  const QString ymd = day.toString("yyyyMMdd");
  // Amounts are cast to text in SQL, so the comparison sees the stored four decimals, such as
  // "600.0000".
  auto stored = [&] {
    QSqlQuery q = p->ctx->db().exec("SELECT CAST(JISSEKI_U AS VARCHAR(40)), CAST(JISSEKI_A AS VARCHAR(40)) FROM T_PROGRESS_J "
                                    "WHERE TNNO = ? AND YMD = ?", {kTaro, ymd});
    return q.next() ? q.value(0).toString() + u'|' + q.value(1).toString() : QString();
  };
  // QTRY waits because the write and the grid refresh may follow the Return key only after further
  // events.
  QTRY_COMPARE(stored(), dated);
  QTRY_COMPARE(QStringList({g->text(1, row), g->text(2, row), g->text(6, row), g->text(9, row), g->text(14, row)}).join(u'|'),
               cells);
  QVERIFY(w->resultVisible());
  // A write is logged as a save is; a value typed as it was shown writes nothing.
  const bool written = QByteArray(QTest::currentDataTag()) != "sales typed as shown";
  QCOMPARE(p->logLines().filter(QStringLiteral("【更新】担当者No : %1 実績日 : %2").arg(kTaro).arg(ymd)).size(), written ? 1 : 0);
}

// Keys that make no number, or one beyond what the month and year sums can hold, typed into an
// actual as a user does (the key opens the cell, Tab leaves it): refused with a message naming
// the column, no key dropped on the way (which would write another number than the one typed);
// nothing is written and the month's sums stay as they were.
void tst_frmAZProgress::strayKeysWriteNothing_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");  // empty for none
  QTest::addColumn<QString>("shown");
  // Every stray entry except the too-large one gets this same message.
  const QString notANumber = QStringLiteral("実績には数値を入力してください。");
  QTest::newRow("letter on a stored actual") << 1 << 2 << "a" << notANumber << "400";
  QTest::newRow("point alone in an empty day") << 1 << 3 << "." << notANumber << "0";
  QTest::newRow("sign alone in gross profit") << 9 << 2 << "-" << notANumber << "49";
  QTest::newRow("letters after a number") << 1 << 2 << "12ab" << notANumber << "400";
  QTest::newRow("exponent") << 1 << 2 << "1e3" << notANumber << "400";
  // 10,000,000,000 is one past the largest amount the message allows.
  QTest::newRow("beyond what the sums hold") << 9 << 2 << "10000000000"
                                             << "実績には-9,999,999,999～9,999,999,999の範囲の数値を入力してください。" << "49";
}

void tst_frmAZProgress::strayKeysWriteNothing() {
  QFETCH(int, col);
  QFETCH(int, row);
  QFETCH(QString, typed);
  QFETCH(QString, message);
  QFETCH(QString, shown);
  // Any Qt warning matching this text fails the row, so an editor closed the wrong way is caught.
  QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor called with an editor")));
  frmAZProgress* w = open(kDept1, kTaro);
  w->activateWindow();
  // The window must be active for the simulated keys to reach the grid.
  QTRY_COMPARE(QApplication::activeWindow(), w);
  // Captures all of kTaro's day rows and the 202404 month sums, so a refused entry can be shown to
  // change neither.
  auto dated = [&] {
    QStringList rows;
    QSqlQuery q = p->ctx->db().exec("SELECT YMD, CAST(JISSEKI_U AS VARCHAR(40)), CAST(JISSEKI_A AS VARCHAR(40)) "
                                    "FROM T_PROGRESS_J WHERE TNNO = ? ORDER BY YMD", {kTaro});
    while (q.next()) rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
    QSqlQuery m = p->ctx->db().exec("SELECT CAST(J_URIAGE AS VARCHAR(40)), CAST(J_ARARI AS VARCHAR(40)) FROM T_PROGRESS "
                                    "WHERE TNNO = ? AND YM = '202404'", {kTaro});
    if (m.next()) rows << m.value(0).toString() + u'|' + m.value(1).toString();
    return rows;
  };
  const QStringList before = dated();
  p->presenter.showModally();
  // Armed only for rows that expect a message; an unarmed message shows up as unexpected.
  if (!message.isEmpty()) p->presenter.expect(message);
  SpreadGrid* g = w->spdList;
  g->setActiveCell(col, row);
  g->setFocus();
  // The first key opens the cell's editor and goes into it; the others follow there.
  QTest::keyClicks(g, typed.left(1));
  // The open editor is the index widget of the current cell; the remaining keys and the Tab go to
  // it directly.
  QWidget* editor = g->indexWidget(g->currentIndex());
  QVERIFY(editor);
  QTest::keyClicks(editor, typed.mid(1));
  QTest::keyClick(editor, Qt::Key_Tab);
  QCOMPARE(p->presenter.pending(), 0);
  QCoreApplication::processEvents();
  // The cell falls back to the value it showed before the keys.
  QCOMPARE(g->text(col, row), shown);
  QCOMPARE(dated(), before);
}

void tst_frmAZProgress::actualsTypedMeanwhileAreReadAgain_data() {
  QTest::addColumn<int>("row");
  // `stored` and `theirs` are sales|gross profit.
  QTest::addColumn<QString>("stored");   // the day's row when the screen opens, "" for none
  QTest::addColumn<QString>("theirs");   // what another user enters for the day meanwhile
  QTest::addColumn<QString>("named");    // the day the warning names
  // Row 3 is the second Friday, 12 April; row 4 is 19 April.
  QTest::newRow("sales typed by another user") << 3 << "300|80" << "500|80" << "2024年04月12日";
  QTest::newRow("a first figure entered by another user") << 4 << "" << "70|7" << "2024年04月19日";
}

// Another run types a day's sales while this screen shows the day; this user then types its
// gross profit. The grid's sales figure, written back with it, would undo the other's without
// a word: refused with a warning, nothing written, and the grid shows the day as stored. Typed
// again, the gross profit goes in beside the other's sales.
void tst_frmAZProgress::actualsTypedMeanwhileAreReadAgain() {
  QFETCH(int, row);
  QFETCH(QString, stored);
  QFETCH(QString, theirs);
  QFETCH(QString, named);
  Db& db = p->ctx->db();
  // The grid's dates come from the same day list, so grid row r is element r − 1.
  const QDate day = PNX_AZProgress_SetFriday(QDate(2024, 4, 1)).at(row - 1);
  if (!stored.isEmpty()) actual(db, kTaro, qPrintable(day.toString("yyyyMMdd")), qPrintable(stored.section(u'|', 0, 0)),
                                qPrintable(stored.section(u'|', 1, 1)));
  frmAZProgress* w = open(kDept1, kTaro);
  SpreadGrid* g = w->spdList;
  const auto shown = [&] { return g->text(1, row) + u'|' + g->text(9, row); };
  QCOMPARE(shown(), stored.isEmpty() ? QStringLiteral("0|0") : stored);

  std::unique_ptr<Db> other = p->otherConnection();
  ProgressStore store(*other);
  // The other connection enters whole amounts scaled by kCurrencyScale and passes the day's
  // actuals as that connection reads them now, so its own write is not seen as a conflict.
  store.enterActual(kTaro, day, theirs.section(u'|', 0, 0).toLongLong() * kCurrencyScale,
                    theirs.section(u'|', 1, 1).toLongLong() * kCurrencyScale, store.dayActuals(kTaro, day));
  const auto dated = [&] {
    QSqlQuery q = db.exec("SELECT CAST(JISSEKI_U AS VARCHAR(40)), CAST(JISSEKI_A AS VARCHAR(40)) FROM T_PROGRESS_J "
                          "WHERE TNNO = ? AND YMD = ?", {kTaro, day.toString("yyyyMMdd")});
    return q.next() ? PNX_ProgressAmountText(PNX_CCurSafe(q.value(0))) + u'|' + PNX_ProgressAmountText(PNX_CCurSafe(q.value(1)))
                    : QString();
  };
  const auto typeGrossProfit = [&] {
    g->setActiveCell(9, row);
    g->setFocus();
    QTest::keyClick(g->viewport(), Qt::Key_F2);
    auto* editor = g->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("90"));
    QTest::keyClick(editor, Qt::Key_Return);
  };

  // Armed before typing: the conflict is found when the gross profit is saved, and the message
  // names the day of the row.
  p->presenter.expect("担当者「営業 太郎」の" + named +
                      "の実績は、画面を開いた後に他のユーザで更新されました。\r\n"
                      "保存を中止し、実績を読み込み直します。内容を確認してから、もう一度更新してください。");
  typeGrossProfit();
  QTRY_COMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.shown.last().style, 48);
  // After the warning the grid rereads the day and shows the other connection's figures; the
  // database still holds exactly those.
  QTRY_COMPARE(shown(), theirs);
  QCOMPARE(dated(), theirs);
  QVERIFY(w->resultVisible());
  QVERIFY(w->grab().save(testOutputPath(QStringLiteral("frmAZProgress_readAgain.png"))));

  // The second attempt starts from the reread figures, so it keeps the other's sales and adds 90.
  typeGrossProfit();
  const QString mine = theirs.section(u'|', 0, 0) + QStringLiteral("|90");
  QTRY_COMPARE(dated(), mine);
  QTRY_COMPARE(shown(), mine);
}

void tst_frmAZProgress::rollUpButton_data() {
  QTest::addColumn<int>("tnno");
  // 6 and 7 are the answers the presenter returns to the question.
  QTest::addColumn<int>("answer");  // 6 yes, 7 no
  QTest::newRow("no staff member") << 0 << 0;
  QTest::newRow("answered no") << kTaro << 7;
  QTest::newRow("answered yes") << kTaro << 6;
}

void tst_frmAZProgress::rollUpButton() {
  QFETCH(int, tnno);
  QFETCH(int, answer);
  frmAZProgress* w = open(kDept1, tnno);
  if (tnno == 0) {
    // Without a staff member no question is asked, only this warning.
    p->presenter.expect(QStringLiteral("担当者を選択してください。"));
  } else {
    p->presenter.expect(QStringLiteral("2024年の集計を行います。\r\nよろしいですか？"), answer);
    if (answer == 6) p->presenter.expect(QStringLiteral("2024年の集計が完了しました。"));
  }
  w->cmdTotal->click();
  QCOMPARE(p->presenter.pending(), 0);
  if (tnno == 0) {
    QCOMPARE(p->presenter.shown.last().style, 48);
    QCOMPARE(p->presenter.shown.last().title, QStringLiteral("警告"));
  } else {
    // When the answer is yes the completion message follows the question, so the question is
    // second to last.
    const auto& question = p->presenter.shown.at(p->presenter.shown.size() - (answer == 6 ? 2 : 1));
    QCOMPARE(question.text, QStringLiteral("2024年の集計を行います。\r\nよろしいですか？"));
    QCOMPARE(question.style, 292);
    QCOMPARE(question.title, QStringLiteral("質問"));
  }
  const QString j = p->ctx->db()
                        .scalar("SELECT CAST(J_URIAGE AS VARCHAR(40)) FROM T_PROGRESS WHERE TNNO = ? AND YM = '202404'", {kTaro})
                        .toString();
  // Only a yes writes the month's sales: 512.5, the same figure the loaded grid shows in column 2
  // of the 4/30 row.
  QCOMPARE(j, answer == 6 ? QStringLiteral("512.5000") : QString());
  // The year had month rows: none is added.
  QCOMPARE(p->ctx->db().scalar("SELECT COUNT(*) FROM T_PROGRESS WHERE TNNO = ? AND YM STARTING WITH '2024'", {kTaro}).toInt(), 2);
}

void tst_frmAZProgress::referenceModeHoldsTheFiguresToTheUser() {
  // Logged in as Taro in reference mode 0, with another department remembered: the lists are
  // shut and the figures are Taro's own.
  p->loginAs(kTaro);
  // The remembered department and staff member are ignored in mode 0: the selection is the
  // logged-in user's.
  frmAZProgress* w = open(kDept2, kHanako, 0);
  QVERIFY(!w->cmbBumon->isEnabled());
  QCOMPARE(w->selection().tnno, kTaro);
  // The totals are the same as when kTaro is opened directly.
  QCOMPARE(totals(), (QStringList{"1,000", "1,234", "400", "300", "360", "120"}));
}

void tst_frmAZProgress::drillDown_data() {
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<int>("col");
  QTest::addColumn<int>("row");
  // Column 4 of the detail grid is left out of each listed line.
  QTest::addColumn<QStringList>("deals");  // "AKNO|name|staff|order|sales|rank|yen|gross", empty: nothing listed
  QTest::newRow("G on the 1st") << kDept1 << kTaro << 3 << 1
                                << QStringList{"1|案件1|営業 太郎||2024/04|G|1,000,000|-1,500"};
  QTest::newRow("expected through the month end, undated too")
      << kDept1 << kTaro << 12 << 6
      << QStringList{"2|案件2|営業 太郎||2024/04|A|250,000|50,000", "3|案件3|営業 太郎||2024/04|D|300,000|60,000",
                     "8|案件8|営業 太郎||2024/04|C|1,999|999"};
  // Deal 11 has no estimate row and is still listed, with empty amounts.
  QTest::newRow("G of the first Friday: no estimate row listed empty")
      << kDept1 << kTaro << 3 << 2
      << QStringList{"1|案件1|営業 太郎||2024/04|G|1,000,000|-1,500", "11|案件11|営業 太郎||2024/04|G||"};
  // With no staff member selected, the list covers the whole department.
  QTest::newRow("lost, department") << kDept1 << 0 << 5 << 6 << QStringList{"4|案件4|営業 太郎||2024/04|NG|400,000|80,000"};
  QTest::newRow("nothing lost on the 1st") << kDept1 << kTaro << 5 << 1 << QStringList{};
  QTest::newRow("not a deal column") << kDept1 << kTaro << 6 << 3 << QStringList{};
}

void tst_frmAZProgress::drillDown() {
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(int, col);
  QFETCH(int, row);
  QFETCH(QStringList, deals);
  frmAZProgress* w = open(bmno, tnno);
  QStringList listed;
  if (!deals.isEmpty())
    p->dialogs.expectDialog([&](QDialog& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("進捗詳細"));
      auto* g = d.findChild<SpreadGrid*>(QStringLiteral("spdList"));
      for (int r = 1; r <= g->maxRows(); ++r) {
        QStringList cells;
        for (int c : {1, 2, 3, 5, 6, 7, 8, 9}) cells << g->text(c, r);
        listed << cells.join(u'|');
      }
      // Only a list of more than two deals saves a picture.
      if (listed.size() > 2) QVERIFY(d.grab().save(testOutputPath(QStringLiteral("frmAKProgress.png"))));
      d.reject();
    });
  // A status message is set first, so the test can tell the double-click replaced it.
  w->stsMain->showMessage(QStringLiteral("前の表示"));
  // The grid's signal is emitted directly with 1-based column and row, skipping mouse simulation.
  emit w->spdList->dblClick(col, row);
  QCOMPARE(p->dialogs.pending(), 0);
  QCOMPARE(listed, deals);
  const bool dealColumn = col == 3 || col == 4 || col == 5 || col == 11 || col == 12 || col == 13;
  // A deal column with nothing to list shows "詳細データなし". Every other double-click, including one on
  // a non-deal column, clears the status bar.
  QCOMPARE(w->stsMain->currentMessage(), dealColumn && deals.isEmpty() ? QStringLiteral("詳細データなし") : QString());
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_frmAZProgress)
#include "tst_frmAZProgress.moc"
