#include "csv_exchange/CsvScreens.h"

#include "shell/FormRegistry.h"
#include "csv_exchange/frmCSVOut.h"

void registerCsvScreens() {
  PNX_RegisterForm(QStringLiteral("frmCSVOut"), [](RunContext& ctx) { return new frmCSVOut(ctx); });
}
