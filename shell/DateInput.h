#pragma once

#include "core/DateInput.h"

class QDateEdit;
class QLineEdit;
class QWidget;

// The boxes that take dates, times and numbers (the conversions are in core/DateInput.h).

// Drops every key and typed text on a line edit that PNX_IsNumInput refuses (install once,
// e.g. on the rate and postal-code fields).
void PNX_InstallNumInputFilter(QLineEdit* edit);

// Selects the whole text, so that typing replaces the value.
void PNX_TextSelectAll(QLineEdit* txt);
// The same once the focus event that called it has finished (a click would otherwise put
// the cursor back), for line edits and the time boxes (spin boxes / masked line edits).
void PNX_SelectAllLate(QWidget* ctl);
// Makes a line edit select its whole text whenever it receives the focus.
void PNX_InstallSelectAllOnFocus(QLineEdit* txt);

// A date box of the screens: a click into its year, month or day selects that part, so the
// digits typed then replace it (the cursor inside a part would refuse them), and the box is
// wide enough for a whole date beside its drop-down button.
void PNX_SetupDateBox(QDateEdit* box);
