// Writes schedule entries through the entry store in an endless loop until it is killed:
// new entries, changes of start times, cut and paste of entries and days, an entry added and
// deleted again, bare renumberings. tst_EntryStoreCrash kills it at random moments and checks
// the database after each kill.
//
// Entries carry their identity in NOTES: "E<n>" are numbered in the order they were added and
// are never deleted, so after any kill the E entries must be exactly E1..En, each once. A
// "T" entry is added and deleted again at once; at most one can survive a kill, and the next
// run removes it first.
//
// Usage: entrystore_crash_child <database file> <seed>. Prints "ready" once it has started and
// one line "op" per operation committed. Exits with 3 on any unexpected error.

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>

#include "TestSeams.h"
#include "core/RunContext.h"
#include "schedule/DayReport.h"
#include "schedule/EntryStore.h"
#include "schedule/clsReportMenu.h"

namespace {

constexpr int kStaff = 2;
const QStringList kDays{"20261213", "20261214", "20261215", "20261216"};

[[noreturn]] void fail(const QString& what) {
  fprintf(stderr, "error: %s\n", qPrintable(what));
  fflush(stderr);
  std::exit(3);
}

void done() {
  fputs("op\n", stdout);
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) fail(QStringLiteral("usage: entrystore_crash_child <database file> <seed>"));
  RecordingRunControl run;
  ScriptedPresenter presenter(&run);
  presenter.allowAny();
  FixedClock clock;
  ScriptedDialogRunner dialogs;
  RunContext ctx(QCoreApplication::applicationDirPath(), presenter, run, clock, dialogs);
  ctx.ini.database.file = QString::fromLocal8Bit(argv[1]);
  QRandomGenerator rnd(QString::fromLatin1(argv[2]).toUInt());
  const auto day = [&] { return kDays.at(rnd.bounded(int(kDays.size()))); };
  const auto start = [&] { return QStringLiteral("%1%2").arg(7 + rnd.bounded(12), 2, 10, QChar(u'0')).arg(rnd.bounded(6) * 10); };
  // Messages reach the presenter only from the clipboard's own error handling.
  const auto checkQuiet = [&] {
    if (!presenter.shown.isEmpty()) fail(presenter.shown.last().text);
  };
  try {
    ctx.connection = std::make_unique<Db>(ctx.ini.database);
    ctx.connection->open();
    ctx.login.tnno = kStaff;
    EntryStore store(ctx);
    clsReportMenu menu(ctx);

    int next = 1;
    for (const QString& d : kDays) {
      for (const EntryRecord& r : store.readDay(kStaff, d)) {
        const QString notes = r.notes.value_or(QString());
        if (notes.startsWith(u'E')) next = std::max(next, notes.mid(1).toInt() + 1);
      }
      // A T entry left by the previous run.
      for (bool again = true; again;) {
        again = false;
        for (const EntryRecord& r : store.readDay(kStaff, d))
          if (r.notes.value_or(QString()).startsWith(u'T')) {
            store.deleteEntry(kStaff, d, r.drseq, &r);
            again = true;
            break;
          }
      }
    }
    fputs("ready\n", stdout);
    fflush(stdout);

    for (;;) {
      const int op = rnd.bounded(10);
      if (op <= 3) {
        EntryInput in;
        in.tnno = kStaff;
        in.drymd = day();
        in.startTime = start();
        in.dvctno = 1 + rnd.bounded(2);
        in.dvno = in.dvctno == 1 ? 2 : 11;
        in.cancelled = rnd.bounded(5) == 0;
        in.notes = QStringLiteral("E%1").arg(next);
        in.contents = QStringLiteral("it's ^ %1").arg(next);
        store.save(in);
        ++next;
      } else if (op <= 5) {
        const QString d = day();
        const QList<EntryRecord> rows = store.readDay(kStaff, d);
        if (rows.isEmpty()) continue;
        const EntryRecord& r = rows.at(rnd.bounded(int(rows.size())));
        EntryInput in;
        in.tnno = kStaff;
        in.drymd = d;
        in.original = r;
        in.startTime = start();
        in.dvctno = r.dvctno;
        in.dvno = in.dvctno == 1 ? 2 : 11;
        in.cancelled = rnd.bounded(4) == 0;
        in.notes = r.notes.value_or(QString());
        in.contents = r.contents.value_or(QString());
        store.save(in);
      } else if (op == 6) {
        const QString from = day();
        const int n = store.maxSeq(kStaff, from);
        if (n < 1) continue;
        menu.Cut(kStaff, from, 1 + rnd.bounded(n));
        checkQuiet();
        if (!menu.entryHeld()) fail(QStringLiteral("cut held nothing"));
        if (!menu.Paste(kStaff, day())) fail(QStringLiteral("paste of an entry failed"));
        checkQuiet();
      } else if (op == 7) {
        const QString from = day();
        QString to = day();
        if (to == from || store.maxSeq(kStaff, from) < 1) continue;
        menu.Cut_Day(kStaff, from);
        if (!menu.Paste_Day(kStaff, to)) fail(QStringLiteral("paste of a day failed"));
        checkQuiet();
      } else if (op == 8) {
        const QString d = day();
        EntryInput in;
        in.tnno = kStaff;
        in.drymd = d;
        in.startTime = start();
        in.notes = QStringLiteral("T");
        const SaveResult r = store.save(in);
        if (!PNX_DeleteData(ctx, d, r.drseq, kStaff)) fail(QStringLiteral("delete failed"));
        checkQuiet();
      } else {
        PNX_RenumberDR(ctx.db(), kStaff, day());
      }
      done();
    }
  } catch (const std::exception& e) {
    fail(QString::fromUtf8(e.what()));
  }
}
