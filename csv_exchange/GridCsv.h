#pragma once

#include <QString>

#include "core/Codes.h"
#include "platform/file/OutputTarget.h"

class RunContext;
class SpreadGrid;

// Saving a list grid as a list CSV file (csv_exchange/ListCsv.h): rows 0 (the column headings)
// to the last row, every row written, empty ones too. A number cell gives its unformatted
// value, a combo cell the text it shows, any other cell its unformatted value.

// Writes the grid to path, making the folder the file lands in (its last element) when it is
// missing; `folder`, the screen's, is not made apart from it. False when nothing was written:
// an existing file that may not be replaced (refused with the delete warnings), or a file that
// cannot be written (said so, naming the path); an existing file then keeps its bytes.
bool PNX_WriteGridCSV(RunContext& ctx, const SpreadGrid& grid, const QString& folder, const OutputTarget& path);

// The save of the CSV dialog for a list kind: true when the file was written. Any other fault
// shows the unexpected-error message naming PNX_CSVOut.
bool PNX_CSVOut(RunContext& ctx, const SpreadGrid& grid, CSVOutKind kind, const QString& folder, const OutputTarget& path);
