#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ShellStandIns.h"
#include "TestProgram.h"
#include "core/Colors.h"
#include "platform/grid/SpreadGrid.h"
#include "pnx_version.h"
#include "shell/frmAnalyzeMenu.h"
#include "shell/frmHTList.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"
#include "shell/frmManageMenu.h"
#include "shell/frmSupport.h"

// The management and analysis menus on the shared menu pattern, in the main frame, with
// stand-ins for the screens of later areas.
class tst_frmManageMenu : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void menusAreRegistered();
  void everyWayOutReleasesTheLock_data();
  void everyWayOutReleasesTheLock();
  void refusedLockStaysOnTheMenu();
  void forcedLockTakesOverTheMenu();
  void userWithoutFlagIsSentBack();
  void switchingMenusClosesEveryScreen();
  void manageButtons();
  void analyzeMenuOpensOnTheStandbyPicture();
  void maintenanceClosesScreensAndOpensTheDialog();
  void maintenanceOpensTheLockList();
  void screenshots();

 private:
  frmMain* open(int tnno = 1);
  template <typename T>
  T* form(const char* name) {
    return qobject_cast<T*>(PNX_FindForm(*p->ctx, QLatin1String(name)));
  }
  QStringList workingScreens();
  // Counts every T_HAITA row held by user 1, whatever screen it is for; most tests expect 0 after
  // leaving the management menu and 1 while inside it.
  int myLocks() { return p->ctx->db().scalar("SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO=1").toInt(); }
  QStringList log() { return untimed(p->logLines()); }
  std::unique_ptr<TestProgram> p;
};

static QString caption(const QString& subtitle) {
  // Builds the same expected title as in tst_frmMainMenu: the fixed name, an optional 【subtitle】,
  // then " Ver." and the version.
  QString c = "カルドナ";
  if (!subtitle.isEmpty()) c += " 【" + subtitle + "】";
  return c + " Ver." + QStringLiteral(PNX_VERSION_STRING);
}

void tst_frmManageMenu::initTestCase() {
  PNX_RegisterCoreForms();
  registerStandInScreens();
}

void tst_frmManageMenu::init() {
  p = std::make_unique<TestProgram>();
  Db& db = p->connect();
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (2, '山田 太郎', 1, 'YAMADA', 0, 0)");
  // TNNO 3 has ADMIN_FLG 1. The lock tests use it as the other administrator who already holds the
  // management menu.
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (3, '佐藤 花子', 1, 'SATO', 1, 0)");
  QDir().mkpath(p->path("ssf"));
  // The layout file for frmHTList is copied into the test folder; maintenanceOpensTheLockList
  // opens that screen.
  QFile::copy(QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath("ssf/frmHTList.json"), p->path("ssf/frmHTList.json"));
}

void tst_frmManageMenu::cleanup() {
  closeShellWindows();
  p.reset();
}

frmMain* tst_frmManageMenu::open(int tnno) {
  p->loginAs(tnno);
  // Loads the colours into the context before the frame opens; tst_frmMainMenu opens the frame
  // without this step.
  PNX_LoadColors(*p->ctx);
  return PNX_OpenMainFrame(*p->ctx);
}

QStringList tst_frmManageMenu::workingScreens() {
  QStringList names;
  for (QWidget* f : PNX_LoadedForms(*p->ctx)) {
    const QString n = f->objectName();
    if (!n.endsWith(QLatin1String("Menu")) && n != QLatin1String("frmDefult")) names << n;
  }
  return names;
}

void tst_frmManageMenu::menusAreRegistered() {
  for (const char* name : {"frmManageMenu", "frmAnalyzeMenu", "frmHTList"}) QVERIFY2(PNX_FormRegistered(name), name);
}

void tst_frmManageMenu::everyWayOutReleasesTheLock_data() {
  QTest::addColumn<QString>("way");
  QTest::newRow("通常") << "normal";
  QTest::newRow("分析") << "analyze";
  QTest::newRow("ﾛｸﾞｵﾌ") << "logoff";
  QTest::newRow("frame closed") << "frame";
}

