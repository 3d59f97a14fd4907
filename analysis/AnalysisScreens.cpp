/*
 * Registers each analysis screen under its class name, with a factory that builds a new form from
 * the RunContext.
 */
#include "analysis/AnalysisScreens.h"

#include "analysis/frmAZCSearchEdit.h"
#include "analysis/frmAZCircle.h"
#include "analysis/frmAZList.h"
#include "analysis/frmCircleEdit.h"
#include "analysis/frmAZPlan.h"
#include "shell/FormRegistry.h"

void registerAnalysisScreens() {
  PNX_RegisterForm(QStringLiteral("frmAZList"), [](RunContext& ctx) { return new frmAZList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmAZCircle"), [](RunContext& ctx) { return new frmAZCircle(ctx); });
  PNX_RegisterForm(QStringLiteral("frmCircleEdit"), [](RunContext& ctx) { return new frmCircleEdit(ctx); });
  PNX_RegisterForm(QStringLiteral("frmAZCSearchEdit"), [](RunContext& ctx) { return new frmAZCSearchEdit(ctx); });
  PNX_RegisterForm(QStringLiteral("frmAZPlan"), [](RunContext& ctx) { return new frmAZPlan(ctx); });
}
