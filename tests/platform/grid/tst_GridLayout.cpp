/*
 * Each test builds the same sample layout, writes it with GridLayout::save and reads it back with
 * GridLayout::load, SpreadGrid::loadLayout or SpreadGrid::applyLayout. Results are judged by the
 * == of GridLayout and ColumnLayout, by what the grid shows and by the bytes of the saved file.
 * Files for the error cases are written into a QTemporaryDir, and load is expected to throw
 * GridLayoutError. The last test reads the folder named by PNX_PROGRAM_DIR, so that variable must
 * be set.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/grid/GridLayout.h"
#include "platform/grid/SpreadGrid.h"

// The layout file: what it holds survives a write and a read, and a broken file is refused
// with a text that names it.
class tst_GridLayout : public QObject {
  Q_OBJECT
 private slots:
  void fileRoundTripKeepsEverything();
  void gridRoundTripKeepsWhatTheGridShows();
  void brokenFilesAreRefused_data();
  void brokenFilesAreRefused();
  void failedLoadLeavesTheGridAsItWas();
  void fileChangedSinceTheLastLoadIsReadAnew_data();
  void fileChangedSinceTheLastLoadIsReadAnew();
  void shippedLayoutsAreReadable();

 private:
  // Builds a fresh layout on each call, so a loaded layout is always compared with one nothing has
  // touched.
  static GridLayout sample();
};

GridLayout tst_GridLayout::sample() {
  GridLayout l;
  ColumnLayout no;
  no.header = QStringLiteral("№");
  no.width = 5;
  no.format.type = CellType::Number;
  no.format.decimals = 0;
  no.format.minimum = 0;
  // Limits are stored scaled by kNumberScale, so this maximum is 99999999 with no places.
  no.format.maximum = 99999999 * kNumberScale;
  no.alignment = Qt::AlignRight | Qt::AlignVCenter;
  no.locked = true;
  ColumnLayout name;
  // The quote and caret check that these characters pass through the JSON as they are.
  name.header = QStringLiteral("案件名 'A' ^B");
  name.width = 30.5;
  name.format.maxLength = 100;
  ColumnLayout staff;
  staff.header = QStringLiteral("担当者名");
  staff.format.type = CellType::Combo;
  staff.format.items = {QStringLiteral("指定なし"), QStringLiteral("山田 太郎")};
  staff.format.maxDrop = 15;
  ColumnLayout month;
  month.header = QStringLiteral("受注年月");
  month.format.type = CellType::Date;
  month.format.dateFormat = QStringLiteral("yyyy/MM");
  month.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  ColumnLayout applied;
  applied.header = QStringLiteral("適用");
  applied.format.type = CellType::CheckBox;
  ColumnLayout button;
  button.format.type = CellType::Button;
  button.format.caption = QStringLiteral("開く");
  ColumnLayout key;
  key.header = QStringLiteral("キー");
  key.hidden = true;
  ColumnLayout actual;
  actual.header = QStringLiteral("実績");
  actual.format.numeric = true;
  actual.format.decimals = 4;
  actual.format.minimum = -99999999999999 * kNumberScale;
  actual.format.maximum = 99999999999999 * kNumberScale + 9999;  // a limit with places keeps them exactly
  actual.alignment = Qt::AlignRight | Qt::AlignVCenter;
  l.columns = {no, name, staff, month, applied, button, key, actual};
  l.rowCount = 3;
  l.rowHeight = 11;
  l.headerRows = 2;
  l.upperHeaders = {{QString(), QString(), QStringLiteral("売上（千円）")}};
  l.headerSpans = {HeaderSpan{2, 1, 3, 1}};
  l.rowHeaderVisible = true;
  l.rowHeaderWidth = 10.1;
  l.editable = false;
  l.rowSelect = true;
  l.oddBack = QColor(255, 255, 255);
  l.evenBack = QColor(234, 243, 255);
  l.lockBack = QColor(240, 240, 240);
  return l;
}

void tst_GridLayout::fileRoundTripKeepsEverything() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("frmTest.json"));
  const GridLayout l = sample();
  l.save(path);
  const GridLayout back = GridLayout::load(path);
  QCOMPARE(back.columns.size(), l.columns.size());
  // Compares the columns one by one first, so a failure names the column index before the whole
  // layout is compared.
  for (int i = 0; i < l.columns.size(); ++i) QVERIFY2(back.columns.at(i) == l.columns.at(i), qPrintable(QString::number(i)));
  QVERIFY(back == l);
  // The file is meant to be read and mended by a person.
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  // The text must hold the header unescaped, with one space after the colon, so a person can find
  // and edit it.
  QVERIFY(text.contains("\"header\": \"案件名 'A' ^B\""));
  QVERIFY(text.contains("\"type\": \"combo\""));
}

void tst_GridLayout::gridRoundTripKeepsWhatTheGridShows() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("frmTest.json"));
  sample().save(path);
  SpreadGrid grid;
  grid.loadLayout(path);
  // Eight columns come from the sample's columns, and three rows from its rowCount.
  QCOMPARE(grid.maxCols(), 8);
  QCOMPARE(grid.maxRows(), 3);
  // Grid columns are 1-based and row 0 is the header, so (2, 0) is the header of the sample's
  // second column.
  QCOMPARE(grid.text(2, 0), QStringLiteral("案件名 'A' ^B"));
  QCOMPARE(grid.headerText(2, 1), QStringLiteral("売上（千円）"));
  // isColHidden takes the 1-based column, and the view's isColumnHidden takes the 0-based one;
  // both name the same key column.
  QVERIFY(grid.isColHidden(7));
  QVERIFY(grid.isColumnHidden(6));
  QVERIFY(grid.isLocked(1, 2));
  QVERIFY(!grid.isEditable());
  QCOMPARE(grid.cellType(3, 1), CellType::Combo);
  QCOMPARE(grid.colWidth(2), 30.5);
  // What the grid holds now is what the file held, so a save writes the same file back.
  QVERIFY(grid.currentLayout() == sample());
  const QString again = dir.filePath(QStringLiteral("again.json"));
  grid.saveLayout(again);
  QFile a(path), b(again);
  QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  // Byte equality holds only while a save of the same layout writes the same text each time.
  QCOMPARE(b.readAll(), a.readAll());
}

void tst_GridLayout::brokenFilesAreRefused_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("message");
  // Empty content means no file is written, so this row tests a path that does not exist.
  QTest::newRow("missing") << QByteArray() << QStringLiteral("レイアウトファイルが見つかりません。");
  QTest::newRow("not json") << QByteArray("{ columns: ") << QStringLiteral("形式が正しくありません");
  QTest::newRow("no version") << QByteArray(R"({"columns": []})") << QStringLiteral("版が正しくありません");
  QTest::newRow("newer version") << QByteArray(R"({"version": 99, "columns": []})") << QStringLiteral("版が正しくありません");
  QTest::newRow("unknown type") << QByteArray(R"({"version": 1, "columns": [{"type": "picture"}]})")
                                << QStringLiteral("セル型が正しくありません");
  QTest::newRow("bad colour") << QByteArray(R"({"version": 1, "columns": [], "colors": {"oddBack": "blau"}})")
                              << QStringLiteral("色が正しくありません");
}

void tst_GridLayout::brokenFilesAreRefused() {
  QFETCH(QByteArray, content);
  QFETCH(QString, message);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("frmBroken.json"));
  if (!content.isEmpty()) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  try {
    GridLayout::load(path);
    // Reached only when load returns instead of throwing.
    QFAIL("no error");
  } catch (const GridLayoutError& e) {
    // Only part of the message is checked; on failure the whole message is printed.
    QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    QVERIFY2(e.message().contains(QStringLiteral("frmBroken.json")), qPrintable(e.message()));
  }
}

void tst_GridLayout::failedLoadLeavesTheGridAsItWas() {
  QTemporaryDir dir;
  SpreadGrid grid;
  grid.applyLayout(sample());
  grid.setText(2, 1, QStringLiteral("残る"));
  // The missing file throws before anything is applied, so the columns and the typed text must
  // survive.
  QVERIFY_THROWS_EXCEPTION(GridLayoutError, grid.loadLayout(dir.filePath(QStringLiteral("none.json"))));
  QCOMPARE(grid.maxCols(), 8);
  QCOMPARE(grid.text(2, 1), QStringLiteral("残る"));
}

// A screen loads its layout each time it opens: a file saved, mended by hand (to the same
// length, at once) or broken since the last load is what the next load gives.
void tst_GridLayout::fileChangedSinceTheLastLoadIsReadAnew_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("saved again") << "save";
  QTest::newRow("mended in place") << "mend";
  QTest::newRow("broken") << "break";
}

void tst_GridLayout::fileChangedSinceTheLastLoadIsReadAnew() {
  QFETCH(QString, change);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("frmTest.json"));
  GridLayout l = sample();
  l.save(path);
  // Two loads in a row must agree before the file is changed, so that any reuse of the first read
  // is in play.
  QCOMPARE(GridLayout::load(path).columns.at(1).width, 30.5);
  QCOMPARE(GridLayout::load(path).columns.at(1).width, 30.5);
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QByteArray text = f.readAll();
  f.close();
  if (change == "save") {
    l.columns[1].width = 12;
    l.save(path);
  } else {
    QVERIFY(text.contains("30.5"));
    // "12.0" and "12.x" have the same four characters as "30.5", so the file keeps its size while
    // its content changes.
    text.replace("30.5", change == "mend" ? "12.0" : "12.x");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
  }
  if (change == "break") {
    // "12.x" is not a number, so this load must throw rather than give the width read earlier.
    QVERIFY_THROWS_EXCEPTION(GridLayoutError, GridLayout::load(path));
    return;
  }
  QCOMPARE(GridLayout::load(path).columns.at(1).width, 12.0);
}

void tst_GridLayout::shippedLayoutsAreReadable() {
  // Every layout the program folder ships must load into a grid.
  const QDir ssf(qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/ssf"));
  const QStringList files = ssf.entryList({QStringLiteral("*.json")}, QDir::Files);
  // Requiring a known file makes an empty or wrong folder fail, instead of passing over zero
  // files.
  QVERIFY2(files.contains(QStringLiteral("frmColor.json")), qPrintable(ssf.path()));
  for (const QString& name : files) {
    SpreadGrid grid;
    try {
      grid.loadLayout(ssf.filePath(name));
    } catch (const GridLayoutError& e) {
      // The load's message becomes the failure text, and the loop stops at the first broken file.
      QFAIL(qPrintable(e.message()));
    }
    QVERIFY2(grid.maxCols() > 0, qPrintable(name));
  }
}

QTEST_MAIN(tst_GridLayout)
#include "tst_GridLayout.moc"
