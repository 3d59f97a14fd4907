#pragma once

#include <QString>

#include "core/StoredDate.h"

class DateBox;
class RunContext;

// Shows a stored date ('yyyymmdd') or month ('yyyymm', a month box) in a date box, the one
// setter of every editor that reads a record's date. An optional box without a value, or with
// one it cannot show, is left empty, and a value it cannot show is added to `unshown` under
// `field`: the save then clears it. A box that must hold a date keeps the date it shows.
void PNX_ShowStoredDate(DateBox* box, const QString& stored, const QString& field, UnshownValues& unshown);
// Says once what `unshown` holds (a warning), then empties it; nothing when it is empty.
void PNX_WarnUnshownValues(RunContext& ctx, UnshownValues& unshown);
