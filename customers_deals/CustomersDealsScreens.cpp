#include "customers_deals/CustomersDealsScreens.h"

#include <memory>

#include "customers_deals/CustomersDealsPickers.h"
#include "schedule/EntryPickers.h"

void registerCustomersDealsScreens() {
  PNX_SetEntryPickers(std::make_shared<CustomersDealsPickers>());
}
