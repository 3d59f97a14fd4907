// The start of the real program, whole, as its own process.
#include "BenchRows.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

void addShellRows(Bench& b, std::vector<Op>& ops) {
  // The start of the real program up to its login dialog (and its end at ｷｬﾝｾﾙ), whole.
  {
    Op start{QStringLiteral("start: pnx to the login dialog, whole process"), QStringLiteral("start"), 500, false};
    start.screen = [&b] {
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("PNX_AUTOMATE"), QStringLiteral("click:cmdCancel"));
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      env.remove(QStringLiteral("FIREBIRD"));
      env.remove(QStringLiteral("FIREBIRD_LOCK"));
      p.setProcessEnvironment(env);
      p.setWorkingDirectory(b.folder);
      p.start(QDir(b.folder).filePath(QStringLiteral("pnx")), {});
      if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        throw std::runtime_error("pnx did not end");
      }
      if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("pnx ended with " + QString::number(p.exitCode()) + u' ' +
                                  QString::fromUtf8(p.readAllStandardOutput()))
                                     .toStdString());
      return qint64(0);
    };
    // Beside it: a connection of its own and the settings table, as the start reads them.
    start.sql = [&b] {
      Db c(b.ctx->ini.database);
      c.open();
      const qint64 rows = readAll(c, QStringLiteral("SELECT * FROM M_SERVER"));
      c.close();
      return rows;
    };
    ops.push_back(start);
  }
}
