#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include "GridTyping.h"
#include "HeapInUse.h"
#include "TestProgram.h"
#include "platform/grid/CellDateEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/grid/SpreadModel.h"

Q_DECLARE_METATYPE(CellFormat)

// The spreadsheet grid as the screens drive it: 1-based cells, cell types, locks, colours,
// rows moving, the fill with the redraw off, and the events with their cell addresses.
class tst_SpreadGrid : public QObject {
  Q_OBJECT
 private slots:
  void cellTypesStoreValuesAndShowTexts_data();
  void cellTypesStoreValuesAndShowTexts();
  void addressesOutsideTheGridAreHarmless();
  void locksByCellColumnAndBlock();
  void backColoursFollowTheirOrder();
  void lockColourOnlyWhereTypingIsRefused_data();
  void lockColourOnlyWhereTypingIsRefused();
  void insertAndDeleteMoveRowsWithTheirCells();
  void hiddenColumnsAndWidths();
  void fillWithRedrawOffPublishesOnce();
  void headerSpansWaitForTheBatch();
  void cellsPaintAsTheStyleDraws_data();
  void cellsPaintAsTheStyleDraws();
  void rowsEmptiedForLaterLeaveNothingBehind_data();
  void rowsEmptiedForLaterLeaveNothingBehind();
  void largeListStaysAModel();
  void doubleAndRightClickGiveOneBasedCells();
  void rightClickActsOnItsRow_data();
  void rightClickActsOnItsRow();
  void editingRaisesEditModeAndChange();
  void lockedCellsCannotBeEdited();
  void checkBoxClickTogglesAndReports();
  void comboCellKeepsTheChosenEntry();
  void comboCellLeftUnchosenKeepsItsText();
  void activeCellAndLeaveCell();
  void toolTipsComeFromTheScreen();
  void headerRowsWithSpansAndRowHeaders();
  void messageAsTheEditEndsLeavesTheGridWorking_data();
  void messageAsTheEditEndsLeavesTheGridWorking();
  void typedEntriesTheCellTakes_data();
  void typedEntriesTheCellTakes();
  void dayCellCalendar();
  void formatChangedUnderAnOpenEditor_data();
  void formatChangedUnderAnOpenEditor();
  void dayCellEditsLeaveNothing();

 private:
  static void showGrid(SpreadGrid& g) {
    g.resize(640, 320);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
  }
  static QPoint cellCenter(SpreadGrid& g, int col, int row) {
    return g.visualRect(g.spreadModel()->index(row - 1, col - 1)).center();
  }
  // Column 2 (最終訪問日) of a shown grid holds days, row 1 the day 2026-12-01; returns the format.
  static CellFormat showDayCell(SpreadGrid& g) {
    g.setMaxCols(3);
    g.setMaxRows(2);
    CellFormat day;
    day.type = CellType::Date;
    g.setCellType(2, -1, day);
    g.setText(2, 0, QStringLiteral("最終訪問日"));
    g.setColWidth(2, 14);
    g.setText(2, 1, QStringLiteral("20261201"));
    showGrid(g);
    return day;
  }
  // Opens the cell's editor with F2, as a user does; nullptr when none opened.
  static QLineEdit* openEditor(SpreadGrid& g, int col, int row) {
    g.setActiveCell(col, row);
    g.setFocus();
    QTest::keyClick(g.viewport(), Qt::Key_F2);
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return e && g.viewport()->isAncestorOf(e) ? e : nullptr;
  }
};

Q_DECLARE_METATYPE(QList<Qt::Key>)

void tst_SpreadGrid::cellTypesStoreValuesAndShowTexts_data() {
  QTest::addColumn<CellFormat>("format");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("plain");
  CellFormat number;
  number.type = CellType::Number;
  number.separator = true;
  CellFormat cost = number;
  cost.decimals = 2;
  CellFormat rate;
  rate.type = CellType::Number;
  rate.decimals = 1;
  CellFormat date;
  date.type = CellType::Date;
  CellFormat month;
  month.type = CellType::Date;
  month.dateFormat = QStringLiteral("yyyy/MM");
  CellFormat check;
  check.type = CellType::CheckBox;
  CellFormat combo;
  combo.type = CellType::Combo;
  combo.items = {QStringLiteral("-"), QStringLiteral("G"), QStringLiteral("A")};
  QTest::newRow("text") << CellFormat{} << QStringLiteral("顧客 'A' ^B") << QStringLiteral("顧客 'A' ^B")
                        << QStringLiteral("顧客 'A' ^B");
  QTest::newRow("amount with separators") << number << QStringLiteral("1234567") << QStringLiteral("1,234,567")
                                          << QStringLiteral("1234567");
  QTest::newRow("typed separators read back") << number << QStringLiteral("-12,345") << QStringLiteral("-12,345")
                                              << QStringLiteral("-12345");
  QTest::newRow("two decimals") << cost << QStringLiteral("1500.5") << QStringLiteral("1,500.50")
                                << QStringLiteral("1500.5");
  QTest::newRow("rate") << rate << QStringLiteral("33.333") << QStringLiteral("33.3") << QStringLiteral("33.333");
  QTest::newRow("not a number is empty") << number << QStringLiteral("abc") << QString() << QString();
  QTest::newRow("date from digits") << date << QStringLiteral("20261214") << QStringLiteral("2026/12/14")
                                    << QStringLiteral("20261214");
  QTest::newRow("date from its text") << date << QStringLiteral("2026/02/03") << QStringLiteral("2026/02/03")
                                      << QStringLiteral("20260203");
  QTest::newRow("impossible date is empty") << date << QStringLiteral("20260230") << QString() << QString();
  QTest::newRow("month") << month << QStringLiteral("202612") << QStringLiteral("2026/12") << QStringLiteral("202612");
  QTest::newRow("check on") << check << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral("1");
  QTest::newRow("check off") << check << QString() << QStringLiteral("0") << QStringLiteral("0");
  QTest::newRow("combo entry") << combo << QStringLiteral("G") << QStringLiteral("G") << QStringLiteral("G");
}

void tst_SpreadGrid::cellTypesStoreValuesAndShowTexts() {
  QFETCH(CellFormat, format);
  QFETCH(QString, written);
  QFETCH(QString, shown);
  QFETCH(QString, plain);
  SpreadGrid g;
  g.setMaxCols(2);
  g.setMaxRows(2);
  g.setCellType(2, -1, format);
  g.setText(2, 2, written);
  QCOMPARE(g.text(2, 2), shown);
  QCOMPARE(g.plainText(2, 2), plain);
  // The same cell type reaches rows added later.
  g.setMaxRows(3);
  QCOMPARE(g.cellType(2, 3), format.type);
  QCOMPARE(g.cellType(1, 3), CellType::Text);
}

