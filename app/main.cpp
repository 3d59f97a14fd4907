#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QSocketNotifier>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include "analysis/AnalysisScreens.h"
#include "calendar/CalendarScreens.h"
#include "core/Log.h"
#include "core/RunContext.h"
#include "csv_exchange/CsvScreens.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "estimates/EstimatesScreens.h"
#include "csv_exchange/CsvScreens.h"
#include "masters/MasterScreens.h"
#include "platform/db/FirebirdIcu.h"
#include "platform/run/Automation.h"
#include "platform/run/Clock.h"
#include "platform/run/InstanceGuard.h"
#include "platform/run/QtDialogRunner.h"
#include "platform/run/QtMessagePresenter.h"
#include "platform/run/QtTranslations.h"
#include "platform/run/RunControl.h"
#include "progress/ProgressScreens.h"
#include "schedule/ScheduleScreens.h"
#include "shell/Startup.h"
#include "shell/frmLogin.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onEndSignal(int sig) {
  const char c = char(sig);
  [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// The embedded engine catches SIGINT and SIGTERM, shuts its connections down and lets the
// program run on without a database. Ctrl+C or a kill ends the run instead, as a crash
// would: the end is logged, the run's edit locks are released, and the process goes without a
// detach (a detach at this point can wait on the engine's lock table for ever); what was not
// committed is rolled back. Installed after the connection is open, so that it replaces the
// engine's handlers.
void endTheRunOnSignals(RunContext& ctx) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&ctx] {
    char sig = 0;
    [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &sig, 1);
    PNX_WriteLog(ctx, QStringLiteral("システム終了しました。"));
    ctx.endAbruptly(128 + sig);
  });
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any library looks for ICU: the engine's search then takes no time (FirebirdIcu.h).
  answerIcuGuessesAtOnce();
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  // Windows come and go (login, main frame, login again): the run ends only when told.
  app.setQuitOnLastWindowClosed(false);
  // Date pickers, calendars and Qt's own dialogs speak Japanese whatever the machine's locale.
  PNX_InstallJapanese(app);

  registerScheduleScreens();
  registerCalendarScreens();
  registerAnalysisScreens();
  registerCsvScreens();
  registerEstimatesScreens();
  registerCustomersDealsScreens();
  registerProgressScreens();
  registerMasterScreens();

  const QString programDir = QCoreApplication::applicationDirPath();
  std::unique_ptr<MessagePresenter> presenter;
  if (Automation::enabled())
    presenter = std::make_unique<EchoMessagePresenter>();
  else
    presenter = std::make_unique<QtMessagePresenter>();
  QtRunControl run;
  SystemClock clock;
  QtDialogRunner dialogs;
  RunContext ctx(programDir, *presenter, run, clock, dialogs);
  InstanceGuard guard(programDir);
  if (!Main(ctx, guard)) return 1;
  endTheRunOnSignals(ctx);
  Automation::startFromEnvironment();
  return app.exec();
}
