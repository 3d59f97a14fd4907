/*
 * Keeps one process-wide frame pointer with a closed flag, which the frame sets as it opens and
 * closes, plus a registered routine that opens a frame on request. The QPointer clears itself when
 * the frame object is destroyed.
 */
#include "shell/MainFrame.h"

#include <QPointer>

namespace {

QPointer<MainFrame> g_frame;
bool g_frameClosed = false;
void (*g_opener)(RunContext&) = nullptr;

}  // namespace

void MainFrame::becomeTheRunsFrame() {
  g_frame = this;
  g_frameClosed = false;
}

void MainFrame::leaveTheRun() {
  if (g_frame == this) g_frameClosed = true;
}

MainFrame* PNX_Frame(RunContext& ctx) {
  // A frame that has closed, or that belongs to another run context, counts as absent.
  if (!g_frame || g_frameClosed || &g_frame->context() != &ctx) return nullptr;
  return g_frame;
}

bool PNX_OpenFrame(RunContext& ctx) {
  if (!g_opener) return false;
  g_opener(ctx);
  return true;
}

void PNX_SetFrameOpener(void (*opener)(RunContext& ctx)) {
  g_opener = opener;
}

void PNX_FixWindow(QWidget* window) {
  if (!window) return;
  const Qt::WindowFlags fixed = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  if (window->windowFlags() != fixed) {
    const bool visible = window->isVisible();
    window->setWindowFlags(fixed);
    if (visible) window->show();
  }
  if (window->minimumSize() != window->size() || window->maximumSize() != window->size())
    window->setFixedSize(window->size());
}
