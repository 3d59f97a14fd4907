#pragma once

#include <QString>

// Points the embedded engine at the program's own configuration before the first database
// call: FIREBIRD names a folder holding firebird.conf (ServerMode SuperClassic) and intl/,
// FIREBIRD_LOCK a lock folder beside the database, so that several processes on one
// machine share the database file safely. Returns an empty text, or what went wrong.
QString prepareFirebirdEnvironment(const QString& programDir, const QString& databaseFile);

// The folder FIREBIRD is pointed at, and the lock folder used for a database file.
QString firebirdConfigDir(const QString& programDir);
QString firebirdLockDir(const QString& databaseFile);
