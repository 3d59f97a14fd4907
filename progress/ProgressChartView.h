#pragma once

#include <QChartView>
#include <QColor>

#include "progress/ProgressCalc.h"

// A line chart of the progress screen: four named series over month categories, a legend,
// a background colour, line colours and an amount axis with separators, maximum and unit.
class ProgressChartView : public QChartView {
  Q_OBJECT
 public:
  explicit ProgressChartView(QWidget* parent = nullptr);

  // Draws the chart anew. Without line colours the series keep the chart's own colours.
  void draw(const ProgressChart& data, const QColor& background, const QList<QColor>& lineColors = {});

  // What the chart shows, for tests: categories, each series' values (thousand yen, whole
  // figures as drawn) and the amount axis.
  QStringList categories() const;
  QList<double> values(int series) const;
  QString seriesName(int series) const;
  QColor lineColor(int series) const;
  double axisMaximum() const;
  QStringList axisLabels() const;
};
