/*
 * Creates a new database with its schema and default rows, or upgrades an existing one after
 * checking its schema version.
 */
#include "db/DatabaseSetup.h"

#include "db/Schema.h"
#include "platform/db/Db.h"
#include "platform/db/FirebirdAdmin.h"

namespace DatabaseSetup {

void initDatabase(const DbConfig& config, const DefaultRows::FirstAdmin& admin, FirebirdAdmin::Writes writes) {
  // Made before the try, so only failures after the file exists are cleaned up below.
  FirebirdAdmin::createDatabase(config, writes);
  try {
    Db db(config);
    db.open();
    Schema::create(db);
    DefaultRows::insert(db, admin);
  } catch (...) {
    // A half-made database would refuse the next init-db and fail at the program's start.
    try {
      FirebirdAdmin::dropDatabase(config);
    } catch (const DbError&) {
    }
    throw;
  }
}

int upgradeDatabase(const DbConfig& config) {
  Db db(config);
  db.open();
  const int v = Schema::version(db);
  // Version 0 marks a database not made by this program; newer versions are refused as well.
  if (v == 0) throw DbError(QStringLiteral("%1 is not a database of this program").arg(config.file));
  if (v > Schema::kVersion)
    throw DbError(QStringLiteral("the database has schema version %1, newer than this program's %2")
                      .arg(v)
                      .arg(Schema::kVersion));
  return Schema::upgrade(db);
}

}  // namespace DatabaseSetup
