#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPen>

#include "progress/ProgressCalc.h"

class QBarCategoryAxis;
class QCategoryAxis;
class QLineSeries;

// A line chart of the progress screen: four named series over month categories, a legend,
// a background colour, line colours and an amount axis with separators, maximum and unit.
// One chart is kept for the view's life: a refresh changes its values, not its items.
class ProgressChartView : public QChartView {
  Q_OBJECT
 public:
  explicit ProgressChartView(QWidget* parent = nullptr);

  // Shows the chart's figures. Without line colours the series keep the chart's own colours.
  void draw(const ProgressChart& data, const QColor& background, const QList<QColor>& lineColors = {});

  // What the chart shows, for tests: categories, each series' values (thousand yen, whole
  // figures as drawn) and the amount axis.
  QStringList categories() const;
  QList<double> values(int series) const;
  QString seriesName(int series) const;
  QColor lineColor(int series) const;
  double axisMaximum() const;
  QStringList axisLabels() const;
  // Whether the month labels stand upright (they do where they would not fit side by side).
  bool monthLabelsUpright() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Stands the month labels upright when the plot area's share of a month is narrower than
  // the widest label, so that none is cut short; lays them flat where they fit.
  void fitMonthLabels();

  QBarCategoryAxis* m_x;
  QCategoryAxis* m_y;
  QList<QLineSeries*> m_lines;
  QList<QPen> m_ownPens;  // the chart's own colours, for a drawing without line colours
};
