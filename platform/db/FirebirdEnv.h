#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/DbConfig.h"

// Points the embedded engine at the program's own configuration before the first database
// call: FIREBIRD names a folder holding firebird.conf (ServerMode SuperClassic) and intl/,
// FIREBIRD_LOCK a lock folder beside the database, so that several processes on one
// machine share the database file safely. Returns an empty text, or what went wrong.
QString prepareFirebirdEnvironment(const QString& programDir, const QString& databaseFile);

// The folder FIREBIRD is pointed at, and the lock folder used for a database file.
QString firebirdConfigDir(const QString& programDir);
QString firebirdLockDir(const QString& databaseFile);

// The lock folder the engine of this process uses: FIREBIRD_LOCK as set before the first
// database call, else the folder beside an embedded database; empty for a server's database
// when FIREBIRD_LOCK is not set.
QString firebirdLockDirInUse(const DbConfig& cfg);

// Removes the engine's lock files in `lockDir` that no process uses: the lock table, the
// monitoring and the event memory of each database file (fb_lock_<id>, fb12_monitor_<id>,
// fb_event_<id>, named after the file's identity) and the trace memory (fb12_trace), each once
// no process holds its lock, and the trace memory's files fb_trace_XXXXXX that no process has
// open (each run killed while no other had the memory left one, also where a process made the
// memory anew or removed it since). A process that uses a lock file holds a shared lock on it
// from the moment it opens it; the engine opens and makes them only while it holds fb_init
// exclusively, and this routine takes that lock too, so no process can begin to use a file
// between the test and the removal. A trace file is kept open by every process that has the
// memory; one no descriptor has open (a write lease is granted on it) is a dead run's. Nothing
// is made and nothing is read. The paths removed.
QStringList removeStaleEngineLockFiles(const QString& lockDir);

// The end of a run, its connections closed: the engine of this process is shut down, so that
// it lets go of the lock folder's files, and then the files no process uses are removed as
// above. A run killed while another had the trace memory never gives its share of it back, so
// the engine of the run that ends last keeps the memory and its file: without this they would
// stay until the next start. No database call may follow. The paths removed.
QStringList endFirebirdEngine(const QString& lockDir);