void tst_SpreadGrid::addressesOutsideTheGridAreHarmless() {
  SpreadGrid g;
  g.setMaxCols(3);
  g.setMaxRows(2);
  g.setText(4, 1, QStringLiteral("x"));
  g.setText(1, 3, QStringLiteral("x"));
  g.setBackColor(9, 9, Qt::red);
  g.setLocked(0, 5, true);
  QCOMPARE(g.text(4, 1), QString());
  QCOMPARE(g.text(1, 3), QString());
  QVERIFY(!g.value(-3, 1).isValid());
  // Row 0 is the column header, column 0 the row header.
  g.setText(2, 0, QStringLiteral("顧客名"));
  QCOMPARE(g.text(2, 0), QStringLiteral("顧客名"));
  QCOMPARE(g.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("顧客名"));
  g.setText(0, 2, QStringLiteral("4/7"));
  QCOMPARE(g.text(0, 2), QStringLiteral("4/7"));
  QCOMPARE(g.text(0, 1), QStringLiteral("1"));
  // A combo value is the position in the list; a number value a number.
  g.setComboList(3, -1, {QStringLiteral("指定なし"), QStringLiteral("山田")});
  g.setValue(3, 1, 1);
  QCOMPARE(g.text(3, 1), QStringLiteral("山田"));
  QCOMPARE(g.value(3, 1).toInt(), 1);
  QCOMPARE(g.value(3, 2).toInt(), -1);
}

void tst_SpreadGrid::locksByCellColumnAndBlock() {
  SpreadGrid g;
  GridLayout l;
  l.columns.resize(4);
  l.columns[0].locked = true;
  l.rowCount = 3;
  g.applyLayout(l);
  QVERIFY(g.isLocked(1, 2));
  QVERIFY(!g.isLocked(2, 2));
  // A block: columns 2-3 of rows 2-3.
  g.setLocked(2, 2, 3, 3, true);
  QVERIFY(g.isLocked(3, 3) && g.isLocked(2, 2) && !g.isLocked(2, 1) && !g.isLocked(4, 2));
  // Unlock everything, then lock one column on every row: rows added later follow.
  g.setLocked(-1, -1, -1, -1, false);
  QVERIFY(!g.isLocked(1, 1) && !g.isLocked(3, 3));
  g.setLocked(3, -1, true);
  g.setMaxRows(5);
  QVERIFY(g.isLocked(3, 5));
  QVERIFY(!(g.model()->flags(g.model()->index(4, 2)) & Qt::ItemIsEditable));
  QVERIFY(g.model()->flags(g.model()->index(4, 1)) & Qt::ItemIsEditable);
  // A whole row of one cell type locked, as the comment lines of an estimate.
  g.setLocked(-1, 2, true);
  QVERIFY(g.isLocked(1, 2) && g.isLocked(4, 2) && !g.isLocked(4, 1));
  g.setEditable(false);
  QVERIFY(!(g.model()->flags(g.model()->index(0, 1)) & Qt::ItemIsEditable));
}

void tst_SpreadGrid::backColoursFollowTheirOrder() {
  SpreadGrid g;
  g.setMaxCols(3);
  g.setMaxRows(4);
  const QColor odd(255, 255, 255), even(234, 243, 255), lock(240, 240, 240), own(255, 0, 0), row(0, 255, 0);
  g.setOddEvenRowColors(odd, Qt::black, even, Qt::black);
  g.setLockBackColor(lock);
  g.setLocked(3, -1, true);
  QCOMPARE(g.backColor(1, 1), odd);
  QCOMPARE(g.backColor(1, 2), even);
  QCOMPARE(g.backColor(1, 3), odd);
  QCOMPARE(g.backColor(3, 2), lock);
  QCOMPARE(g.foreColor(2, 2), QColor(Qt::black));
  // A cell's own colour beats the lock colour and the row colours; a row colour beats both.
  g.setBackColor(3, 1, own);
  g.setBackColor(-1, 4, row);
  QCOMPARE(g.backColor(3, 1), own);
  QCOMPARE(g.backColor(1, 4), row);
  QCOMPARE(g.backColor(3, 4), row);
  QCOMPARE(g.model()->data(g.model()->index(0, 2), Qt::BackgroundRole).value<QColor>(), own);
  g.setBackColor(3, 1, QColor());
  QCOMPARE(g.backColor(3, 1), lock);
  // New colour-table colours reach every row at once.
  g.setOddEvenRowColors(Qt::yellow, Qt::black, Qt::cyan, Qt::black);
  QCOMPARE(g.backColor(2, 3), QColor(Qt::yellow));
  QCOMPARE(g.backColor(2, 2), QColor(Qt::cyan));
}

void tst_SpreadGrid::lockColourOnlyWhereTypingIsRefused_data() {
  QTest::addColumn<bool>("editable");
  QTest::addColumn<bool>("rowSelect");
  QTest::addColumn<bool>("lockShown");
  QTest::newRow("editor grid") << true << false << true;
  QTest::newRow("read-only report grid") << false << false << true;
  QTest::newRow("list picked by rows") << false << true << false;
}

// A locked cell among typed ones is marked; a list is never typed into, so its locked columns
// alternate with their rows and a change of the row colours shows on them.
void tst_SpreadGrid::lockColourOnlyWhereTypingIsRefused() {
  QFETCH(bool, editable);
  QFETCH(bool, rowSelect);
  QFETCH(bool, lockShown);
  GridLayout l;
  for (int c = 0; c < 3; ++c) l.columns << ColumnLayout{};
  l.columns[0].locked = l.columns[2].locked = true;
  l.editable = editable;
  l.rowSelect = rowSelect;
  SpreadGrid g;
  g.applyLayout(l);
  g.setMaxRows(4);
  const QColor odd(255, 255, 255), even(234, 243, 255), lock(255, 255, 200);
  g.setOddEvenRowColors(odd, Qt::black, even, Qt::black);
  g.setLockBackColor(lock);
  for (int row = 1; row <= 4; ++row) {
    const QColor rowColour = row % 2 == 1 ? odd : even;
    QCOMPARE(g.backColor(2, row), rowColour);
    QCOMPARE(g.backColor(1, row), lockShown ? lock : rowColour);
    QCOMPARE(g.model()->data(g.model()->index(row - 1, 2), Qt::BackgroundRole).value<QColor>(),
             lockShown ? lock : rowColour);
  }
  g.setOddEvenRowColors(Qt::yellow, Qt::black, Qt::cyan, Qt::black);
  QCOMPARE(g.backColor(3, 2), lockShown ? lock : QColor(Qt::cyan));
  // The same grid switched to a list later (a screen's own set-up after the layout) follows.
  g.setEditable(false);
  g.setRowSelect(true);
  QCOMPARE(g.backColor(1, 1), QColor(Qt::yellow));
}

