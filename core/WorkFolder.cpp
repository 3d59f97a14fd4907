/*
 * Gives each run one held working folder, made on first request and kept in ctx.runFolder. It also
 * tracks the one analysis output workbook, deleting the previous one only when it lies in that
 * folder.
 */
#include "core/WorkFolder.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "core/Log.h"
#include "core/RunContext.h"
#include "core/WorkFiles.h"

QString PNX_RunFolder(RunContext& ctx) {
  if (!ctx.runFolder) {
    try {
      ctx.runFolder = std::make_unique<HeldWorkFile>(HeldWorkFile::Kind::Folder, QDir::tempPath() + QStringLiteral("/pnx-run"));
    } catch (const std::runtime_error&) {
      // On failure runFolder stays null, so the next call tries again.
      return {};
    }
  }
  return ctx.runFolder->path();
}

bool PNX_SetAnalyzeOutFile(RunContext& ctx, const QString& newPath) {
  const QString old = ctx.analyzeOutFile;
  // A file outside the run folder is only forgotten, never deleted.
  const bool ours = ctx.runFolder && !old.isEmpty() &&
                    QFileInfo(old).absolutePath() == QDir(ctx.runFolder->path()).absolutePath();
  // When the delete fails, the old path stays remembered.
  if (ours && PNX_FileExists(old) && !PNX_DelFile(ctx, old)) return false;
  ctx.analyzeOutFile = newPath;
  return true;
}
