#pragma once

#include <QString>

// What a long piece of work (a CSV export or import, a backup, a restore) reports while it
// runs. The screen shows the text in its status bar with a bar beside it and keeps painting;
// what the user types meanwhile waits until the work is done.
class WorkProgress {
 public:
  virtual ~WorkProgress() = default;
  virtual void status(const QString& text) = 0;
  // done of total (total 0: not known, the bar only shows that work goes on).
  virtual void progress(qint64 done, qint64 total) = 0;
};

// Reports nothing: for a caller without a screen.
class NoProgress : public WorkProgress {
 public:
  void status(const QString&) override {}
  void progress(qint64, qint64) override {}
};

// Gives the memory that long work freed back to the system: the C library otherwise keeps
// a large heap for the rest of the run after many small blocks were freed.
void PNX_ReturnFreeMemory();