void tst_SpreadGrid::insertAndDeleteMoveRowsWithTheirCells() {
  SpreadGrid g;
  g.setMaxCols(2);
  g.setMaxRows(3);
  for (int r = 1; r <= 3; ++r) g.setText(1, r, QString::number(r));
  g.setBackColor(2, 3, Qt::red);
  g.setLocked(2, 3, true);
  g.insertRows(2, 2);
  QCOMPARE(g.maxRows(), 5);
  QCOMPARE(g.text(1, 1), QStringLiteral("1"));
  QCOMPARE(g.text(1, 2), QString());
  QCOMPARE(g.text(1, 4), QStringLiteral("2"));
  QCOMPARE(g.text(1, 5), QStringLiteral("3"));
  QCOMPARE(g.backColor(2, 5), QColor(Qt::red));
  QVERIFY(g.isLocked(2, 5));
  g.deleteRows(1, 3);
  QCOMPARE(g.maxRows(), 2);
  QCOMPARE(g.text(1, 1), QStringLiteral("2"));
  QCOMPARE(g.text(1, 2), QStringLiteral("3"));
  QVERIFY(g.isLocked(2, 2));
  g.deleteRows(2, 10);
  QCOMPARE(g.maxRows(), 1);
  QCOMPARE(g.model()->rowCount(), 1);
}

void tst_SpreadGrid::hiddenColumnsAndWidths() {
  SpreadGrid g;
  g.setMaxCols(3);
  g.setColWidth(2, 20);
  g.setColHidden(3, true);
  QVERIFY(g.isColumnHidden(2));
  QCOMPARE(g.colWidth(2), 20.0);
  QVERIFY(g.columnWidth(1) > g.fontMetrics().horizontalAdvance(QStringLiteral("ああああああああああ")) - 1);
  g.setColWidthTwips(1, 1500);
  QCOMPARE(g.columnWidth(0), qRound(1500 * g.logicalDpiX() / 1440.0));
  g.setColHidden(3, false);
  QVERIFY(!g.isColumnHidden(2));
  g.setMaxRows(3);
  g.setRowHeightPoints(-1, 15);
  QCOMPARE(g.rowHeight(2), qRound(15 * g.logicalDpiY() / 72.0));
  g.setRowHeightPoints(2, 30);
  QCOMPARE(g.rowHeight(1), qRound(30 * g.logicalDpiY() / 72.0));
  QCOMPARE(g.rowHeight(0), qRound(15 * g.logicalDpiY() / 72.0));
  // Twips as the analysis screens give them; row 0 is the header row.
  g.setRowHeightTwips(3, 325);
  QCOMPARE(g.rowHeight(2), qRound(325 / 20.0 * g.logicalDpiY() / 72.0));
  g.setRowHeightTwips(0, 325);
  QCOMPARE(g.horizontalHeader()->sizeHint().height(), qRound(325 / 20.0 * g.logicalDpiY() / 72.0));
}

