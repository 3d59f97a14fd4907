/*
 * Turns statistics items into pie slices and packs those slices and the rendered pie image into a
 * two-sheet workbook. PNX_PieDrawing's result feeds PNX_CircleBook, and PNX_CircleFileName names
 * the saved file by its timestamp.
 */
#include "analysis/CircleBook.h"

PieDrawing PNX_PieDrawing(const StatisticsData& data, bool notZero) {
  PieDrawing d;
  for (const StatisticsItem& it : data) {
    if (it.minutes > 0) d.hasData = true;
    // For minutes {0, 30, -5}, notZero gives one slice and otherwise two; hasData is true in both
    // cases.
    if (it.minutes > 0 || (!notZero && it.minutes == 0)) d.slices.append({it.name, it.minutes, it.position});
  }
  return d;
}

XlWorkbook PNX_CircleBook(const PieDrawing& drawing, const QByteArray& piePng) {
  XlWorkbook book;
  XlSheet table;
  table.name = QStringLiteral("Sheet1");
  table.setValue(0, 0, QString(""));
  table.setValue(0, 1, QString(""));
  for (int i = 0; i < drawing.slices.size(); ++i) {
    table.setValue(i + 1, 0, drawing.slices[i].name);
    table.setValue(i + 1, 1, double(drawing.slices[i].minutes));
  }
  XlSheet graph;
  graph.name = QStringLiteral("Graph1");
  graph.showGridLines = false;
  // An empty image leaves Graph1 without a picture.
  if (!piePng.isEmpty()) graph.pictures.append({0, 0, kCircleChartWidth, kCircleChartHeight, piePng});
  book.sheets = {table, graph};
  return book;
}

QString PNX_CircleFileName(const QDateTime& when) {
  // The hh pattern gives 24-hour hours.
  return QStringLiteral("Circle") + when.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".xlsx");
}
