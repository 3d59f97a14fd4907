#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "calendar/CalendarScreens.h"
#include "core/RunContext.h"
#include "core/Startup.h"
#include "core/frmLogin.h"
#include "platform/run/Automation.h"
#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/InstanceGuard.h"
#include "platform/run/MessagePresenter.h"
#include "platform/run/RunControl.h"
#include "schedule/ScheduleScreens.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  // Windows come and go (login, main frame, login again): the run ends only when told.
  app.setQuitOnLastWindowClosed(false);
  QTranslator qtTranslations;
  if (qtTranslations.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTranslations);

  registerScheduleScreens();
  registerCalendarScreens();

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
  Automation::startFromEnvironment();
  return app.exec();
}