void tst_SpreadGrid::fillWithRedrawOffPublishesOnce() {
  SpreadGrid g;
  g.setMaxCols(2);
  g.setMaxRows(5);
  showGrid(g);
  g.setActiveCell(2, 4);
  QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
  QSignalSpy inserts(g.model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy leaves(&g, &SpreadGrid::leaveCell);
  g.setRedraw(false);
  g.setMaxRows(0);
  for (int i = 1; i <= 200; ++i) {
    const int r = g.addRow();
    g.setText(1, r, QString::number(i));
  }
  // The view still sees the old grid; the grid itself already the new rows.
  QCOMPARE(g.model()->rowCount(), 5);
  QCOMPARE(g.maxRows(), 200);
  QCOMPARE(g.text(1, 200), QStringLiteral("200"));
  QCOMPARE(g.activeRow(), 4);
  g.setRedraw(true);
  QCOMPARE(resets.count(), 1);
  QCOMPARE(inserts.count(), 0);
  QCOMPARE(g.model()->rowCount(), 200);
  QCOMPARE(g.activeRow(), 4);
  QCOMPARE(g.activeCol(), 2);
  QCOMPARE(leaves.count(), 0);
  // A fill that only rewrites texts keeps the rows as they are.
  g.setRedraw(false);
  g.setText(2, 7, QStringLiteral("x"));
  g.setRedraw(true);
  QCOMPARE(resets.count(), 1);
  QCOMPARE(g.text(2, 7), QStringLiteral("x"));
}

namespace {

// Lets the event loop run what is pending (posted events, timers due now) a few rounds.
void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

}  // namespace

void tst_SpreadGrid::headerSpansWaitForTheBatch() {
  // A header span set with the redraw off reaches the view with the rows, at the end: a view
  // laid out in between would see the old rows under the new header.
  SpreadGrid g;
  g.setMaxCols(4);
  g.setHeaderRows(2);
  g.setMaxRows(3);
  showGrid(g);
  QSignalSpy header(g.spreadModel(), &SpreadModel::headerChanged);
  g.setRedraw(false);
  g.spreadModel()->clearHeaderSpans();
  g.setHeaderText(1, 1, QStringLiteral("期間"));
  g.addHeaderSpan(1, 1, 3, 1);
  g.setMaxRows(0);
  QCOMPARE(header.count(), 0);
  QVERIFY(g.spreadModel()->headerSpanAt(2, 1));
  g.setRedraw(true);
  QVERIFY(header.count() > 0);
  QCOMPARE(g.spreadModel()->headerSpanAt(2, 1)->cols, 3);
  QCOMPARE(g.model()->rowCount(), 0);
}

// Cells of every kind the screens show, painted by the grid's delegate and by the style's own
// item drawing: the pictures are the same to the pixel.
void tst_SpreadGrid::cellsPaintAsTheStyleDraws_data() {
  QTest::addColumn<QString>("cell");
  for (const char* c : {"left", "right number", "centred", "bold", "colours", "locked", "cut at the edge", "two lines",
                        "empty", "active", "selected row", "low row", "disabled"})
    QTest::newRow(c) << QString::fromLatin1(c);
}

void tst_SpreadGrid::cellsPaintAsTheStyleDraws() {
  QFETCH(QString, cell);
  SpreadGrid g;
  g.setMaxCols(3);
  g.setMaxRows(4);
  g.setOddEvenRowColors(QColor(255, 255, 255), Qt::black, QColor(234, 243, 255), Qt::black);
  g.setLockBackColor(QColor(240, 240, 240));
  CellFormat number;
  number.type = CellType::Number;
  number.separator = true;
  number.decimals = 2;
  g.setCellType(3, -1, number);
  g.setAlignment(3, -1, Qt::AlignRight);
  for (int r = 1; r <= 4; ++r) {
    g.setText(1, r, QStringLiteral("品目 %1").arg(r));
    g.setValue(3, r, 1234.5 * r);
  }
  g.setText(2, 2, QStringLiteral("セット"));
  if (cell == "right number") g.setValue(3, 2, -9876543.21);
  if (cell == "centred") g.setAlignment(2, 2, Qt::AlignCenter);
  if (cell == "bold") g.setBold(2, 2, true);
  if (cell == "colours") {
    g.setForeColor(2, 2, QColor(200, 0, 0));
    g.setBackColor(2, 2, QColor(255, 255, 200));
  }
  if (cell == "locked") g.setLocked(2, 2, true);
  if (cell == "cut at the edge") g.setText(2, 2, QStringLiteral("とても長い商品名が列の幅を越えて続く"));
  if (cell == "two lines") g.setText(2, 2, QStringLiteral("上の行\n下の行"));
  if (cell == "empty") g.setText(2, 2, QString());
  if (cell == "low row") g.setRowHeightPoints(2, 6);
  if (cell == "selected row") g.setRowSelect(true);
  showGrid(g);
  if (cell == "active" || cell == "selected row") {
    g.setFocus();
    g.setActiveCell(2, 2);
  }
  if (cell == "disabled") g.setEnabled(false);
  settle();
  const QImage ours = g.grab().toImage();
  g.setItemDelegate(new QStyledItemDelegate(&g));
  const QImage style = g.grab().toImage();
  if (ours != style) {
    ours.save(testOutputPath(QStringLiteral("SpreadGrid_cell_delegate.png")));
    style.save(testOutputPath(QStringLiteral("SpreadGrid_cell_style.png")));
  }
  QVERIFY(ours == style);
}

void tst_SpreadGrid::rowsEmptiedForLaterLeaveNothingBehind_data() {
  QTest::addColumn<bool>("redrawOff");
  QTest::newRow("redraw on") << false;
  QTest::newRow("redraw off, as a list fill") << true;
}

// The rows a list fill empties stay unfreed until after its first screen: none of their
// values, colours or row texts reach the rows that follow, nor the view.
void tst_SpreadGrid::rowsEmptiedForLaterLeaveNothingBehind() {
  QFETCH(bool, redrawOff);
  SpreadGrid g;
  g.setMaxCols(2);
  g.setMaxRows(3);
  for (int r = 1; r <= 3; ++r) g.setText(1, r, QStringLiteral("old %1").arg(r));
  g.setBackColor(-1, 2, Qt::red);
  showGrid(g);
  if (redrawOff) g.setRedraw(false);
  g.emptyRowsFreeingLater();
  QCOMPARE(g.maxRows(), 0);
  g.setMaxRows(2);
  g.setText(2, 2, QStringLiteral("new"));
  if (redrawOff) g.setRedraw(true);
  QCOMPARE(g.model()->rowCount(), 2);
  g.freeEmptiedRows();
  g.emptyRowsFreeingLater();  // with nothing held from before
  g.setMaxRows(2);
  g.setText(2, 2, QStringLiteral("new"));
  g.freeEmptiedRows();
  QCOMPARE(g.model()->rowCount(), 2);
  QCOMPARE(g.text(1, 1), QString());
  QCOMPARE(g.text(1, 2), QString());
  QCOMPARE(g.text(2, 2), QStringLiteral("new"));
  QVERIFY(g.backColor(1, 2) != QColor(Qt::red));
}

void tst_SpreadGrid::largeListStaysAModel() {
  // The activity history may list 100,000 rows: they go through the model in one pass.
  SpreadGrid g;
  g.setMaxCols(4);
  showGrid(g);
  QElapsedTimer t;
  t.start();
  g.setRedraw(false);
  for (int i = 1; i <= 100000; ++i) {
    const int r = g.addRow();
    g.setText(1, r, QStringLiteral("【山田】2026/12/14"));
    g.setText(4, r, QStringLiteral("備考 %1").arg(i));
    g.setBackColor(-1, r, (i / 3) % 2 ? Qt::white : Qt::cyan);
  }
  g.setRedraw(true);
  QCOMPARE(g.model()->rowCount(), 100000);
  g.showRow(99990);
  QCOMPARE(g.text(4, 100000), QStringLiteral("備考 100000"));
  QVERIFY(!g.grab().isNull());
  qInfo() << "100,000 rows filled and shown in" << t.elapsed() << "ms";
}

void tst_SpreadGrid::doubleAndRightClickGiveOneBasedCells() {
  SpreadGrid g;
  g.setMaxCols(3);
  g.setMaxRows(4);
  g.setEditable(false);
  showGrid(g);
  QSignalSpy dbl(&g, &SpreadGrid::dblClick);
  QSignalSpy right(&g, &SpreadGrid::rightClick);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCenter(g, 2, 3));
  QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, cellCenter(g, 2, 3));
  QCOMPARE(dbl.count(), 1);
  QCOMPARE(dbl.at(0).at(0).toInt(), 2);
  QCOMPARE(dbl.at(0).at(1).toInt(), 3);
  // The header row is row 0.
  const QPoint header(g.horizontalHeader()->sectionViewportPosition(2) + 5, 5);
  QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
  QTest::mouseDClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, header);
  QCOMPARE(dbl.count(), 2);
  QCOMPARE(dbl.at(1).at(0).toInt(), 3);
  QCOMPARE(dbl.at(1).at(1).toInt(), 0);
  // The right button tells the cell, whose row it has made active (rightClickActsOnItsRow).
  g.setActiveCell(1, 1);
  QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cellCenter(g, 3, 4));
  QCOMPARE(right.count(), 1);
  QCOMPARE(right.at(0).at(0).toInt(), 3);
  QCOMPARE(right.at(0).at(1).toInt(), 4);
  QCOMPARE(g.activeRow(), 4);
  QTest::mouseClick(g.viewport(), Qt::RightButton, {}, QPoint(630, 300));
  QCOMPARE(right.count(), 2);
  QCOMPARE(right.at(1).at(0).toInt(), -1);
  QCOMPARE(right.at(1).at(1).toInt(), -1);
}

// A right click on a cell or a row number makes that row active before the screen hears of
// it (a row's menu opens from there), in a list of whole rows and in a grid of cells; a row
// number keeps the active column, or takes the first shown one. The column header and the
// space below the rows move nothing. Where: "cell col,row", "number row", "header", "below";
// the active cell before ("none" for no cell) and then, as the screen sees it in its slot.
void tst_SpreadGrid::rightClickActsOnItsRow_data() {
  QTest::addColumn<bool>("rowSelect");
  QTest::addColumn<QString>("where");
  QTest::addColumn<QPoint>("before");
  QTest::addColumn<QPoint>("after");
  for (const bool rows : {false, true}) {
    const QByteArray kind = rows ? "list: " : "cells: ";
    QTest::newRow(kind + "cell of row 3") << rows << "cell 4,3" << QPoint(2, 1) << QPoint(4, 3);
    QTest::newRow(kind + "cell of the active row") << rows << "cell 3,1" << QPoint(2, 1) << QPoint(3, 1);
    QTest::newRow(kind + "number of row 3") << rows << "number 3" << QPoint(4, 1) << QPoint(4, 3);
    QTest::newRow(kind + "number of row 2, no cell active") << rows << "number 2" << QPoint(0, 0) << QPoint(2, 2);
    QTest::newRow(kind + "column header") << rows << "header" << QPoint(2, 1) << QPoint(2, 1);
    QTest::newRow(kind + "below the rows") << rows << "below" << QPoint(2, 1) << QPoint(2, 1);
  }
}

