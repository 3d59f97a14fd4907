/*
 * Paints the progress line chart by hand. draw() copies a ProgressChart into the widget's own
 * state: the month labels, each series turned from fixed point into thousand-yen doubles, the
 * amount-axis labels from 0 to the maximum in steps of the unit, and the line colours. It then
 * asks for a repaint. layoutFor() derives every rectangle from a size and the two fonts, and
 * paintChart() draws from that layout the background, grid, axes, labels, the four lines and the
 * legend. The widget's paintEvent and a caller painting into another device such as an image
 * therefore share one layout, and the test accessors read the same state.
 */
#include "progress/ProgressChartView.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/Codes.h"

namespace {

// Room a month label needs beside its own width before it counts as fitting side by side.
constexpr int kLabelPadding = 8;
constexpr qreal kMargin = 8;    // around the whole chart
constexpr qreal kTick = 5;      // axis tick marks
constexpr qreal kGap = 3;       // between a tick and its label
constexpr qreal kLegendGap = 14;  // between two legend entries

const QColor kAxisColor(0x8c, 0x8c, 0x8c);
const QColor kGridColor(0xe0, 0xe0, 0xe0);
const QColor kLabelColor(0x40, 0x40, 0x40);

// The chart's own line colours, for a drawing without line colours.
const QList<QColor> kOwnColors = {QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53), QColor(0xf6, 0xa6, 0x25),
                                  QColor(0x6d, 0x5f, 0xd5)};

}  // namespace

// The colours start as the chart's own four, so a paint before any draw() still finds a colour for
// every series.
ProgressChartView::ProgressChartView(QWidget* parent) : QWidget(parent), m_colors(kOwnColors) {
  // The chart fills every pixel it owns.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The axes' font is the widget font 1.5 points smaller, but never below 7 points.
  m_small = font();
  m_small.setPointSizeF(qMax(7.0, m_small.pointSizeF() - 1.5));
}

QSize ProgressChartView::sizeHint() const { return {256, 192}; }

QSize ProgressChartView::minimumSizeHint() const { return {160, 120}; }

void ProgressChartView::draw(const ProgressChart& data, const QColor& background, const QList<QColor>& lineColors) {
  m_background = background;
  m_labels = data.labels;
  m_maximum = data.axisMaximum;
  // A unit of at least 1 lets the axis-label loop here and the grid loop in paintChart end even
  // when the chart's unit is 0. Maximum 1000 with unit 250 gives five labels: 0, 250, 500, 750,
  // 1000.
  m_unit = qMax<qint64>(1, data.axisMajorUnit);
  m_axisLabels.clear();
  for (qint64 v = 0; v <= m_maximum; v += m_unit) m_axisLabels << PNX_FormatAmount(QString::number(v));
  for (int s = 0; s < 4; ++s) {
    m_values[s].clear();
    m_values[s].reserve(data.series[s].size());
    // Dividing by kCurrencyScale turns the stored fixed-point amounts into thousand-yen doubles,
    // the same scale as the axis labels.
    for (qint64 v : data.series[s]) m_values[s] << double(v) / kCurrencyScale;
  }
  // With fewer than four line colours the own colours are used for all four lines; extra colours
  // are ignored.
  m_colors = lineColors.size() >= 4 ? lineColors.mid(0, 4) : kOwnColors;
  update();
}

