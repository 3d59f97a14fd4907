#include "core/WorkFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/Log.h"
#include "core/RunContext.h"

namespace {

QByteArray native(const QString& p) { return QFile::encodeName(p); }

QString randomTail() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString tail;
  for (int i = 0; i < 6; ++i) tail += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
  return tail;
}

// Whether the open descriptor is still the file the name points to (a cleaner may have
// removed the name between its making and the lock).
bool stillNamed(int fd, const QString& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(native(path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Opens `path` (no link followed) and takes its lock without waiting; -1 when some run holds
// it or it cannot be opened.
int takeFree(const QString& path, bool folder) {
  const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, path)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void removeFolder(const QString& path) { QDir(path).removeRecursively(); }

// A check folder of a backup: only the files a backup puts there.
bool onlyOurs(const QString& folder, const QStringList& names) {
  const QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : found)
    if (!names.contains(name)) return false;
  return true;
}

// A backup's part file: empty, or beginning as a backup does (gbak's description record).
bool looksLikePart(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || info.isSymLink()) return false;
  if (info.size() == 0) return true;
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(3) == QByteArray("\x00\x02\x04", 3);
}

const QRegularExpression kTail(QStringLiteral("-[A-Za-z0-9]{6}$"));

struct Removed {
  RunContext& ctx;
  QStringList paths;
  void note(const QString& path) {
    paths << path;
    PNX_WriteLog(ctx, QStringLiteral("中断された処理の作業ファイルを削除しました。") + QDir::toNativeSeparators(path));
  }
};

// Removes the part file at `path` when it is one and no run holds it.
void removePart(Removed& removed, const QString& path) {
  if (!QRegularExpression(QStringLiteral("\\.part-[A-Za-z0-9]{6}$")).match(path).hasMatch() || !looksLikePart(path))
    return;
  const int fd = takeFree(path, false);
  if (fd < 0) return;
  if (QFile::remove(path)) removed.note(path);
  ::close(fd);
}

}  // namespace

HeldWorkFile::HeldWorkFile(Kind kind, const QString& base) : m_kind(kind) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString path = base + u'-' + randomTail();
    const QByteArray name = native(path);
    if (kind == Kind::Folder) {
      if (::mkdir(name.constData(), 0700) != 0) {
        if (errno == EEXIST) continue;
        break;
      }
      m_fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
      m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (m_fd < 0 && errno == EEXIST) continue;
    }
    if (m_fd < 0) break;
    if (::flock(m_fd, LOCK_EX) == 0 && stillNamed(m_fd, path)) {
      m_path = path;
      return;
    }
    ::close(m_fd);
    m_fd = -1;
  }
  throw std::runtime_error(QStringLiteral("作業ファイル %1 を作成できません。(%2)")
                               .arg(base + QStringLiteral("-XXXXXX"), QString::fromLocal8Bit(strerror(errno)))
                               .toStdString());
}

HeldWorkFile::~HeldWorkFile() {
  if (m_fd < 0) return;
  // Removed while still held, so that no other run's clean-up meets it half gone.
  if (m_kind == Kind::Folder)
    removeFolder(m_path);
  else
    QFile::remove(m_path);
  ::close(m_fd);
}

void HeldWorkFile::keep() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool PNX_WorkFileHeld(const QString& path) {
  const int fd = takeFree(path, QFileInfo(path).isDir());
  if (fd < 0) return QFileInfo::exists(path);
  ::close(fd);
  return false;
}

QStringList PNX_RemoveStaleWorkFiles(RunContext& ctx, const QString& backupFolder) {
  Removed removed{ctx, {}};

  // Check folders of backups, and the part files they name.
  const QDir temp(QDir::tempPath());
  static const QRegularExpression checkName(QStringLiteral("^pnx-[A-Za-z0-9]{6}$"));
  for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (!checkName.match(name).hasMatch()) continue;
    const QString folder = temp.filePath(name);
    if (QFileInfo(folder).isSymLink() ||
        !onlyOurs(folder, {QStringLiteral("check.fdb"), QStringLiteral("reference.fdb"), QLatin1String(kWorkNoteName)}))
      continue;
    const int fd = takeFree(folder, true);
    if (fd < 0) continue;
    QFile note(QDir(folder).filePath(QLatin1String(kWorkNoteName)));
    if (note.open(QIODevice::ReadOnly)) removePart(removed, QString::fromUtf8(note.readAll()).trimmed());
    note.close();
    removeFolder(folder);
    if (!QFileInfo::exists(folder)) removed.note(folder);
    ::close(fd);
  }

  // New databases of restores, beside the database they were to replace.
  if (ctx.ini.database.embedded() && !ctx.ini.database.file.isEmpty()) {
    const QFileInfo db(ctx.ini.database.file);
    const QDir beside = db.absoluteDir();
    const QString prefix = db.fileName() + QStringLiteral(".restore");
    for (const QFileInfo& entry : beside.entryInfoList({prefix + QStringLiteral("-*")},
                                                       QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      if (entry.isSymLink() || !kTail.match(entry.fileName()).hasMatch() ||
          entry.fileName().size() != prefix.size() + 7)
        continue;
      const bool folder = entry.isDir();
      if (folder && !onlyOurs(entry.filePath(), {db.fileName()})) continue;
      const int fd = takeFree(entry.filePath(), folder);
      if (fd < 0) continue;
      if (folder)
        removeFolder(entry.filePath());
      else
        QFile::remove(entry.filePath());
      if (!QFileInfo::exists(entry.filePath())) removed.note(entry.filePath());
      ::close(fd);
    }
  }

  if (!backupFolder.isEmpty()) {
    const QDir folder(backupFolder);
    for (const QString& name : folder.entryList({QStringLiteral("*.part-*")}, QDir::Files | QDir::Hidden))
      removePart(removed, folder.filePath(name));
  }
  return removed.paths;
}