void tst_SpreadGrid::rightClickActsOnItsRow() {
  QFETCH(bool, rowSelect);
  QFETCH(QString, where);
  QFETCH(QPoint, before);
  QFETCH(QPoint, after);
  SpreadGrid g;
  g.setMaxCols(4);
  g.setMaxRows(3);
  g.setColHidden(1, true);  // a key column, as the deal editor's list has
  g.setRowHeaderVisible(true);
  g.setEditable(!rowSelect);
  g.setRowSelect(rowSelect);
  showGrid(g);
  if (before.x() > 0)
    g.setActiveCell(before.x(), before.y());
  else
    g.setCurrentIndex(QModelIndex());
  QPoint seen(-1, -1);
  int clicks = 0;
  connect(&g, &SpreadGrid::rightClick, &g, [&](int, int, const QPoint&) {
    seen = QPoint(g.activeCol(), g.activeRow());
    ++clicks;
  });
  const QString at = where.section(' ', 1);
  if (where.startsWith("cell"))
    rightClickRow(&g, at.section(',', 0, 0).toInt(), at.section(',', 1).toInt());
  else if (where.startsWith("number"))
    rightClickRow(&g, 0, at.toInt());
  else if (where == "header")
    QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::RightButton, {},
                      QPoint(g.horizontalHeader()->sectionViewportPosition(2) + 5, 5));
  else
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, QPoint(300, 300));
  QCOMPARE(clicks, 1);
  QCOMPARE(seen, after);
  QCOMPARE(QPoint(g.activeCol(), g.activeRow()), after);
  if (rowSelect && after.y() > 0) {
    const QModelIndexList selected = g.selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row() + 1, after.y());
  }
}

void tst_SpreadGrid::editingRaisesEditModeAndChange() {
  SpreadGrid g;
  g.setMaxCols(3);
  g.setMaxRows(3);
  CellFormat number;
  number.type = CellType::Number;
  number.maximum = 999 * kNumberScale;
  g.setCellType(2, -1, number);
  showGrid(g);
  QSignalSpy mode(&g, &SpreadGrid::editModeChanged);
  QSignalSpy changed(&g, &SpreadGrid::cellChanged);
  g.setActiveCell(2, 2);
  g.setFocus();
  QTest::keyClick(g.viewport(), Qt::Key_F2);
  QCOMPARE(mode.count(), 1);
  QCOMPARE(mode.at(0).at(2).toBool(), true);
  auto* editor = g.viewport()->findChild<QLineEdit*>();
  QVERIFY(editor);
  editor->setText(QStringLiteral("120"));
  QTest::keyClick(editor, Qt::Key_Return);
  // The item view commits an editor on Return from the event loop.
  QTRY_COMPARE(g.value(2, 2).toDouble(), 120.0);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed.at(0).at(0).toInt(), 2);
  QCOMPARE(changed.at(0).at(1).toInt(), 2);
  QCOMPARE(mode.count(), 2);
  QCOMPARE(mode.at(1).at(2).toBool(), false);
  QCOMPARE(mode.at(1).at(3).toBool(), true);
  // Out of range keeps the old value; leaving without a change says so.
  QTest::keyClick(g.viewport(), Qt::Key_F2);
  editor = g.viewport()->findChild<QLineEdit*>();
  QVERIFY(editor);
  editor->setText(QStringLiteral("5000"));
  QTest::keyClick(editor, Qt::Key_Return);
  // The item view commits an editor on Return from the event loop.
  QTRY_COMPARE(g.value(2, 2).toDouble(), 120.0);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(mode.last().at(3).toBool(), false);
  // Programmatic writes are no user changes.
  g.setText(2, 3, QStringLiteral("7"));
  QCOMPARE(changed.count(), 1);
}

void tst_SpreadGrid::lockedCellsCannotBeEdited() {
  SpreadGrid g;
  g.setMaxCols(2);
  g.setMaxRows(2);
  g.setLocked(1, -1, true);
  g.setText(1, 1, QStringLiteral("固定"));
  showGrid(g);
  QSignalSpy mode(&g, &SpreadGrid::editModeChanged);
  g.setActiveCell(1, 1);
  QTest::keyClick(g.viewport(), Qt::Key_F2);
  QCOMPARE(mode.count(), 0);
  QVERIFY(!g.model()->setData(g.model()->index(0, 0), QStringLiteral("x"), Qt::EditRole));
  QCOMPARE(g.text(1, 1), QStringLiteral("固定"));
}

void tst_SpreadGrid::checkBoxClickTogglesAndReports() {
  SpreadGrid g;
  g.setMaxCols(2);
  g.setMaxRows(3);
  CellFormat check;
  check.type = CellType::CheckBox;
  g.setCellType(1, -1, check);
  g.setLocked(1, 3, true);
  showGrid(g);
  QSignalSpy clicked(&g, &SpreadGrid::buttonClicked);
  QSignalSpy changed(&g, &SpreadGrid::cellChanged);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCenter(g, 1, 2));
  QCOMPARE(g.value(1, 2).toInt(), 1);
  QCOMPARE(g.text(1, 2), QStringLiteral("1"));
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(clicked.at(0).at(0).toInt(), 1);
  QCOMPARE(clicked.at(0).at(1).toInt(), 2);
  QCOMPARE(clicked.at(0).at(2).toInt(), 1);
  QCOMPARE(changed.count(), 1);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCenter(g, 1, 2));
  QCOMPARE(g.value(1, 2).toInt(), 0);
  // A locked check box does not move.
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCenter(g, 1, 3));
  QCOMPARE(g.value(1, 3).toInt(), 0);
  QCOMPARE(clicked.count(), 2);
}

void tst_SpreadGrid::comboCellKeepsTheChosenEntry() {
  SpreadGrid g;
  g.setMaxCols(2);
  g.setMaxRows(2);
  g.setComboList(2, -1, {QStringLiteral("-"), QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("NG")});
  g.setValue(2, 1, 2);
  showGrid(g);
  QSignalSpy changed(&g, &SpreadGrid::cellChanged);
  g.setActiveCell(2, 1);
  QTest::keyClick(g.viewport(), Qt::Key_F2);
  auto* combo = g.viewport()->findChild<QComboBox*>();
  QVERIFY(combo);
  QCOMPARE(combo->currentText(), QStringLiteral("A"));
  QCOMPARE(combo->count(), 4);
  combo->setCurrentIndex(3);
  QTest::keyClick(combo, Qt::Key_Return);
  QTRY_COMPARE(g.text(2, 1), QStringLiteral("NG"));
  QCOMPARE(g.value(2, 1).toInt(), 3);
  QCOMPARE(changed.count(), 1);
}

// A cell whose text is none of the list's entries opens with no entry chosen; left so, it
// keeps its text and reports no change.
void tst_SpreadGrid::comboCellLeftUnchosenKeepsItsText() {
  SpreadGrid g;
  g.setMaxCols(2);
  g.setMaxRows(2);
  g.setComboList(2, -1, {QStringLiteral("指定なし"), QStringLiteral("営業 太郎")});
  g.setText(2, 1, QStringLiteral("退職 四郎"));
  showGrid(g);
  QSignalSpy changed(&g, &SpreadGrid::cellChanged);
  QSignalSpy edits(&g, &SpreadGrid::editModeChanged);
  g.setActiveCell(2, 1);
  QTest::keyClick(g.viewport(), Qt::Key_F2);
  auto* combo = g.viewport()->findChild<QComboBox*>();
  QVERIFY(combo);
  QCOMPARE(combo->currentIndex(), -1);
  QTest::keyClick(combo, Qt::Key_Tab);
  QTRY_VERIFY(edits.count() >= 2);  // Tab goes on into the next cell's editor
  QCOMPARE(edits.at(1), (QList<QVariant>{2, 1, false, false}));
  QCOMPARE(g.text(2, 1), QStringLiteral("退職 四郎"));
  QCOMPARE(changed.count(), 0);
}

