#pragma once

// Registers the screens of customers and deals: the pickers and editors that the schedule
// entries, the history and the calendars open (schedule/EntryPickers.h). Called once by the
// program before the login dialog.
void registerCustomersDealsScreens();
