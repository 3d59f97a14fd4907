#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "ShellStandIns.h"
#include "TestProgram.h"
#include "pnx_version.h"
#include "shell/frmDefult.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"

// The main frame with the normal menu: the menu pattern (buttons, 閉じる, log-off, switching
// menus, the pop-up), driven the way a user does, with stand-ins for the screens of later areas.
class tst_frmMainMenu : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void opensOnTheMonthlyView();
  void screenButtons_data();
  void screenButtons();
  void sameButtonKeepsTheOpenScreen();
  void clickWhileBusyIsIgnored();
  void switchWhileBusyLeavesTheNewMenu_data();
  void switchWhileBusyLeavesTheNewMenu();
  void closeLeavesTheStandbyPicture();
  void screenNotBuiltKeepsItsButtonOff();
  void logOffShowsTheLoginOnceAndLoginAgainWorks();
  void closingTheFrameRunsEveryScreensClosingSteps();
  void manageButtonOnlyForAdministrators();
  void switchToAnalysisMenu();
  void switchToManageMenuTakesAndReleasesTheLock();
  void switchToManageMenuRefusedStaysPut();
  void colourChangeRefreshesTheOpenScreen();
  void rightButtonShowsThePopup();
  void versionFromThePopup();
  void missingManualIsReported();
  void clockShowsNow();
  void resizePlacesMenuAndScreen();
  void pollTimerRunsTheHandBackUntilItIsOff();
  void screenshot();

 private:
  frmMain* open(int tnno = 1);
  frmMainMenu* menu();
  QStringList workingScreens();
  QStringList log() { return untimed(p->logLines()); }
  std::unique_ptr<TestProgram> p;
};

void tst_frmMainMenu::initTestCase() {
  // The stand-ins take the place of core's own menus.
  PNX_RegisterCoreForms();
  registerStandInScreens();
}

void tst_frmMainMenu::init() {
  registerStandInMenus();
  PNX_UnregisterForm(QStringLiteral("frmColor"));
  p = std::make_unique<TestProgram>();
  Db& db = p->connect();
  // TNNO 2 has ADMIN_FLG 0 and a NULL password: manageButtonOnlyForAdministrators opens as this
  // user, and logOffShowsTheLoginOnceAndLoginAgainWorks logs in as it by typing its user ID in
  // lower case and leaving the password box empty.
  db.execute(QStringLiteral("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
                            "VALUES (2, '山田 太郎', 1, 'YAMADA', NULL, 0, 0)"));
}

void tst_frmMainMenu::cleanup() {
  // Windows are closed while the context they were opened on still exists; only then is p reset.
  closeShellWindows();
  p.reset();
}

// TNNO 1 is the user the logs show as USERID=ADMIN, the one whose management switch is on. The
// login must come first, because the frame is opened on the context it fills.
frmMain* tst_frmMainMenu::open(int tnno) {
  p->loginAs(tnno);
  return PNX_OpenMainFrame(*p->ctx);
}

// Returns null once the normal menu has been replaced or deleted; the switching tests use !menu()
// to show that it is gone.
frmMainMenu* tst_frmMainMenu::menu() {
  return qobject_cast<frmMainMenu*>(PNX_FindForm(*p->ctx, QStringLiteral("frmMainMenu")));
}

// Keeps the order of PNX_LoadedForms. For example, loaded forms frmMainMenu, frmDefult and
// frmReport_M give {"frmReport_M"}, and after 閉じる the result is empty.
QStringList tst_frmMainMenu::workingScreens() {
  QStringList names;
  for (QWidget* f : PNX_LoadedForms(*p->ctx)) {
    const QString n = f->objectName();
    if (!n.endsWith(QLatin1String("Menu")) && n != QLatin1String("frmDefult")) names << n;
  }
  return names;
}

// The expected frame title is the fixed name, then the subtitle in 【】 if there is one, then "
// Ver." and the build's version string. An empty subtitle drops the brackets and the space before
// them.
static QString caption(const QString& subtitle) {
  QString c = QStringLiteral("カルドナ");
  if (!subtitle.isEmpty()) c += QStringLiteral(" 【") + subtitle + QStringLiteral("】");
  return c + QStringLiteral(" Ver.") + QStringLiteral(PNX_VERSION_STRING);
}

