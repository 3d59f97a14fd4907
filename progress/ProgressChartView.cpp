#include "progress/ProgressChartView.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QLineSeries>

#include "core/Codes.h"

ProgressChartView::ProgressChartView(QWidget* parent) : QChartView(parent) {
  setRenderHint(QPainter::Antialiasing);
  setChart(new QChart);
}

void ProgressChartView::draw(const ProgressChart& data, const QColor& background, const QList<QColor>& lineColors) {
  auto* chart = new QChart;
  chart->setBackgroundBrush(background);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->legend()->setVisible(true);
  // The legend below leaves the months their width, so every label shows whole.
  chart->legend()->setAlignment(Qt::AlignBottom);
  QFont small = font();
  small.setPointSizeF(qMax(7.0, small.pointSizeF() - 1.5));
  auto* x = new QBarCategoryAxis;
  x->append(data.labels);
  x->setLabelsFont(small);
  // Twelve months do not fit side by side in half the screen: they stand upright.
  const int labelWidth = QFontMetrics(small).horizontalAdvance(QStringLiteral("2000/00  "));
  if (data.labels.size() * labelWidth > width() - 60) x->setLabelsAngle(-90);
  // "#,#0" on the amount axis: a value axis cannot group thousands, so the ticks are labelled.
  auto* y = new QCategoryAxis;
  y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  y->setMin(0);
  y->setMax(data.axisMaximum);
  y->setStartValue(0);
  const int unit = qMax(1, data.axisMajorUnit);
  for (int v = 0; v <= data.axisMaximum; v += unit) y->append(PNX_FormatAmount(QString::number(v)), v);
  y->setLabelsFont(small);
  y->setGridLineColor(Qt::white);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (int s = 0; s < 4; ++s) {
    auto* line = new QLineSeries;
    line->setName(kProgressSeriesNames[s]);
    for (int i = 0; i < data.series[s].size(); ++i) line->append(i, double(data.series[s][i]) / kCurrencyScale);
    if (s < lineColors.size()) {
      QPen pen(lineColors[s]);
      pen.setWidth(2);
      line->setPen(pen);
    }
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
  }
  QChart* old = this->chart();
  setChart(chart);
  delete old;
}

QStringList ProgressChartView::categories() const {
  const auto axes = chart()->axes(Qt::Horizontal);
  auto* x = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
  return x ? x->categories() : QStringList();
}

QList<double> ProgressChartView::values(int series) const {
  QList<double> out;
  const auto all = chart()->series();
  if (series < 0 || series >= all.size()) return out;
  for (const QPointF& p : static_cast<QLineSeries*>(all[series])->points()) out << p.y();
  return out;
}

QString ProgressChartView::seriesName(int series) const {
  const auto all = chart()->series();
  return series >= 0 && series < all.size() ? all[series]->name() : QString();
}

QColor ProgressChartView::lineColor(int series) const {
  const auto all = chart()->series();
  return series >= 0 && series < all.size() ? static_cast<QLineSeries*>(all[series])->pen().color() : QColor();
}

double ProgressChartView::axisMaximum() const {
  const auto axes = chart()->axes(Qt::Vertical);
  auto* y = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
  return y ? y->max() : 0;
}

QStringList ProgressChartView::axisLabels() const {
  const auto axes = chart()->axes(Qt::Vertical);
  auto* y = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
  return y ? y->categoriesLabels() : QStringList();
}
