#pragma once

#include <QString>

#include "platform/file/OutputTarget.h"

class RunContext;

// Every file the user names for output (the master and list CSV files, the day-report CSV,
// the preview's PDF and .xlsx files, the printer dialog's PDF, the estimate book, the backup)
// passes here just before it is written, as an OutputTarget: its name resolved once as the
// system resolves it (platform/file/OutputTarget.h); what is checked below is the file it led
// to. Refused, with a warning that names the file as the user chose it:
// - the program's own files, however named (links resolved, "..", a second name of the same
//   file): the database file, the settings file and its key, the log files, the executables,
//   the program folder and its own folders (xlt, ssf, img, HELP, log, backdb, firebird and
//   the database's lock folder);
//   (in server mode too: the File setting names the server's file, the same file wherever
//   that path is reachable from here);
// - a place that cannot be written: a folder that is missing (or is a file), a folder the
//   user may not write to or that is marked read-only, a name that is a folder, a file that
//   is marked read-only or that the user may not write (the writers put a new file in its
//   place by a rename, which would replace such a file all the same);
// - a name longer than the file system takes;
// - what is no regular file: a device, a pipe, a socket, anything under /proc, /sys, /dev or
//   on another of the system's pseudo file systems;
// - a symbolic link that leads nowhere;
// - a name that leads to another file now than when it was resolved (a link re-pointed).
// Nothing is written, made, opened or read here, so the answer comes at once.
//
// A link is written through, by every writer: the file it led to (checked above as the file
// written) is replaced and the link stays. Right before a writer puts its file in place it
// resolves the name again and, when it leads elsewhere now, writes nothing (OutputMoved); the
// caller then tells the user through PNX_OutputFileMoved.

// What a writer does with a missing folder: refuse it, or make it (the CSV writers make the
// one missing folder of the chosen file, whose parent must then be a writable folder).
enum class MissingFolder { Refuse, Made };

// Why `path` may not be written, one line for the user; empty when it may.
QString PNX_OutputFileRefusal(const RunContext& ctx, const OutputTarget& path,
                              MissingFolder missing = MissingFolder::Refuse);

// Shows the refusal above as a warning ("警告", style 48) naming `path`; true when `path` may
// be written.
bool PNX_OutputFileAllowed(RunContext& ctx, const OutputTarget& path, MissingFolder missing = MissingFolder::Refuse);

// The one refusal of an output file: "次のファイルには保存できません。", the file as the user
// chose it and `why` (a line of the check above, or a writer's own reason).
void PNX_OutputFileRefused(RunContext& ctx, const QString& path, const QString& why);

// Why `path` is one of the program's own files named above (the database, the settings and
// its key, the logs, the program folder's files and folders), however it is named: through a
// link, "..", or as a second name of the same file. Empty when it is none of them. Nothing is
// opened.
QString PNX_ProgramFileRefusal(const RunContext& ctx, const QString& path);

// The question before an existing file is replaced, asked only once the file has passed the
// check above: "次のファイルは既に存在します。", the file as the user chose it, "置き換えますか？"
// (a warning with はい and いいえ, いいえ first, titled `title`, the dialog's caption). True when
// nothing is there where the name led, or on はい.
bool PNX_ReplaceConfirmed(RunContext& ctx, const OutputTarget& path, const QString& title);

// The refusal of a write whose chosen name led to another file at the write than the one
// checked and asked about (OutputMoved): nothing was written.
void PNX_OutputFileMoved(RunContext& ctx, const OutputTarget& path);

// The target a screen writes to when the user runs it: the one chosen in its save dialog
// (resolved, checked and asked about there) while the screen still shows that name, else the
// name shown, resolved now.
OutputTarget PNX_ShownTarget(const QString& shown, const OutputTarget& chosen);

// The folder the file of `path` lands in: the one a CSV writer makes when it is missing.
QString PNX_OutputFolder(const OutputTarget& path);

// The warning for a file that could not be written all the same (a full disk, a disk mounted
// read-only): "ファイルを保存できませんでした。", the likely reason and the file.
void PNX_OutputWriteFailed(RunContext& ctx, const OutputTarget& path);

// Why the file `path` that the user names to be read (a backup to restore, a CSV file to
// import, a picture) may not be read, one line; empty when it may. Only an existing regular
// file outside the system's places passes: a device, a pipe or a file under /proc may keep a
// reader waiting for ever. Nothing is opened here.
QString PNX_InputFileRefusal(const QString& path);

// Shows the refusal above as a warning ("次のファイルは読み込めません。" and the file); true
// when `path` may be read.
bool PNX_InputFileAllowed(RunContext& ctx, const QString& path);

// The one refusal of a file to be read: "次のファイルは読み込めません。", the file and `why`.
void PNX_InputFileRefused(RunContext& ctx, const QString& path, const QString& why);

// Whether the name of `path` leaves no room for the tail of a working file written beside it
// (".part-XXXXXX", or QSaveFile's ".XXXXXX"): the likely reason when such a write fails.
bool PNX_OutputNameTooLong(const QString& path);

// The line naming a file in these warnings: 【path】 with the system's separators.
QString PNX_OutputFileName(const QString& path);
