#include "schedule/ScheduleScreens.h"

#include "schedule/frmReport_D.h"
#include "schedule/frmReport_List.h"
#include "schedule/frmSLHistory.h"
#include "schedule/frmSchedule.h"
#include "shell/FormRegistry.h"

void registerScheduleScreens() {
  // Each screen of this folder adds its line here as it is built:
  // PNX_RegisterForm(QStringLiteral("frmX"), [](RunContext& ctx) { return new frmX(ctx); });
  PNX_RegisterForm(QStringLiteral("frmSchedule"), [](RunContext& ctx) { return new frmSchedule(ctx); });
  PNX_RegisterForm(QStringLiteral("frmReport_D"), [](RunContext& ctx) { return new frmReport_D(ctx); });
  PNX_RegisterForm(QStringLiteral("frmReport_List"), [](RunContext& ctx) { return new frmReport_List(ctx); });
  PNX_RegisterForm(QStringLiteral("frmSLHistory"), [](RunContext& ctx) { return new frmSLHistory(ctx); });
}
