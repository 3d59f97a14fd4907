#pragma once

// Registers the screens of the CSV data exchange with the form registry ("frmCSVOut"), so that
// the list screens open them by name. Called once by the program before the login dialog.
void registerCsvScreens();
