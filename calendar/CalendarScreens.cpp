#include "calendar/CalendarScreens.h"

#include "calendar/ReportPrint.h"
#include "calendar/frmPRReport.h"
#include "calendar/frmReport_M.h"
#include "calendar/frmReport_W.h"
#include "schedule/ReportDPrint.h"
#include "shell/FormRegistry.h"

void registerCalendarScreens() {
  PNX_RegisterForm(QStringLiteral("frmReport_M"), [](RunContext& ctx) { return new frmReport_M(ctx); });
  PNX_RegisterForm(QStringLiteral("frmReport_W"), [](RunContext& ctx) { return new frmReport_W(ctx); });
  PNX_RegisterForm(QStringLiteral("frmPRReport"), [](RunContext& ctx) { return new frmPRReport(ctx); });
  // The day-report list of the schedule area prints the daily report through this.
  PNX_SetReportDPrint(&PNX_ReportD_Print);
}
