#include "platform/db/FirebirdEnv.h"

#include <errno.h>
#include <fcntl.h>
#include <ibase.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include "platform/db/FirebirdIcu.h"

namespace {
// The character sets of the installed engine, under the machine's own library folder
// (x86_64-linux-gnu, aarch64-linux-gnu, ...).
QString systemIntlDir() {
  static const QString found = [] {
    const QString preferred = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl");
    if (QFileInfo::exists(preferred + QStringLiteral("/libfbintl.so"))) return preferred;
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString& arch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      const QString dir = lib.filePath(arch + QStringLiteral("/firebird/3.0/intl"));
      if (QFileInfo::exists(dir + QStringLiteral("/libfbintl.so"))) return dir;
    }
    return preferred;
  }();
  return found;
}

// Opens a regular file of the lock folder (no link followed, never waiting) for its lock;
// -1 when it is something else or cannot be opened.
int openLockFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes `path` when no process holds a lock on it; true when it went.
bool removeUnheld(const QString& path) {
  const int fd = openLockFile(path);
  if (fd < 0) return false;
  const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(QFile::encodeName(path).constData()) == 0;
  ::close(fd);
  return gone;
}

// Removes the trace file `path` (fb_trace_XXXXXX) when no process has it open: every process of
// the engine keeps the file of its trace memory open as long as it has the memory. The engine
// takes no lock on it; a write lease, granted only on a file no other descriptor has open, is
// the test, and holds off an opening until the file is gone. Where no lease can be had (another
// user's file, a file system without leases) it stays, unless `memoryGone`: with no trace
// memory there is no process that has a trace file. Nothing is read. True when it went.
bool removeUnopenedTraceFile(const QString& path, bool memoryGone) {
  const int fd = openLockFile(path);
  if (fd < 0) return false;
  const bool unused = memoryGone || ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
  const bool gone = unused && ::unlink(QFile::encodeName(path).constData()) == 0;
  ::close(fd);  // lets the lease go
  return gone;
}

bool copyIfMissing(const QString& from, const QString& to) {
  if (QFileInfo::exists(to)) return true;
  return QFile::copy(from, to);
}
}  // namespace

QString firebirdConfigDir(const QString& programDir) {
  return QDir(programDir).filePath(QStringLiteral("firebird"));
}

QString firebirdLockDir(const QString& databaseFile) {
  const QFileInfo fi(databaseFile);
  return fi.absoluteDir().filePath(QStringLiteral(".pnx-lock"));
}

QString prepareFirebirdEnvironment(const QString& programDir, const QString& databaseFile) {
  // Every program here readies the engine through this routine: its ICU search then costs nothing.
  answerIcuGuessesAtOnce();
  const QString conf = firebirdConfigDir(programDir);
  QDir dir;
  if (!dir.mkpath(conf + QStringLiteral("/intl")))
    return QStringLiteral("フォルダ %1 を作成できません。").arg(conf);
  QFile cf(conf + QStringLiteral("/firebird.conf"));
  if (!cf.exists()) {
    if (!cf.open(QIODevice::WriteOnly)) return QStringLiteral("ファイル %1 に書き込めません。").arg(cf.fileName());
    // SuperClassic: several processes share one embedded database file. No loopback
    // provider: a file the engine cannot open must not be reached silently through a server.
    cf.write("# Written by pnx.\n"
             "ServerMode = SuperClassic\n"
             "Providers = Remote, Engine12\n");
    cf.close();
  }
  // Real copies, not links: the engine refuses character sets reached through a link.
  for (const char* name : {"libfbintl.so", "fbintl.conf"}) {
    const QString from = systemIntlDir() + u'/' + QLatin1String(name);
    if (QFileInfo::exists(from) && !copyIfMissing(from, conf + QStringLiteral("/intl/") + QLatin1String(name)))
      return QStringLiteral("%1 を %2 にコピーできません。").arg(from, conf);
  }
  const QString lock = firebirdLockDir(databaseFile);
  if (!dir.mkpath(lock)) return QStringLiteral("ロックフォルダ %1 を作成できません。").arg(lock);
  // A caller that chose its own folders (a test run, an administrator) keeps them.
  if (!qEnvironmentVariableIsSet("FIREBIRD")) qputenv("FIREBIRD", QFile::encodeName(conf));
  if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK")) qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
  return {};
}

QString firebirdLockDirInUse(const DbConfig& cfg) {
  if (qEnvironmentVariableIsSet("FIREBIRD_LOCK")) return QFile::decodeName(qgetenv("FIREBIRD_LOCK"));
  if (cfg.embedded() && !cfg.file.trimmed().isEmpty()) return firebirdLockDir(cfg.file);
  return {};
}

QStringList removeStaleEngineLockFiles(const QString& lockDir) {
  QStringList removed;
  if (lockDir.isEmpty()) return removed;
  const QDir dir(lockDir);
  // The engine's own guard, never made here: without it there is nothing the engine could use.
  const int guard = openLockFile(dir.filePath(QStringLiteral("fb_init")));
  if (guard < 0) return removed;
  // The engine holds it only while it opens or makes a file: a short wait, never a long one.
  bool held = false;
  for (int attempt = 0; attempt < 100 && !(held = ::flock(guard, LOCK_EX | LOCK_NB) == 0); ++attempt)
    QThread::msleep(10);
  if (held) {
    static const QRegularExpression perDatabase(QStringLiteral("^(fb_lock|fb12_monitor|fb_event)_[0-9a-f]+$"));
    static const QRegularExpression traceFile(QStringLiteral("^fb_trace_[A-Za-z0-9]{6}$"));
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
      if (perDatabase.match(name).hasMatch() && removeUnheld(dir.filePath(name))) removed << dir.filePath(name);
    // The trace memory (fb12_trace) goes once no process maps it, as the files above; a killed
    // run's file of it goes whether or not another process has made the memory anew since, or
    // has ended and removed it (a clean end of the engine leaves the files of runs killed
    // before it).
    const QString trace = dir.filePath(QStringLiteral("fb12_trace"));
    struct stat st {};
    bool memoryGone = removeUnheld(trace);
    if (memoryGone)
      removed << trace;
    else
      memoryGone = ::lstat(QFile::encodeName(trace).constData(), &st) != 0 && errno == ENOENT;
    for (const QString& name : names)
      if (traceFile.match(name).hasMatch() && removeUnopenedTraceFile(dir.filePath(name), memoryGone))
        removed << dir.filePath(name);
  }
  ::close(guard);
  return removed;
}

QStringList endFirebirdEngine(const QString& lockDir) {
  fb_shutdown(10000, fb_shutrsn_app_stopped);
  return removeStaleEngineLockFiles(lockDir);
}
