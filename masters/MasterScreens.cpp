#include "masters/MasterScreens.h"

#include "masters/frmBMList.h"
#include "masters/frmBSList.h"
#include "masters/frmCTList.h"
#include "masters/frmDVList.h"
#include "shell/FormRegistry.h"

void registerMasterScreens() {
  PNX_RegisterForm(QStringLiteral("frmBMList"), [](RunContext& ctx) { return new frmBMList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmBSList"), [](RunContext& ctx) { return new frmBSList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmCTList"), [](RunContext& ctx) { return new frmCTList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmDVList"), [](RunContext& ctx) { return new frmDVList(ctx); });
}
