#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "ShellStandIns.h"
#include "TestProgram.h"
#include "pnx_version.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"

// The screen management routines on a main frame holding menus and stand-in screens.
class tst_ScreenManagement : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void mainCaption_data();
  void mainCaption();
  void formClose_data();
  void formClose();
  void formCloseLeavesAScreenThatRefusesToClose();
  void aScreenThatClosesItselfTakesItsWindow();
  void formResize();
  void menuButtonSet_data();
  void menuButtonSet();
  void refreshOpenList();
  void mainEnable();

 private:
  QWidget* add(QWidget* form, bool visible = true);
  QStringList loaded();
  std::unique_ptr<TestProgram> p;
  frmMain* frame = nullptr;
};

void tst_ScreenManagement::initTestCase() {
  PNX_RegisterCoreForms();
  registerStandInScreens();
  registerStandInMenus();
}

// Staff 2 is inserted with ADMIN_FLG 0 as the non-administrator used by menuButtonSet; the frame
// is opened after the login, so it is built for staff 1.
void tst_ScreenManagement::init() {
  p = std::make_unique<TestProgram>();
  p->connect();
  p->ctx->db().execute(QStringLiteral("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) "
                                      "VALUES (2, '山田 太郎', 1, 'YAMADA', 0, 0)"));
  p->loginAs(1);
  frame = PNX_OpenMainFrame(*p->ctx);
}

// The shell windows are closed while the context they were built with still exists; only then is
// the program released.
void tst_ScreenManagement::cleanup() {
  closeShellWindows();
  frame = nullptr;
  p.reset();
}

// Returns the form, not its subwindow; with visible false the subwindow stays unshown, which
// refreshOpenList uses to show that a hidden screen is still redrawn.
QWidget* tst_ScreenManagement::add(QWidget* form, bool visible) {
  QMdiSubWindow* w = frame->addForm(form);
  if (visible) w->show();
  return form;
}

// Keeps the order PNX_LoadedForms gives, so formClose can compare against lists written in load
// order.
QStringList tst_ScreenManagement::loaded() {
  QStringList names;
  for (QWidget* f : PNX_LoadedForms(*p->ctx)) names << f->objectName();
  return names;
}

void tst_ScreenManagement::mainCaption_data() {
  QTest::addColumn<QString>("subtitle");
  QTest::addColumn<QString>("caption");
  // Every expected caption ends in this version suffix.
  const QString ver = QStringLiteral(" Ver.") + QStringLiteral(PNX_VERSION_STRING);
  QTest::newRow("subtitle") << QStringLiteral("月報") << QStringLiteral("カルドナ 【月報】") + ver;
  QTest::newRow("none") << QString() << QStringLiteral("カルドナ") + ver;
  // A subtitle of blanks only gives the same caption as none, while the next row shows that a
  // leading blank before text is kept inside 【】.
  QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("カルドナ") + ver;
  QTest::newRow("leading blank kept") << QStringLiteral(" 週報") << QStringLiteral("カルドナ 【 週報】") + ver;
}

void tst_ScreenManagement::mainCaption() {
  QFETCH(QString, subtitle);
  QFETCH(QString, caption);
  QCOMPARE(PNX_SetMainCaption(*p->ctx, subtitle), caption);
}

