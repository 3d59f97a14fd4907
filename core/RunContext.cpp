/*
 * Builds the run-wide state from the program folder: the log, settings and database paths and a
 * fresh session mark. It also hands out the connection only while it is open.
 */
#include "core/RunContext.h"

#include <QDir>
#include <QRandomGenerator>

#include "core/Exclusive.h"
#include "core/WorkFiles.h"
#include "platform/run/RunControl.h"

// The session mark is drawn from 1 to 2^62, so it is never the 0 of older locks.
RunContext::RunContext(const QString& dir, MessagePresenter& p, RunControl& r, Clock& c, DialogRunner& d)
    : programDir(QDir::cleanPath(dir)),
      // 0 marks the locks of a program from before sessions were told apart.
      session(qint64(QRandomGenerator::system()->bounded(quint64(1) << 62)) + 1),
      presenter(p),
      run(r),
      clock(c),
      dialogs(d) {
  QString base = programDir;
  if (base.endsWith(u'/') && base.size() > 1) base.chop(1);
  // A root folder gives "/log/" rather than "//log/".
  logFolder = (base == QLatin1String("/") ? QString() : base) + QStringLiteral("/log/");
  iniFilePath = programDir + QStringLiteral("/PNX_Setting.ini");
  ini.database.file = defaultDatabaseFile();
}

RunContext::~RunContext() = default;

Db& RunContext::db() {
  if (!connection || !connection->isOpen()) throw DbError(QStringLiteral("データベースに接続されていません。"));
  return *connection;
}

void RunContext::endAbruptly(int status) {
  PNX_ExclusiveReleaseAll(*this);
  run.endAbruptly(status);
}

QString RunContext::defaultDatabaseFile() const {
  return QDir(programDir).filePath(QStringLiteral("PNX_MORVA.fdb"));
}
