#include "schedule/ScheduleScreens.h"

#include "core/FormRegistry.h"

void registerScheduleScreens() {
  // Each screen of this folder adds its line here as it is built:
  // PNX_RegisterForm(QStringLiteral("frmX"), [](RunContext& ctx) { return new frmX(ctx); });
}
