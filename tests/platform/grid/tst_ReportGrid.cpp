/*
 * Each test builds a ReportGrid and sets its columns with widths in twips. It appends
 * TAB-separated lines with addItem, which returns the new 1-based row, then checks texts, colours
 * and mergedSpan. Merging needs setMergeCells(true) on the grid and setRowMerge on each row.
 * addEntry lays out one history entry as at least three rows, and the fill tests wrap many entries
 * in setRedraw(false)/setRedraw(true).
 */
#include <QSignalSpy>
#include <QTest>

#include "TestProgram.h"
#include "platform/grid/ReportGrid.h"
#include "platform/grid/SpreadModel.h"

// The read-only report grid: heading row, TAB-separated rows, colours per entry and cells of
// equal text merged in the marked rows.
class tst_ReportGrid : public QObject {
  Q_OBJECT
 private slots:
  void rowsAreAppendedAsTabSeparatedTexts();
  void markedRowsMergeEqualNeighbours();
  void fillWithRedrawOffMergesAtTheEnd();
  void historyLooksLikeAReport();

 private:
  // Adds one entry as the activity history lays it out; returns its first row.
  static int addEntry(ReportGrid& g, int entry, const QString& who, const QString& time, const QString& purpose,
                      const QString& customer, const QString& deal, const QStringList& notes);
};

int tst_ReportGrid::addEntry(ReportGrid& g, int entry, const QString& who, const QString& time,
                             const QString& purpose, const QString& customer, const QString& deal,
                             const QStringList& notes) {
  // Odd entries are white and even ones light blue, so entry 2's rows get (234, 243, 255).
  const QColor back = entry % 2 ? QColor(255, 255, 255) : QColor(234, 243, 255);
  int first = 0;
  // Takes at least three rows, or one per note when there are more: five notes give five rows.
  for (int i = 0; i < qMax(3, int(notes.size())); ++i) {
    const QString note = i < notes.size() ? notes.at(i) : QString();
    QString line;
    if (i == 0)
      line = who + '\t' + time + '\t' + purpose + '\t' + note;
    else if (i == 1)
      line = customer + '\t' + customer + '\t' + QStringLiteral("面談者") + '\t' + note;
    else if (i == 2)
      line = deal + '\t' + deal + '\t' + QString() + '\t' + note;
    else
      line = QStringLiteral(" \t \t \t") + note;
    const int r = g.addItem(line);
    if (i == 0) first = r;
    // The first row of an entry never merges; the customer and deal rows repeat their text in two
    // columns, so that pair merges.
    g.setRowMerge(r, i > 0);
    g.setRowBackColor(r, back);
  }
  return first;
}

void tst_ReportGrid::rowsAreAppendedAsTabSeparatedTexts() {
  ReportGrid g;
  g.setColumns({QStringLiteral("時刻/顧客名/案件名"), QStringLiteral("目的/面談"), QStringLiteral("備考")},
               {4000, 2600, 4245});
  QCOMPARE(g.maxCols(), 3);
  QCOMPARE(g.text(1, 0), QStringLiteral("時刻/顧客名/案件名"));
  // Twips are 1/1440 inch, so at 96 dpi 4000 twips give 4000 * 96 / 1440 = 266.67, rounded to 267
  // pixels.
  QCOMPARE(g.columnWidth(0), qRound(4000 * g.logicalDpiX() / 1440.0));
  QCOMPARE(g.addItem(QStringLiteral("09:00～10:30(30,0)\t【実績】 訪問\tメモ 'A'")), 1);
  // A line with no TAB fills only the first column, so the second column of that row stays empty.
  QCOMPARE(g.addItem(QStringLiteral("只一列")), 2);
  QCOMPARE(g.text(2, 1), QStringLiteral("【実績】 訪問"));
  QCOMPARE(g.text(3, 1), QStringLiteral("メモ 'A'"));
  QCOMPARE(g.text(2, 2), QString());
  QVERIFY(!g.isEditable());
  g.setRowBackColor(2, Qt::yellow);
  // A row colour reaches every cell of the row, the third column included.
  QCOMPARE(g.backColor(3, 2), QColor(Qt::yellow));
  g.setBackColor(1, 1, Qt::red);
  QCOMPARE(g.backColor(1, 1), QColor(Qt::red));
  g.clearRows();
  QCOMPARE(g.maxRows(), 0);
  // clearRows removes the data rows only; the heading row keeps its texts.
  QCOMPARE(g.text(3, 0), QStringLiteral("備考"));
}

