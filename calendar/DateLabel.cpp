#include "calendar/DateLabel.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QMouseEvent>

QString PNX_DateLabelText(const QDate& day) {
  return QStringLiteral(" %1月 %2日").arg(day.month()).arg(day.day());
}

DateLabel::DateLabel(QWidget* parent) : PanelLabel(parent) {}

void DateLabel::setDate(const QDate& day) {
  setText(PNX_DateLabelText(day));
  m_tag = day.toString(QStringLiteral("yyyyMMdd"));
}

void DateLabel::mousePressEvent(QMouseEvent* event) {
  m_lastButton = event->button();
  event->accept();
}

void DateLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()))
    emit rightClicked(event->globalPosition().toPoint());
  event->accept();
}

void DateLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  m_lastButton = event->button();
  if (m_lastButton != Qt::RightButton) emit doubleClicked();
  event->accept();
}

void DateLabel::contextMenuEvent(QContextMenuEvent* event) {
  // The right button is handled on its release; the keyboard's menu key comes here.
  if (event->reason() == QContextMenuEvent::Keyboard) emit rightClicked(event->globalPos());
  event->accept();
}
