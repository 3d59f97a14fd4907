#pragma once

#include <QString>
#include <functional>

#include "platform/db/DbConfig.h"

// Makes a large database for the benchmarks through the program's own schema: offices,
// departments, staff, categories and purposes, holidays, customers, deals and years of
// schedule entries, and a postal-code directory.
// schedule entries, monthly targets and dated actuals of the sales progress.
struct SeedPlan {
  int offices = 3;
  int departments = 8;       // department 1 holds 20 staff; the rest share the others
  int staff = 100;
  int years = 10;            // of schedule entries, ending with the last day of `lastYear`
  int lastYear = 2026;
  int minPerDay = 6;         // entries per working day and staff member
  int maxPerDay = 10;
  int customers = 20000;
  int deals = 30000;
  int postalCodes = 120000;  // rows of the postal-code directory
  unsigned seed = 20261214;  // the same plan gives the same database
};

struct SeedCounts {
  qint64 entries = 0;
  int customers = 0;
  int deals = 0;
  qint64 estimates = 0;      // T_AKES rows
  qint64 documents = 0;      // T_AKES_D rows
  qint64 documentLines = 0;  // T_AKESBR rows
  int holidays = 0;
  qint64 progressRows = 0;
};

// Creates the database (which must not exist) and fills it. progress(text) reports steps.
SeedCounts seedDatabase(const DbConfig& config, const SeedPlan& plan,
                        const std::function<void(const QString&)>& progress);
