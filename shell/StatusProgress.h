#pragma once

#include "core/WorkProgress.h"

class QProgressBar;
class QStatusBar;

// A screen's status bar as the place long work reports to: the text in the bar, a progress
// bar at its right end while the work runs, and the window repainted at each report (user
// input is held back until the work returns, not lost).
class StatusProgress : public WorkProgress {
 public:
  StatusProgress(QStatusBar* bar, QProgressBar* progress);
  ~StatusProgress() override;
  void status(const QString& text) override;
  void progress(qint64 done, qint64 total) override;

 private:
  QStatusBar* m_bar;
  QProgressBar* m_progress;
};

// The progress bar, hidden until work reports, at the right end of `bar` (objectName `name`).
QProgressBar* PNX_AddProgressBar(QStatusBar* bar, const char* name);
