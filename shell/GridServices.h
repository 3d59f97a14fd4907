#pragma once

#include <QString>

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
