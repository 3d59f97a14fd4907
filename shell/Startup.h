#pragma once

class RunContext;
class InstanceGuard;
class frmLogin;

// The start-up: refuses a second instance, logs the start, reads the settings file, opens the
// database (from then on a signal ends the run as 終了 does), loads the settings table, cleans
// old logs, reads the reference mode and shows the login dialog. Returns the dialog, or nullptr when the start-up ended the run.
frmLogin* Main(RunContext& ctx, InstanceGuard& guard);