void tst_SpreadGrid::activeCellAndLeaveCell() {
  SpreadGrid g;
  g.setMaxCols(3);
  g.setMaxRows(3);
  showGrid(g);
  QSignalSpy leave(&g, &SpreadGrid::leaveCell);
  g.setActiveCell(2, 3);
  QCOMPARE(g.activeRow(), 3);
  QCOMPARE(g.activeCol(), 2);
  g.setActiveCell(1, 1);
  QVERIFY(leave.count() >= 2);
  QCOMPARE(leave.last(), (QList<QVariant>{2, 3, 1, 1}));
  // A cell outside the grid is not made active.
  g.setActiveCell(9, 9);
  QCOMPARE(g.activeRow(), 1);
  int col = 0, row = 0;
  g.cellAt(cellCenter(g, 3, 2), &col, &row);
  QCOMPARE(col, 3);
  QCOMPARE(row, 2);
}

void tst_SpreadGrid::toolTipsComeFromTheScreen() {
  SpreadGrid g;
  g.setMaxCols(3);
  g.setMaxRows(2);
  g.setText(1, 1, QStringLiteral("長い顧客名"));
  g.setToolTipProvider([](int col, int row) {
    return row >= 1 && col == 2 ? QStringLiteral("売上実績の今期累計です。") : QString();
  });
  QCOMPARE(g.model()->data(g.model()->index(0, 1), Qt::ToolTipRole).toString(), QStringLiteral("売上実績の今期累計です。"));
  QVERIFY(!g.model()->data(g.model()->index(0, 2), Qt::ToolTipRole).isValid());
  g.setCellTextToolTips();
  QCOMPARE(g.model()->data(g.model()->index(0, 0), Qt::ToolTipRole).toString(), QStringLiteral("長い顧客名"));
}

void tst_SpreadGrid::headerRowsWithSpansAndRowHeaders() {
  // The progress grid: two header rows with group titles and a row-header column of dates;
  // alternate row colours and locked cells as the list screens set them.
  SpreadGrid g;
  g.setMaxCols(6);
  g.setHeaderRows(2);
  g.setRowHeaderVisible(true);
  g.setColWidth(0, 8);
  g.setHeaderText(1, 1, QStringLiteral("売上（千円）"));
  g.addHeaderSpan(1, 1, 3, 1);
  g.setHeaderText(4, 1, QStringLiteral("粗利（千円）"));
  g.addHeaderSpan(4, 1, 3, 1);
  const QStringList titles = {QStringLiteral("実績"), QStringLiteral("累計"), QStringLiteral("確定"),
                              QStringLiteral("実績"), QStringLiteral("累計"), QStringLiteral("確定")};
  for (int c = 1; c <= 6; ++c) g.setText(c, 0, titles.at(c - 1));
  g.setHeaderText(0, 2, QStringLiteral("日付"));
  g.setMaxRows(5);
  CellFormat number;
  number.type = CellType::Number;
  number.separator = true;
  g.setCellType(1, -1, 6, -1, number);
  g.setAlignment(1, -1, Qt::AlignRight);
  g.setAlignment(2, -1, Qt::AlignRight);
  const QStringList days = {QStringLiteral("12/1"), QStringLiteral("12/4"), QStringLiteral("12/11"),
                            QStringLiteral("12/18"), QStringLiteral("12/25")};
  for (int r = 1; r <= 5; ++r) {
    g.setText(0, r, days.at(r - 1));
    g.setValue(1, r, 1200.0 * r);
    g.setValue(2, r, 1200.0 * r * (r + 1) / 2);
  }
  g.setOddEvenRowColors(QColor(255, 255, 255), Qt::black, QColor(234, 243, 255), Qt::black);
  g.setLockBackColor(QColor(240, 240, 240));
  g.setLocked(2, -1, 3, -1, true);
  g.setLocked(5, -1, 6, -1, true);
  QCOMPARE(g.headerText(2, 1), QString());
  QVERIFY(g.spreadModel()->headerSpanAt(3, 1));
  QCOMPARE(g.text(0, 3), QStringLiteral("12/11"));
  QCOMPARE(g.text(2, 3), QStringLiteral("7,200"));
  showGrid(g);
  QVERIFY(g.horizontalHeader()->height() >= 2 * g.fontMetrics().height());
  const QImage shot = g.grab().toImage();
  QVERIFY(shot.save(testOutputPath(QStringLiteral("SpreadGrid_headers.png"))));
  // Row 2 is even, its locked cells carry the lock colour.
  const QRect even = g.visualRect(g.spreadModel()->index(1, 0));
  const QPoint inGrid = g.viewport()->mapTo(&g, even.topLeft() + QPoint(3, 3));
  QCOMPARE(shot.pixelColor(inGrid * shot.devicePixelRatio()), QColor(234, 243, 255));
  const QRect locked = g.visualRect(g.spreadModel()->index(1, 2));
  const QPoint inLocked = g.viewport()->mapTo(&g, locked.topLeft() + QPoint(3, 3));
  QCOMPARE(shot.pixelColor(inLocked * shot.devicePixelRatio()), QColor(240, 240, 240));
}

// A screen that answers the end of an edit with a modal message (a refused lock, a bad entry)
// and then shows the stored value again, or builds its grid anew: the editor that was being
// closed must not be used after the message's event loop let it go.
void tst_SpreadGrid::messageAsTheEditEndsLeavesTheGridWorking_data() {
  QTest::addColumn<int>("endKey");
  QTest::addColumn<QString>("after");  // what the screen does once the message is answered
  QTest::addColumn<QString>("shown");  // cell (2, 1) afterwards
  QTest::newRow("Tab, stored value shown again") << int(Qt::Key_Tab) << "rewrite" << "stored";
  QTest::newRow("Return, stored value shown again") << int(Qt::Key_Return) << "rewrite" << "stored";
  QTest::newRow("Tab, message only") << int(Qt::Key_Tab) << "" << "typed";
  QTest::newRow("Tab, grid built anew") << int(Qt::Key_Tab) << "rebuild" << "rebuilt";
  QTest::newRow("Tab, grid built anew before the message") << int(Qt::Key_Tab) << "rebuild first" << "rebuilt";
}