void tst_frmManageMenu::everyWayOutReleasesTheLock() {
  QFETCH(QString, way);
  frmMain* frame = open();
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Manage, Qt::LeftButton);
  auto* manage = form<frmManageMenu>("frmManageMenu");
  QVERIFY(manage);
  // Entering the menu adds exactly one row for user 1. The menu opens without a working screen and
  // with an empty subtitle.
  QCOMPARE(p->ctx->db().scalar("SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO=1 AND WRTNNO=-1 AND DISPNO=200").toInt(), 1);
  QVERIFY(workingScreens().isEmpty());
  QVERIFY(form<QWidget>("frmDefult")->isVisible());  // it opens on the standby picture
  QCOMPARE(frame->windowTitle(), caption(QString()));

  // Each data row takes exactly one of these four exits; the checks after them are the same for
  // every exit.
  if (way == "normal") QTest::mouseClick(manage->cmdMenu_Normal, Qt::LeftButton);
  if (way == "analyze") QTest::mouseClick(manage->cmdMenu_Analyze, Qt::LeftButton);
  if (way == "logoff") QTest::mouseClick(manage->cmdEnd, Qt::LeftButton);
  if (way == "frame") frame->close();
  // Every exit, including log-off and closing the frame, removes the lock row. The run keeps
  // going, because the login dialog comes back.
  QCOMPARE(myLocks(), 0);
  const QStringList lines = log();
  QVERIFY(lines.contains("管理メニュー画面 LOAD"));
  QVERIFY(lines.indexOf("管理メニュー画面 LOAD") < lines.indexOf("管理メニュー画面 UNLOAD"));
  QVERIFY(!p->run.ended());
}

void tst_frmManageMenu::refusedLockStaysOnTheMenu() {
  open();
  // Another administrator is in the management menu, through a connection of their own.
  auto other = p->otherConnection();
  other->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (3, -1, 200)");
  // From the analysis menu, with a screen open.
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Analyze, Qt::LeftButton);
  auto* analyze = form<frmAnalyzeMenu>("frmAnalyzeMenu");
  QTest::mouseClick(analyze->cmdPlan, Qt::LeftButton);
  QCOMPARE(workingScreens(), QStringList{"frmAZPlan"});

  // The lock holder is named, and then the user is asked whether to force the lock. Here no answer
  // is given, while forcedLockTakesOverTheMenu passes 6 and forces it.
  p->presenter.expect("ログインユーザ【SATO】は他画面を排他しています。").expect("強制的に排他解除しますか？");
  QTest::mouseClick(analyze->cmdMenu_Manage, Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  // After the refusal the same analysis menu and its open screen stay. User 1 has no row, and the
  // other user's row is still there.
  QCOMPARE(form<frmAnalyzeMenu>("frmAnalyzeMenu"), analyze);
  QVERIFY(!form<frmManageMenu>("frmManageMenu"));
  QCOMPARE(workingScreens(), QStringList{"frmAZPlan"});
  QCOMPARE(myLocks(), 0);
  QCOMPARE(other->scalar("SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO=3").toInt(), 1);
}

void tst_frmManageMenu::forcedLockTakesOverTheMenu() {
  open();
  auto other = p->otherConnection();
  other->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (3, -1, 200)");
  // A second row for the same user on another screen. Forcing must remove both of that user's
  // rows, not only the menu's.
  other->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (3, 3, 102)");
  p->presenter.expect("ログインユーザ【SATO】は他画面を排他しています。").expect("強制的に排他解除しますか？", 6);
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Manage, Qt::LeftButton);
  QVERIFY(form<frmManageMenu>("frmManageMenu"));
  QCOMPARE(other->scalar("SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO=3").toInt(), 0);
  QCOMPARE(myLocks(), 1);
}

