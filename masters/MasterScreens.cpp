#include "masters/MasterScreens.h"

#include "masters/frmBMList.h"
#include "masters/frmBSList.h"
#include "masters/frmTNList.h"
#include "shell/FormRegistry.h"

void registerMasterScreens() {
  PNX_RegisterForm(QStringLiteral("frmBMList"), [](RunContext& ctx) { return new frmBMList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmBSList"), [](RunContext& ctx) { return new frmBSList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmTNList"), [](RunContext& ctx) { return new frmTNList(ctx); });
}
