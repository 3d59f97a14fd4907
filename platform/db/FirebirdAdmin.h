#pragma once

#include <QString>

#include "platform/db/DbConfig.h"

// Operations the SQL driver cannot do, through Firebird's own client interface.
// Each throws DbError with Firebird's message on failure.
namespace FirebirdAdmin {

// Whether each commit of a database waits for the disk. Only scratch databases (the tests')
// are Cached: a crash of the machine may lose them.
enum class Writes { Forced, Cached };

// Makes a new, empty database (UTF8, page size 16384).
void createDatabase(const DbConfig& config, Writes writes = Writes::Forced);

// Removes a database for good (the caller must be its only user).
void dropDatabase(const DbConfig& config);

// A consistent backup (gbak format) taken while others may be working. gbak's own errors,
// also those it only prints, fail it.
void backup(const DbConfig& config, const QString& backupFile);

// Restores a backup into a new database file, which must not exist yet. A backup that ends
// early or is damaged fails it with gbak's error; nothing is ever asked on standard input.
// A failed restore may leave a part of the new file behind for the caller to remove.
// With `length`, only the file's first `length` bytes are the backup.
void restore(const DbConfig& config, const QString& backupFile, const QString& newDatabaseFile, qint64 length = -1);

// Firebird's full validation of a database nobody is attached to: its report of what is
// damaged, empty when nothing is.
QString validate(const DbConfig& config);

}  // namespace FirebirdAdmin
