/*
 * Registers the progress screen by its form name, built from the run context.
 */
#include "progress/ProgressScreens.h"

#include "shell/FormRegistry.h"
#include "progress/frmAZProgress.h"

void registerProgressScreens() {
  PNX_RegisterForm(QStringLiteral("frmAZProgress"), [](RunContext& ctx) { return new frmAZProgress(ctx); });
}
