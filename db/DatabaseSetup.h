#pragma once

#include <QString>

#include "db/DefaultRows.h"
#include "platform/db/DbConfig.h"
#include "platform/db/FirebirdAdmin.h"

// Making and upgrading the database, shared by pnxadmin and the tests.
namespace DatabaseSetup {

// Creates the database file, its schema and the default rows. Throws DbError; on failure
// the database made so far is removed again.
void initDatabase(const DbConfig& config, const DefaultRows::FirstAdmin& admin,
                  FirebirdAdmin::Writes writes = FirebirdAdmin::Writes::Forced);

// Brings the database to the current schema; returns the number of upgrade steps run.
// Throws DbError, also when the database is not one of this system.
int upgradeDatabase(const DbConfig& config);

}  // namespace DatabaseSetup
