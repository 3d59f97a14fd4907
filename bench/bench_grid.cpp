// Times the grid layer on the largest lists the screens show: 100,000 rows of a list grid and
// the activity history's 30,000 entries (90,000 rows with merged cells) in the report grid.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>

#include "platform/grid/ReportGrid.h"
#include "platform/grid/SpreadGrid.h"

namespace {

// Prints one timing line with the label left-aligned in 48 columns and the milliseconds
// right-aligned in 6. The value is cast to long long so that it matches %lld.
void report(const char* what, qint64 ms) { std::printf("%-48s %6lld ms\n", what, static_cast<long long>(ms)); }

}  // namespace

int main(int argc, char** argv) {
  // Offscreen is set only when the variable is unset or empty, so a platform chosen from outside
  // still applies. It has to be set before QApplication is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QElapsedTimer t;

  SpreadGrid list;
  list.setMaxCols(11);
  CellFormat amount;
  amount.type = CellType::Number;
  amount.separator = true;
  // Columns 9 and 10 get the number format with separators; these are the two columns the fill
  // loop sets with amounts.
  list.setCellType(9, -1, 10, -1, amount);
  list.setLocked(1, -1, true);
  list.setOddEvenRowColors(Qt::white, Qt::black, QColor(234, 243, 255), Qt::black);
  list.resize(1200, 700);
  list.show();
  t.start();
  // Redraw stays off while the rows are added and is turned back on inside the timed span, so this
  // figure includes whatever setRedraw(true) does.
  list.setRedraw(false);
  for (int i = 1; i <= 100000; ++i) {
    const int r = list.addRow();
    list.setText(1, r, QString::number(i));
    list.setText(2, r, QStringLiteral("案件名 %1").arg(i));
    list.setText(4, r, QStringLiteral("株式会社サンプル商事"));
    list.setValue(9, r, 1234567.0 + i);
    list.setValue(10, r, 234567.0 + i);
  }
  list.setRedraw(true);
  // restart() returns the elapsed time and starts the next span, so each figure covers only the
  // step since the previous report.
  report("list grid: fill 100,000 rows", t.restart());
  // grab() paints the top rows into a pixmap. The scroll bar then moves to maximum()/2, and the
  // second grab paints the middle.
  list.grab();
  list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
  list.grab();
  report("list grid: paint top and middle", t.restart());
  list.setRedraw(false);
  list.setMaxRows(0);
  list.setRedraw(true);
  report("list grid: empty it", t.restart());

  ReportGrid history;
  history.setColumns({QStringLiteral("氏名/日付/顧客名/案件名"), QStringLiteral("時刻"), QStringLiteral("目的/面談"),
                      QStringLiteral("備考")},
                     {2250, 1950, 1950, 4245});
  history.setMergeCells(true);
  history.resize(1000, 700);
  history.show();
  // Restarting here leaves out the time spent building and showing the history grid.
  t.restart();
  history.setRedraw(false);
  for (int e = 1; e <= 30000; ++e) {
    // Odd entries are white and even ones light blue. All three rows of an entry share its color.
    const QColor back = e % 2 ? Qt::white : QColor(234, 243, 255);
    const QString rows[3] = {QStringLiteral("【山田 太郎】2026/12/14\t09:00～10:00(0,0)\t訪問\t備考"),
                             QStringLiteral("顧客%1\t顧客%1\t面談者\t").arg(e),
                             QStringLiteral("案件\t案件\t \t")};
    // Each entry adds three tab-separated rows, one cell per column, so 30,000 entries make 90,000
    // rows. Only the first row has merging off.
    for (int i = 0; i < 3; ++i) {
      const int r = history.addItem(rows[i]);
      history.setRowMerge(r, i > 0);
      history.setRowBackColor(r, back);
    }
  }
  history.setRedraw(true);
  report("report grid: fill 30,000 entries (90,000 rows)", t.restart());
  // Scrolling to maximum() makes the grab paint the last entries.
  history.verticalScrollBar()->setValue(history.verticalScrollBar()->maximum());
  history.grab();
  report("report grid: paint the end", t.restart());
  return 0;
}
