/*
 * Registers a factory per CSV exchange screen under its class name; each builds the screen from
 * the run context.
 */
#include "csv_exchange/CsvScreens.h"

#include "csv_exchange/frmCSV.h"
#include "csv_exchange/frmCSVOut.h"
#include "shell/FormRegistry.h"

void registerCsvScreens() {
  PNX_RegisterForm(QStringLiteral("frmCSV"), [](RunContext& ctx) { return new frmCSV(ctx); });
  PNX_RegisterForm(QStringLiteral("frmCSVOut"), [](RunContext& ctx) { return new frmCSVOut(ctx); });
}
