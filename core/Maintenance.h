#pragma once

#include <QString>

#include "platform/file/OutputTarget.h"

class Db;
class RunContext;
class WorkProgress;

// Backup and restore of the database, as the maintenance dialog runs them. Both need the
// administrator flag and an embedded database: a server's database file lives on the server,
// where its administrator backs it up and restores it with Firebird's own tools.
//
// A backup is Firebird's own consistent copy (gbak format, taken while others may work)
// followed by a proof of its bytes (their length and SHA-256), written beside the chosen
// file, checked by restoring it to a scratch file and checking that whole (below), and only
// then renamed over the chosen file. The chosen file passes the check of every output file
// (core/OutputFile.h) first: the program's own files and a place that cannot be written are
// refused with a warning naming it, and the run goes on.
//
// The working files of both (core/WorkFiles.h) are held by the run while it works; those a
// killed run left are removed at the next backup, restore or start.
//
// A restore refuses while other users are attached and refuses the database file itself.
// Before anything else it checks the chosen file's proof and refuses a file whose bytes
// disagree with it as a damaged one. It restores the chosen file (a backup, or a plain copy
// of a database file as earlier backups were) to a new file in a folder of its own beside the
// database and checks
// it whole: a database of this system (an
// older schema is upgraded there, a newer one refused), clean in Firebird's validation, with
// every table, key and index a new database has, every table readable. gbak's own errors (a
// backup that ends early or is damaged) refuse it too. Only then does it close the
// connection, keep the old file as the day's safety copy in backdb and rename the new file
// over the database, so that the database file is always either the old or the new one. It
// reconnects and says how that went; every refusal leaves the database as it was and says so.
// A file without a proof (made before backups had one) is restored after the other checks,
// and the completion message says that it could not be proven unchanged.

// Other users attached to the connection's database (this connection and the engine's own
// attachments left out). Throws DbError.
int PNX_OtherAttachments(Db& db);

// backdb/<yyyymmdd>_<database file name> in the program folder.
QString PNX_RestoreSafetyCopy(RunContext& ctx);

// The administrator flag and an embedded database; a warning when either is missing. The
// routines below check them again.
bool PNX_BackupAllowed(RunContext& ctx);
bool PNX_RestoreAllowed(RunContext& ctx);

// The chosen file's own checks, which the maintenance dialog makes before it asks and the
// backup or the restore makes again: for a backup the check of every output file
// (core/OutputFile.h) and an existing file that may not be replaced (read-only, or no file);
// for a restore a file that is there, may be read and is not the database itself. A warning
// naming the file when it is refused.
bool PNX_BackupTargetAllowed(RunContext& ctx, const OutputTarget& path);
bool PNX_RestoreSourceAllowed(RunContext& ctx, const QString& path);

// Each shows its own messages; true once "バックアップが完了しました。" or "リストアが完了しました。"
// was shown. The long steps run on a thread of their own with connections of their own, and
// report to `progress` meanwhile, so the window keeps painting (the run's connection stays on
// this thread). The backup is renamed over the file the target's name led to when it was
// checked, and only while the name still leads there (else PNX_OutputFileMoved, nothing
// written).
bool PNX_BackupDatabase(RunContext& ctx, const OutputTarget& path, WorkProgress& progress);
bool PNX_RestoreDatabase(RunContext& ctx, const QString& path, WorkProgress& progress);
// The same, reporting nowhere.
bool PNX_BackupDatabase(RunContext& ctx, const OutputTarget& path);
bool PNX_RestoreDatabase(RunContext& ctx, const QString& path);
