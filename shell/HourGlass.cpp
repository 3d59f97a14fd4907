/*
 * Construction pushes the wait cursor and destruction pops it, so nested guards stack.
 */
#include "shell/HourGlass.h"

#include <QApplication>

HourGlass::HourGlass() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourGlass::~HourGlass() {
  QApplication::restoreOverrideCursor();
}
