#pragma once

// Every area's screens, registered in the program's order: for the programs that link every
// area (pnx itself, the manuals' pictures and the test that every screen has a section).
#include "analysis/AnalysisScreens.h"
#include "calendar/CalendarScreens.h"
#include "csv_exchange/CsvScreens.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "estimates/EstimatesScreens.h"
#include "masters/MasterScreens.h"
#include "progress/ProgressScreens.h"
#include "schedule/ScheduleScreens.h"

inline void registerAllScreens() {
  registerScheduleScreens();
  registerCalendarScreens();
  registerAnalysisScreens();
  registerCsvScreens();
  registerEstimatesScreens();
  registerCustomersDealsScreens();
  registerProgressScreens();
  registerMasterScreens();
}
