#include <QApplication>
#include <QFont>
#include <QLocale>
#include <memory>

#include "app/AllScreens.h"
#include "core/RunContext.h"
#include "platform/db/FirebirdEnv.h"
#include "platform/run/Automation.h"
#include "platform/run/Clock.h"
#include "platform/run/DocumentLauncher.h"
#include "platform/run/InstanceGuard.h"
#include "platform/run/QtDialogRunner.h"
#include "platform/run/QtMessagePresenter.h"
#include "platform/run/QtTranslations.h"
#include "platform/run/RunControl.h"
#include "shell/RunEnd.h"
#include "shell/Startup.h"
#include "shell/frmLogin.h"

int main(int argc, char** argv) {
  // Before any thread starts, so that each inherits the end signals held (see RunEnd.h).
  PNX_HoldEndSignals();
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  // Windows come and go (login, main frame, login again): the run ends only when told.
  app.setQuitOnLastWindowClosed(false);
  // Date pickers, calendars and Qt's own dialogs speak Japanese whatever the machine's locale.
  PNX_InstallJapanese(app);
  // Manuals and estimate workbooks open through it, so that a desktop without a program for
  // them is told of.
  DocumentLauncher::install();

  registerAllScreens();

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
  int status = 1;
  if (Main(ctx, guard)) {
    Automation::startFromEnvironment();
    status = app.exec();
  }
  // The engine's files in the lock folder that no other run holds go with this run's end.
  ctx.connection.reset();
  endFirebirdEngine(firebirdLockDirInUse(ctx.ini.database));
  return status;
}
