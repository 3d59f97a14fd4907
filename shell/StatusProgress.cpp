/*
 * Reports long work in a screen's status bar. status sets the bar's text, and progress shows the
 * progress bar with a 0 to 1000 range, or as busy when the total is unknown. Each report processes
 * pending events other than user input, so the window repaints. The destructor hides the progress
 * bar again.
 */
#include "shell/StatusProgress.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QStatusBar>

namespace {

void repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

StatusProgress::StatusProgress(QStatusBar* bar, QProgressBar* progress) : m_bar(bar), m_progress(progress) {}

StatusProgress::~StatusProgress() { m_progress->setVisible(false); }

void StatusProgress::status(const QString& text) {
  m_bar->showMessage(text);
  repaint();
}

void StatusProgress::progress(qint64 done, qint64 total) {
  m_progress->setVisible(true);
  if (total > 0) {
    m_progress->setRange(0, 1000);
    // Done 250 of a total of 2000 gives 125; the product done*1000 is computed in qint64.
    m_progress->setValue(int(done * 1000 / total));
  } else {
    // A range of 0 to 0 makes QProgressBar show a busy indicator.
    m_progress->setRange(0, 0);
  }
  repaint();
}

QProgressBar* PNX_AddProgressBar(QStatusBar* bar, const char* name) {
  auto* progress = new QProgressBar(bar);
  progress->setObjectName(QString::fromLatin1(name));
  progress->setMaximumWidth(200);
  progress->setTextVisible(false);
  progress->setVisible(false);
  bar->addPermanentWidget(progress);
  return progress;
}
