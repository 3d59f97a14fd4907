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
#include "platform/db/FirebirdEnv.h"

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

// Whether `path` itself (no link followed) is a regular file, or a folder.
bool isKind(const QString& path, bool folder) {
  struct stat st {};
  return ::lstat(native(path).constData(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

// Opens `path` (no link followed, never waiting: a pipe put in its place must not hold the
// clean-up) and takes its lock without waiting; -1 when some run holds it, it cannot be
// opened, or it is no regular file or folder. Nothing is read.
int takeFree(const QString& path, bool folder) {
  if (!isKind(path, folder)) return -1;
  const int fd = ::open(native(path).constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) ||
      ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, path)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void removeFolder(const QString& path) { QDir(path).removeRecursively(); }

// A working folder of this program: it carries the mark, as a file of its own, and holds
// nothing but the names given (the mark left out).
bool markedAndOnly(const QString& folder, const QStringList& names) {
  if (!isKind(QDir(folder).filePath(QLatin1String(kWorkMarkName)), false)) return false;
  const QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : found)
    if (name != QLatin1String(kWorkMarkName) && !names.contains(name)) return false;
  return true;
}

// The part file a check folder's note names; empty when there is none. The note is a small
// file of this program's own, in a folder that carries the mark.
QString notedPart(const QString& folder) {
  const QString path = QDir(folder).filePath(QLatin1String(kWorkNoteName));
  if (!isKind(path, false)) return {};
  QFile note(path);
  if (!note.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(note.read(4096)).trimmed();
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

// Removes the part file at `path` when it is a regular file by the name a backup gives and no
// run holds it. False when it is still there.
bool removePart(Removed& removed, const QString& path) {
  if (!QRegularExpression(QStringLiteral("\\.part-[A-Za-z0-9]{6}$")).match(path).hasMatch()) return true;
  const int fd = takeFree(path, false);
  if (fd >= 0) {
    if (QFile::remove(path)) removed.note(path);
    ::close(fd);
  }
  struct stat st {};
  return ::lstat(native(path).constData(), &st) != 0;
}

// Writes the mark into a folder just made; false when it cannot be written.
bool writeMark(const QString& folder) {
  const int fd = ::open(native(QDir(folder).filePath(QLatin1String(kWorkMarkName))).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  static const char kText[] = "pnx working folder\n";
  const bool ok = ::write(fd, kText, sizeof kText - 1) == ssize_t(sizeof kText - 1);
  ::close(fd);
  return ok;
}

}  // namespace

HeldWorkFile::HeldWorkFile(Kind kind, const QString& base, const std::function<void(const QString&)>& beforeMaking)
    : m_kind(kind) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString path = base + u'-' + randomTail();
    const QByteArray name = native(path);
    if (beforeMaking) beforeMaking(path);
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
      if (kind == Kind::File || writeMark(path)) {
        m_path = path;
        return;
      }
      removeFolder(path);
      ::close(m_fd);
      m_fd = -1;
      break;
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

QStringList PNX_RemoveStaleWorkFiles(RunContext& ctx) {
  Removed removed{ctx, {}};

  // Check folders of backups, with the part files their notes name, in the temporary folder
  // that other programs share: only folders that carry the mark and hold only a check's files.
  const QDir temp(QDir::tempPath());
  static const QRegularExpression checkName(QStringLiteral("^pnx-[A-Za-z0-9]{6}$"));
  for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (!checkName.match(name).hasMatch()) continue;
    const QString folder = temp.filePath(name);
    if (!isKind(folder, true) ||
        !markedAndOnly(folder, {QStringLiteral("check.fdb"), QStringLiteral("reference.fdb"), QLatin1String(kWorkNoteName)}))
      continue;
    const int fd = takeFree(folder, true);
    if (fd < 0) continue;
    // The folder goes only once the part file it names is gone, so that no part is left unnamed.
    const QString part = notedPart(folder);
    if (part.isEmpty() || removePart(removed, part)) {
      removeFolder(folder);
      if (!QFileInfo::exists(folder)) removed.note(folder);
    }
    ::close(fd);
  }

  // The run folders of killed runs (core/WorkFolder.h): marked, and holding only the files a
  // run writes there (workbooks), never a folder or a link someone put in.
  static const QRegularExpression runName(QStringLiteral("^pnx-run-[A-Za-z0-9]{6}$"));
  for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (!runName.match(name).hasMatch()) continue;
    const QString folder = temp.filePath(name);
    if (!isKind(folder, true) || !isKind(QDir(folder).filePath(QLatin1String(kWorkMarkName)), false)) continue;
    bool onlyFiles = true;
    for (const QString& inner : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      onlyFiles = onlyFiles && isKind(QDir(folder).filePath(inner), false);
    if (!onlyFiles) continue;
    const int fd = takeFree(folder, true);
    if (fd < 0) continue;
    removeFolder(folder);
    if (!QFileInfo::exists(folder)) removed.note(folder);
    ::close(fd);
  }

  // New databases of restores, beside the database they were to replace: marked folders that
  // hold the new file. A plain file by such a name is none of this program's and stays.
  if (ctx.ini.database.embedded() && !ctx.ini.database.file.isEmpty()) {
    const QFileInfo db(ctx.ini.database.file);
    const QDir beside = db.absoluteDir();
    const QString prefix = db.fileName() + QStringLiteral(".restore");
    for (const QFileInfo& entry :
         beside.entryInfoList({prefix + QStringLiteral("-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      if (entry.isSymLink() || !kTail.match(entry.fileName()).hasMatch() ||
          entry.fileName().size() != prefix.size() + 7 || !isKind(entry.filePath(), true) ||
          !markedAndOnly(entry.filePath(), {db.fileName()}))
        continue;
      const int fd = takeFree(entry.filePath(), true);
      if (fd < 0) continue;
      removeFolder(entry.filePath());
      if (!QFileInfo::exists(entry.filePath())) removed.note(entry.filePath());
      ::close(fd);
    }
  }

  // The engine's lock files of databases no process has open any more: the check databases
  // and restores of killed runs above, whose lock files the engine names after the file. The
  // engine's own files, remade as needed: not worth a line of the log each.
  const QString lockDir = firebirdLockDirInUse(ctx.ini.database);
  if (!lockDir.isEmpty()) removed.paths << removeStaleEngineLockFiles(lockDir);
  return removed.paths;
}
