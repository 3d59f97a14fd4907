#include "calendar/CalendarScreens.h"

#include "calendar/frmReport_M.h"
#include "calendar/frmReport_W.h"
#include "core/FormRegistry.h"

void registerCalendarScreens() {
  PNX_RegisterForm(QStringLiteral("frmReport_M"), [](RunContext& ctx) { return new frmReport_M(ctx); });
  PNX_RegisterForm(QStringLiteral("frmReport_W"), [](RunContext& ctx) { return new frmReport_W(ctx); });
}
