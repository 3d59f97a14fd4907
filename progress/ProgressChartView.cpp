#include "progress/ProgressChartView.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLineSeries>

#include "core/Codes.h"

namespace {

// Room a month label needs beside its own width before Qt shortens it to "2024...".
constexpr int kLabelPadding = 8;

}  // namespace

ProgressChartView::ProgressChartView(QWidget* parent) : QChartView(parent) {
  setRenderHint(QPainter::Antialiasing);
  auto* chart = new QChart;
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->legend()->setVisible(true);
  // The legend below leaves the months their width.
  chart->legend()->setAlignment(Qt::AlignBottom);
  QFont small = font();
  small.setPointSizeF(qMax(7.0, small.pointSizeF() - 1.5));
  m_x = new QBarCategoryAxis;
  m_x->setLabelsFont(small);
  // "#,#0" on the amount axis: a value axis cannot group thousands, so the ticks are labelled.
  m_y = new QCategoryAxis;
  m_y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  m_y->setLabelsFont(small);
  m_y->setGridLineColor(Qt::white);
  chart->addAxis(m_x, Qt::AlignBottom);
  chart->addAxis(m_y, Qt::AlignLeft);
  for (int s = 0; s < 4; ++s) {
    auto* line = new QLineSeries;
    line->setName(kProgressSeriesNames[s]);
    chart->addSeries(line);
    line->attachAxis(m_x);
    line->attachAxis(m_y);
    m_lines << line;
    m_ownPens << line->pen();
  }
  setChart(chart);
}

void ProgressChartView::draw(const ProgressChart& data, const QColor& background, const QList<QColor>& lineColors) {
  chart()->setBackgroundBrush(background);
  if (m_x->categories() != data.labels) m_x->setCategories(data.labels);
  const int unit = qMax(1, data.axisMajorUnit);
  if (m_y->max() != data.axisMaximum || m_y->categoriesLabels().size() != data.axisMaximum / unit + 1) {
    for (const QString& label : m_y->categoriesLabels()) m_y->remove(label);
    m_y->setStartValue(0);
    for (int v = 0; v <= data.axisMaximum; v += unit) m_y->append(PNX_FormatAmount(QString::number(v)), v);
    m_y->setRange(0, data.axisMaximum);
  }
  for (int s = 0; s < m_lines.size(); ++s) {
    QList<QPointF> points;
    points.reserve(data.series[s].size());
    for (int i = 0; i < data.series[s].size(); ++i) points << QPointF(i, double(data.series[s][i]) / kCurrencyScale);
    m_lines[s]->replace(points);
    QPen pen = m_ownPens[s];
    if (s < lineColors.size()) {
      pen = QPen(lineColors[s]);
      pen.setWidth(2);
    }
    if (m_lines[s]->pen() != pen) m_lines[s]->setPen(pen);
  }
  fitMonthLabels();
}

void ProgressChartView::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  fitMonthLabels();
}

void ProgressChartView::fitMonthLabels() {
  const QStringList labels = m_x->categories();
  if (labels.isEmpty()) return;
  // The plot area is known once the chart has laid itself out at the view's present size.
  if (QGraphicsLayout* layout = chart()->layout()) layout->activate();
  const QFontMetrics metrics(m_x->labelsFont());
  int widest = 0;
  for (const QString& label : labels) widest = qMax(widest, metrics.horizontalAdvance(label));
  // The axis divides its width by the ticks, one more than the months.
  const qreal perMonth = chart()->plotArea().width() / (labels.size() + 1);
  const int angle = widest + kLabelPadding > perMonth ? -90 : 0;
  if (m_x->labelsAngle() != angle) m_x->setLabelsAngle(angle);
}

bool ProgressChartView::monthLabelsUpright() const { return m_x->labelsAngle() != 0; }

QStringList ProgressChartView::categories() const { return m_x->categories(); }

QList<double> ProgressChartView::values(int series) const {
  QList<double> out;
  if (series < 0 || series >= m_lines.size()) return out;
  for (const QPointF& p : m_lines[series]->points()) out << p.y();
  return out;
}

QString ProgressChartView::seriesName(int series) const {
  return series >= 0 && series < m_lines.size() ? m_lines[series]->name() : QString();
}

QColor ProgressChartView::lineColor(int series) const {
  return series >= 0 && series < m_lines.size() ? m_lines[series]->pen().color() : QColor();
}

double ProgressChartView::axisMaximum() const { return m_y->max(); }

QStringList ProgressChartView::axisLabels() const { return m_y->categoriesLabels(); }