ProgressChartView::Layout ProgressChartView::layoutFor(const QSizeF& size) const {
  const QFontMetricsF small(m_small);
  const QFontMetricsF normal(font());
  qreal axisWidth = 0;
  // The widest amount label decides where the plot's left edge starts, so every label fits between
  // the margin and its tick.
  for (const QString& label : m_axisLabels) axisWidth = qMax(axisWidth, small.horizontalAdvance(label));
  qreal widest = 0;
  for (const QString& label : m_labels) widest = qMax(widest, small.horizontalAdvance(label));

  Layout l;
  const qreal left = kMargin + axisWidth + kGap + kTick;
  const qreal right = size.width() - kMargin;
  const qreal top = kMargin + small.height() / 2;
  // Taking at least 1 keeps the band width and the fitting test from dividing by zero when there
  // are no labels.
  const qreal n = qMax<qsizetype>(1, m_labels.size());
  // The rule the screen has always used: a month's share of the width counts one tick more.
  l.upright = widest + kLabelPadding > (right - left) / (n + 1);
  // Upright labels take their text width as height below the axis; labels side by side take one
  // line.
  const qreal labelsHigh = l.upright ? widest : small.height();
  l.legend = QRectF(kMargin, size.height() - kMargin - normal.height(), size.width() - 2 * kMargin, normal.height());
  // The bottom is worked upward from the legend: two gaps, the label height, a gap and the tick.
  const qreal bottom = l.legend.top() - 2 * kGap - labelsHigh - kGap - kTick;
  // The qMax calls keep the plot at least one pixel wide and high when the size is too small for
  // the margins and labels.
  l.plot = QRectF(QPointF(left, top), QPointF(qMax(left + 1, right), qMax(top + 1, bottom)));

  const qreal band = l.plot.width() / n;
  for (int i = 0; i < m_labels.size(); ++i) {
    const qreal centre = l.plot.left() + (i + 0.5) * band;
    const qreal w = small.horizontalAdvance(m_labels[i]);
    const qreal y = l.plot.bottom() + kTick + kGap;
    // An upright label's rectangle is one line wide and as tall as its text, centred on its
    // month's band.
    l.monthLabels << (l.upright ? QRectF(centre - small.height() / 2, y, small.height(), w)
                                : QRectF(centre - w / 2, y, w, small.height()));
  }
  return l;
}

