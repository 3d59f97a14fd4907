#pragma once

#include <QString>

class RunContext;

// Working files that a screen writes for itself (the statistics and progress workbooks) live
// in a folder of this run, never in the program folder that several users may share: made
// when first asked for (pnx-run-XXXXXX in the temporary folder, marked and held as the other
// working folders, core/WorkFiles.h), removed when the run ends, and a killed run's at a
// later start. Empty when it cannot be made.
QString PNX_RunFolder(RunContext& ctx);

// The analysis prints and the progress report keep one output workbook at a time: deletes
// the file remembered before (only ever one of this run's folder) and remembers `newPath`
// (empty: none). False when the old file could not be deleted (PNX_DelFile has said why).
bool PNX_SetAnalyzeOutFile(RunContext& ctx, const QString& newPath);
