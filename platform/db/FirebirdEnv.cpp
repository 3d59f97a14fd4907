#include "platform/db/FirebirdEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const char* const kSystemIntl = "/usr/lib/x86_64-linux-gnu/firebird/3.0/intl";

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
  const QString conf = firebirdConfigDir(programDir);
  QDir dir;
  if (!dir.mkpath(conf + QStringLiteral("/intl")))
    return QStringLiteral("cannot create %1").arg(conf);
  QFile cf(conf + QStringLiteral("/firebird.conf"));
  if (!cf.exists()) {
    if (!cf.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1").arg(cf.fileName());
    // SuperClassic: several processes share one embedded database file. No loopback
    // provider: a file the engine cannot open must not be reached silently through a server.
    cf.write("# Written by pnx.\n"
             "ServerMode = SuperClassic\n"
             "Providers = Remote, Engine12\n");
    cf.close();
  }
  // Real copies, not links: the engine refuses character sets reached through a link.
  for (const char* name : {"libfbintl.so", "fbintl.conf"}) {
    const QString from = QString::fromLatin1(kSystemIntl) + u'/' + QLatin1String(name);
    if (QFileInfo::exists(from) && !copyIfMissing(from, conf + QStringLiteral("/intl/") + QLatin1String(name)))
      return QStringLiteral("cannot copy %1 to %2").arg(from, conf);
  }
  const QString lock = firebirdLockDir(databaseFile);
  if (!dir.mkpath(lock)) return QStringLiteral("cannot create the lock folder %1").arg(lock);
  // A caller that chose its own folders (a test run, an administrator) keeps them.
  if (!qEnvironmentVariableIsSet("FIREBIRD")) qputenv("FIREBIRD", QFile::encodeName(conf));
  if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK")) qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
  return {};
}
