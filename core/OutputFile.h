#pragma once

#include <QString>

class RunContext;

// Every file the user names for output (the master and list CSV files, the day-report CSV,
// the preview's PDF and .xlsx files, the estimate book, the backup) passes here just before
// it is written. Refused, with a warning that names the file as the user chose it:
// - the program's own files, however named (links resolved, "..", a second name of the same
//   file): the database file, the settings file and its key, the log files, the executables,
//   the program folder and its own folders (xlt, ssf, img, HELP, log, backdb, firebird and
//   the database's lock folder);
// - a place that cannot be written: a folder that is missing (or is a file), a folder the
//   user may not write to or that is marked read-only, a name that is a folder.
// Nothing is written or made here.

// What a writer does with a missing folder: refuse it, or make it (the CSV writers make the
// one missing folder of the chosen file, whose parent must then be a writable folder).
enum class MissingFolder { Refuse, Made };

// Why `path` may not be written, one line for the user; empty when it may.
QString PNX_OutputFileRefusal(const RunContext& ctx, const QString& path,
                              MissingFolder missing = MissingFolder::Refuse);

// Shows the refusal above as a warning ("警告", style 48) naming `path`; true when `path` may
// be written.
bool PNX_OutputFileAllowed(RunContext& ctx, const QString& path, MissingFolder missing = MissingFolder::Refuse);

// The warning for a file that could not be written all the same (a full disk, a disk mounted
// read-only): "ファイルを保存できませんでした。", the likely reason and the file.
void PNX_OutputWriteFailed(RunContext& ctx, const QString& path);

// The line naming a file in these warnings: 【path】 with the system's separators.
QString PNX_OutputFileName(const QString& path);
