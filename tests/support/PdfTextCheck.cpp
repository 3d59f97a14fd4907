/*
 * Checks that a PDF's extractable text matches what a painter drew. A paint engine that draws
 * nothing records the text of each text item, on a device of the page's pixel size and resolution.
 * The pdftotext tool extracts the written PDF's text. The two are compared as counts of each
 * non-space character, so line breaks and order don't matter.
 */
#include "PdfTextCheck.h"

#include <QMap>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>

#include "platform/report/ReportRenderer.h"

namespace {

// Paints nothing and keeps each text item's string in the order drawn. Claiming every feature lets
// QPainter hand text straight to drawTextItem without emulating anything.
class TextRecorder : public QPaintEngine {
 public:
  TextRecorder() : QPaintEngine(AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
  Type type() const override { return User; }
  QStringList texts;
};

class TextDevice : public QPaintDevice {
 public:
  TextDevice(const QSizeF& size, int dpi) : m_size(size), m_dpi(dpi) {}
  QPaintEngine* paintEngine() const override { return &m_engine; }
  QStringList texts() const { return m_engine.texts; }

 protected:
  // Width and height are in device pixels; millimetres follow from the resolution and are cut to
  // whole numbers, e.g. 4960 px at 600 dpi gives 4960*25.4/600 = 209.97, so 209.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return int(m_size.width());
      case PdmHeight: return int(m_size.height());
      case PdmWidthMM: return int(m_size.width() * 25.4 / m_dpi);
      case PdmHeightMM: return int(m_size.height() * 25.4 / m_dpi);
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return m_dpi;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  QSizeF m_size;
  int m_dpi;
  // Mutable because paintEngine() is const yet must hand out an engine that records.
  mutable TextRecorder m_engine;
};

// The CJK Radicals Supplement and Kangxi Radicals blocks. pdfTextMismatch reports any of these
// found in the PDF even when all counts agree.
bool isRadical(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2EFF) || (c >= 0x2F00 && c <= 0x2FDF);
}

// toUcs4 counts a surrogate pair as one character. Whitespace is dropped so spacing and line
// breaks added by extraction cause no mismatch.
QMap<char32_t, int> characters(const QString& text) {
  QMap<char32_t, int> count;
  for (char32_t c : text.toUcs4())
    if (!QChar::isSpace(c)) ++count[c];
  return count;
}

// One entry per character, e.g. 'A' seen once gives "A(U+0041)x1 ".
QString listed(const QMap<char32_t, int>& chars) {
  QString out;
  for (auto it = chars.cbegin(); it != chars.cend(); ++it) {
    const char32_t c = it.key();
    out += QString::fromUcs4(&c, 1) + QStringLiteral("(U+%1)x%2 ").arg(uint(c), 4, 16, QLatin1Char('0')).arg(it.value());
  }
  return out;
}

}  // namespace

QStringList drawnTexts(const std::function<void(QPainter&)>& paint, const QSizeF& size, int dpi) {
  TextDevice device(size, dpi);
  QPainter p(&device);
  // The painter is ended before the texts are read, so nothing is still pending.
  paint(p);
  p.end();
  return device.texts();
}

QStringList drawnTexts(const ReportRenderer& renderer) {
  // As ReportRenderer::writePdf draws them.
  constexpr int kDpi = 600;
  QStringList texts;
  // Texts of all pages go into one list in page order, each page painted at its full pixel size.
  for (int i = 0; i < renderer.pageCount(); ++i) {
    const QRect full = renderer.pageLayout(i).fullRectPixels(kDpi);
    texts << drawnTexts([&](QPainter& p) { renderer.paint(p, i, QRectF(0, 0, full.width(), full.height())); },
                        full.size(), kDpi);
  }
  return texts;
}

QString pdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  // Waits at most two minutes. A missing tool, a crash or a non-zero exit all give an empty
  // string, which the caller reports as no text found.
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfTextMismatch(const QString& pdf, const QStringList& drawn) {
  const QString text = pdfText(pdf);
  if (text.isEmpty()) return QStringLiteral("pdftotext found no text in %1").arg(pdf);
  QMap<char32_t, int> radicals;
  for (char32_t c : text.toUcs4())
    if (isRadical(c)) ++radicals[c];
  const QMap<char32_t, int> found = characters(text);
  const QMap<char32_t, int> wanted = characters(drawn.join(QString()));
  QMap<char32_t, int> missing, extra;
  // Drawn "ab a" and found "ab" give wanted a:2 b:1 and found a:1 b:1, so "a" is missing once. The
  // next loop finds surpluses the same way.
  for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
    if (found.value(it.key()) < it.value()) missing[it.key()] = it.value() - found.value(it.key());
  for (auto it = found.cbegin(); it != found.cend(); ++it)
    if (wanted.value(it.key()) < it.value()) extra[it.key()] = it.value() - wanted.value(it.key());
  // An empty string means the PDF holds exactly the drawn characters and no radicals.
  if (radicals.isEmpty() && missing.isEmpty() && extra.isEmpty()) return {};
  return QStringLiteral("%1: radicals %2; drawn but not found %3; found but not drawn %4")
      .arg(pdf, listed(radicals), listed(missing), listed(extra));
}

QString pdfWrittenAsDrawn(const ReportRenderer& renderer, const QString& pdf) {
  // The comparison draws the renderer again through the recorder, after the PDF is written.
  if (!renderer.writePdf(pdf)) return QStringLiteral("%1 could not be written").arg(pdf);
  return pdfTextMismatch(pdf, drawnTexts(renderer));
}
