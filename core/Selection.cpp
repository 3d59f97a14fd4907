/*
 * Maps old special-folder indexes to this system's standard folders, and opens documents, the help
 * manuals included, through the desktop, warning the user when a file is missing or nothing opens
 * it.
 */
#include "core/Selection.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/DocumentLauncher.h"

QString PNX_GetSpecialFolder(int index) {
  // The old folder indexes that have a counterpart here; the rest (virtual or Windows-only
  // folders) have none.
  std::optional<QStandardPaths::StandardLocation> location;
  // Indexes listed with an empty body give no folder; 11, 12, negative numbers and anything above
  // 29 fall to the desktop, so 30 yields the desktop and 0 yields empty.
  switch (index) {
    case 1: location = QStandardPaths::GenericDataLocation; break;           // application data
    case 15: location = QStandardPaths::FontsLocation; break;                // fonts
    case 18: location = QStandardPaths::GenericCacheLocation; break;         // internet cache
    case 21: location = QStandardPaths::DocumentsLocation; break;            // the user's documents
    case 24: location = QStandardPaths::ApplicationsLocation; break;         // programs
    case 0: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 13: case 14:
    case 16: case 17: case 19: case 20: case 22: case 23: case 25: case 26: case 27: case 28: case 29:
      break;
    default: location = QStandardPaths::DesktopLocation; break;              // 11, 12 and any other
  }
  if (!location) return {};
  const QString path = QStandardPaths::writableLocation(*location);
  // A folder the system names but that does not exist as a directory also gives empty.
  return !path.isEmpty() && QFileInfo(path).isDir() ? QDir::toNativeSeparators(path) : QString();
}

bool PNX_OpenDocument(RunContext& ctx, const QString& path, const QString& failure) {
  const QFileInfo file(path);
  const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
  const auto warn = [&ctx, failure, shown](const QString& why) {
    PNX_MsgBox(ctx, failure + QStringLiteral("\r\n") + why + QStringLiteral("\r\n") + shown, 48, QStringLiteral("警告"));
  };
  if (!file.isFile()) {
    warn(QStringLiteral("ファイルが見つかりません。"));
    return false;
  }
  // Built now for the delayed warning: report.pdf names PDF as the kind of file.
  const QString why = QStringLiteral("%1ファイルを開くプログラムが見つかりませんでした。").arg(file.suffix().toUpper());
  // The warning lambda holds its own copies of the texts, so the opener can call it after this
  // function has returned.
  return DocumentLauncher::open(file.absoluteFilePath(), [warn, why] { warn(why); });
}

void PNX_HelpFileOpen(RunContext& ctx, QWidget*, int kind) {
  try {
    QString name;
    // A kind outside 1 to 3 leaves the name empty, so the path is the manual folder itself, which
    // is no file and draws the missing-file warning.
    switch (kind) {
      case 1: name = QStringLiteral("営業支援システム操作説明書_通常メニュー編.pdf"); break;
      case 2: name = QStringLiteral("営業支援システム操作説明書_分析メニュー編.pdf"); break;
      case 3: name = QStringLiteral("営業支援システム操作説明書_管理メニュー編.pdf"); break;
      default: break;
    }
    PNX_OpenDocument(ctx, QDir(ctx.serverData.value(QStringLiteral("MANUAL^HELP"))).filePath(name),
                     QStringLiteral("エラーが発生しファイルを開けませんでした。(PNX_HelpFileOpen)"));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("Err_PNX_HelpFileOpen"), e);
  }
}
