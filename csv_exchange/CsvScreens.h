#pragma once

// Registers the screens of the CSV data exchange with the form registry ("frmCSV", "frmCSVOut"),
// so that the management menu and the list screens open them by name. Called once by the program before the login dialog.
void registerCsvScreens();
