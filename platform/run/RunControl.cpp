/*
 * Ends the run either by _Exit or by leaving Qt's event loop.
 */
#include "platform/run/RunControl.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

void QtRunControl::endAbruptly(int status) {
  // _Exit writes no stdio buffers, so they are flushed first.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void QtRunControl::quit(int status) {
  QCoreApplication::exit(status);
}
