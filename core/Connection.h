#pragma once

class RunContext;

// Opens the one connection of the run, embedded or through the server the settings file
// names; on failure shows the unexpected-error message and returns false.
bool PNX_SQLServercConnect(RunContext& ctx);
// Closes the connection (errors ignored) and logs "システム終了しました。".
void PNX_SQLServerDisconnect(RunContext& ctx);
