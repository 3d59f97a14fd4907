#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include "EntryFixture.h"
#include "TestProgram.h"

using namespace fixture;

// A writer killed at random moments: each kill must leave a database that validates, with
// every day numbered 1..n and no entry lost or doubled.
class tst_EntryStoreCrash : public QObject {
  Q_OBJECT
 private slots:
  void killedWhileWriting();
};

namespace {

constexpr int kKills = 40;

// What the entries of the database say after a kill; empty when all is well.
QString checkEntries(Db& db) {
  const QString bad = badDay(db);
  if (!bad.isEmpty()) return bad;
  QList<int> ids;
  int temporary = 0;
  QSqlQuery q = db.exec("SELECT NOTES FROM T_DR WHERE TNNO = 2");
  while (q.next()) {
    const QString notes = q.value(0).toString();
    if (notes.startsWith(u'E'))
      ids << notes.mid(1).toInt();
    else if (notes == QLatin1String("T"))
      ++temporary;
    else
      return QStringLiteral("a stranger entry: %1").arg(notes);
  }
  std::sort(ids.begin(), ids.end());
  for (int i = 0; i < ids.size(); ++i)
    if (ids.at(i) != i + 1)
      return QStringLiteral("entries E1..E%1 expected once each, found E%2 at place %3")
          .arg(ids.size())
          .arg(ids.at(i))
          .arg(i + 1);
  if (temporary > 1) return QStringLiteral("%1 temporary entries survived").arg(temporary);
  return {};
}

QString runGfix(const QStringList& args, const QString& file) {
  // gfix runs with this process's FIREBIRD and FIREBIRD_LOCK, as the child did. It refuses to
  // validate while the engine of another process still has the file open: wait for that
  // (generously, for a busy machine), asking again after a short pause.
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), args + QStringList{"-user", "SYSDBA", "-password", "masterkey", file});
    if (!gfix.waitForFinished(60000)) return QStringLiteral("!gfix did not finish");
    const QString out = QString::fromLocal8Bit(gfix.readAll()).trimmed();
    if (out.contains(QLatin1String("secondary server attachments")) && waited.elapsed() < 30000) {
      QThread::msleep(20);
      continue;
    }
    if (gfix.exitStatus() != QProcess::NormalExit) return QStringLiteral("!gfix crashed");
    if (gfix.exitCode() != 0 && !out.contains(QLatin1String("Summary of validation errors")))
      return QStringLiteral("!gfix failed: ") + out;
    return out;
  }
}

// gfix -v -full: empty when the database validates; a text starting with "!" when it could not
// be validated at all.
QString validate(const QString& file) {
  return runGfix({"-v", "-full"}, file);
}

bool sweep(const QString& file) {
  return runGfix({"-sweep"}, file).isEmpty();
}

// Whether a validation summary counts errors (warnings such as orphan pages are only space the
// validation gives back).
bool hasErrors(const QString& summary) {
  static const QRegularExpression error(QStringLiteral("errors\\s*:\\s*[1-9]"));
  return summary.startsWith(u'!') || summary.contains(error);
}

}  // namespace

void tst_EntryStoreCrash::killedWhileWriting() {
  TestProgram p;
  addRows(p.connect());
  p.ctx->connection->close();
  // Every commit on the disk before the next, as on a real database.
  QCOMPARE(runGfix({"-write", "sync"}, p.databaseFile()), QString());
  const QString child = QCoreApplication::applicationDirPath() + QStringLiteral("/entrystore_crash_child");
  QVERIFY2(QFileInfo::exists(child), qPrintable(child));
  auto* rnd = QRandomGenerator::global();
  int survived = 0;
  int sweptAfter = 0;
  int warningsOnly = 0;
  int operations = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    QProcess proc;
    proc.start(child, {p.databaseFile(), QString::number(rnd->generate())});
    QVERIFY(proc.waitForStarted());
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("ready\n") && proc.state() == QProcess::Running && waited.elapsed() < 30000) {
      proc.waitForReadyRead(100);
      out += proc.readAllStandardOutput();
    }
    QVERIFY2(out.contains("ready\n"), proc.readAllStandardError().constData());
    // Most operations take some tens of milliseconds: the kill lands anywhere in one.
    QThread::msleep(20 + rnd->bounded(400));
    QVERIFY2(proc.state() == QProcess::Running, proc.readAllStandardError().constData());
    proc.kill();  // SIGKILL
    QVERIFY(proc.waitForFinished(10000));
    out += proc.readAllStandardOutput();
    operations += int(out.count("op\n"));
    QCOMPARE(proc.exitStatus(), QProcess::CrashExit);

    // Validation straight after the kill may find what the killed transaction left half
    // written (a record without its index keys, an orphan page): the engine backs such a dead
    // transaction out when it next meets its records. A sweep does that at once; whatever the
    // validation still finds after it would be damage that stays.
    const QString first = validate(p.databaseFile());
    QVERIFY2(!first.startsWith(u'!'), qPrintable(first));
    if (!first.isEmpty() && !hasErrors(first)) ++warningsOnly;
    if (hasErrors(first)) {
      ++sweptAfter;
      QVERIFY2(sweep(p.databaseFile()), "the sweep failed");
      const QString second = validate(p.databaseFile());
      QVERIFY2(second.isEmpty() || !hasErrors(second),
               qPrintable(QStringLiteral("after kill %1, validation: %2, after a sweep: %3").arg(kill + 1).arg(first, second)));
    }

    Db& db = p.connect();
    const QString problem = checkEntries(db);
    p.ctx->connection->close();
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after kill %1: %2").arg(kill + 1).arg(problem)));
    ++survived;
  }
  Db& db = p.connect();
  const int entries = db.scalar("SELECT COUNT(*) FROM T_DR").toInt();
  qInfo("%d kills survived; validation right after the kill: %d clean, %d with warnings only (orphan pages), "
        "%d with errors that a sweep of the dead transaction cleared; %d operations committed in between; "
        "%d entries at the end",
        survived, survived - warningsOnly - sweptAfter, warningsOnly, sweptAfter, operations, entries);
  QVERIFY(operations > kKills);
}

QTEST_MAIN(tst_EntryStoreCrash)
#include "tst_EntryStoreCrash.moc"
