#include "calendar/PanelLabel.h"

#include <QHash>
#include <QPainter>

#include "calendar/LabelStrip.h"

PanelLabel::PanelLabel(QWidget* parent) : QLabel(parent) { setContentsMargins(1, 1, 1, 1); }

PanelLabel::PanelLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setContentsMargins(1, 1, 1, 1); }

void PanelLabel::setBackColor(const QColor& color) {
  m_back = color;
  update();
}

QSize PanelLabel::sizeHint() const { return hints().size; }

QSize PanelLabel::minimumSizeHint() const { return hints().minimum; }

namespace {

// What a label's measure of its text follows from.
struct MeasureKey {
  QString text;
  QFont font;
  int dpi, indent, margin, alignment, wordWrap, format, interaction, frame, direction;
  QMargins contents;
  QSize minimum;

  bool operator==(const MeasureKey& o) const {
    return text == o.text && font == o.font && dpi == o.dpi && indent == o.indent && margin == o.margin &&
           alignment == o.alignment && wordWrap == o.wordWrap && format == o.format && interaction == o.interaction &&
           frame == o.frame && direction == o.direction && contents == o.contents && minimum == o.minimum;
  }
};

size_t qHash(const MeasureKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.text, k.font, k.dpi, k.indent, k.alignment, k.minimum.width(), k.minimum.height());
}

}  // namespace

// A label lays its text out three times to size itself, and a weekly view builds a name label
// for every staff member each time it opens. What the label measures follows from its text, its
// font and its own spacing: one measure serves every caption that has them all alike, also
// across openings. (Captions show text only.)
const PanelLabel::Hints& PanelLabel::hints() const {
  static QHash<MeasureKey, Hints> measured;
  ensurePolished();
  const MeasureKey key{text(),
                       font(),
                       logicalDpiY(),
                       indent(),
                       margin(),
                       int(alignment()),
                       int(wordWrap()),
                       int(textFormat()),
                       int(textInteractionFlags()),
                       frameWidth(),
                       int(layoutDirection()),
                       contentsMargins(),
                       minimumSize()};
  auto it = measured.constFind(key);
  if (it == measured.cend()) {
    if (measured.size() > 4096) measured.clear();
    it = measured.insert(key, Hints{QLabel::sizeHint(), QLabel::minimumSizeHint()});
  }
  return *it;
}

void PanelLabel::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    LabelStrip::paintPanel(p, rect(), m_back);
  }
  QLabel::paintEvent(event);
}
