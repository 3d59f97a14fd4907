#include "core/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/Clock.h"
#include "platform/text/Cp932.h"
#include "platform/run/RunControl.h"

namespace {

// Makes the folder and file without going through the message box, which would log again.
// The folder is made when the file cannot be opened: a screen logs as it opens, and a look
// at the file system that is not needed costs it time.
bool appendLine(const QString& folder, const QString& file, const QString& line, bool cp932 = false) {
  QFile f(file);
  const QFileInfo info(file);
  if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
    f.setPermissions(info.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    if (!QDir().mkpath(folder) || !f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  }
  const QString text = line + QStringLiteral("\r\n");
  const QByteArray bytes = cp932 ? Cp932::encode(text) : text.toUtf8();
  const bool ok = f.write(bytes) == bytes.size();
  f.close();
  return ok;
}

}  // namespace

void PNX_WriteLog(RunContext& ctx, const QString& text, bool fEnd) {
  const QDateTime now = ctx.clock.now();
  const QString file = ctx.logFolder + now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
  appendLine(ctx.logFolder, file, now.toString(QStringLiteral("HH:mm:ss")) + u' ' + text);
  if (fEnd) ctx.endAbruptly(1);
}

void PNX_WriteLogFile(RunContext& ctx, const QString& text, const QString& name, bool fEnd) {
  appendLine(ctx.logFolder, ctx.logFolder + name + QStringLiteral(".log"), text, true);
  if (fEnd) ctx.endAbruptly(1);
}

void PNX_SysLogDelete(RunContext& ctx) {
  // Without a log folder there is nothing to clean up; the start has already said that
  // nothing is logged.
  if (!QFileInfo(ctx.logFolder).isDir()) return;
  try {
    bool ok = false;
    const int months = ctx.serverData.value(QStringLiteral("OPTION^LOG")).trimmed().toInt(&ok);
    if (!ok) throw std::runtime_error("設定項目 OPTION^LOG が数値ではありません。");
    const QDateTime limit = ctx.clock.now().addMonths(-months);
    const QFileInfoList files = QDir(ctx.logFolder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& fi : files) {
      if (fi.lastModified() < limit && !QFile::remove(fi.absoluteFilePath()))
        throw std::runtime_error(QStringLiteral("%1 を削除できません。").arg(fi.fileName()).toStdString());
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_SysLogDelete"), e);
  }
}

bool PNX_FolderExists(const QString& path) {
  return QFileInfo(path).isDir();
}

bool PNX_FileExists(const QString& path) {
  return QFileInfo(path).isFile();
}

bool PNX_CreateFolder(RunContext& ctx, const QString& path) {
  QFileInfo fi(path);
  if (!QFileInfo(fi.absolutePath()).isDir() || !QDir().mkdir(path)) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_CreateFolder"),
                        QStringLiteral("フォルダ %1 を作成できません。").arg(path));
    return false;
  }
  return true;
}

bool PNX_MakeFile(RunContext& ctx, const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_MakeFile"), f.errorString());
    return false;
  }
  f.close();
  return true;
}

bool PNX_DelFile(RunContext& ctx, const QString& path) {
  QFileInfo fi(path);
  if (!fi.exists()) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_DelFile"), QStringLiteral("ファイルが見つかりません。"));
    return false;
  }
  // A read-only file is not forced away, whoever runs the program: the user or another
  // program holds it.
  if (!(fi.permissions() & QFileDevice::WriteOwner) || !QFile::remove(path)) {
    PNX_MsgBox(ctx, QStringLiteral("他のプログラムが使用中か,\r\n権限が無いためファイルを削除できません。"), 48,
               QStringLiteral("警告"));
    return false;
  }
  return true;
}
