#pragma once

// Registers the screens of the activity analysis with the form registry, so that the menus
// and the other areas open them by name. Called once by the program before the login dialog.
void registerAnalysisScreens();