void tst_ScreenManagement::formClose_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("unload");
  QTest::addColumn<QString>("keep");
  QTest::addColumn<QStringList>("left");
  QTest::addColumn<QStringList>("hidden");
  QTest::addColumn<QStringList>("unloaded");
  // Loaded in this order: frmMainMenu, frmDefult (hidden), frmReport_M, frmManageMenu,
  // frmAnalyzeMenu, frmReport_W, frmCSList.
  QTest::newRow("kind 0 always unloads") << 0 << false << QStringLiteral("frmReport_W") << QStringList{"frmReport_W"}
                                         << QStringList{}
                                         << QStringList{"メインメニュー画面 UNLOAD", "月報 UNLOAD", "管理メニュー画面 UNLOAD",
                                                        "分析メニュー画面 UNLOAD", "顧客一覧 UNLOAD"};
  // Kind 1 with unloading keeps its own menu frmMainMenu, the hidden frmDefult and the kept
  // frmReport_W; each other form is unloaded and logs one UNLOAD line.
  QTest::newRow("kind 1 keeps its menu and the standby picture")
      << 1 << true << QStringLiteral("frmReport_W") << QStringList{"frmMainMenu", "frmDefult", "frmReport_W"}
      << QStringList{"frmDefult"}
      << QStringList{"月報 UNLOAD", "管理メニュー画面 UNLOAD", "分析メニュー画面 UNLOAD", "顧客一覧 UNLOAD"};
  // Kind 2 without unloading still unloads the main and analysis menus; frmManageMenu and the kept
  // frmReport_W stay shown, the rest stay loaded but hidden.
  QTest::newRow("kind 2 without unloading hides the screens")
      << 2 << false << QStringLiteral("frmReport_W")
      << QStringList{"frmDefult", "frmReport_M", "frmManageMenu", "frmReport_W", "frmCSList"}
      << QStringList{"frmDefult", "frmReport_M", "frmCSList"}
      << QStringList{"メインメニュー画面 UNLOAD", "分析メニュー画面 UNLOAD"};
  // With an empty keep, frmReport_W is unloaded too ("週報 UNLOAD"), and kind 3 keeps only
  // frmAnalyzeMenu beside the standby picture.
  QTest::newRow("kind 3 with nothing kept") << 3 << true << QString() << QStringList{"frmDefult", "frmAnalyzeMenu"}
                                            << QStringList{"frmDefult"}
                                            << QStringList{"メインメニュー画面 UNLOAD", "月報 UNLOAD", "管理メニュー画面 UNLOAD",
                                                           "週報 UNLOAD", "顧客一覧 UNLOAD"};
}

void tst_ScreenManagement::formClose() {
  QFETCH(int, kind);
  QFETCH(bool, unload);
  QFETCH(QString, keep);
  QFETCH(QStringList, left);
  QFETCH(QStringList, hidden);
  QFETCH(QStringList, unloaded);
  add(new StandInMenu(*p->ctx, MenuKind::Manage));
  add(new StandInMenu(*p->ctx, MenuKind::Analyze));
  add(new StandInScreen(*p->ctx, QStringLiteral("frmReport_W"), QStringLiteral("週報")));
  add(new StandInScreen(*p->ctx, QStringLiteral("frmCSList"), QStringLiteral("顧客一覧")));
  // Marks the log so that only lines written by PNX_FormClose are compared.
  const int before = p->logLines().size();

  PNX_FormClose(*p->ctx, kind, unload, keep);
  QCOMPARE(loaded(), left);
  QStringList invisible;
  for (QWidget* f : PNX_LoadedForms(*p->ctx))
    if (!f->isVisible()) invisible << f->objectName();
  QCOMPARE(invisible, hidden);
  QCOMPARE(untimed(p->logLines().mid(before)), unloaded);
  // Closed subwindows are deleted later; flushing the deferred deletes lets the subwindow count
  // match the forms left.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(frame->mdiArea()->subWindowList().size(), left.size());
}

