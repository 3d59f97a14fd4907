#include "schedule/ScheduleScreens.h"

#include "core/FormRegistry.h"
#include "schedule/frmSchedule.h"

void registerScheduleScreens() {
  // Each screen of this folder adds its line here as it is built:
  // PNX_RegisterForm(QStringLiteral("frmX"), [](RunContext& ctx) { return new frmX(ctx); });
  PNX_RegisterForm(QStringLiteral("frmSchedule"), [](RunContext& ctx) { return new frmSchedule(ctx); });
}
