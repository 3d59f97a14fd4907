#pragma once

// What every benchmark row shares: the seeded data it looks at, one operation with its timed
// screen run and the bare SQL beside it, the run (program folder, seams, connections, main
// frame) and the reads of the bare SQL. Each area adds its rows in a file of its own
// (BenchRows.h); pnx_bench.cpp runs them and prints the table.

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "BenchProcess.h"
#include "BenchSeams.h"
#include "core/RunContext.h"
#include "customers_deals/ListQuery.h"
#include "platform/db/Db.h"

class QPushButton;
class frmMain;

// ---- The data the runs look at -------------------------------------------------------------
// The seeded database: "today" is Monday 2026-12-14, department 1 holds staff 1-20 (1 is the
// administrator), every department's staff work 6-10 entries a working day for ten years.
inline constexpr int kAdmin = 1;
inline constexpr int kDept = 1;
inline constexpr int kStaff = 2;                      // the monthly view and the day-report list
inline const QDate kToday(2026, 12, 14);
inline const QDate kListDay(2026, 12, 11);            // a Friday of done entries
inline const QDate kCsvFrom(2025, 12, 15);            // a year up to today

QTextStream& benchOut();
QString ymd(const QDate& d);

// ---- Timing -------------------------------------------------------------------------------

double msSince(const QElapsedTimer& t);
double median(std::vector<double> v);

// A read whose SQL takes less than this is held to the SQL plus kSmallReadOverheadMs in place
// of a ratio: laying out and painting a screen costs a few milliseconds however small the read.
inline constexpr double kSmallReadMs = 15;
inline constexpr double kSmallReadOverheadMs = 15;

struct Op {
  explicit Op(QString name_, QString what_ = {}, double targetMs_ = 0, bool screenRead_ = true)
      : name(std::move(name_)), what(std::move(what_)), targetMs(targetMs_), screenRead(screenRead_) {}
  QString name;
  QString what;         // the target's text
  double targetMs = 0;  // 0: none
  bool screenRead = true;  // the ratio target applies (kSmallReadMs: the overhead in its place)
  // In place of the ratio to the SQL: the screen may take at most this much more than its SQL.
  double overheadMs = 0;
  // The ratio counts the painting beside the SQL (screens whose picture is most of the work).
  bool paintInRatio = false;
  // One timed run of the screen; returns the rows it shows. prepare/cleanup run untimed.
  std::function<qint64()> screen;
  // The same reads in a plain query loop; returns the rows read.
  std::function<qint64()> sql;
  std::function<void()> before;  // untimed, before each screen run
  std::function<void()> after;   // untimed, after each screen or SQL run
  // When set, the time a run counts instead of its whole (ms), read after the run: the time
  // to a screen's first rows, and beside it the time to the SQL's first row.
  std::function<double()> screenTime;
  std::function<double()> sqlTime;
};

struct Row {
  QString name;
  qint64 rows = 0;
  qint64 shown = 0;  // what the screen showed (lines, blocks, staff rows, entries)
  double screenMs = 0, paintMs = 0, sqlMs = 0, minScreen = 0, maxScreen = 0;
  double targetMs = 0;
  bool screenRead = true;
  double overheadMs = 0;
  bool paintInRatio = false;
  QString what;
  QString problem;
};

// ---- The run ------------------------------------------------------------------------------

struct Bench {
  QString folder;
  int runs = 9;
  BenchPresenter presenter;
  BenchRunControl run;
  BenchClock clock;
  BenchDialogRunner dialogs;
  std::unique_ptr<RunContext> ctx;
  frmMain* frame = nullptr;  // the main frame of the logged-in user

  // The copy the saves write to.
  std::unique_ptr<QTemporaryDir> copyDir;
  std::unique_ptr<RunContext> copyCtx;

  Db& db() { return ctx->db(); }

  // The working screen of that name in the main frame, or nullptr.
  QWidget* form(const char* formName);
  template <typename T>
  T* screen(const char* formName) {
    return qobject_cast<T*>(form(formName));
  }
  QPushButton* menuButton(const char* name);
  // The main frame after a good login: the normal menu and the monthly view.
  void openFrame();
  // Leaves the main frame with its menu only.
  void closeScreens();
  void loginAs(RunContext& c, int tnno, int searchBmno, int searchTnno);
  void open(std::unique_ptr<RunContext>& c, const QString& programDir);

  // A working screen opened from the normal menu of the main frame, as a user's click opens
  // it: the frame is left with its menu only now, the returned click opens the screen.
  std::function<void()> openFromMenu(const char* button, int searchBmno, int searchTnno);
  // The same, untimed, unless the screen is open already.
  void ensureOpen(const char* formName, const char* button, int searchBmno, int searchTnno);

  Row measure(const Op& op);
};

// ---- The bare reads -----------------------------------------------------------------------

// Reads every column of every row, as a screen would; returns the rows.
qint64 readAll(Db& db, const QString& sql, const QVariantList& params = {});
// Reads every column of the first `n` rows only, as a screen's first screen of rows does.
qint64 readFirst(Db& db, const ListQuery& q, int n);

// The bare reads run in one transaction, as the fewest commits a screen could make.
template <typename F>
qint64 inOneTransaction(Db& db, F&& f) {
  Transaction tx(db);
  const qint64 rows = f();
  tx.commit();
  return rows;
}

// The statements of the lists most screens fill first.
extern const QString kDepartments;
extern const QString kStaffOf;
QList<int> staffOf(Db& db, int bmno);

template <typename W>
void closeAndDelete(std::unique_ptr<W>& w) {
  if (!w) return;
  w->close();
  w.reset();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The program, its settings file, templates, layouts, pictures and manuals of the build, so
// that the folder is a program folder like any other; empty, or what went wrong.
QString installProgram(const QString& folder);
