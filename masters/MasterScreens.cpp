/*
 * Registers the seven master list screens with the form registry, each under its form name. Every
 * name is paired with a factory that builds a new screen on the run context it is given.
 */
#include "masters/MasterScreens.h"

#include "masters/frmBMList.h"
#include "masters/frmBSList.h"
#include "masters/frmTNList.h"
#include "masters/frmFTList.h"
#include "masters/frmHLList.h"
#include "masters/frmCTList.h"
#include "masters/frmDVList.h"
#include "shell/FormRegistry.h"

// Each lambda only runs when the registry calls it, so no screen is built at registration time.
void registerMasterScreens() {
  PNX_RegisterForm(QStringLiteral("frmBMList"), [](RunContext& ctx) { return new frmBMList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmBSList"), [](RunContext& ctx) { return new frmBSList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmTNList"), [](RunContext& ctx) { return new frmTNList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmHLList"), [](RunContext& ctx) { return new frmHLList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmFTList"), [](RunContext& ctx) { return new frmFTList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmCTList"), [](RunContext& ctx) { return new frmCTList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmDVList"), [](RunContext& ctx) { return new frmDVList(ctx); });
}
