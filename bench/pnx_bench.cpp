// pnx_bench: times the daily screens on the large seeded database (see Seeder.h), each as the
// median of repeated runs after a warm-up, and beside each the bare SQL reads of the same data
// in a plain query loop without widgets. Prints a table: operation, rows, screen ms, SQL ms,
// ratio, target.
//
//   pnx_bench FOLDER [--runs N] [--only WORD,...] [--list]
//
// FOLDER is a program folder holding the seeded PNX_MORVA.fdb; the program, its settings file
// and its templates and layouts are copied there from the build first. The screens are the
// program's own, run offscreen on the run seams of the tests (messages answered at once,
// questions with Yes, modal dialogs painted once and closed). The database is only read: the
// save works on a copy of it.
//
// The rows of each area live in a file of their own (BenchRows.h); BenchRunner holds what they
// share.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <algorithm>
#include <cstdio>

#include "BenchRows.h"
#include "calendar/CalendarScreens.h"
#include "masters/MasterScreens.h"
#include "platform/db/FirebirdEnv.h"
#include "progress/ProgressScreens.h"
#include "schedule/ScheduleScreens.h"

namespace {

std::vector<Op> operations(Bench& b) {
  std::vector<Op> ops;
  for (auto add : {addCalendarRows, addScheduleRows, addCustomersDealsRows, addEstimateRows, addAnalysisRows,
                   addMasterRows, addProgressRows, addShellRows})
    add(b, ops);
  return ops;
}

QString cell(const QString& s, int width, bool right = true) {
  return right ? s.rightJustified(width) : s.leftJustified(width);
}

QString number(double v, int decimals = 1) { return QString::number(v, 'f', decimals); }

}  // namespace