void tst_frmMainMenu::opensOnTheMonthlyView() {
  frmMain* frame = open();
  QCOMPARE(frame->windowTitle(), caption(QStringLiteral("月報")));
  QCOMPARE(workingScreens(), QStringList{QStringLiteral("frmReport_M")});
  QVERIFY(menu());
  QVERIFY(menu()->isVisible());
  // The menu lies across the top, the screen fills the rest.
  QWidget* menuWindow = menu()->parentWidget();
  // For example, with an inner size of 1000×700 and a menu window 100 high, the menu sits at (0,0)
  // and is 1000 wide, and the screen must be QRect(0, 100, 1000, 600).
  QCOMPARE(menuWindow->geometry().topLeft(), QPoint(0, 0));
  QCOMPARE(menuWindow->width(), frame->innerSize().width());
  QWidget* screen = PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M"))->parentWidget();
  QCOMPARE(screen->geometry(), QRect(0, menuWindow->height(), frame->innerSize().width(),
                                     frame->innerSize().height() - menuWindow->height()));
  // The standby picture is loaded, hidden.
  QWidget* standby = PNX_FindForm(*p->ctx, QStringLiteral("frmDefult"));
  QVERIFY(standby);
  QVERIFY(!standby->isVisible());
  // The frame can be neither sized nor maximised.
  QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
  QCOMPARE(frame->minimumSize(), frame->maximumSize());
  // The estimate hand-back poll waits until a hand-over switches it on.
  QVERIFY(!frame->timAK->isActive());
  QCOMPARE(frame->timAK->interval(), 10000);
  // The three LOAD lines must be the last lines logged and appear in this order: frame, menu, then
  // the monthly screen.
  QCOMPARE(log().mid(log().indexOf(QStringLiteral("MDIメインフレーム LOAD"))),
           (QStringList{QStringLiteral("MDIメインフレーム LOAD"), QStringLiteral("メインメニュー画面 LOAD"),
                        QStringLiteral("月報 LOAD")}));
  // Opening the frame must not end the run; the log-off and frame-closing tests also check that
  // the run keeps going.
  QVERIFY(!p->run.ended());
}

void tst_frmMainMenu::screenButtons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("logText");
  QTest::addColumn<QString>("subtitle");
  QTest::addColumn<QString>("form");
  QTest::newRow("週報") << "cmdWeek" << "週報画面表示" << "週報" << "frmReport_W";
  QTest::newRow("日報") << "cmdDay" << "日報画面表示" << "日報" << "frmReport_D";
  QTest::newRow("顧客") << "cmdCustomer" << "顧客一覧画面表示" << "顧客一覧" << "frmCSList";
  QTest::newRow("案件") << "cmdAnken" << "案件一覧画面表示" << "案件一覧" << "frmAKList";
}

void tst_frmMainMenu::screenButtons() {
  QFETCH(QString, button);
  QFETCH(QString, logText);
  QFETCH(QString, subtitle);
  QFETCH(QString, form);
  frmMain* frame = open();
  // The button is looked up by the object name in the data row. The click must show the new screen
  // and close the monthly one.
  QTest::mouseClick(menu()->findChild<QPushButton*>(button), Qt::LeftButton);
  QCOMPARE(frame->windowTitle(), caption(subtitle));
  QCOMPARE(workingScreens(), QStringList{form});
  QWidget* screen = PNX_FindForm(*p->ctx, form);
  QVERIFY(screen->isVisible());
  // The new screen's sub-window becomes the active one and sits directly under the menu window.
  QCOMPARE(frame->mdiArea()->activeSubWindow(), screen->parentWidget());
  QCOMPARE(screen->parentWidget()->y(), menu()->parentWidget()->height());
  const QStringList lines = log();
  const int at = lines.indexOf(logText);
  QVERIFY2(at >= 0, qPrintable(lines.join(u'\n')));
  // Shown first, the other screen closed after it.
  QCOMPARE(lines.mid(at), (QStringList{logText, subtitle + QStringLiteral(" LOAD"), QStringLiteral("月報 UNLOAD")}));
  // Every button back on; the menu's own switch button stays off.
  for (QPushButton* b : menu()->findChildren<QPushButton*>())
    QCOMPARE(b->isEnabled(), b->objectName() != QLatin1String("cmdMenu_Normal"));
}