// The switch is off for such a user; should it be reached anyway, the lock of the menu is
// refused, and the menu itself refuses when it is opened by another way.
void tst_frmManageMenu::userWithoutFlagIsSentBack() {
  frmMain* frame = open(2);
  auto* normal = form<frmMainMenu>("frmMainMenu");
  QVERIFY(!normal->cmdMenu_Manage->isEnabled());
  // The button is turned on by hand so that its click handler runs; the handler itself must
  // refuse, leave the normal menu as it was, and write no T_HAITA row.
  normal->cmdMenu_Manage->setEnabled(true);
  p->presenter.expect("管理者権限がないため実行できません。");
  normal->cmdMenu_Manage->click();
  QCOMPARE(form<frmMainMenu>("frmMainMenu"), normal);
  QCOMPARE(workingScreens(), QStringList{"frmReport_M"});
  QCOMPARE(p->ctx->db().scalar("SELECT COUNT(*) FROM T_HAITA").toInt(), 0);

  p->presenter.expect("管理者権限がないため実行できません。");
  // Closes the menu and then asks the frame for the management menu directly, without using any
  // button. The menu itself has to refuse and bring the normal menu back.
  PNX_FormClose(*p->ctx, MenuKind::None, false, QString());
  frame->showMenu(MenuKind::Manage);
  // The normal menu comes back only after showMenu has returned, so the test polls for it.
  QTRY_VERIFY(form<frmMainMenu>("frmMainMenu"));
  QVERIFY(!form<frmManageMenu>("frmManageMenu"));
  QVERIFY(!form<frmMainMenu>("frmMainMenu")->cmdMenu_Manage->isEnabled());
  QCOMPARE(p->presenter.pending(), 0);
}

void tst_frmManageMenu::switchingMenusClosesEveryScreen() {
  frmMain* frame = open();
  QCOMPARE(workingScreens(), QStringList{"frmReport_M"});
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Analyze, Qt::LeftButton);
  QVERIFY(workingScreens().isEmpty());
  QCOMPARE(frame->windowTitle(), caption(QString()));
  QTest::mouseClick(form<frmAnalyzeMenu>("frmAnalyzeMenu")->cmdPlan, Qt::LeftButton);
  QCOMPARE(workingScreens(), QStringList{"frmAZPlan"});
  QTest::mouseClick(form<frmAnalyzeMenu>("frmAnalyzeMenu")->cmdMenu_Manage, Qt::LeftButton);
  QVERIFY(workingScreens().isEmpty());
  QTest::mouseClick(form<frmManageMenu>("frmManageMenu")->cmdOffice, Qt::LeftButton);
  QCOMPARE(workingScreens(), QStringList{"frmBSList"});
  QTest::mouseClick(form<frmManageMenu>("frmManageMenu")->cmdMenu_Normal, Qt::LeftButton);
  // After a screen has been opened in each menu, every switch has closed it. The normal menu opens
  // on its monthly screen again.
  QCOMPARE(workingScreens(), QStringList{"frmReport_M"});  // the normal menu opens on it
  // Exactly one menu at a time.
  QStringList menus;
  for (QWidget* f : PNX_LoadedForms(*p->ctx))
    if (f->objectName().endsWith("Menu")) menus << f->objectName();
  QCOMPARE(menus, QStringList{"frmMainMenu"});
  const QStringList lines = log();
  QVERIFY(lines.contains("営業計画 UNLOAD"));
  QVERIFY(lines.contains("事業所一覧 UNLOAD"));
  QVERIFY(lines.contains("分析メニュー画面 UNLOAD"));
}

