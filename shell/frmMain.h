#pragma once

#include <functional>

#include "shell/MainFrame.h"

class QTimer;

// The main frame: the one top-level window of a logged-in user. Its children are the bar of
// the current menu and the working screen opened from it (see shell/ScreenManagement.h). It
// opens on the normal menu; closing it logs the user off and brings back the login dialog.
class frmMain : public MainFrame {
  Q_OBJECT
 public:
  explicit frmMain(RunContext& ctx);
  ~frmMain() override;

  RunContext& context() override { return m_ctx; }
  QMdiArea* mdiArea() const override { return m_mdi; }
  // The inside area that menus and screens share.
  QSize innerSize() const override;

  // Makes form a child window of the frame, last in load order. The frame takes it over: it
  // is closed by PNX_FormClose or by itself, and deleted after it closed.
  QMdiSubWindow* addForm(QWidget* form) override;
  // Opens the menu of a kind (MenuKind) across the top and runs its load and first
  // activation; nullptr when that menu is not available (or its kind is 0).
  MenuForm* showMenu(int kind) override;
  // The loaded menu, or nullptr.
  MenuForm* currentMenu() const override;
  // Opens a registered working screen below the current menu, or brings the loaded one of that
  // name forward (shown again if it was hidden); nullptr when none is registered.
  QWidget* showScreen(const QString& formName) override;

  // Polls every 10 s for the estimate rows an Excel workbook hands back: off until the hand-over
  // switches it on; each tick runs the routine given to PNX_SetResumeAKEdit, which switches it
  // off once the rows are back.
  QTimer* timAK;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void timAK_Timer();

  RunContext& m_ctx;
  QMdiArea* m_mdi;
  bool m_firstResize = false;
  bool m_closing = false;
};

// The open main frame of the run, or nullptr.
frmMain* PNX_MainFrame(RunContext& ctx);
// Opens the main frame after a good login (which shows the normal menu).
frmMain* PNX_OpenMainFrame(RunContext& ctx);
// Registers the forms that the shell's own menus open by name (the management and analysis
// menus, the lock list, the colour settings) and PNX_OpenMainFrame as the frame a good login
// opens (shell/MainFrame.h); runs once per process. The frame calls it when it opens, the
// start-up before the login dialog; a test that logs in through the dialog calls it first.
void PNX_RegisterCoreForms();
// The routine the frame's timAK runs: the estimates area gives its PNX_ResumeAKEdit_Excel once,
// before the login dialog is shown (the shell cannot call that area directly).
//   PNX_SetResumeAKEdit([](RunContext& ctx) { return PNX_ResumeAKEdit_Excel(ctx); });
void PNX_SetResumeAKEdit(std::function<bool(RunContext&)> routine);
