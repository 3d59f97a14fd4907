#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QWidget;
class RunContext;

// Screen management of the main frame. Every working screen, every menu and the standby
// picture is a child window of the main frame (frmMain), known by its form name (the
// widget's objectName: "frmReport_M", "frmMainMenu", "frmDefult"). One working screen is open
// at a time, placed below the bar of the menu that opened it.
//
// A working screen is a plain QWidget: its constructor is its load (log "<name> LOAD"), its
// closeEvent its unload (log "<name> UNLOAD", release its locks); the frame closes it with
// close(), never by deleting it, and deletes it afterwards. The frame places it below the
// menu when it is opened; it need not call PNX_FormResize itself. A screen that the colour
// settings should redraw declares `Q_INVOKABLE void RefreshData();`.

// The menu kinds of PNX_FormClose.
namespace MenuKind {
constexpr int None = 0;     // no menu: close everything
constexpr int Normal = 1;   // frmMainMenu
constexpr int Manage = 2;   // frmManageMenu
constexpr int Analyze = 3;  // frmAnalyzeMenu
}  // namespace MenuKind

// The form name of the menu of a kind ("frmMainMenu" ...); empty for kind 0.
QString PNX_MenuFormName(int kind);

// The loaded forms of the main frame (menus, standby picture, screens, hidden ones too) in
// load order; empty when no frame is open.
QList<QWidget*> PNX_LoadedForms(RunContext& ctx);
// The loaded form of that name, or nullptr.
QWidget* PNX_FindForm(RunContext& ctx, const QString& formName);

// Closes one form the way the frame does: its own closing steps run, its window goes with it.
// A form already on its way out is left alone, so its closing steps never run twice.
void PNX_CloseForm(QWidget* form);
// Closes (or, with bUnload false, hides) every loaded form but keepName, the login dialog, the
// main frame, the menu of `kind` and (unless kind is 0) the standby picture. Kind 0 always
// unloads.
void PNX_FormClose(RunContext& ctx, int kind, bool bUnload, const QString& keepName);
// Places frm below frmMenu across the frame's inner width; bFill also gives it the rest of the
// inner height, else its height stays.
void PNX_FormResize(RunContext& ctx, QWidget* frm, QWidget* frmMenu, bool bFill);
// "カルドナ", " 【subtitle】" when the subtitle is not blank, " Ver.major.minor.patch".
QString PNX_SetMainCaption(RunContext& ctx, const QString& subtitle);
// Enables or disables every command button of the menu but the clicked one. The menu's own
// switch button stays off, cmdMenu_Manage is never enabled for a user without the
// administrator flag, and a screen button whose screen is not registered stays off.
void PNX_MenuButtonSet(RunContext& ctx, QWidget* frmMenu, bool bEnabled, QAbstractButton* cmdClicked);
// Calls RefreshData on the last loaded screen of those that redraw after a colour change.
void PNX_RefreshOpenList(RunContext& ctx);
// Switches the whole main frame off or on for user input.
void PNX_MainEnable(RunContext& ctx, bool value);
