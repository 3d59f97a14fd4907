#include "analysis/AnalysisScreens.h"

#include "analysis/frmAZList.h"
#include "shell/FormRegistry.h"

void registerAnalysisScreens() {
  PNX_RegisterForm(QStringLiteral("frmAZList"), [](RunContext& ctx) { return new frmAZList(ctx); });
}
