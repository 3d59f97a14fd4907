#pragma once

#include <QString>
#include <optional>

#include "core/StoredDate.h"

class DateBox;
class QComboBox;
class RunContext;

// Shows a stored date ('yyyymmdd') or month ('yyyymm', a month box) in a date box, the one
// setter of every editor that reads a record's date. An optional box without a value, or with
// one it cannot show, is left empty, and a value it cannot show is added to `unshown` under
// `field`: the save keeps it unless the user changes the box (core/RecordEdit.h). A box that
// must hold a date keeps the date it shows.
void PNX_ShowStoredDate(DateBox* box, const QString& stored, const QString& field, UnshownValues& unshown);
// Chooses the entry of a combo whose item data is the stored number, the first (blank) entry
// for a Null. A number the combo does not list, or lists only as a blank entry (a 締日 of 0),
// leaves the blank entry chosen and is added to `unshown` under `field`: the save keeps it
// unless the user chooses another entry (core/RecordEdit.h). Returns whether the combo shows
// the stored value.
bool PNX_ShowStoredChoice(QComboBox* cmb, const std::optional<int>& stored, const QString& field,
                          UnshownValues& unshown);
// Says once what `unshown` holds (a warning), then empties it; nothing when it is empty.
void PNX_WarnUnshownValues(RunContext& ctx, UnshownValues& unshown);
