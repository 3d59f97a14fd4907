#pragma once

#include <QList>
#include <QString>

#include "platform/text/TypedNumber.h"

class RunContext;
class SpreadGrid;

// What every grid screen does with its grid: the layout file ssf/<screen>.json of the program
// folder, loaded when the screen opens before any other grid call, and the colours of the
// colour table, set after the load and again by RefreshData.

// The layout file of a screen: programDir/ssf/<screen>.json.
QString PNX_GridLayoutFile(const RunContext& ctx, const QString& screen);
// Loads the screen's layout into the grid. A missing or broken file shows a warning naming
// the file and returns false; the grid then stays as it was.
bool PNX_GridLoadLayout(RunContext& ctx, SpreadGrid& grid, const QString& screen);
// Odd rows on GRID01, even rows on GRID02, both with black text; locked cells on LOCK where
// the grid takes typing (a read-only list alternates its rows only, see SpreadGrid).
void PNX_GridSetColors(RunContext& ctx, SpreadGrid& grid);
// Every entry the grid refuses (a number its column does not take, a day that does not exist)
// shows its warning naming the column; the cell keeps its stored value. Connect once, after
// the grid is made.
void PNX_GridWarnRefusals(RunContext& ctx, SpreadGrid& grid);
// Makes a column hold numbers by a rule of the program's, whatever cell type a layout file
// gave it (a file of an older version may declare an amount plain text): a number column stays
// one, any other becomes a numeric text column. Call after each layout load.
void PNX_GridNumberColumn(SpreadGrid& grid, int col, const NumberRule& rule);
// Holds a text column (or a typed combo entry) to the length of the database column it is
// stored in, whatever a layout file gave it (a file of an older version may give none). Call
// after each layout load.
void PNX_GridTextColumn(SpreadGrid& grid, int col, int maxLength);
// An amount as the amount columns show it: thousands separators and the decimals it holds
// ("1,234,567", "-1,234.5", "-9,999,999,999"), every size and sign alike.
QString PNX_GridAmountText(qint64 value);
// Amount columns whose values the screen shows by PNX_GridAmountText: a value typed into one
// shows so too once its cell is left ("1234.5" becomes "1,234.5"). Connect once.
void PNX_GridGroupedAmounts(SpreadGrid& grid, const QList<int>& cols);