void tst_ScreenManagement::formCloseLeavesAScreenThatRefusesToClose() {
  auto* month = qobject_cast<StandInScreen*>(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")));
  // A screen that refuses to close stays loaded and shown; the flag is cleared at the end so
  // cleanup can close it.
  month->refuseClose = true;
  PNX_FormClose(*p->ctx, MenuKind::Normal, true, QString());
  QCOMPARE(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")), month);
  QVERIFY(month->isVisible());
  month->refuseClose = false;
}

void tst_ScreenManagement::aScreenThatClosesItselfTakesItsWindow() {
  QWidget* month = PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M"));
  // QPointer turns null once the subwindow is deleted, which proves the form's own close takes its
  // window with it.
  QPointer<QWidget> window = month->parentWidget();
  month->close();
  QVERIFY(!PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!window);
  // Closing everything afterwards does not run its closing steps again.
  PNX_FormClose(*p->ctx, MenuKind::None, true, QString());
  // One UNLOAD line only: the closing steps ran at the form's own close, and PNX_FormClose no
  // longer finds it.
  QCOMPARE(untimed(p->logLines()).count(QStringLiteral("月報 UNLOAD")), 1);
}

void tst_ScreenManagement::formResize() {
  QWidget* menu = PNX_FindForm(*p->ctx, QStringLiteral("frmMainMenu"));
  QWidget* list = add(new StandInScreen(*p->ctx, QStringLiteral("frmCSList"), QStringLiteral("顧客一覧")));
  list->parentWidget()->setGeometry(30, 200, 300, 123);
  // From (30,200,300,123) the window moves to x 0, y the menu window's height, and takes the
  // frame's inner width while keeping height 123; with true it also fills the height left below
  // the menu.
  PNX_FormResize(*p->ctx, list, menu, false);
  const int top = menu->parentWidget()->height();
  QCOMPARE(list->parentWidget()->geometry(), QRect(0, top, frame->innerSize().width(), 123));
  PNX_FormResize(*p->ctx, list, menu, true);
  QCOMPARE(list->parentWidget()->geometry(), QRect(0, top, frame->innerSize().width(), frame->innerSize().height() - top));
}

void tst_ScreenManagement::menuButtonSet_data() {
  QTest::addColumn<int>("tnno");
  QTest::addColumn<int>("kind");
  QTest::newRow("normal, administrator") << 1 << 1;
  QTest::newRow("normal, user") << 2 << 1;
  QTest::newRow("analysis, administrator") << 1 << 3;
  QTest::newRow("analysis, user") << 2 << 3;
  QTest::newRow("management") << 1 << 2;
}

void tst_ScreenManagement::menuButtonSet() {
  QFETCH(int, tnno);
  QFETCH(int, kind);
  closeShellWindows();
  p->loginAs(tnno);
  frame = PNX_OpenMainFrame(*p->ctx);
  // The normal menu opens with the frame; for other kinds everything is closed and that kind's
  // menu is shown.
  if (kind != MenuKind::Normal) {
    PNX_FormClose(*p->ctx, MenuKind::None, true, QString());
    frame->showMenu(kind);
  }
  auto* menu = qobject_cast<MenuForm*>(PNX_FindForm(*p->ctx, PNX_MenuFormName(kind)));
  QVERIFY(menu);
  const bool admin = tnno == 1;
  // A menu's switch to its own kind is always off, and the management switch is on only for staff
  // 1, the administrator.
  const auto expectOwnSwitches = [&](bool on) {
    QCOMPARE(menu->cmdMenu_Normal->isEnabled(), kind != MenuKind::Normal && on);
    QCOMPARE(menu->cmdMenu_Analyze->isEnabled(), kind != MenuKind::Analyze && on);
    // Never on for a user without the administrator flag, nor on its own menu.
    QCOMPARE(menu->cmdMenu_Manage->isEnabled(), kind != MenuKind::Manage && admin && on);
  };
  expectOwnSwitches(true);
  // Two rounds check that switching off and on again returns to the same state each time.
  for (int round = 0; round < 2; ++round) {
    // While off, the passed button cmdClose stays enabled and cmdEnd is disabled along with the
    // menu switches.
    PNX_MenuButtonSet(*p->ctx, menu, false, menu->cmdClose);
    QVERIFY(menu->cmdClose->isEnabled());
    QVERIFY(!menu->cmdEnd->isEnabled());
    expectOwnSwitches(false);
    PNX_MenuButtonSet(*p->ctx, menu, true, menu->cmdClose);
    QVERIFY(menu->cmdEnd->isEnabled());
    expectOwnSwitches(true);
  }
}

void tst_ScreenManagement::refreshOpenList() {
  auto* month = qobject_cast<StandInScreen*>(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")));
  PNX_RefreshOpenList(*p->ctx);
  QCOMPARE(month->refreshCount, 1);
  // Only the one loaded last of those that redraw; the template list is passed by.
  auto* list = static_cast<StandInScreen*>(
      add(new StandInScreen(*p->ctx, QStringLiteral("frmCSList"), QStringLiteral("顧客一覧")), false));
  auto* templates = static_cast<StandInScreen*>(
      add(new StandInScreen(*p->ctx, QStringLiteral("frmFTList"), QStringLiteral("様式一覧"))));
  PNX_RefreshOpenList(*p->ctx);
  QCOMPARE(month->refreshCount, 1);
  QCOMPARE(list->refreshCount, 1);
  QCOMPARE(templates->refreshCount, 0);
  // After closing everything but frmFTList, a refresh still leaves the template list untouched.
  PNX_FormClose(*p->ctx, MenuKind::Normal, true, QStringLiteral("frmFTList"));
  PNX_RefreshOpenList(*p->ctx);
  QCOMPARE(templates->refreshCount, 0);
}

void tst_ScreenManagement::mainEnable() {
  PNX_MainEnable(*p->ctx, false);
  QVERIFY(!frame->isEnabled());
  // Disabling the main frame also disables the forms inside it.
  QVERIFY(!PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M"))->isEnabled());
  PNX_MainEnable(*p->ctx, true);
  QVERIFY(frame->isEnabled());
}

QTEST_MAIN(tst_ScreenManagement)
#include "tst_ScreenManagement.moc"
