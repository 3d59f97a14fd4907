#pragma once

#include <QMainWindow>
#include <functional>

class MenuForm;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class RunContext;

// The main frame: the one top-level window of a logged-in user. Its children are the bar of
// the current menu and the working screen opened from it (see core/ScreenManagement.h). It
// opens on the normal menu; closing it logs the user off and brings back the login dialog.
class frmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit frmMain(RunContext& ctx);
  ~frmMain() override;

  RunContext& context() { return m_ctx; }
  QMdiArea* mdiArea() const { return m_mdi; }
  // The inside area that menus and screens share.
  QSize innerSize() const;

  // Makes form a child window of the frame, last in load order. The frame takes it over: it
  // is closed by PNX_FormClose or by itself, and deleted after it closed.
  QMdiSubWindow* addForm(QWidget* form);
  // Opens the menu of a kind (MenuKind) across the top and runs its load and first
  // activation; nullptr when that menu is not available (or its kind is 0).
  MenuForm* showMenu(int kind);
  // The loaded menu, or nullptr.
  MenuForm* currentMenu() const;
  // Opens a registered working screen below the current menu, or brings the loaded one of that
  // name forward (shown again if it was hidden); nullptr when none is registered.
  QWidget* showScreen(const QString& formName);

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
// The routine the frame's timAK runs: the estimates area gives its PNX_ResumeAKEdit_Excel once,
// before the login dialog is shown (core cannot call that area directly).
//   PNX_SetResumeAKEdit([](RunContext& ctx) { return PNX_ResumeAKEdit_Excel(ctx); });
void PNX_SetResumeAKEdit(std::function<bool(RunContext&)> routine);
// Makes a window movable and minimisable but neither sizable nor maximisable.
void PNX_FixWindow(QWidget* window);