void ProgressChartView::paintChart(QPainter& p, const QSizeF& size) const {
  const Layout l = layoutFor(size);
  const QRectF& plot = l.plot;
  p.save();
  p.fillRect(QRectF(QPointF(0, 0), size), m_background);

  // Grid: a white line at each amount tick, a line at each month's border over them.
  const qreal n = qMax<qsizetype>(1, m_labels.size());
  const qreal band = plot.width() / n;
  // With a maximum of 0 every value is drawn on the bottom edge instead of dividing by zero.
  const auto yOf = [&](double v) { return m_maximum > 0 ? plot.bottom() - v / double(m_maximum) * plot.height() : plot.bottom(); };
  p.setPen(QPen(Qt::white, 1));
  // The loop starts at one unit because the axis line already marks zero.
  for (qint64 v = m_unit; v <= m_maximum; v += m_unit)
    p.drawLine(QPointF(plot.left(), yOf(double(v))), QPointF(plot.right(), yOf(double(v))));
  p.setPen(QPen(kGridColor, 1));
  for (int i = 1; i <= m_labels.size(); ++i)
    p.drawLine(QPointF(plot.left() + i * band, plot.top()), QPointF(plot.left() + i * band, plot.bottom()));

  // Axes with their ticks and labels.
  p.setPen(QPen(kAxisColor, 1));
  p.drawLine(plot.bottomLeft(), plot.topLeft());
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  // There are n + 1 ticks, one at each month border including both ends.
  for (int i = 0; i <= m_labels.size(); ++i)
    p.drawLine(QPointF(plot.left() + i * band, plot.bottom()), QPointF(plot.left() + i * band, plot.bottom() + kTick));
  const QFontMetricsF small(m_small);
  p.setFont(m_small);
  for (int k = 0; k < m_axisLabels.size(); ++k) {
    // Label k stands at k × unit, the same value draw() used to make its text.
    const qreal y = yOf(double(k) * m_unit);
    p.setPen(QPen(kAxisColor, 1));
    p.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
    p.setPen(kLabelColor);
    p.drawText(QRectF(0, y - small.height() / 2, plot.left() - kTick - kGap, small.height()),
               Qt::AlignRight | Qt::AlignVCenter, m_axisLabels[k]);
  }
  for (int i = 0; i < m_labels.size(); ++i) {
    const QRectF r = l.monthLabels[i];
    if (l.upright) {
      // Turned a quarter to the left, its end under the axis.
      p.save();
      // After moving to the rectangle's bottom-left and turning, the x axis points up. The
      // right-aligned text therefore ends at the rectangle's top, just under the axis.
      p.translate(r.left(), r.bottom());
      p.rotate(-90);
      p.drawText(QRectF(0, 0, r.height(), r.width()), Qt::AlignRight | Qt::AlignVCenter, m_labels[i]);
      p.restore();
    } else {
      p.drawText(r, Qt::AlignCenter, m_labels[i]);
    }
  }

  // The lines, each point in the middle of its month.
  p.setRenderHint(QPainter::Antialiasing);
  // The clip lets values above the axis maximum run off the plot instead of over the labels. The
  // 2-pixel allowance keeps the 2-pixel pens at the edges whole.
  p.setClipRect(plot.adjusted(-2, -2, 2, 2));
  for (int s = 0; s < 4; ++s) {
    QPolygonF line;
    for (int i = 0; i < m_values[s].size(); ++i) line << QPointF(plot.left() + (i + 0.5) * band, yOf(m_values[s][i]));
    p.setPen(QPen(m_colors.value(s), 2));
    p.drawPolyline(line);
  }
  p.setClipping(false);
  p.setRenderHint(QPainter::Antialiasing, false);

  // The legend: a square of each line's colour and its name, centred under the chart.
  const QFontMetricsF normal(font());
  const qreal mark = qRound(normal.height() * 0.6);
  qreal width = 0;
  // The total legend width is summed first so the row can be centred. The gap is added only
  // between entries, not before the first.
  for (int s = 0; s < 4; ++s) width += mark + kGap + normal.horizontalAdvance(kProgressSeriesNames[s]) + (s ? kLegendGap : 0);
  qreal x = l.legend.center().x() - width / 2;
  p.setFont(font());
  for (int s = 0; s < 4; ++s) {
    const QRectF square(x, l.legend.center().y() - mark / 2, mark, mark);
    p.fillRect(square, m_colors.value(s));
    // Each square gets an outline a shade darker than its fill, so a pale colour still shows
    // against the background.
    p.setPen(m_colors.value(s).darker(130));
    p.drawRect(square);
    x += mark + kGap;
    const qreal w = normal.horizontalAdvance(kProgressSeriesNames[s]);
    p.setPen(kLabelColor);
    p.drawText(QRectF(x, l.legend.top(), w + 1, l.legend.height()), Qt::AlignLeft | Qt::AlignVCenter,
               kProgressSeriesNames[s]);
    x += w + kLegendGap;
  }
  p.restore();
}

void ProgressChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The widget paints at its own size, so the layout follows every resize.
  paintChart(painter, size());
}

// The layout is recomputed at the present size, so the answer matches what the last paint at this
// size showed.
bool ProgressChartView::monthLabelsUpright() const { return layoutFor(size()).upright; }

QList<QRectF> ProgressChartView::monthLabelRects() const { return layoutFor(size()).monthLabels; }

QStringList ProgressChartView::categories() const { return m_labels; }

QList<double> ProgressChartView::values(int series) const {
  // An index outside the four series gives an empty list instead of reading past the array.
  return series >= 0 && series < 4 ? m_values[series] : QList<double>();
}

QString ProgressChartView::seriesName(int series) const {
  return series >= 0 && series < 4 ? kProgressSeriesNames[series] : QString();
}

QColor ProgressChartView::lineColor(int series) const { return series >= 0 && series < 4 ? m_colors.value(series) : QColor(); }

double ProgressChartView::axisMaximum() const { return m_maximum; }

QStringList ProgressChartView::axisLabels() const { return m_axisLabels; }
