// Draws the standard standby picture of the program folder (img/DefultBack.bmp): the picture
// that 標準 of the standby screen restores.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.bmp>\n", argv[0]);
    return 2;
  }
  // Text needs a platform, but no screen; the platform's remarks (a missing runtime folder)
  // do not concern a drawing.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
  });
  QGuiApplication app(argc, argv);

  const int w = 1280;
  const int h = 720;
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0.0, QColor(232, 241, 250));
  sky.setColorAt(1.0, QColor(255, 255, 255));
  p.fillRect(img.rect(), sky);

  // Soft light from the upper right.
  QRadialGradient glow(QPointF(w * 0.82, h * 0.12), w * 0.55);
  glow.setColorAt(0.0, QColor(255, 255, 255, 200));
  glow.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.fillRect(img.rect(), glow);

  // Three ribbons across the lower part.
  const QColor ribbons[] = {QColor(70, 130, 200, 70), QColor(16, 58, 120, 60), QColor(120, 180, 230, 80)};
  for (int i = 0; i < 3; ++i) {
    QPainterPath path;
    const double base = h * (0.70 + 0.06 * i);
    path.moveTo(0, base);
    path.cubicTo(w * 0.30, base - 120 + 40 * i, w * 0.62, base + 110 - 30 * i, w, base - 60 + 20 * i);
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.closeSubpath();
    p.fillPath(path, ribbons[i]);
  }

  QFont title(QStringLiteral("Noto Sans CJK JP"));
  title.setPixelSize(96);
  title.setWeight(QFont::Bold);
  title.setLetterSpacing(QFont::AbsoluteSpacing, 8);
  p.setFont(title);
  p.setPen(QColor(16, 58, 120));
  const QRect titleBox(0, int(h * 0.24), w, 130);
  p.drawText(titleBox, Qt::AlignCenter, QStringLiteral("カルドナ"));

  QFont sub(QStringLiteral("Noto Sans CJK JP"));
  sub.setPixelSize(34);
  sub.setLetterSpacing(QFont::AbsoluteSpacing, 6);
  p.setFont(sub);
  p.setPen(QColor(60, 90, 130));
  p.drawText(QRect(0, titleBox.bottom() + 6, w, 50), Qt::AlignCenter, QStringLiteral("営業支援システム"));

  p.setPen(QPen(QColor(70, 130, 200), 2));
  p.drawLine(QPointF(w * 0.38, titleBox.bottom() + 70), QPointF(w * 0.62, titleBox.bottom() + 70));
  p.end();

  if (!img.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
