/*
 * Implements the unattended seams: questions are answered Yes, critical messages are recorded in
 * errors, dialogs are shown and painted once, and paintNow adds the time it spends to a counter
 * that measure() resets before each screen run.
 */
#include "BenchSeams.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <cstdio>

int BenchPresenter::show(const QString& text, int style, const QString& title) {
  ++shown;
  last = text;
  // The bits under 0x70 carry the icon; only the critical icon is recorded as an error.
  if ((style & 0x70) == MsgStyle::Critical) {
    errors << title + QStringLiteral(": ") + text;
    std::fprintf(stderr, "pnx_bench: message [%s] %s\n", qPrintable(title), qPrintable(text));
  }
  // The lowest three bits pick the buttons; both question styles get Yes.
  const int buttons = style & 0x7;
  if (buttons == MsgStyle::YesNo || buttons == MsgStyle::YesNoCancel) return MsgAnswer::Yes;
  return defaultAnswer(style);
}

void BenchRunControl::endAbruptly(int) { ended = true; }

void BenchRunControl::quit(int) { ended = true; }

int BenchDialogRunner::exec(QDialog& dialog) {
  shown << (dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                          : dialog.objectName());
  // The result is set before showing, so the dialog returns Rejected unless its own painting
  // changes the result.
  dialog.setResult(QDialog::Rejected);
  dialog.show();
  paintNow();
  dialog.hide();
  return dialog.result();
}

QColor BenchDialogRunner::color(QWidget*, const QColor&) { return {}; }

namespace {
qint64 g_paintedNs = 0;
}

void paintNow() {
  QElapsedTimer t;
  t.start();
  QApplication::sendPostedEvents();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The time adds up across calls until resetPaintedMs clears it.
  g_paintedNs += t.nsecsElapsed();
}

double paintedMs() { return g_paintedNs / 1e6; }

void resetPaintedMs() { g_paintedNs = 0; }
