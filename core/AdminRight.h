#pragma once

class RunContext;

// The management functions (master data, CSV exchange, backup, restore, locks) check the
// administrator flag where they run, not only through a disabled button. Shows a warning and
// returns false for a user without the flag.
bool PNX_AdminCheck(RunContext& ctx);

// The warning of a user without the flag; stores that refuse a write say the same.
extern const char* const kNoAdminRightText;
