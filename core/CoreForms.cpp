#include "core/FormRegistry.h"

#include "core/frmAnalyzeMenu.h"
#include "core/frmColor.h"
#include "core/frmHTList.h"
#include "core/frmManageMenu.h"

// The forms of core that the menus open by name. One line per form; add yours here.
void PNX_RegisterCoreForms() {
  static bool done = false;
  if (done) return;
  done = true;
  PNX_RegisterForm(QStringLiteral("frmManageMenu"), [](RunContext& ctx) { return new frmManageMenu(ctx); });
  PNX_RegisterForm(QStringLiteral("frmAnalyzeMenu"), [](RunContext& ctx) { return new frmAnalyzeMenu(ctx); });
  PNX_RegisterForm(QStringLiteral("frmHTList"), [](RunContext& ctx) { return new frmHTList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmColor"), [](RunContext& ctx) { return new frmColor(ctx); });
}
