/*
 * Pushes an arrow over an override cursor that is already set, and pops only what it pushed.
 */
#include "platform/run/NormalPointer.h"

#include <QApplication>
#include <QCursor>

NormalPointer::NormalPointer() {
  if (!QApplication::overrideCursor()) return;
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  m_pushed = true;
}

NormalPointer::~NormalPointer() {
  if (m_pushed) QApplication::restoreOverrideCursor();
}