void tst_SpreadGrid::messageAsTheEditEndsLeavesTheGridWorking() {
  QFETCH(int, endKey);
  QFETCH(QString, after);
  QFETCH(QString, shown);
  // Closing one editor twice is the fault itself, whether or not the editor is gone already.
  QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor called with an editor")));
  SpreadGrid g;
  g.setMaxCols(3);
  g.setMaxRows(3);
  g.setText(2, 1, QStringLiteral("stored"));
  showGrid(g);
  g.activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), &g);
  auto rebuild = [&] {
    g.setMaxRows(0);
    g.setMaxRows(3);
    g.setText(2, 1, QStringLiteral("rebuilt"));
  };
  bool armed = true;
  connect(&g, &SpreadGrid::editModeChanged, &g, [&](int col, int row, bool entering, bool changed) {
    if (entering || !changed || !armed) return;
    armed = false;
    if (after == QLatin1String("rebuild first")) rebuild();
    runModalMessageBox(QStringLiteral("他のユーザが当画面を編集中です。"));
    if (after == QLatin1String("rewrite")) g.setText(col, row, QStringLiteral("stored"));
    if (after == QLatin1String("rebuild")) rebuild();
  });
  QPointer<QLineEdit> editor = openEditor(g, 2, 1);
  QVERIFY(editor);
  QTest::keyClicks(editor, QStringLiteral("typed"));
  QTest::keyClick(editor, Qt::Key(endKey));
  QTRY_VERIFY(!armed);
  QCOMPARE(g.text(2, 1), shown);
  // The grid goes on: the next edit opens and is kept.
  if (QWidget* next = g.indexWidget(g.currentIndex())) QTest::keyClick(next, Qt::Key_Escape);
  QTRY_VERIFY(!g.indexWidget(g.currentIndex()));
  editor = openEditor(g, 3, 2);
  QVERIFY(editor);
  QTest::keyClicks(editor, QStringLiteral("next"));
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_COMPARE(g.text(3, 2), QStringLiteral("next"));
}

// What a cell takes from its editor, typed key by key: a numeric text cell only numbers (full-
// width forms read as half-width), a date cell only real dates, and both can be emptied. What
// the cell does not take leaves the stored value and is reported with a message naming the
// column; no key of a number is dropped on the way, which would change the number typed.
void tst_SpreadGrid::typedEntriesTheCellTakes_data() {
  QTest::addColumn<CellFormat>("format");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QList<Qt::Key>>("clearing");  // keys pressed before typing
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("value");    // plain text of the cell afterwards
  QTest::addColumn<bool>("changed");     // the end of the edit reports a change
  QTest::addColumn<QString>("refusal");  // the message; empty for none
  CellFormat actual;
  actual.numeric = true;
  actual.decimals = 4;
  CellFormat count = actual;
  count.decimals = 0;
  count.minimum = 0;
  count.maximum = 100 * kNumberScale;
  CellFormat day;
  day.type = CellType::Date;
  CellFormat month = day;
  month.dateFormat = QStringLiteral("yyyy/MM");
  const QList<Qt::Key> none;
  const QList<Qt::Key> selectAllAndDelete{Qt::Key_End, Qt::Key_A, Qt::Key_Delete};  // Key_A with Ctrl, below
  const QString notANumber = "実績には数値を入力してください。";
  const QString countRange = "実績には0～100の範囲の数値を入力してください。";
  QTest::newRow("letter into an actual") << actual << "33" << none << "a" << "33" << false << notANumber;
  QTest::newRow("point alone") << actual << "0" << none << "." << "0" << false << notANumber;
  QTest::newRow("sign alone") << actual << "33" << none << "-" << "33" << false << notANumber;
  QTest::newRow("amount with separators") << actual << "33" << none << "-1,234.5" << "-1,234.5" << true << "";
  QTest::newRow("full-width amount") << actual << "33" << none << "－１，２３４．５" << "-1,234.5" << true << "";
  QTest::newRow("exponent") << actual << "33" << none << "1e3" << "33" << false << notANumber;
  QTest::newRow("unit after the number") << actual << "33" << none << "200円" << "33" << false << notANumber;
  QTest::newRow("17 digits") << actual << "33" << none << "12345678901234567" << "33" << false
                             << "実績には-99,999,999,999,999～99,999,999,999,999の範囲の数値を入力してください。";
  QTest::newRow("point after a number") << actual << "" << none << "5." << "5." << true << "";
  QTest::newRow("fifth decimal refused") << actual << "" << none << "1.23456" << "" << false
                                         << "実績には小数点以下4桁までの数値を入力してください。";
  QTest::newRow("sign below a minimum of 0") << count << "7" << none << "-5" << "7" << false << countRange;
  QTest::newRow("beyond the maximum") << count << "7" << none << "999" << "7" << false << countRange;
  QTest::newRow("the maximum") << count << "7" << none << "100" << "100" << true << "";
  QTest::newRow("actual emptied") << actual << "33" << QList<Qt::Key>{Qt::Key_Delete} << "" << "" << true << "";
  QTest::newRow("day that does not exist") << day << "20261201" << none << "2026/02/30" << "20261201" << false
                                          << "最終訪問日には正しい日付を入力してください。";
  QTest::newRow("day after the range") << day << "20261201" << none << "9999/01/01" << "20261201" << false
                                      << "最終訪問日には正しい日付を入力してください。";
  QTest::newRow("day before the range") << day << "20261201" << none << "18991231" << "20261201" << false
                                       << "最終訪問日には正しい日付を入力してください。";
  QTest::newRow("last day of the range") << day << "" << none << "9998/12/31" << "99981231" << true << "";
  QTest::newRow("letters do not go into a day") << day << "20261201" << none << "x" << "20261201" << false << "";
  QTest::newRow("day typed as digits") << day << "" << none << "20270305" << "20270305" << true << "";
  QTest::newRow("day emptied with Delete") << day << "20261201" << QList<Qt::Key>{Qt::Key_Delete} << "" << "" << true << "";
  QTest::newRow("day emptied with BackSpace") << day << "20261201" << QList<Qt::Key>{Qt::Key_Backspace} << "" << ""
                                              << true << "";
  QTest::newRow("day emptied by select-all and Delete") << day << "20261201" << selectAllAndDelete << "" << "" << true
                                                        << "";
  QTest::newRow("month typed short") << month << "202612" << none << "2027/3" << "202703" << true << "";
  QTest::newRow("month typed as digits") << month << "202612" << none << "202704" << "202704" << true << "";
  QTest::newRow("month that does not exist") << month << "202612" << none << "2027/13" << "202612" << false
                                            << "受注年月には正しい年月を入力してください。";
  QTest::newRow("month after the range") << month << "202612" << none << "9999/01" << "202612" << false
                                        << "受注年月には正しい年月を入力してください。";
  QTest::newRow("month emptied") << month << "202612" << QList<Qt::Key>{Qt::Key_Delete} << "" << "" << true << "";
  // Read as the date boxes read them: full-width digits and separators, a hyphen, blanks around.
  QTest::newRow("full-width month") << month << "202612" << none << "２０２７／０３" << "202703" << true << "";
  QTest::newRow("full-width month as digits") << month << "202612" << none << "２０２７０４" << "202704" << true << "";
  QTest::newRow("full-width month, blanks around") << month << "202612" << none << "　２０２７／５ " << "202705" << true << "";
  QTest::newRow("month with a hyphen") << month << "202612" << none << "2027-06" << "202706" << true << "";
  QTest::newRow("full-width day") << day << "20261201" << none << "２０２６／１２／２４" << "20261224" << true << "";
  QTest::newRow("full-width day with hyphens") << day << "20261201" << none << "２０２６－１２－２５" << "20261225" << true << "";
  QTest::newRow("full-width month that does not exist") << month << "202612" << none << "２０２７／１３" << "202612" << false
                                                       << "受注年月には正しい年月を入力してください。";
  // Pasted ("paste:"): what the cell cannot hold is refused whole and said, never dropped
  // without a word.
  QTest::newRow("month pasted, blanks around") << month << "202612" << none << "paste:　２０２７／０４　" << "202704"
                                               << true << "";
  QTest::newRow("month pasted, blanks inside") << month << "202612" << none << "paste:２０２７ / ０４" << "202612"
                                               << false << "受注年月には正しい年月を入力してください。";
  QTest::newRow("day pasted in words") << day << "20261201" << none << "paste:2027年1月7日" << "20261201" << false
                                       << "最終訪問日には正しい日付を入力してください。";
}

