#pragma once

// The management menu of a main frame just opened, for the tests of the master screens.

#include <QTest>
#include <initializer_list>

#include "core/RunContext.h"
#include "shell/FormRegistry.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"
#include "shell/frmManageMenu.h"

namespace mfix {

// The given screens are not registered yet, so their buttons wait for them.
inline frmManageMenu* openManageMenu(RunContext& ctx, std::initializer_list<const char*> waiting) {
  PNX_RegisterCoreForms();
  for (const char* name : waiting) PNX_UnregisterForm(QString::fromLatin1(name));
  PNX_OpenMainFrame(ctx);
  QTest::mouseClick(qobject_cast<frmMainMenu*>(PNX_FindForm(ctx, "frmMainMenu"))->cmdMenu_Manage, Qt::LeftButton);
  return qobject_cast<frmManageMenu*>(PNX_FindForm(ctx, "frmManageMenu"));
}

}  // namespace mfix
