/*
 * Opens and closes the run's one database connection, kept in ctx.connection; connecting first
 * drops any earlier connection, and reports any failure through the unexpected-error message and
 * false rather than by throwing.
 */
#include "core/Connection.h"

#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/db/FirebirdEnv.h"

bool PNX_SQLServercConnect(RunContext& ctx) {
  try {
    ctx.connection.reset();
    const DbConfig& cfg = ctx.ini.database;
    if (cfg.embedded()) {
      const QString problem = prepareFirebirdEnvironment(ctx.programDir, cfg.file);
      // Thrown so that a failed embedded setup takes the same path as a failed open.
      if (!problem.isEmpty()) throw DbError(problem);
    }
    ctx.connection = std::make_unique<Db>(cfg);
    ctx.connection->open();
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_SQLServercConnect"), e);
    return false;
  }
}

void PNX_SQLServerDisconnect(RunContext& ctx) {
  if (ctx.connection) ctx.connection->close();
  ctx.connection.reset();
  PNX_WriteLog(ctx, QStringLiteral("システム終了しました。"));
}
