#include "calendar/PanelLabel.h"

#include <QPainter>

namespace {

const QColor kBorder(150, 150, 150);

}  // namespace

PanelLabel::PanelLabel(QWidget* parent) : QLabel(parent) { setContentsMargins(1, 1, 1, 1); }

PanelLabel::PanelLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setContentsMargins(1, 1, 1, 1); }

void PanelLabel::setBackColor(const QColor& color) {
  m_back = color;
  update();
}

void PanelLabel::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.fillRect(rect(), m_back);
    p.setPen(kBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  QLabel::paintEvent(event);
}
