/*
 * Builds the statistics pie on a QChart and can render that same chart into a PNG, so the screen,
 * workbook and print draw it alike. PNX_BuildPie resets the chart, adds one series of slices in
 * drawing order and then styles the slices and legend; that styling has to come after addSeries.
 * PNX_RenderPiePng places a fresh chart in its own scene, builds it with PNX_BuildPie, sizes it in
 * points and paints the scene onto a white image scaled to pixels.
 */
#include "analysis/PieChart.h"

#include <QBuffer>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <algorithm>

#include "core/RunContext.h"

namespace {

// Label and legend sizes are in the chart's own units: points on a sheet.
constexpr int kLabelSize = 14;
constexpr int kLegendSize = 13;

QFont chartFont(int size) {
  QFont f(QStringLiteral("Noto Sans CJK JP"));
  f.setPixelSize(size);
  return f;
}

}  // namespace

QColor PNX_PieColor(const ColorTable& colors, int position) {
  // Positions below 1 fall to the first colour; otherwise the colours cycle every ten, e.g.
  // position 12 gives (12 - 1) % 10 = 1, the enumerator one after CIRCLEGRAPH01.
  const int p = position < 1 ? 0 : (position - 1) % 10;
  return colors.color(ColorTable::Item(ColorTable::CIRCLEGRAPH01 + p));
}

// The extra +360 keeps negatives in range: -30 gives -30 % 360 = -30, then (330) % 360 = 330; 725
// gives 5.
int PNX_PieRotation(int degrees) { return ((degrees % 360) + 360) % 360; }

void PNX_BuildPie(QChart& chart, const PieDrawing& drawing, const ColorTable& colors, int rotation) {
  chart.removeAllSeries();
  chart.setAnimationOptions(QChart::NoAnimation);
  chart.setBackgroundBrush(colors.color(ColorTable::CIRGRAPHBACK));
  chart.setBackgroundPen(QPen(Qt::black));
  chart.setBackgroundRoundness(0);
  chart.setPlotAreaBackgroundVisible(false);
  chart.setMargins(QMargins(8, 8, 8, 8));

  auto* series = new QPieSeries;
  const int start = PNX_PieRotation(rotation);
  series->setPieStartAngle(start);
  // The end angle is the start plus a full turn, so the disc is always whole whatever the
  // rotation.
  series->setPieEndAngle(start + 360);
  series->setPieSize(0.72);
  for (const PieSlice& s : drawing.slices) {
    QPieSlice* slice = series->append(s.name, s.minutes);
    slice->setColor(PNX_PieColor(colors, s.position));
  }
  chart.addSeries(series);

  const bool single = drawing.slices.size() == 1;
  for (QPieSlice* slice : series->slices()) {
    // After addSeries, whose theme gives every slice a white border. Slices part with a black
    // line; a slice alone is the whole disc, and a line would run from its centre to its edge.
    slice->setBorderColor(single ? slice->color() : QColor(Qt::black));
    slice->setBorderWidth(1);
    // percentage() is a fraction of the total, so 0.333 becomes 33%.
    const QString percent = QString::number(qRound(slice->percentage() * 100)) + u'%';
    slice->setLabel(single ? percent : slice->label() + u' ' + percent);
    slice->setLabelFont(chartFont(kLabelSize));
    slice->setLabelColor(Qt::black);
    slice->setLabelPosition(QPieSlice::LabelOutside);
    slice->setLabelArmLengthFactor(0.12);
    // A slice of no size has nothing to point at.
    slice->setLabelVisible(slice->value() > 0);
  }

  QLegend* legend = chart.legend();
  legend->setVisible(drawing.slices.size() >= 2);
  legend->setAlignment(Qt::AlignBottom);
  legend->setFont(chartFont(kLegendSize));
  legend->setLabelColor(Qt::black);
  legend->setBackgroundVisible(true);
  legend->setBrush(Qt::white);
  legend->setPen(QPen(Qt::black, 0.5));
  // The legend names the items, the labels carry the percentages.
  const QList<QLegendMarker*> markers = legend->markers(series);
  // setLabel above also changed the markers' text, so each is set back to its slice's name; the
  // bound on both sizes keeps the index inside the two lists.
  for (int i = 0; i < markers.size() && i < drawing.slices.size(); ++i) markers[i]->setLabel(drawing.slices[i].name);
}

QByteArray PNX_RenderPiePng(const PieDrawing& drawing, const ColorTable& colors, int rotation, QSizeF points,
                            double drawnWidth, int pixelsPerPoint) {
  QGraphicsScene scene;
  // The scene takes the chart as an item and deletes it with itself when the function returns.
  auto* chart = new QChart;
  scene.addItem(chart);
  PNX_BuildPie(*chart, drawing, colors, rotation);
  // A drawn width is used only when it is positive and narrower than the picture, e.g. 300 of 400
  // points; the remaining 100 stay the white fill.
  const double width = drawnWidth > 0 && drawnWidth < points.width() ? drawnWidth : points.width();
  chart->setGeometry(QRectF(0, 0, width, points.height()));
  if (chart->layout()) chart->layout()->activate();

  // The image is the point size times the scale, at least 1, e.g. 400×300 points at 2 gives
  // 800×600 pixels.
  QImage image((points * std::max(1, pixelsPerPoint)).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The source rectangle in points is stretched onto the whole image, which does the scaling;
    // the painter's scope ends before the image is saved.
    scene.render(&painter, QRectF(QPointF(0, 0), image.size()), QRectF(QPointF(0, 0), points));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}
