#include "core/WorkFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/Log.h"
#include "core/RunContext.h"

QString PNX_RunFolder(RunContext& ctx) {
  if (!ctx.runFolder) {
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pnx-run-XXXXXX"));
    if (!dir->isValid()) return {};
    ctx.runFolder = std::move(dir);
  }
  return ctx.runFolder->path();
}

bool PNX_SetAnalyzeOutFile(RunContext& ctx, const QString& newPath) {
  const QString old = ctx.analyzeOutFile;
  const bool ours = ctx.runFolder && !old.isEmpty() &&
                    QFileInfo(old).absolutePath() == QDir(ctx.runFolder->path()).absolutePath();
  if (ours && PNX_FileExists(old) && !PNX_DelFile(ctx, old)) return false;
  ctx.analyzeOutFile = newPath;
  return true;
}
