#pragma once

#include "core/ListOutput.h"

class QAbstractItemView;

// PNX_OutputCheck on the rows the list's grid shows.
bool PNX_OutputCheck(RunContext& ctx, const QAbstractItemView& grid, int dispno);
