#include "shell/RunEnd.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "core/Connection.h"
#include "core/Log.h"
#include "core/RunContext.h"
#include "core/WorkFiles.h"
#include "platform/run/RunControl.h"
#include "shell/MainFrame.h"
#include "shell/frmLogin.h"

namespace {

int g_signals = -1;
EndBySignal g_how = EndBySignal::InOrder;
bool g_ending = false;

// How long the orderly end may take before the run ends at once.
constexpr int kEndWithin = 20000;

// No window closes; the working folder, the end line and the run's edit locks are seen to, as
// on every abrupt end.
void endAtOnce(RunContext& ctx, int sig) {
  ctx.runFolder.reset();
  PNX_WriteLog(ctx, QStringLiteral("システム終了しました。"));
  ctx.endAbruptly(128 + sig);
}

// Every modal window closed as by its close box; a message box answers its default.
void closeModalWindows() {
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    if (QApplication::activeModalWidget() == modal) return;  // it would not go: the time limit ends the run
  }
}

// ﾛｸﾞｵﾌ, then 終了, once every dialog's own event loop has returned: a screen is never closed
// under a dialog that is still running.
void endInOrder(RunContext& ctx, int sig) {
  if (QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget()) {
    QTimer::singleShot(20, qApp, [&ctx, sig] { endInOrder(ctx, sig); });
    return;
  }
  if (MainFrame* frame = PNX_Frame(ctx)) frame->close();
  // The login's Esc is its 終了 (unless a closed dialog was the login itself).
  if (ctx.connection)
    if (QDialog* login = PNX_ShowLogin(ctx)) login->reject();
  ctx.run.quit(128 + sig);
}

void onSignal(RunContext& ctx, int sig) {
  if (g_how == EndBySignal::Quietly) return ctx.endAbruptly(128 + sig);
  if (g_how == EndBySignal::AtOnce) {
    ctx.runFolder.reset();
    PNX_SQLServerDisconnect(ctx);  // the end line too
    return ctx.endAbruptly(128 + sig);
  }
  if (g_ending) return endAtOnce(ctx, sig);
  g_ending = true;
  // Windows that the closing itself opens (a question of a screen that closes) go the same way.
  auto* closer = new QTimer(qApp);
  closer->setInterval(50);
  QObject::connect(closer, &QTimer::timeout, qApp, closeModalWindows);
  closer->start();
  QTimer::singleShot(kEndWithin, qApp, [&ctx, sig] { endAtOnce(ctx, sig); });
  closeModalWindows();
  QTimer::singleShot(0, qApp, [&ctx, sig] { endInOrder(ctx, sig); });
}

sigset_t endSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  return set;
}

// A program the run starts (a workbook's viewer) takes the signals as any program does.
void unblockInChild() {
  const sigset_t set = endSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void PNX_HoldEndSignals() {
  const sigset_t set = endSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_atfork(nullptr, nullptr, unblockInChild);
}

void PNX_EndRunOnSignals(RunContext& ctx, EndBySignal how) {
  g_how = how;
  if (g_signals >= 0) return;
  const sigset_t set = endSignals();
  g_signals = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (g_signals < 0) return;
  auto* notifier = new QSocketNotifier(g_signals, QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&ctx] {
    signalfd_siginfo info{};
    while (::read(g_signals, &info, sizeof info) == sizeof info) onSignal(ctx, int(info.ssi_signo));
  });
}
