#include "progress/ProgressScreens.h"

#include "core/FormRegistry.h"
#include "progress/frmAZProgress.h"

void registerProgressScreens() {
  PNX_RegisterForm(QStringLiteral("frmAZProgress"), [](RunContext& ctx) { return new frmAZProgress(ctx); });
}
