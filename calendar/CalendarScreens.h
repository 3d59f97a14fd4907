#pragma once

// Registers the calendar views and the report output screen with the form registry, so that
// the menus open them by name. Called once by the program before the login dialog.
void registerCalendarScreens();