int main(int argc, char** argv) {
  QTextStream& out = benchOut();
  quietOffscreenRemarks();
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  app.setQuitOnLastWindowClosed(false);

  QStringList args = app.arguments().mid(1);
  Bench b;
  QStringList only;
  bool memoryChild = false;
  bool listOnly = false;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
      b.runs = std::max(1, args[++i].toInt());
    else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
      only = args[++i].split(u',');
    else if (args[i] == QLatin1String("--history-memory"))
      memoryChild = true;
    else if (args[i] == QLatin1String("--list"))
      listOnly = true;
    else if (b.folder.isEmpty() && !args[i].startsWith(QLatin1String("--")))
      b.folder = QDir(args[i]).absolutePath();
  }
  if (b.folder.isEmpty()) {
    out << "usage: pnx_bench FOLDER [--runs N] [--only WORD,...] [--list]\n"
           "FOLDER holds the database pnx_seed made; the screens are timed on it (the save on a copy).\n"
           "--only keeps the operations whose names contain one of the words; --list names them all.\n";
    return 2;
  }
  const QString dbFile = QDir(b.folder).filePath(QStringLiteral("PNX_MORVA.fdb"));
  if (!QFileInfo::exists(dbFile)) {
    out << "pnx_bench: no database " << dbFile << " (make it with pnx_seed)\n";
    return 1;
  }
  const QString problem = prepareFirebirdEnvironment(b.folder, dbFile);
  if (!problem.isEmpty()) {
    out << "pnx_bench: " << problem << "\n";
    return 1;
  }
  registerScheduleScreens();
  registerCalendarScreens();
  registerProgressScreens();
  registerMasterScreens();

  try {
    if (memoryChild) {
      b.open(b.ctx, b.folder);
      b.openFrame();
      return historyMemory(b);
    }
    const QString installed = installProgram(b.folder);
    if (!installed.isEmpty()) {
      out << "pnx_bench: " << installed << "\n";
      return 1;
    }
    b.open(b.ctx, b.folder);
    b.openFrame();
    out << "pnx_bench on " << b.folder << ": " << b.runs << " runs after a warm-up, medians; load "
        << loadAverage() << Qt::endl;

    std::vector<Op> ops = operations(b);
    if (listOnly) {
      for (const Op& op : ops)
        if (!op.name.startsWith(u'(')) out << op.name << Qt::endl;
      return 0;
    }
    auto wanted = [&only](const QString& name) {
      if (only.isEmpty()) return true;
      return std::any_of(only.begin(), only.end(), [&](const QString& w) { return name.contains(w); });
    };
    const bool needCopy = std::any_of(ops.begin(), ops.end(), [&](const Op& o) {
      return wanted(o.name) && (o.name.startsWith(QLatin1String("save")) || o.name.contains(QLatin1String("CSV")) ||
                                o.name.contains(QLatin1String("booking")));
    });
    if (needCopy) {
      // The save and the booking write to a copy; the CSV file goes beside it.
      b.copyDir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("pnx_bench-XXXXXX")));
      const QString copy = b.copyDir->filePath(QStringLiteral("PNX_MORVA.fdb"));
      QElapsedTimer t;
      t.start();
      if (!QFile::copy(dbFile, copy)) throw std::runtime_error("cannot copy the database");
      QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
      b.open(b.copyCtx, b.copyDir->path());
      prepareSaveDay(*b.copyCtx);
      out << "copy of the database for the save: " << qRound(msSince(t)) << " ms" << Qt::endl;
    }

    std::vector<Row> rows;
    for (const Op& op : ops) {
      if (op.name.startsWith(u'(')) {
        op.screen();
        continue;
      }
      if (!wanted(op.name)) continue;
      Row r;
      const int shownBefore = b.presenter.shown;
      try {
        r = b.measure(op);
      } catch (const std::exception& e) {
        r.name = op.name;
        r.problem = QString::fromUtf8(e.what());
        // A warning (a missing template, a refusal) says why the screen gave no result.
        if (b.presenter.shown > shownBefore) r.problem += QStringLiteral(" (last message: %1)").arg(b.presenter.last);
      }
      out << "  " << cell(r.name, 46, false) << cell(number(r.screenMs), 9) << " ms  (" << number(r.minScreen) << "-"
          << number(r.maxScreen) << ")" << (r.shown > 0 ? QStringLiteral(", shown %1").arg(r.shown) : QString())
          << Qt::endl;
      rows.push_back(r);
    }

    // Peak memory of a process of its own with the unfiltered history open.
    QString memory;
    if (wanted(QStringLiteral("memory"))) {
      QProcess child;
      child.start(QCoreApplication::applicationFilePath(), {b.folder, QStringLiteral("--history-memory")});
      child.waitForFinished(300000);
      for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        const QStringList f = line.split(u' ');
        if (f.size() == 3)
          memory += QStringLiteral("  peak RSS, unfiltered history %1: %2 MB (%3 entries read)\n")
                        .arg(f[0] == QLatin1String("open") ? QStringLiteral("open        ")
                                                            : QStringLiteral("+10 screens "))
                        .arg(number(f[1].toDouble() / 1024.0))
                        .arg(f[2]);
      }
      if (memory.isEmpty()) memory = QStringLiteral("  peak RSS: the child run failed\n");
    }

    out << "\nload " << loadAverage() << "\n\n";
    out << cell(QStringLiteral("operation"), 46, false) << cell(QStringLiteral("rows"), 8)
        << cell(QStringLiteral("screen ms"), 11) << cell(QStringLiteral("paint"), 7) << cell(QStringLiteral("SQL ms"), 9)
        << cell(QStringLiteral("ratio"), 7)
        << cell(QStringLiteral("target"), 10) << "\n";
    out << QString(98, u'-') << "\n";
    for (const Row& r : rows) {
      const double base = r.sqlMs + (r.paintInRatio ? r.paintMs : 0);
      const double ratio = base > 0 ? r.screenMs / base : 0;
      QString verdict;
      if (!r.problem.isEmpty()) {
        verdict = QStringLiteral("  FAILED: ") + r.problem;
      } else if (r.targetMs > 0) {
        const bool timeOk = r.screenMs <= r.targetMs;
        const bool overheadOk = r.overheadMs <= 0 || r.screenMs - r.sqlMs <= r.overheadMs;
        const bool ratioOk = !r.screenRead || r.overheadMs > 0 || ratio <= 2.0;
        verdict = QStringLiteral("  ") + (timeOk && ratioOk && overheadOk ? QStringLiteral("ok") : QStringLiteral("MISSED"));
        if (!ratioOk) verdict += QStringLiteral(" (ratio)");
        if (!overheadOk) verdict += QStringLiteral(" (overhead)");
      }
      out << cell(r.name, 46, false) << cell(QString::number(r.rows), 8) << cell(number(r.screenMs), 11)
          << cell(r.paintMs > 0 ? number(r.paintMs) : QStringLiteral("-"), 7) << cell(number(r.sqlMs), 9) << cell(r.sqlMs > 0 ? number(ratio, 2) : QStringLiteral("-"), 7)
          << cell(r.targetMs > 0 ? QStringLiteral("<= ") + QString::number(r.targetMs, 'f', 0) : QString(), 10)
          << (r.overheadMs > 0 ? QStringLiteral(" +%1").arg(r.overheadMs) : QString()) << verdict
          << "\n";
    }
    out << memory;
    out << "\nscreen ms: from the user's action to the first picture (median); paint: the part spent laying out and\n"
           "painting; SQL ms: the same reads in a plain query loop, one transaction; ratio: screen / SQL (at most 2\n"
           "for the screen reads; / SQL + paint on the progress screen); +N: the screen takes at most N ms more than\n"
           "its SQL, in place of the ratio (the day and weekly views, and every screen read whose SQL is under 15 ms).\n"
           "Peak RSS with the unfiltered history open: under 300 MB.\n";
    out.flush();
    b.ctx->connection->close();
    if (b.copyCtx) b.copyCtx->connection->close();
  } catch (const std::exception& e) {
    out << "pnx_bench: " << e.what() << Qt::endl;
    return 1;
  }
  return 0;
}
