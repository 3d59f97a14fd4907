#pragma once

#include <QMainWindow>

class MenuForm;
class QMdiArea;
class QMdiSubWindow;
class RunContext;

// What the menus, the standby picture, the dialogs and screen management ask of the main
// frame. The frame (frmMain, shell/frmMain.h) implements it and sits above all of them: they
// reach it through PNX_Frame, and a good login opens it through PNX_OpenFrame, never through
// its own header.
class MainFrame : public QMainWindow {
  Q_OBJECT
 public:
  using QMainWindow::QMainWindow;

  virtual RunContext& context() = 0;
  virtual QMdiArea* mdiArea() const = 0;
  // The inside area that menus and screens share.
  virtual QSize innerSize() const = 0;
  // Makes form a child window of the frame, last in load order (see frmMain::addForm).
  virtual QMdiSubWindow* addForm(QWidget* form) = 0;
  // Opens the menu of a kind (MenuKind) across the top; nullptr when it is not available.
  virtual MenuForm* showMenu(int kind) = 0;
  // The loaded menu, or nullptr.
  virtual MenuForm* currentMenu() const = 0;
  // Opens a registered working screen below the current menu, or brings the loaded one forward.
  virtual QWidget* showScreen(const QString& formName) = 0;

 protected:
  // The frame calls these when it opens and when it closes.
  void becomeTheRunsFrame();
  void leaveTheRun();
};

// The open main frame of the run, or nullptr.
MainFrame* PNX_Frame(RunContext& ctx);

// Opens the main frame after a good login, through the routine the frame gave
// (PNX_RegisterCoreForms, shell/frmMain.h, gives it); false when none was given.
bool PNX_OpenFrame(RunContext& ctx);
void PNX_SetFrameOpener(void (*opener)(RunContext& ctx));

// Makes a window movable and minimisable but neither sizable nor maximisable.
void PNX_FixWindow(QWidget* window);
