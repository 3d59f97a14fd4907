#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Db;

// The schema of the database: tables, keys and indexes, a version number kept as the
// database's own comment, and the upgrade steps that bring an older database up to date.
namespace Schema {

// The version a database of this program carries: 1 for the first shape, one more for each
// upgrade step. A new step takes the next number and raises this constant with it.
constexpr int kVersion = 10;

// The statements that make the first shape (version 1) on an empty database; create()
// then runs every upgrade step, so a new and an upgraded database end in one shape.
QStringList createStatements();

struct UpgradeStep {
  int toVersion;
  QStringList statements;
  // Looks at the data before the step runs: a non-empty text refuses the step (rows that
  // would break a new unique key, named in the text) and leaves the database as it was.
  std::function<QString(Db&)> refusal;
};
// Steps from one version to the next, oldest first; a step that has landed is never changed.
QList<UpgradeStep> upgradeSteps();

// The version recorded in the database; 0 when it carries none (not a database of this
// system).
int version(Db& db);
// Whether the database holds every table of the schema.
bool looksLikeOurs(Db& db);
// Tables and their columns, keys, indexes (and whether they are active), generators,
// triggers and procedures of a database, one text each, sorted: two databases of one shape
// give the same list, and a database that lacks any of them a shorter one.
QStringList shape(Db& db);
// Makes the schema on an empty database: the first shape, then every upgrade step.
void create(Db& db);
// Runs the missing upgrade steps; returns the number of steps run (0: already current).
// A step whose refusal speaks throws DbError with that text; the steps before it stay.
int upgrade(Db& db);

}  // namespace Schema
