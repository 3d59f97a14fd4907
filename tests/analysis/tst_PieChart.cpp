#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QPieSeries>
#include <QPieSlice>
#include <QLineF>
#include <QTest>
#include <QtMath>

#include "TestProgram.h"
#include "analysis/PieChart.h"
#include "core/RunContext.h"

// The pie as it is drawn: pictures of it, looked at pixel by pixel.
class tst_PieChart : public QObject {
  Q_OBJECT
 private slots:
  void oneSliceIsWhole_data();
  void oneSliceIsWhole();
  void slicesPartWithBlackLines();
};

namespace {

ColorTable colors() {
  ColorTable c;
  c.values[ColorTable::CIRGRAPHBACK] = 0xFFFFFF;         // white ground
  c.values[ColorTable::CIRCLEGRAPH01] = 0x3050C0;        // red 0xC0, green 0x50, blue 0x30
  c.values[ColorTable::CIRCLEGRAPH02] = 0x30C050;
  return c;
}

}  // namespace

void tst_PieChart::oneSliceIsWhole_data() {
  QTest::addColumn<int>("rotation");
  for (int r : {0, 60, 90, 135, 270}) QTest::addRow("rotation %d", r) << r;
}

// One slice fills the whole disc: no seam of the ground shows from the centre to the edge
// where the slice starts and ends.
void tst_PieChart::oneSliceIsWhole() {
  QFETCH(int, rotation);
  PieDrawing d;
  d.slices = {PieSlice{QStringLiteral("訪問"), 120, 1}};
  d.hasData = true;
  const ColorTable c = colors();
  const QImage image = QImage::fromData(PNX_RenderPiePng(d, c, rotation, QSizeF(400, 300), 0, 2));
  QVERIFY(!image.isNull());
  if (rotation == 60) image.save(testOutputPath(QStringLiteral("pie_one_slice.png")));
  // The disc: its centre is the middle of the slice's colour along a row through the picture.
  const QColor fill = PNX_PieColor(c, 1);
  auto isFill = [&](QPoint p) {
    const QColor px = image.pixelColor(p);
    return qAbs(px.red() - fill.red()) < 40 && qAbs(px.green() - fill.green()) < 40 && qAbs(px.blue() - fill.blue()) < 40;
  };
  const int y = image.height() / 2;
  int left = -1, right = -1;
  for (int x = 0; x < image.width(); ++x)
    if (isFill({x, y})) {
      if (left < 0) left = x;
      right = x;
    }
  QVERIFY(left >= 0 && right > left + 100);
  const QPointF centre((left + right) / 2.0, y);
  const double radius = (right - left) / 2.0;
  // Along the start radius and just beside it, nothing is nearly white.
  for (double side : {-1.5, 0.0, 1.5}) {
    const double a = qDegreesToRadians(double(rotation));
    const QPointF along(qSin(a), -qCos(a));
    const QPointF across(-along.y(), along.x());
    for (double t = 6; t < radius * 0.9; t += 1) {
      const QPoint p = (centre + along * t + across * side).toPoint();
      const QColor px = image.pixelColor(p);
      QVERIFY2(px.lightness() < 200, qPrintable(QStringLiteral("%1,%2 is %3").arg(p.x()).arg(p.y()).arg(px.name())));
    }
  }
}

// Two slices or more are parted by black lines, the chart theme's white notwithstanding.
void tst_PieChart::slicesPartWithBlackLines() {
  PieDrawing d;
  d.slices = {PieSlice{QStringLiteral("訪問"), 120, 1}, PieSlice{QStringLiteral("社内"), 60, 2},
              PieSlice{QStringLiteral("移動"), 30, 3}};
  d.hasData = true;
  QGraphicsScene scene;
  auto* chart = new QChart;
  scene.addItem(chart);
  PNX_BuildPie(*chart, d, colors(), 0);
  const auto* series = qobject_cast<QPieSeries*>(chart->series().value(0));
  QVERIFY(series);
  QCOMPARE(series->count(), 3);
  for (QPieSlice* slice : series->slices()) QCOMPARE(slice->borderColor(), QColor(Qt::black));
  QVERIFY(QImage::fromData(PNX_RenderPiePng(d, colors(), 0, QSizeF(400, 300))).save(
      testOutputPath(QStringLiteral("pie_three_slices.png"))));
}

QTEST_MAIN(tst_PieChart)
#include "tst_PieChart.moc"
