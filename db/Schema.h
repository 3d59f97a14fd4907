#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Db;

// The schema of the database: tables, keys and indexes, a version number kept as the
// database's own comment, and the upgrade steps that bring an older database up to date.
namespace Schema {

constexpr int kVersion = 1;

// The statements that make the current schema on an empty database.
QStringList createStatements();

struct UpgradeStep {
  int toVersion;
  QStringList statements;
};
// Steps from one version to the next, oldest first.
QList<UpgradeStep> upgradeSteps();

// The version recorded in the database; 0 when it carries none (not a database of this
// system).
int version(Db& db);
// Whether the database holds every table of the schema.
bool looksLikeOurs(Db& db);
// Makes the schema on an empty database, recording the version. One transaction.
void create(Db& db);
// Runs the missing upgrade steps; returns the number of steps run (0: already current).
int upgrade(Db& db);

}  // namespace Schema
