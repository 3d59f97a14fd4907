#pragma once

#include <QDateTime>
#include <QStringList>

#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "platform/run/RunControl.h"

// The seams of the benchmark runs: nobody sits at the screen, so every question is answered
// Yes at once, every other message with its default button, and every modal dialog is shown,
// painted once and closed. What was shown is kept, so that a run that met an error (an
// unexpected-error message, an abrupt end) is reported instead of timed.

class BenchPresenter : public MessagePresenter {
 public:
  int show(const QString& text, int style, const QString& title) override;
  // Messages with the critical icon (the unexpected-error message among them).
  QStringList errors;
  int shown = 0;
  QString last;  // the text of the last message, for a run that ends without its result
};

class BenchRunControl : public RunControl {
 public:
  void endAbruptly(int status) override;
  void quit(int status) override;
  bool ended = false;
};

// "Now" stands on the day the seeded database calls today.
class BenchClock : public Clock {
 public:
  QDateTime now() const override { return current; }
  QDateTime current = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
};

// Shows each modal dialog, lets it paint its first picture and returns at once (rejected),
// so that a run times the work up to that picture and not a person reading it.
class BenchDialogRunner : public DialogRunner {
 public:
  int exec(QDialog& dialog) override;
  QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return savePath; }
  QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
  QColor color(QWidget*, const QColor&) override;

  QString savePath;      // the answer of every save dialog
  QStringList shown;     // objectName (or class name) of each dialog run
};

// Lets a shown widget lay itself out and paint: the posted layout and update requests are
// handled, as the event loop would handle them before the user sees the window.
void paintNow();
// The time spent in paintNow since the last reset (ms).
double paintedMs();
void resetPaintedMs();
