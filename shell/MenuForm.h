#pragma once

#include <QWidget>
#include <memory>

class ExclusiveLock;
class QAbstractButton;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class RunContext;

// What the three menus (frmMainMenu, frmManageMenu, frmAnalyzeMenu) share: a bar laid across
// the top of the main frame with the banner, the large screen buttons, 閉じる (back to the
// standby picture), ﾛｸﾞｵﾌ, the clock (lblNow, every 500 ms) and the switch buttons
// cmdMenu_Normal / cmdMenu_Manage / cmdMenu_Analyze, and the right-button pop-up mnuPUOption
// (色設定, ヘルプ with the three manuals, バージョン情報).
//
// A menu is a subclass that adds its buttons in its constructor and ends it with finishBar():
//
//   frmAnalyzeMenu::frmAnalyzeMenu(RunContext& ctx, QWidget* parent)
//       : MenuForm(ctx, MenuKind::Analyze, QStringLiteral("frmAnalyzeMenu"),
//                  QStringLiteral("分析メニュー"), QStringLiteral("分析メニュー画面"), parent) {
//     cmdPlan = addScreenButton("cmdPlan", QStringLiteral("計画"), QStringLiteral("営業計画画面表示"),
//                               QStringLiteral("営業計画"), QStringLiteral("frmAZPlan"));
//     ...
//     finishBar();
//   }
//   void frmAnalyzeMenu::onFirstActivation() { showStandby(); cmdPlan->setFocus(); }
//
// The base does the rest:
// - Form_Load (run by the main frame once the menu is its child): logs "<logName> LOAD", sets
//   the clock, lays the menu across the top, enables cmdMenu_Manage exactly for administrators
//   (on the other menus), runs onLoad(), sets the ready flag. Form_Activate runs
//   onFirstActivation() once, right after the load.
// - A screen button runs the button pattern (openScreen): re-entry guard (ready flag),
//   hourglass, the log line ("月報画面表示"), the main caption with the subtitle, buttons off,
//   remembering the selection (not on the management menu), the screen opened by its form
//   name through shell/FormRegistry.h (placed below this menu), buttons on, every other screen
//   closed, the screen in front. A button whose screen is not registered stays disabled.
// - 閉じる, ﾛｸﾞｵﾌ and the switch buttons. Switching to the management menu first takes the
//   whole-screen lock of screen 200 and stays put when it is refused; the target menu is made
//   by the main frame (MainFrame::showMenu; the two other menus are registered by form name in
//   PNX_RegisterCoreForms).
// - The close request runs onUnload(), releases the lock the menu was opened under (the
//   management menu's, handed over by the switch: holdLock), then logs "<logName> UNLOAD".
// - 色設定 opens the form registered as "frmColor" modally, with this menu in its "ParentForm"
//   property; the dialog sets Result (setResult(true)) after a change, and the menu then redraws
//   the open screen (PNX_RefreshOpenList).
// The management menu's 様式設定 goes after 色設定: mnuPUOption->insertAction(
// mnuPUOptionHelp->menuAction(), action), its handler calling openScreen(cmdBunrui, ...).
class MenuForm : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Result READ Result WRITE setResult)
 public:
  // kind: MenuKind of shell/ScreenManagement.h; formName the objectName ("frmAnalyzeMenu");
  // caption the window caption ("分析メニュー"); logName the name in the log ("分析メニュー画面").
  MenuForm(RunContext& ctx, int kind, const QString& formName, const QString& caption, const QString& logName,
           QWidget* parent = nullptr);
  ~MenuForm() override;

  int menuKind() const { return m_kind; }
  // Set by the colour settings dialog after it saved or reset the colours.
  bool Result() const { return m_result; }
  void setResult(bool value) { m_result = value; }
  // False while a button is being handled.
  bool isReady() const { return m_ready; }

  void Form_Load();
  void Form_Activate();

  // Lays the menu at the top left of the frame's inside area across its width; height stays.
  void layAcrossTop();
  // Gives the standby picture this menu as its owner and shows it (loads it when needed);
  // with visible false it is only loaded, hidden.
  void showStandby(bool visible = true);
  // The button pattern: opens the screen registered as formName (or brings the open one
  // forward), logging logText and setting the caption subtitle. `clicked` is the button that
  // stays as it is while the others are switched off and on.
  void openScreen(QAbstractButton* clicked, const QString& logText, const QString& subtitle, const QString& formName);
  // Keeps the lock the menu was opened under until the menu closes or goes.
  void holdLock(std::unique_ptr<ExclusiveLock> lock);

  QLabel* picBunner;
  QLabel* lblNow;
  QTimer* timMain;
  QPushButton* cmdClose = nullptr;
  QPushButton* cmdEnd = nullptr;
  QPushButton* cmdMenu_Normal = nullptr;
  QPushButton* cmdMenu_Manage = nullptr;
  QPushButton* cmdMenu_Analyze = nullptr;
  QMenu* mnuPUOption;
  QAction* mnuPUOptionSetting;
  QMenu* mnuPUOptionHelp;
  QAction* mnuPUOptionHUsually;
  QAction* mnuPUOptionHAnalysis;
  QAction* mnuPUOptionManagement;
  QAction* mnuPUOptionVersion;

 protected:
  // A large screen button, next in the row, wired to the button pattern.
  QPushButton* addScreenButton(const char* name, const QString& caption, const QString& logText,
                               const QString& subtitle, const QString& formName);
  // A large button, next in the row, whose click the menu handles itself.
  QPushButton* addCommandButton(const char* name, const QString& caption);
  // Adds 閉じる, ﾛｸﾞｵﾌ, the clock and the switch buttons after the screen buttons.
  void finishBar();

  virtual void onLoad() {}
  virtual void onFirstActivation() {}
  virtual void onUnload() {}

  void closeEvent(QCloseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

  RunContext& m_ctx;

 private:
  void timMain_Timer();
  void cmdClose_Click();
  void cmdEnd_Click();
  void switchMenu(int targetKind);
  void mnuPUOptionSetting_Click();
  void helpFileOpen(int kind);
  void mnuPUOptionVersion_Click();

  int m_kind;
  QString m_logName;
  QHBoxLayout* m_buttons;
  bool m_ready = false;
  bool m_activated = false;
  bool m_result = false;
  bool m_unloaded = false;
  std::unique_ptr<ExclusiveLock> m_lock;
};
