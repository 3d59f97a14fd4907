/*
 * Paints nothing itself: a date caption drawn by its LabelStrip that keeps its day as a yyyymmdd
 * tag and turns the mouse events the strip passes on into the day's pop-up and double-click
 * signals.
 */
#include "calendar/DateLabel.h"

#include <QDate>
#include <QMouseEvent>

QString PNX_DateLabelText(const QDate& day) {
  return QStringLiteral(" %1月 %2日").arg(day.month()).arg(day.day());
}

DateLabel::DateLabel(LabelStrip* strip, int row, int column, int part, int parts)
    : PanelCell(strip, row, column, part, parts) {}

void DateLabel::setDate(const QDate& day) {
  setText(PNX_DateLabelText(day));
  m_tag = day.toString(QStringLiteral("yyyyMMdd"));
}

bool DateLabel::mousePress(QMouseEvent* event) {
  m_lastButton = event->button();
  return true;
}

bool DateLabel::mouseRelease(QMouseEvent* event) {
  // The menu opens only when the right button is released inside the label; rect() and the event
  // position are both in the strip's coordinates.
  if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()))
    emit rightClicked(event->globalPosition().toPoint());
  return true;
}

bool DateLabel::mouseDoubleClick(QMouseEvent* event) {
  m_lastButton = event->button();
  // A right-button double click still records the button but emits nothing.
  if (m_lastButton != Qt::RightButton) emit doubleClicked();
  return true;
}