void tst_SpreadGrid::typedEntriesTheCellTakes() {
  QFETCH(CellFormat, format);
  QFETCH(QString, stored);
  QFETCH(QList<Qt::Key>, clearing);
  QFETCH(QString, typed);
  QFETCH(QString, value);
  QFETCH(bool, changed);
  QFETCH(QString, refusal);
  SpreadGrid g;
  g.setMaxCols(3);
  g.setMaxRows(2);
  g.setCellType(2, -1, format);
  g.setText(2, 0, format.type == CellType::Number || format.numeric ? QStringLiteral("実績")
                  : format.isMonth()                                ? QStringLiteral("受注年月")
                                                                    : QStringLiteral("最終訪問日"));
  g.setText(2, 1, stored);
  showGrid(g);
  QSignalSpy mode(&g, &SpreadGrid::editModeChanged);
  QSignalSpy refused(&g, &SpreadGrid::entryRefused);
  QLineEdit* editor = openEditor(g, 2, 1);
  QVERIFY(editor);
  for (Qt::Key k : clearing) QTest::keyClick(editor, k, k == Qt::Key_A ? Qt::ControlModifier : Qt::NoModifier);
  if (!clearing.isEmpty()) QCOMPARE(editor->text(), QString());
  if (typed.startsWith(QLatin1String("paste:"))) {
    QGuiApplication::clipboard()->setText(typed.mid(6));
    QTest::keySequence(editor, QKeySequence::Paste);
  } else {
    typeAsUser(editor, typed);
  }
  QTest::keyClick(editor, Qt::Key_Tab);
  QCOMPARE(g.plainText(2, 1), value);
  // Tab opens the next cell's editor: the end of this edit is the one before.
  QCOMPARE(mode.size(), 3);
  QCOMPARE(mode.at(1), (QList<QVariant>{2, 1, false, changed}));
  QCOMPARE(refused.size(), refusal.isEmpty() ? 0 : 1);
  if (!refusal.isEmpty()) QCOMPARE(refused.first(), (QList<QVariant>{2, 1, refusal}));
}

// A day cell's editor offers a calendar; the day chosen there is the cell's once the edit ends.
void tst_SpreadGrid::dayCellCalendar() {
  SpreadGrid g;
  const CellFormat day = showDayCell(g);
  auto* editor = qobject_cast<CellDateEdit*>(openEditor(g, 2, 1));
  QVERIFY(editor);
  QVERIFY(g.grab().save(testOutputPath(QStringLiteral("SpreadGrid_dateEditor.png"))));
  auto* button = editor->findChild<QAction*>(QStringLiteral("calendarButton"));
  QVERIFY(button);
  button->trigger();
  QCalendarWidget* calendar = editor->calendar();
  QVERIFY(calendar);
  QTRY_VERIFY(calendar->isVisible());
  QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 1));
  QVERIFY(calendar->grab().save(testOutputPath(QStringLiteral("SpreadGrid_dateCalendar.png"))));
  // The calendar is the editor's own: the edit stays open while it is shown.
  QCOMPARE(g.indexWidget(g.currentIndex()), editor);
  calendar->setSelectedDate(QDate(2026, 12, 24));
  QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
  QTRY_VERIFY(!calendar->isVisible());
  QCOMPARE(editor->text(), QStringLiteral("2026/12/24"));
  QTRY_COMPARE(QApplication::focusWidget(), editor);
  QTest::keyClick(editor, Qt::Key_Tab);
  QCOMPARE(g.plainText(2, 1), QStringLiteral("20261224"));
  // A month cell has no calendar.
  CellFormat month = day;
  month.dateFormat = QStringLiteral("yyyy/MM");
  g.setCellType(3, -1, month);
  auto* monthEditor = qobject_cast<CellDateEdit*>(openEditor(g, 3, 1));
  QVERIFY(monthEditor);
  QVERIFY(!monthEditor->findChild<QAction*>(QStringLiteral("calendarButton")));
}

// A column set up anew while one of its cells is edited: the open editor is of the kind the cell
// had, and the edit ends without its being taken for the kind the cell has now (that read and
// wrote a text box as a list or a date box); the next edit opens the new kind.
void tst_SpreadGrid::formatChangedUnderAnOpenEditor_data() {
  QTest::addColumn<int>("type");
  QTest::newRow("text to a list") << int(CellType::Combo);
  QTest::newRow("text to a date") << int(CellType::Date);
}

void tst_SpreadGrid::formatChangedUnderAnOpenEditor() {
  QFETCH(int, type);
  SpreadGrid g;
  g.setMaxCols(2);
  g.setMaxRows(2);
  g.setText(1, 1, QStringLiteral("abc"));
  showGrid(g);
  QVERIFY(openEditor(g, 1, 1));
  CellFormat f;
  f.type = CellType(type);
  f.items = {QStringLiteral("abc"), QStringLiteral("def")};
  g.setCellType(1, -1, f);
  const QString before = g.plainText(1, 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(g.plainText(1, 1), before);
  g.setActiveCell(1, 1);
  g.setFocus();
  QTest::keyClick(g.viewport(), Qt::Key_F2);
  QWidget* next = QApplication::focusWidget();
  if (f.type == CellType::Combo)
    QVERIFY(qobject_cast<QComboBox*>(next) || (next && qobject_cast<QComboBox*>(next->parentWidget())));
  else
    QVERIFY(qobject_cast<CellDateEdit*>(next));
}

// Day cells edited all day long: every edit paints its calendar button, and what Qt keeps of
// that picture must not pile up edit after edit.
void tst_SpreadGrid::dayCellEditsLeaveNothing() {
  SpreadGrid g;
  showDayCell(g);
  const auto edit = [&g] {
    QLineEdit* editor = openEditor(g, 2, 1);
    if (!editor) return false;
    g.repaint();
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
  };
  constexpr int kEdits = 20;
  const std::optional<qint64> grown = heapLeftBy(edit, kEdits);
  QVERIFY(grown);
  // A picture left in Qt's pixmap cache is about 1 KB an edit.
  QVERIFY2(*grown < kEdits * 128, qPrintable(QStringLiteral("the heap grew by %1 bytes in %2 edits").arg(*grown).arg(kEdits)));
}

QTEST_MAIN(tst_SpreadGrid)
#include "tst_SpreadGrid.moc"
