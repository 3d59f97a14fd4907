#pragma once

class RunContext;
class InstanceGuard;
class frmLogin;

// The start-up: refuses a second instance, logs the start, reads the settings file, opens the
// database, loads the settings table, cleans old logs, reads the reference mode and shows the
// login dialog. A signal ends it at once, a message box of its own waiting or not; once the
// login is up, a signal ends the run as 終了 does. Returns the dialog, or nullptr when the
// start-up ended the run.
frmLogin* Main(RunContext& ctx, InstanceGuard& guard);
