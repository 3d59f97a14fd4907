#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>

#include "analysis/StatisticsQuery.h"
#include "platform/xl/Workbook.h"

// The pie of the statistics screen: which items it draws, and the workbook it leaves for the
// statistics print.

// An item drawn as a slice: its name, minutes and position among the pattern's shown items
// (which chooses its colour, CIRCLEGRAPH01 for position 1 ...).
struct PieSlice {
  QString name;
  int minutes = 0;
  int position = 0;
  bool operator==(const PieSlice&) const = default;
};

struct PieDrawing {
  QList<PieSlice> slices;
  // Some item is above 0 minutes: only then is the chart shown, rotated and printed.
  bool hasData = false;
};

// The slices of a result: with `notZero` only the items above 0 minutes, else every item at
// 0 minutes or more. An item below 0 (data the editor did not write) is never a slice.
PieDrawing PNX_PieDrawing(const StatisticsData& data, bool notZero);

// The size of the chart on its sheet, in points.
inline constexpr double kCircleChartWidth = 690;
inline constexpr double kCircleChartHeight = 475;

// The pie-chart workbook: "Sheet1" with A1 and B1 empty texts and, from row 2, one row per
// slice (name, minutes); "Graph1" with the pie as a picture at A1.
XlWorkbook PNX_CircleBook(const PieDrawing& drawing, const QByteArray& piePng);
// "Circle<yyyymmddhhnnss>.xlsx".
QString PNX_CircleFileName(const QDateTime& when);
