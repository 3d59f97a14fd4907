#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <array>

#include "progress/ProgressCalc.h"

class QPainter;

// A line chart of the progress screen and report: four named series over month categories, a
// legend below, a background colour, line colours and an amount axis with separators, maximum
// and unit. Painted by hand: the screen refreshes it at every search and month step, and a
// general chart scene spent more time laying out its labels than the figures took to read.
class ProgressChartView : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressChartView(QWidget* parent = nullptr);

  // Shows the chart's figures. Without line colours the series keep the chart's own colours.
  void draw(const ProgressChart& data, const QColor& background, const QList<QColor>& lineColors = {});

  // Paints the chart as laid out for `size` into the painter's coordinates from (0, 0): the
  // screen paints itself with it, the report draws its picture with it.
  void paintChart(QPainter& painter, const QSizeF& size) const;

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
  // Where the month labels are drawn at the present size: each whole, none over another.
  QList<QRectF> monthLabelRects() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Layout {
    QRectF plot;                 // the plot area
    bool upright = false;        // month labels turned a quarter to the left
    QList<QRectF> monthLabels;   // where each month label stands
    QRectF legend;               // the legend's row below the axis
  };
  Layout layoutFor(const QSizeF& size) const;

  QStringList m_labels;
  std::array<QList<double>, 4> m_values;
  QList<QColor> m_colors;
  QColor m_background = Qt::white;
  qint64 m_maximum = 0;  // whole thousand yen, as large as the figures charted
  qint64 m_unit = 0;
  QStringList m_axisLabels;
  QFont m_small;  // the axes' labels
};