void tst_frmManageMenu::manageButtons() {
  frmMain* frame = open();
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Manage, Qt::LeftButton);
  auto* manage = form<frmManageMenu>("frmManageMenu");
  // In the management menu cmdCSTanto is hidden and the menu's own switch is off.
  QVERIFY(!manage->cmdCSTanto->isVisible());
  QVERIFY(!manage->cmdMenu_Manage->isEnabled());
  QVERIFY(manage->cmdMenu_Normal->isEnabled());
  QVERIFY(manage->cmdMenu_Analyze->isEnabled());
  QVERIFY(manage->cmdMaintenance->isEnabled());
  // A button opens its screen once the later area registers it; until then it stays off.
  QVERIFY(manage->cmdOffice->isEnabled());
  for (QPushButton* b : {manage->cmdBumon, manage->cmdTanto, manage->cmdBunruiCategory, manage->cmdBunrui,
                         manage->cmdHoliday, manage->cmdCSV})
    QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
  // The screenName property names the screen a button opens; it is already set on buttons that are
  // still off.
  QCOMPARE(manage->cmdCSV->property("screenName").toString(), QString("frmCSV"));
  QCOMPARE(manage->cmdBunrui->property("screenName").toString(), QString("frmDVList"));

  QTest::mouseClick(manage->cmdOffice, Qt::LeftButton);
  QCOMPARE(frame->windowTitle(), caption("事業所一覧"));
  QCOMPARE(workingScreens(), QStringList{"frmBSList"});
  QCOMPARE(log().last(), QString("事業所一覧 LOAD"));
  QVERIFY(log().contains("事業所一覧画面表示"));

  // 様式設定 follows 色設定 in the pop-up and opens the notes-template list.
  const QList<QAction*> actions = manage->mnuPUOption->actions();
  // 様式設定 sits right after 色設定 in the pop-up's action list.
  QCOMPARE(actions.indexOf(manage->mnuPUOptionSetting_Format), actions.indexOf(manage->mnuPUOptionSetting) + 1);
  manage->mnuPUOptionSetting_Format->trigger();
  QCOMPARE(workingScreens(), QStringList{"frmFTList"});
  QCOMPARE(frame->windowTitle(), caption("様式一覧"));
  QVERIFY(log().contains("様式一覧画面表示"));
  QVERIFY(!manage->cmdBunrui->isEnabled());  // its screen is not built yet
}

void tst_frmManageMenu::analyzeMenuOpensOnTheStandbyPicture() {
  frmMain* frame = open();
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Analyze, Qt::LeftButton);
  auto* analyze = form<frmAnalyzeMenu>("frmAnalyzeMenu");
  QVERIFY(analyze);
  QCOMPARE(analyze->windowTitle(), QString("分析メニュー"));
  QVERIFY(workingScreens().isEmpty());
  QVERIFY(form<QWidget>("frmDefult")->isVisible());
  QCOMPARE(frame->windowTitle(), caption(QString()));
  QVERIFY(!analyze->cmdMenu_Analyze->isEnabled());
  QVERIFY(analyze->cmdMenu_Manage->isEnabled());
  QVERIFY(analyze->cmdPlan->isEnabled());
  for (QPushButton* b : {analyze->cmdProgress, analyze->cmdGraph, analyze->cmdList}) QVERIFY(!b->isEnabled());
  QCOMPARE(analyze->cmdGraph->property("screenName").toString(), QString("frmAZCircle"));
  QVERIFY(log().contains("分析メニュー画面 LOAD"));
  QTest::mouseClick(analyze->cmdPlan, Qt::LeftButton);
  QCOMPARE(frame->windowTitle(), caption("営業計画"));
  QVERIFY(log().contains("営業計画画面表示"));

  // A user without the flag cannot reach the management menu from here either.
  QTest::mouseClick(analyze->cmdEnd, Qt::LeftButton);
  // Closes the windows left after the log-off click, so that a new login as TNNO 2 can open its
  // own frame.
  closeShellWindows();
  open(2);
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Analyze, Qt::LeftButton);
  analyze = form<frmAnalyzeMenu>("frmAnalyzeMenu");
  QVERIFY(!analyze->cmdMenu_Manage->isEnabled());
  // Opening a screen turns the buttons back on, but the management switch still stays off for this
  // user.
  QTest::mouseClick(analyze->cmdPlan, Qt::LeftButton);
  QVERIFY(!analyze->cmdMenu_Manage->isEnabled());
}

