#pragma once

// Registers the screens of the schedule entries with the form registry, so that the menus
// and the calendars open them by name. Called once by the program before the login dialog.
void registerScheduleScreens();
