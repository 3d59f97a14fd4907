#include "platform/db/FirebirdEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
