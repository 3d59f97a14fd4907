#pragma once

#include <QString>

#include "platform/db/DbConfig.h"

// Operations the SQL driver cannot do, through Firebird's own client interface.
// Each throws DbError with Firebird's message on failure.
namespace FirebirdAdmin {

// Makes a new, empty database (UTF8, page size 16384; forced writes as config says).
void createDatabase(const DbConfig& config);

// Removes a database for good (the caller must be its only user).
void dropDatabase(const DbConfig& config);

// A consistent backup (gbak format) taken while others may be working. gbak's own errors,
// also those it only prints, fail it.
void backup(const DbConfig& config, const QString& backupFile);

// Restores a backup into a new database file, which must not exist yet. A backup that ends
// early or is damaged fails it with gbak's error; nothing is ever asked on standard input.
// A failed restore may leave a part of the new file behind for the caller to remove.
void restore(const DbConfig& config, const QString& backupFile, const QString& newDatabaseFile);

// Firebird's full validation of a database nobody is attached to: its report of what is
// damaged, empty when nothing is.
QString validate(const DbConfig& config);

}  // namespace FirebirdAdmin