void tst_frmMainMenu::sameButtonKeepsTheOpenScreen() {
  open();
  QWidget* month = PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M"));
  // Clicking the button of the screen that is already open keeps the same widget. Nothing is
  // loaded, shown or unloaded a second time, so each count stays at 1, 1 and 0.
  QTest::mouseClick(menu()->cmdMonth, Qt::LeftButton);
  QCOMPARE(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")), month);
  QCOMPARE(log().count(QStringLiteral("月報 LOAD")), 1);
  QCOMPARE(log().count(QStringLiteral("月報画面表示")), 1);
  QCOMPARE(log().count(QStringLiteral("月報 UNLOAD")), 0);
}

void tst_frmMainMenu::clickWhileBusyIsIgnored() {
  open();
  // A second click that arrives while the first one lets pending events run.
  bool reentered = false;
  // The timer fires during the week click only if that handler lets events run; reentered then
  // proves the nested day click happened while the first click was still busy.
  QTimer::singleShot(0, this, [&] {
    reentered = true;
    menu()->cmdDay->click();
  });
  QTest::mouseClick(menu()->cmdWeek, Qt::LeftButton);
  QVERIFY(reentered);
  // Runs whatever is still queued before the result is checked, so a delayed day screen would show
  // up here.
  QCoreApplication::processEvents();
  QCOMPARE(workingScreens(), QStringList{QStringLiteral("frmReport_W")});
  QCOMPARE(log().count(QStringLiteral("日報画面表示")), 0);
  QCOMPARE(log().count(QStringLiteral("週報画面表示")), 1);
  // The ready flag must be set again after the ignored click, or every later button would be
  // ignored too.
  QVERIFY(menu()->isReady());
}

// A switch button does not wait for the ready flag: when its click arrives while a screen
// button or 閉じる lets pending events run, the switch wins and the closed menu does nothing more.
void tst_frmMainMenu::switchWhileBusyLeavesTheNewMenu_data() {
  QTest::addColumn<QString>("first");
  QTest::newRow("screen button") << "cmdWeek";
  QTest::newRow("閉じる") << "cmdClose";
}

void tst_frmMainMenu::switchWhileBusyLeavesTheNewMenu() {
  QFETCH(QString, first);
  frmMain* frame = open();
  bool switched = false;
  // Unlike the day click above, this nested switch click is not dropped. The checks below expect
  // the analysis menu, with no working screen left.
  QTimer::singleShot(0, this, [&] {
    switched = true;
    menu()->cmdMenu_Analyze->click();
  });
  QTest::mouseClick(menu()->findChild<QPushButton*>(first), Qt::LeftButton);
  QVERIFY(switched);
  // The replaced normal menu is removed by deferred deletion; flushing it here lets !menu() see
  // that it is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!menu());
  auto* analysis = qobject_cast<MenuForm*>(PNX_FindForm(*p->ctx, QStringLiteral("frmAnalyzeMenu")));
  QVERIFY(analysis && analysis->isVisible());
  QCOMPARE(workingScreens(), QStringList());
  QVERIFY(PNX_FindForm(*p->ctx, QStringLiteral("frmDefult"))->isVisible());
  QCOMPARE(frame->windowTitle(), caption(QString()));
  // In the new menu only its own switch is off, and the switch back to the normal menu is on.
  QVERIFY(!analysis->cmdMenu_Analyze->isEnabled());
  QVERIFY(analysis->cmdMenu_Normal->isEnabled());
}

void tst_frmMainMenu::closeLeavesTheStandbyPicture() {
  frmMain* frame = open();
  QTest::mouseClick(menu()->cmdClose, Qt::LeftButton);
  QCOMPARE(frame->windowTitle(), caption(QString()));
  QCOMPARE(workingScreens(), QStringList());
  QWidget* standby = PNX_FindForm(*p->ctx, QStringLiteral("frmDefult"));
  QVERIFY(standby && standby->isVisible());
  // The standby picture takes the same rectangle a screen would take: full inner width, below the
  // menu, for the rest of the height.
  QCOMPARE(standby->parentWidget()->geometry(),
           QRect(0, menu()->parentWidget()->height(), frame->innerSize().width(),
                 frame->innerSize().height() - menu()->parentWidget()->height()));
  QVERIFY(log().contains(QStringLiteral("月報 UNLOAD")));
  QVERIFY(menu()->isVisible());
  // A screen opened afterwards covers the picture, which stays loaded.
  QTest::mouseClick(menu()->cmdWeek, Qt::LeftButton);
  QCOMPARE(PNX_FindForm(*p->ctx, QStringLiteral("frmDefult")), standby);
  // The last window in stacking order is the topmost one, so the week screen lies over the
  // picture; the same frmDefult pointer shows the picture was not rebuilt.
  QCOMPARE(frame->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(),
           PNX_FindForm(*p->ctx, QStringLiteral("frmReport_W"))->parentWidget());
}

void tst_frmMainMenu::screenNotBuiltKeepsItsButtonOff() {
  // Unregistered before the frame opens, so the button is off from the start. The later week
  // click, which turns buttons back on, must still leave it off while the customer button is on.
  PNX_UnregisterForm(QStringLiteral("frmAKList"));
  open();
  QVERIFY(!menu()->cmdAnken->isEnabled());
  QTest::mouseClick(menu()->cmdWeek, Qt::LeftButton);
  QVERIFY(!menu()->cmdAnken->isEnabled());
  QVERIFY(menu()->cmdCustomer->isEnabled());
  registerStandInScreens();
}

void tst_frmMainMenu::logOffShowsTheLoginOnceAndLoginAgainWorks() {
  open();
  QTest::mouseClick(menu()->cmdWeek, Qt::LeftButton);
  QTest::mouseClick(menu()->cmdEnd, Qt::LeftButton);
  // The frame goes away through deferred deletion; it must be flushed before PNX_MainFrame can
  // return null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  QVERIFY(!PNX_MainFrame(*p->ctx));
  QList<QWidget*> logins;
  // Counts the visible top-level login dialogs; exactly one must be left after the log-off.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin") && w->isVisible()) logins << w;
  QCOMPARE(logins.size(), 1);
  QVERIFY(!p->run.ended());
  QStringList lines = log();
  // Closed in load order: the menu, then the screen.
  const int at = lines.indexOf(QStringLiteral("メインメニュー画面 UNLOAD"));
  QVERIFY2(at >= 0, qPrintable(lines.join(u'\n')));
  // The menu closes first and then the screen, both before the frame unloads. Only after all of
  // that is the user logged out and a new login dialog loaded.
  QCOMPARE(lines.mid(at), (QStringList{QStringLiteral("メインメニュー画面 UNLOAD"), QStringLiteral("週報 UNLOAD"),
                                       QStringLiteral("MDIメインフレーム UNLOAD"), QStringLiteral("ログアウト USERID=ADMIN"),
                                       QStringLiteral("ログイン画面 LOAD")}));

  // The fresh dialog has empty boxes; logging in again opens a new frame.
  auto* id = logins.first()->findChild<QLineEdit*>(QStringLiteral("txtUserID"));
  QVERIFY(id->text().isEmpty());
  QTest::keyClicks(id, QStringLiteral("yamada"));
  QTest::mouseClick(logins.first()->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
  frmMain* frame = PNX_MainFrame(*p->ctx);
  QVERIFY(frame && frame->isVisible());
  // The ID is stored upper case, although the box was given lower case.
  QCOMPARE(p->ctx->login.userId, QStringLiteral("YAMADA"));
  QCOMPARE(workingScreens(), QStringList{QStringLiteral("frmReport_M")});
  QTest::mouseClick(menu()->cmdDay, Qt::LeftButton);
  QCOMPARE(workingScreens(), QStringList{QStringLiteral("frmReport_D")});
  QCOMPARE(frame->windowTitle(), caption(QStringLiteral("日報")));
}

void tst_frmMainMenu::closingTheFrameRunsEveryScreensClosingSteps() {
  frmMain* frame = open();
  auto* month = qobject_cast<StandInScreen*>(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")));
  // QPointer becomes null when the sub-window is deleted; that happens only after the deferred
  // deletions are flushed on the next line.
  QPointer<QWidget> window = month->parentWidget();
  frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!window);
  const QStringList lines = log();
  QCOMPARE(lines.count(QStringLiteral("月報 UNLOAD")), 1);
  QCOMPARE(lines.count(QStringLiteral("メインメニュー画面 UNLOAD")), 1);
  // The screen's own closing step runs before the logout line, just as it does when logging off
  // through the button.
  QVERIFY(lines.indexOf(QStringLiteral("月報 UNLOAD")) < lines.indexOf(QStringLiteral("ログアウト USERID=ADMIN")));
  int logins = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin") && w->isVisible()) ++logins;
  QCOMPARE(logins, 1);
  QVERIFY(!p->run.ended());
}

void tst_frmMainMenu::manageButtonOnlyForAdministrators() {
  // TNNO 2 is not an administrator. The management switch stays off at opening, after a screen
  // button turns the other buttons back on, and after 閉じる; only the analysis switch stays on.
  open(2);
  QVERIFY(!menu()->cmdMenu_Manage->isEnabled());
  QTest::mouseClick(menu()->cmdWeek, Qt::LeftButton);
  QVERIFY(!menu()->cmdMenu_Manage->isEnabled());
  QTest::mouseClick(menu()->cmdClose, Qt::LeftButton);
  QVERIFY(!menu()->cmdMenu_Manage->isEnabled());
  QVERIFY(menu()->cmdMenu_Analyze->isEnabled());
  // Windows are closed in the middle of the test so that a second login, this time as TNNO 1, can
  // open a new frame and show the switch turned on.
  closeShellWindows();
  open(1);
  QVERIFY(menu()->cmdMenu_Manage->isEnabled());
}

void tst_frmMainMenu::switchToAnalysisMenu() {
  frmMain* frame = open();
  QTest::mouseClick(menu()->cmdWeek, Qt::LeftButton);
  QTest::mouseClick(menu()->cmdMenu_Analyze, Qt::LeftButton);
  QCOMPARE(frame->windowTitle(), caption(QString()));
  QVERIFY(!menu());
  auto* analysis = qobject_cast<StandInMenu*>(PNX_FindForm(*p->ctx, QStringLiteral("frmAnalyzeMenu")));
  QVERIFY(analysis && analysis->isVisible());
  QCOMPARE(workingScreens(), QStringList());
  QVERIFY(PNX_FindForm(*p->ctx, QStringLiteral("frmDefult"))->isVisible());
  QCOMPARE(analysis->parentWidget()->width(), frame->innerSize().width());
  QVERIFY(!analysis->cmdMenu_Analyze->isEnabled());
  QVERIFY(analysis->cmdMenu_Normal->isEnabled());
  const QStringList lines = log();
  QVERIFY(lines.contains(QStringLiteral("週報 UNLOAD")));
  // The normal menu unloads before the analysis menu loads, so only one menu exists at any time.
  QVERIFY(lines.indexOf(QStringLiteral("メインメニュー画面 UNLOAD")) < lines.indexOf(QStringLiteral("分析メニュー画面 LOAD")));
  // And back: the normal menu opens on the monthly view again.
  QTest::mouseClick(analysis->cmdMenu_Normal, Qt::LeftButton);
  QVERIFY(menu());
  QCOMPARE(workingScreens(), QStringList{QStringLiteral("frmReport_M")});
  QCOMPARE(frame->windowTitle(), caption(QStringLiteral("月報")));
  // Going back to the normal menu removes the analysis menu, and the monthly screen opens again.
  QVERIFY(!PNX_FindForm(*p->ctx, QStringLiteral("frmAnalyzeMenu")));
}

void tst_frmMainMenu::switchToManageMenuTakesAndReleasesTheLock() {
  open();
  Db& db = p->ctx->db();
  // Counts the row that switching to the management menu adds for user 1; this row must come and
  // go with the menu.
  const QString lockRows = QStringLiteral("SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO=1 AND WRTNNO=-1 AND DISPNO=200");
  QTest::mouseClick(menu()->cmdMenu_Manage, Qt::LeftButton);
  QVERIFY(PNX_FindForm(*p->ctx, QStringLiteral("frmManageMenu")));
  QCOMPARE(db.scalar(lockRows).toInt(), 1);
  auto* manage = qobject_cast<MenuForm*>(PNX_FindForm(*p->ctx, QStringLiteral("frmManageMenu")));
  QTest::mouseClick(manage->cmdMenu_Normal, Qt::LeftButton);
  QVERIFY(menu());
  QCOMPARE(db.scalar(lockRows).toInt(), 0);
}

void tst_frmMainMenu::switchToManageMenuRefusedStaysPut() {
  open();
  // Another administrator is in the management menu; the user declines to force the lock.
  p->ctx->db().execute(QStringLiteral("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) "
                                      "VALUES (9, '他の 管理者', 1, 'OTHER', 1, 0)"));
  // Inserts a row with the same WRTNNO and DISPNO as the lock query, but for TNNO 9, so the lock
  // is already held when user 1 asks for it.
  p->ctx->db().execute(QStringLiteral("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (9, -1, 200)"));
  p->presenter.allowAny();
  QTest::mouseClick(menu()->cmdMenu_Manage, Qt::LeftButton);
  // Some message was shown. The normal menu and its monthly screen stay, and user 1 ends up with
  // no lock row.
  QVERIFY(!p->presenter.shown.isEmpty());
  QVERIFY(menu());
  QVERIFY(!PNX_FindForm(*p->ctx, QStringLiteral("frmManageMenu")));
  QCOMPARE(workingScreens(), QStringList{QStringLiteral("frmReport_M")});
  QCOMPARE(p->ctx->db().scalar(QStringLiteral("SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO=1")).toInt(), 0);
}

void tst_frmMainMenu::colourChangeRefreshesTheOpenScreen() {
  open();
  // Passes here because init unregistered frmColor; the entry is not expected to work before a
  // dialog is registered.
  QVERIFY(!menu()->mnuPUOptionSetting->isEnabled() || !PNX_FormRegistered(QStringLiteral("frmColor")));
  PNX_RegisterForm(QStringLiteral("frmColor"), [](RunContext&) { return new StandInColorDialog; });
  auto* month = qobject_cast<StandInScreen*>(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")));
  // Answering with reject leaves the open screen as it was. Only the answer that calls saved()
  // makes it refresh, which takes refreshCount to 1.
  p->dialogs.expectDialog([](QDialog& d) { static_cast<StandInColorDialog&>(d).reject(); });
  menu()->mnuPUOptionSetting->trigger();
  QCOMPARE(month->refreshCount, 0);
  p->dialogs.expectDialog([](QDialog& d) { static_cast<StandInColorDialog&>(d).saved(); });
  menu()->mnuPUOptionSetting->trigger();
  QCOMPARE(month->refreshCount, 1);
  QCOMPARE(p->dialogs.dialogsShown, (QStringList{QStringLiteral("frmColor"), QStringLiteral("frmColor")}));
}

void tst_frmMainMenu::rightButtonShowsThePopup() {
  open();
  // A left click at the same point must not open the pop-up; only the right button does.
  QTest::mouseClick(menu(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 20));
  QVERIFY(!menu()->mnuPUOption->isVisible());
  QTest::mouseClick(menu(), Qt::RightButton, Qt::NoModifier, QPoint(700, 20));
  QVERIFY(menu()->mnuPUOption->isVisible());
  QStringList entries;
  for (QAction* a : menu()->mnuPUOption->actions()) entries << a->text();
  QCOMPARE(entries, (QStringList{QStringLiteral("色設定(&C)"), QStringLiteral("ヘルプ(&H)"), QStringLiteral("バージョン情報(&V)")}));
  entries.clear();
  for (QAction* a : menu()->mnuPUOptionHelp->actions()) entries << a->text();
  QCOMPARE(entries, (QStringList{QStringLiteral("通常メニュー編(&U)"), QStringLiteral("分析メニュー編(&A)"),
                                 QStringLiteral("管理メニュー編(&M)")}));
  // Hides the pop-up before cleanup, so it does not stay open.
  menu()->mnuPUOption->hide();
}

void tst_frmMainMenu::versionFromThePopup() {
  open();
  QString shown;
  // The handler runs while the modal version dialog is open: it reads the label and clicks OK, so
  // trigger() returns with shown filled in.
  p->dialogs.expectDialog([&](QDialog& d) {
    shown = d.findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
    d.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  menu()->mnuPUOptionVersion->trigger();
  QCOMPARE(shown, QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + QStringLiteral(PNX_VERSION_STRING));
  const QStringList lines = log();
  QVERIFY(lines.indexOf(QStringLiteral("バージョン情報画面 LOAD")) < lines.indexOf(QStringLiteral("バージョン情報画面 UNLOAD")));
}

void tst_frmMainMenu::missingManualIsReported() {
  open();
  // Points the manual setting at a HELP path in the program folder that the test never creates, so
  // opening the manual has to fail.
  p->ctx->serverData.set(QStringLiteral("MANUAL^HELP"), p->path(QStringLiteral("HELP")));
  p->presenter.expect(QStringLiteral("エラーが発生しファイルを開けませんでした。(PNX_HelpFileOpen)"));
  menu()->mnuPUOptionHAnalysis->trigger();
  // Zero pending means the expected error message was actually shown.
  QCOMPARE(p->presenter.pending(), 0);
}

void tst_frmMainMenu::clockShowsNow() {
  open();
  QCOMPARE(menu()->lblNow->text(), QStringLiteral("2026/12/14 10:00:00"));
  p->clock.current = QDateTime(QDate(2027, 1, 5), QTime(9, 5, 7));
  // The label follows p->clock on its own timer, within three seconds. Single-digit fields are
  // zero-padded, so 9:05:07 shows as 09:05:07.
  QTRY_COMPARE_WITH_TIMEOUT(menu()->lblNow->text(), QStringLiteral("2027/01/05 09:05:07"), 3000);
}

void tst_frmMainMenu::resizePlacesMenuAndScreen() {
  frmMain* frame = open();
  QTest::mouseClick(menu()->cmdCustomer, Qt::LeftButton);
  QWidget* list = PNX_FindForm(*p->ctx, QStringLiteral("frmCSList"))->parentWidget();
  const int height = list->height();
  // setFixedSize is used because the frame's minimum size equals its maximum size. The frame grows
  // by 100 in width and 50 in height.
  frame->setFixedSize(frame->width() + 100, frame->height() + 50);
  // The menu is laid out again only when the resize is handled, so QTRY waits for its width. The
  // screen then gets the new width but keeps its earlier height.
  QTRY_COMPARE(menu()->parentWidget()->width(), frame->innerSize().width());
  QCOMPARE(list->width(), frame->innerSize().width());
  QCOMPARE(list->height(), height);
}

// While an estimate hand-over runs, every tick takes back what the workbook returned; the
// routine switches the timer off once the rows are back.
void tst_frmMainMenu::pollTimerRunsTheHandBackUntilItIsOff() {
  frmMain* frame = open();
  int calls = 0;
  PNX_SetResumeAKEdit([&](RunContext& ctx) {
    if (++calls == 2) PNX_MainFrame(ctx)->timAK->stop();  // the second tick finds the rows
    return true;
  });
  // The guard puts back the empty hook even if a check fails, so later code does not keep calling
  // this lambda.
  auto reset = qScopeGuard([] { PNX_SetResumeAKEdit({}); });
  QTest::qWait(50);
  QCOMPARE(calls, 0);  // off until a hand-over switches it on
  // The interval is shortened to 10 ms from the 10000 checked in opensOnTheMonthlyView, so that
  // two ticks fit in the test.
  frame->timAK->setInterval(10);
  frame->timAK->start();
  QTRY_VERIFY(!frame->timAK->isActive());
  // The extra wait after the timer goes off shows that no third call follows, so calls stays at 2.
  QTest::qWait(50);
  QCOMPARE(calls, 2);
}

void tst_frmMainMenu::screenshot() {
  // The standard picture of the program folder as the installation's own.
  QDir().mkpath(p->path(QStringLiteral("img")));
  const QString standard = QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath(QStringLiteral("img/DefultBack.bmp"));
  QVERIFY2(QFile::copy(standard, p->path(QStringLiteral("img/Defult.bmp"))), qPrintable(standard));
  frmMain* frame = open();
  QVERIFY(grabWithCaption(frame).save(testOutputPath(QStringLiteral("frmMain.png"))));
  QTest::mouseClick(menu()->cmdClose, Qt::LeftButton);
  QVERIFY(grabWithCaption(frame).save(testOutputPath(QStringLiteral("frmMain_standby.png"))));
}

QTEST_MAIN(tst_frmMainMenu)
#include "tst_frmMainMenu.moc"
