#include "core/Selection.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <optional>

#include "core/MsgBox.h"
#include "core/RunContext.h"

QString PNX_GetSpecialFolder(int index) {
  // The old folder indexes that have a counterpart here; the rest (virtual or Windows-only
  // folders) have none.
  std::optional<QStandardPaths::StandardLocation> location;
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
  return !path.isEmpty() && QFileInfo(path).isDir() ? QDir::toNativeSeparators(path) : QString();
}

int PNX_ShellOpen(const QString& path) {
  if (!QFileInfo::exists(path)) return 2;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())) ? 42 : 31;
}

void PNX_HelpFileOpen(RunContext& ctx, QWidget*, int kind) {
  try {
    QString name;
    switch (kind) {
      case 1: name = QStringLiteral("営業支援システム操作説明書_通常メニュー編.pdf"); break;
      case 2: name = QStringLiteral("営業支援システム操作説明書_分析メニュー編.pdf"); break;
      case 3: name = QStringLiteral("営業支援システム操作説明書_管理メニュー編.pdf"); break;
      default: break;
    }
    const QString path = QDir(ctx.serverData.value(QStringLiteral("MANUAL^HELP"))).filePath(name);
    const int result = name.isEmpty() ? 2 : PNX_ShellOpen(path);
    if (result < 32)
      PNX_MsgBox(ctx,
                 QStringLiteral("エラーが発生しファイルを開けませんでした。(PNX_HelpFileOpen)\r\nエラー=") +
                     QString::number(result),
                 48, QStringLiteral("警告"));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("Err_PNX_HelpFileOpen"), e);
  }
}