void tst_ReportGrid::markedRowsMergeEqualNeighbours() {
  ReportGrid g;
  g.setColumns({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, {1000, 1000, 1000, 1000});
  g.setMergeCells(true);
  const int plain = g.addItem(QStringLiteral("x\tx\ty\tz"));
  const int merged = g.addItem(QStringLiteral("顧客\t顧客\t面談\t備考"));
  g.setRowMerge(merged, true);
  const int blanks = g.addItem(QStringLiteral(" \t \t \tnote"));
  g.setRowMerge(blanks, true);
  // The row is not marked, so equal neighbours stay apart.
  QCOMPARE(g.mergedSpan(1, plain), 1);
  QCOMPARE(g.mergedSpan(1, merged), 2);
  QCOMPARE(g.mergedSpan(3, merged), 1);
  // Single blanks count as equal text, so the three blank cells merge, while "note" stands alone.
  QCOMPARE(g.mergedSpan(1, blanks), 3);
  QCOMPARE(g.mergedSpan(4, blanks), 1);
  const int empties = g.addItem(QStringLiteral("\t\tx\tx"));
  g.setRowMerge(empties, true);
  // Empty cells do not merge, while the equal "x" cells of the same row do.
  QCOMPARE(g.mergedSpan(1, empties), 1);
  QCOMPARE(g.mergedSpan(3, empties), 2);
  // A text written later splits the merge again.
  g.setText(2, merged, QStringLiteral("別"));
  QCOMPARE(g.mergedSpan(1, merged), 1);
  g.setRowMerge(blanks, false);
  QCOMPARE(g.mergedSpan(1, blanks), 1);
}

void tst_ReportGrid::fillWithRedrawOffMergesAtTheEnd() {
  ReportGrid g;
  g.setColumns({QStringLiteral("氏名/日付/顧客名/案件名"), QStringLiteral("時刻"), QStringLiteral("目的/面談"), QStringLiteral("備考")},
               {2250, 1950, 1950, 4245});
  g.setMergeCells(true);
  g.resize(700, 400);
  g.show();
  QVERIFY(QTest::qWaitForWindowExposed(&g));
  QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
  g.setRedraw(false);
  // With no notes, each entry takes three rows: 30000 entries make 90000 rows.
  for (int e = 1; e <= 30000; ++e)
    addEntry(g, e, QStringLiteral("【山田】2026/12/14"), QStringLiteral("09:00～10:00(0,0)"), QStringLiteral("訪問"),
             QStringLiteral("顧客%1").arg(e), QStringLiteral("案件"), {});
  g.setRedraw(true);
  QCOMPARE(resets.count(), 1);
  QCOMPARE(g.model()->rowCount(), 90000);
  // Entry 30000 starts at row 3 * 29999 + 1 = 89998; that first row is unmarked, and the customer
  // row below it merges two columns.
  QCOMPARE(g.mergedSpan(1, 89999), 2);
  QCOMPARE(g.mergedSpan(1, 89998), 1);
  // Row 4 is the first row of entry 2, so it carries the even colour.
  QCOMPARE(g.backColor(4, 4), QColor(234, 243, 255));
  g.setRedraw(false);
  g.clearRows();
  g.setRedraw(true);
  QCOMPARE(g.model()->rowCount(), 0);
}

void tst_ReportGrid::historyLooksLikeAReport() {
  ReportGrid g;
  g.setColumns({QStringLiteral("氏名/日付/顧客名/案件名"), QStringLiteral("時刻"), QStringLiteral("目的/面談"), QStringLiteral("備考")},
               {2250, 1950, 1950, 4245});
  g.setMergeCells(true);
  g.setRedraw(false);
  addEntry(g, 1, QStringLiteral("【山田 太郎】2026/12/14"), QStringLiteral("09:00～10:30(30,0)"),
           QStringLiteral("新規訪問"), QStringLiteral("株式会社サンプル商事"), QStringLiteral("基幹システム更新"),
           {QStringLiteral("先方の課長と面談。"), QStringLiteral("来週見積を提出する。"), QString(),
            QStringLiteral("次回は部長同席。"), QStringLiteral("以上")});
  addEntry(g, 2, QStringLiteral("【山田 太郎】2026/12/11"), QStringLiteral("13:00～14:00(0,15)"),
           QStringLiteral("社内会議"), QStringLiteral("営業部定例"), QStringLiteral(" "), {});
  g.setRedraw(true);
  g.resize(760, 330);
  g.show();
  QVERIFY(QTest::qWaitForWindowExposed(&g));
  // Row 4 is entry 1's fourth note row, whose three single blanks merge across three columns.
  QCOMPARE(g.mergedSpan(1, 4), 3);
  QVERIFY(g.grab().save(testOutputPath(QStringLiteral("ReportGrid_history.png"))));
}

QTEST_MAIN(tst_ReportGrid)
#include "tst_ReportGrid.moc"
