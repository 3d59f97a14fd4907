#include "core/FormRegistry.h"

#include "core/frmColor.h"

// The forms of core that the menus open by name. One line per form; add yours here.
void PNX_RegisterCoreForms() {
  static bool done = false;
  if (done) return;
  done = true;
  PNX_RegisterForm(QStringLiteral("frmColor"), [](RunContext& ctx) { return new frmColor(ctx); });
}
