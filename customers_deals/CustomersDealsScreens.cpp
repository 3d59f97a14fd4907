/*
 * Hooks this area into the program: it hands the deal editor and a picker object to the shared
 * registries and registers both list screens by form name, each built anew from the run context.
 */
#include "customers_deals/CustomersDealsScreens.h"

#include <memory>

#include "customers_deals/CustomersDealsPickers.h"
#include "customers_deals/frmAKEdit.h"
#include "customers_deals/frmAKList.h"
#include "customers_deals/frmCSList.h"
#include "schedule/EntryPickers.h"
#include "shell/FormRegistry.h"

void registerCustomersDealsScreens() {
  PNX_SetDealEditor(PNX_EditDeal);
  PNX_SetEntryPickers(std::make_shared<CustomersDealsPickers>());
  PNX_RegisterForm(QStringLiteral("frmCSList"), [](RunContext& ctx) { return new frmCSList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmAKList"), [](RunContext& ctx) { return new frmAKList(ctx); });
}
