// pnx_rounds: the memory of a user's day on the daily screens. Starts the program's own
// start-up, login and main frame offscreen on a small seeded database in a folder of its own,
// repeats the round of tests/app/ScreenRound.h (月報, 週報 with a week forward and back, the
// entry editor, the weekly print's preview, 日報, 顧客 and 案件 with their editors) and prints the
// resident memory, the heap in use and the live objects every few rounds, and after ﾛｸﾞｵﾌ.
//
//   pnx_rounds [--rounds N] [--every N] [--modal] [--exit-after-rounds]
//
// Defaults: 250 rounds, a line every 25. --modal runs every dialog in a modal loop of its own,
// as the program does. --exit-after-rounds ends the process right after the last round, for
// heaptrack: what the rounds still hold then shows as not freed.
//
// The load of the machine stands beside the figures: other work moves them.
#include <QApplication>
#include <QFont>
#include <QTextStream>
#include <malloc.h>
#include <unistd.h>

#include "BenchProcess.h"
#include "LiveObjects.h"
#include "ScreenRound.h"
#include "TestProgram.h"

namespace {

QString figures(const LiveObjects& live) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const struct mallinfo2 heap = mallinfo2();
  return QStringLiteral("RSS %1 MB, heap in use %2 MB, live objects %3, load %4")
      .arg(ScreenRound::residentKiB() / 1024.0, 0, 'f', 1)
      .arg(heap.uordblks / 1048576.0, 0, 'f', 2)
      .arg(live.total())
      .arg(loadAverage());
}

}  // namespace

int main(int argc, char** argv) {
  quietOffscreenRemarks();
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("PNX_PROGRAM_DIR")) qputenv("PNX_PROGRAM_DIR", PNX_BUILD_PROGRAM_DIR);
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  app.setQuitOnLastWindowClosed(false);
  QTextStream out(stdout);

  int rounds = 250;
  int every = 25;
  // For heaptrack: end right after the rounds, so that all they hold counts as not freed.
  const bool exitAfterRounds = app.arguments().contains(QStringLiteral("--exit-after-rounds"));
  const bool modal = app.arguments().contains(QStringLiteral("--modal"));
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--rounds")) rounds = qMax(1, args[++i].toInt());
    else if (args[i] == QLatin1String("--every")) every = qMax(1, args[++i].toInt());
  }

  LiveObjects live;
  TestProgram p;
  // Nobody reads the messages: each is answered with its default button and counted.
  p.presenter.allowAny();
  p.dialogs.execModally(modal);
  ScreenRound r(p);
  out << "start:          " << figures(live) << Qt::endl;
  if (QString fault = r.logIn(); !fault.isEmpty()) {
    out << "pnx_rounds: " << fault << Qt::endl;
    return 1;
  }
  out << "logged in:      " << figures(live) << Qt::endl;
  for (int i = 1; i <= rounds; ++i) {
    if (QString fault = r.run(); !fault.isEmpty()) {
      out << "pnx_rounds: round " << i << ": " << fault << Qt::endl;
      return 1;
    }
    if (i % every == 0 || i == rounds) out << QStringLiteral("%1 rounds: ").arg(i, 5) << figures(live) << Qt::endl;
  }
  if (exitAfterRounds) _exit(0);
  if (QString fault = r.logOff(); !fault.isEmpty()) {
    out << "pnx_rounds: " << fault << Qt::endl;
    return 1;
  }
  out << "after ﾛｸﾞｵﾌ:    " << figures(live) << Qt::endl;
  malloc_trim(0);
  out << "malloc_trim:    " << figures(live) << Qt::endl;
  out << "messages shown: " << p.presenter.shown.size() << ", dialogs run: " << r.dialogsShown() << Qt::endl;
  r.end();
  return 0;
}
