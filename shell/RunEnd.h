#pragma once

class RunContext;

// The desktop ends a run with a signal: SIGTERM at a logout or shutdown, SIGHUP when the
// session or terminal goes, SIGINT for Ctrl+C. The run then ends as its user would end it with
// ﾛｸﾞｵﾌ and 終了: dialogs and message boxes closed as by their close box, the screens closed
// with the locks they hold, the connection closed and the end logged; the event loop returns
// and the run's working folder goes with the run context. A second signal, or an end that has
// not come after a while (a window that will not close), ends the run at once, with its
// working folder removed.
//
// The signals are never handled in a thread: a signal that lands in one of the database
// engine's threads interrupts its waits and can leave the next detach waiting for ever, and the
// engine's own handlers (installed when it first attaches) would shut its connections down and
// leave the program running without them. So every thread holds them blocked, and the event
// loop reads them from a descriptor.

// First thing in main, before any thread starts: every thread inherits them blocked. Programs
// the run starts get them unblocked.
void PNX_HoldEndSignals();

// How a signal ends the run; the start-up moves it on as it goes.
enum class EndBySignal {
  Quietly,  // before the start is logged (a second start): at once, nothing written
  AtOnce,   // the rest of the start-up, with no screen or lock to close yet: at once, the
            // connection closed and the end logged
  InOrder,  // from the login on: as ﾛｸﾞｵﾌ and 終了 do (above)
};

// From here on a held or later signal ends the run as `how` says. It is read by whatever
// event loop runs, a start-up message box's own included, so the run never waits on a box
// nobody will answer. Called again, it changes only `how`.
void PNX_EndRunOnSignals(RunContext& ctx, EndBySignal how = EndBySignal::InOrder);