void tst_frmManageMenu::maintenanceClosesScreensAndOpensTheDialog() {
  frmMain* frame = open();
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Manage, Qt::LeftButton);
  auto* manage = form<frmManageMenu>("frmManageMenu");
  QTest::mouseClick(manage->cmdOffice, Qt::LeftButton);
  QString titleDuring;
  QStringList screensDuring;
  bool othersOff = false;
  // The callback runs while frmSupport is open as a modal dialog. It records the title, the
  // working screens and whether the other buttons are off, and then cancels.
  p->dialogs.expectDialog([&](QDialog& d) {
    titleDuring = frame->windowTitle();
    screensDuring = workingScreens();
    othersOff = !manage->cmdOffice->isEnabled() && !manage->cmdMenu_Normal->isEnabled();
    d.findChild<QPushButton*>("cmdCancel")->click();
  });
  QTest::mouseClick(manage->cmdMaintenance, Qt::LeftButton);
  QCOMPARE(p->dialogs.dialogsShown, QStringList{"frmSupport"});
  QCOMPARE(titleDuring, caption("保守"));
  QVERIFY(screensDuring.isEmpty());
  QVERIFY(othersOff);
  // After the dialog is cancelled, the subtitle is empty and the buttons are on again; the standby
  // picture is still loaded.
  QCOMPARE(frame->windowTitle(), caption(QString()));
  QVERIFY(manage->cmdOffice->isEnabled());
  QVERIFY(manage->cmdMenu_Normal->isEnabled());
  QVERIFY(form<QWidget>("frmDefult"));
  const QStringList lines = log();
  // The office screen unloads before the maintenance line is logged, and that line comes before
  // the dialog loads.
  QVERIFY(lines.indexOf("事業所一覧 UNLOAD") < lines.indexOf("保守画面表示"));
  QVERIFY(lines.indexOf("保守画面表示") < lines.indexOf("保守画面 LOAD"));
  QVERIFY(lines.contains("保守画面 UNLOAD"));
}

void tst_frmManageMenu::maintenanceOpensTheLockList() {
  frmMain* frame = open();
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Manage, Qt::LeftButton);
  auto* manage = form<frmManageMenu>("frmManageMenu");
  p->dialogs.expectDialog([&](QDialog& d) {
    // Choosing the first process and running it opens frmHTList as a working screen of the frame.
    d.findChild<QRadioButton*>("optProcess0")->setChecked(true);
    d.findChild<QPushButton*>("cmdExeute")->click();
  });
  QTest::mouseClick(manage->cmdMaintenance, Qt::LeftButton);
  auto* list = form<frmHTList>("frmHTList");
  QVERIFY(list);
  QVERIFY(list->isVisible());
  QCOMPARE(frame->windowTitle(), caption("排他一覧"));
  QCOMPARE(list->spdList->maxRows(), 1);  // this user's own lock of the management menu
  // Column 4 of row 1 names the locked screen: the management menu that this user's one lock row
  // stands for.
  QCOMPARE(list->spdList->text(4, 1), QString("管理メニュー"));
  QVERIFY(log().contains("保守-排他解除画面 LOAD"));
  QVERIFY(grabWithCaption(frame).save(testOutputPath("frmHTList_in_frame.png")));

  // Like any screen of the menu it closes with the next one.
  QTest::mouseClick(manage->cmdOffice, Qt::LeftButton);
  QCOMPARE(workingScreens(), QStringList{"frmBSList"});
  QVERIFY(log().contains("保守-排他解除画面 UNLOAD"));
}

void tst_frmManageMenu::screenshots() {
  QDir().mkpath(p->path("img"));
  // The standby picture comes from the program folder, as in the other test's screenshot. One
  // image shows the management menu and one the analysis menu.
  QFile::copy(QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath("img/DefultBack.bmp"), p->path("img/Defult.bmp"));
  frmMain* frame = open();
  QTest::mouseClick(form<frmMainMenu>("frmMainMenu")->cmdMenu_Manage, Qt::LeftButton);
  QVERIFY(grabWithCaption(frame).save(testOutputPath("frmManageMenu.png")));
  QTest::mouseClick(form<frmManageMenu>("frmManageMenu")->cmdMenu_Analyze, Qt::LeftButton);
  QVERIFY(grabWithCaption(frame).save(testOutputPath("frmAnalyzeMenu.png")));
}

QTEST_MAIN(tst_frmManageMenu)
#include "tst_frmManageMenu.moc"
