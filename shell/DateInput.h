#pragma once

#include "core/DateInput.h"
#include "platform/text/TypedNumber.h"

class QLineEdit;
class QWidget;
class RunContext;

// The boxes that take times and numbers (the conversions are in core/DateInput.h; the box
// for dates and months is DateBox).

// Drops every key and typed text on a line edit that PNX_IsNumInput refuses (install once,
// e.g. on the rate and postal-code fields). Full-width digits and point are read as their
// half-width forms first and go in as those.
void PNX_InstallNumInputFilter(QLineEdit* edit);
// A box that holds a number of the rule: the key filter above while typing, and when the edit
// ends (Return, or the focus leaving after a change) a text the rule refuses is warned of,
// naming the field, and the box shows again what it held before the edit; a text it takes
// stays in its half-width form. Install before the screen connects to the box's
// editingFinished, so that its handlers see the text put back.
void PNX_InstallNumberBox(RunContext& ctx, QLineEdit* box, const QString& field, const NumberRule& rule);

// Selects the whole text, so that typing replaces the value.
void PNX_TextSelectAll(QLineEdit* txt);
// The same once the focus event that called it has finished (a click would otherwise put
// the cursor back), for line edits and the time boxes (spin boxes / masked line edits).
void PNX_SelectAllLate(QWidget* ctl);
// Makes a line edit select its whole text whenever it receives the focus.
void PNX_InstallSelectAllOnFocus(QLineEdit* txt);
// The same for a time box (masked "99:99"), also after every click: digits typed from a
// cursor between others would shift them into another time ("0900" typed after the first
// place gives "_0:90"). Full-width digits typed go in as half-width ones.
void PNX_InstallTimeBoxSelectAll(QLineEdit* box);
