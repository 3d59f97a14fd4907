/*
 * Holds the shared machinery the benchmark rows use: opening a RunContext with the bench seams and
 * logging in, driving screens of the main frame through its normal menu, timing an Op, and the
 * bare SQL reads timed beside each screen. measure() calls an Op's before, screen, after and sql
 * functions once untimed and then runs times, and keeps the medians in a Row. The presenter's
 * error list, the paint timer in BenchSeams and the logged-in state of ctx are shared by every
 * row, so rows depend on the order they run in. installProgram copies the built program into a
 * folder so it can serve as a program folder.
 */
#include "BenchRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "core/Colors.h"
#include "core/DeletedFlag.h"
#include "core/LoginData.h"
#include "core/Settings.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"

#ifndef PNX_BUILD_PROGRAM_DIR
// Without a configured build folder the path is empty, which QDir takes as the current directory.
#define PNX_BUILD_PROGRAM_DIR ""
#endif

QTextStream& benchOut() {
  // A single stream on stdout, created on first use and shared by every caller.
  static QTextStream out(stdout);
  return out;
}

QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Takes the vector by value, so sorting leaves the caller's samples untouched; an empty list gives
// 0. With {3, 1, 2} the middle value is 2; with {4, 1, 3, 2} it is (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QWidget* Bench::form(const char* formName) { return PNX_FindForm(*ctx, QLatin1String(formName)); }

QPushButton* Bench::menuButton(const char* name) {
  QWidget* menu = PNX_FindForm(*ctx, QStringLiteral("frmMainMenu"));
  auto* button = menu ? menu->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
  // A row that names a button the menu lacks stops with an exception instead of clicking nothing.
  if (!button) throw std::runtime_error("the normal menu has no such button");
  return button;
}

void Bench::openFrame() {
  loginAs(*ctx, kAdmin, kDept, kStaff);
  frame = PNX_OpenMainFrame(*ctx);
  paintNow();
}

void Bench::closeScreens() {
  // Deleting at once what the closed screens queued with deleteLater keeps their destruction out
  // of the next timed run.
  PNX_FormClose(*ctx, MenuKind::Normal, true, QString());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  paintNow();
}

void Bench::loginAs(RunContext& c, int tnno, int searchBmno, int searchTnno) {
  // Clearing tnno first means a failed login leaves 0, so the check below catches it even when the
  // same user was logged in before.
  c.login.tnno = 0;
  PNX_LoginUserData(c, tnno);
  if (c.login.tnno != tnno) throw std::runtime_error("no such staff member");
  c.login.searchBmno = searchBmno;
  c.login.searchTnno = searchTnno;
}

void Bench::open(std::unique_ptr<RunContext>& c, const QString& programDir) {
  c = std::make_unique<RunContext>(programDir, presenter, run, clock, dialogs);
  // The order matters: the ini settings give the database the connection is built from, and the
  // settings table can be read only once that connection is open.
  mdlCommon_GetIniData(*c);
  c->connection = std::make_unique<Db>(c->ini.database);
  c->connection->open();
  if (!PNX_GetServerData(*c)) throw std::runtime_error("cannot read the settings table");
  // Users choose the department and staff member (the blank department shows everyone).
  c->referMode = 1;
  loginAs(*c, kAdmin, kDept, kStaff);
  PNX_LoadColors(*c);
}

std::function<void()> Bench::openFromMenu(const char* button, int searchBmno, int searchTnno) {
  closeScreens();
  loginAs(*ctx, kAdmin, searchBmno, searchTnno);
  // The returned click captures this and the button name, so it must run while the Bench and its
  // ctx still exist.
  return [this, button] {
    menuButton(button)->click();
    paintNow();
  };
}

void Bench::ensureOpen(const char* formName, const char* button, int searchBmno, int searchTnno) {
  // When the screen is already open nothing is closed and no login is changed, so repeated runs
  // keep working on the same window.
  if (form(formName)) return;
  closeScreens();
  loginAs(*ctx, kAdmin, searchBmno, searchTnno);
  menuButton(button)->click();
  paintNow();
}

Row Bench::measure(const Op& op) {
  Row r;
  r.name = op.name;
  r.targetMs = op.targetMs;
  r.screenRead = op.screenRead;
  r.overheadMs = op.overheadMs;
  r.paintInRatio = op.paintInRatio;
  r.what = op.what;
  std::vector<double> screen, paint, sql;
  // Only messages added during this row count as its problem.
  const int errorsBefore = int(presenter.errors.size());
  auto once = [&](bool timed) {
    if (op.before) op.before();
    // The paint counter is reset after before() so the painting recorded belongs to the screen run
    // alone, read before after() adds any more.
    resetPaintedMs();
    QElapsedTimer t;
    t.start();
    const qint64 shown = op.screen();
    // A row's screenTime, when set, replaces the wall time with a time the row measured itself,
    // such as the time to the first rows.
    const double ms = op.screenTime ? op.screenTime() : msSince(t);
    r.shown = shown;
    if (timed) paint.push_back(paintedMs());
    if (op.after) op.after();
    if (op.sql) {
      QElapsedTimer s;
      s.start();
      r.rows = op.sql();
      const double sqlMs = op.sqlTime ? op.sqlTime() : msSince(s);
      // after() runs again after the SQL so the SQL run leaves things in the same state for the
      // next round.
      if (op.after) op.after();
      if (timed) sql.push_back(sqlMs);
    } else {
      // Without an SQL side the row count is the screen's own count.
      r.rows = shown;
    }
    if (timed) screen.push_back(ms);
  };
  once(false);  // warm-up: the pages come into the caches, the screens' first-time set-up runs
  for (int i = 0; i < runs; ++i) once(true);
  // A row that met a new critical message or an abrupt end reports the new messages joined by " /
  // " in problem.
  if (int(presenter.errors.size()) > errorsBefore || run.ended)
    r.problem = presenter.errors.mid(errorsBefore).join(QStringLiteral(" / "));
  r.screenMs = median(screen);
  r.sqlMs = median(sql);
  r.paintMs = median(paint);
  // A row with a target, a ratio target, no overhead of its own and an SQL run faster than
  // kSmallReadMs gets the fixed overhead: with sqlMs 8 the screen is held to 8 + 15 ms.
  if (r.targetMs > 0 && r.screenRead && r.overheadMs <= 0 && !sql.empty() && r.sqlMs < kSmallReadMs)
    r.overheadMs = kSmallReadOverheadMs;
  // runs must be at least 1, since min and max are taken over the timed samples.
  r.minScreen = *std::min_element(screen.begin(), screen.end());
  r.maxScreen = *std::max_element(screen.begin(), screen.end());
  return r;
}

// Each column value is fetched even though it is discarded, so the bare loop pays the same
// per-value cost a screen does.
qint64 readAll(Db& db, const QString& sql, const QVariantList& params) {
  QSqlQuery q = db.exec(sql, params);
  const int columns = q.record().count();
  qint64 rows = 0;
  while (q.next()) {
    for (int i = 0; i < columns; ++i) {
      const QVariant v = q.value(i);
      Q_UNUSED(v);
    }
    ++rows;
  }
  return rows;
}

// Stops after n rows or at the end of the result, whichever comes first; n of 0 or less reads no
// rows.
qint64 readFirst(Db& db, const ListQuery& q, int n) {
  QSqlQuery r = db.exec(q.sql, q.params);
  const int columns = r.record().count();
  qint64 rows = 0;
  while (rows < n && r.next()) {
    for (int i = 0; i < columns; ++i) {
      const QVariant v = r.value(i);
      Q_UNUSED(v);
    }
    ++rows;
  }
  return rows;
}

// The %1 is filled once, when the string is initialised, with the condition PNX_LiveSql returns.
const QString kDepartments =
    QStringLiteral("SELECT BMNO, BMNAME FROM M_BM WHERE BSNO = ? AND %1 ORDER BY BMNO").arg(PNX_LiveSql());
const QString kStaffOf =
    QStringLiteral("SELECT TNNO, TNNAME FROM M_TN WHERE BMNO = ? AND %1 ORDER BY TNNO").arg(PNX_LiveSql());

QList<int> staffOf(Db& db, int bmno) {
  QList<int> staff;
  QSqlQuery q = db.exec(kStaffOf, {bmno});
  while (q.next()) staff << q.value(0).toInt();
  return staff;
}

// A missing source folder counts as success; subfolders are copied depth-first, and the first
// failed copy stops the whole copy with false.
static bool copyTree(const QString& from, const QString& to) {
  const QDir src(from);
  if (!src.exists()) return true;
  QDir().mkpath(to);
  for (const QFileInfo& fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(fi.fileName());
    if (fi.isDir()) {
      if (!copyTree(fi.filePath(), target)) return false;
      continue;
    }
    // QFile::copy refuses an existing target, so any earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(fi.filePath(), target)) return false;
  }
  return true;
}

QString installProgram(const QString& folder) {
  const QDir build(QString::fromLocal8Bit(PNX_BUILD_PROGRAM_DIR));
  // Without the built program there is nothing to install, so the run stops before copying
  // anything.
  if (!build.exists(QStringLiteral("pnx"))) return QStringLiteral("no built program in ") + build.path();
  for (const char* sub : {"xlt", "ssf", "img", "HELP"})
    if (!copyTree(build.filePath(QLatin1String(sub)), QDir(folder).filePath(QLatin1String(sub))))
      return QStringLiteral("cannot copy %1").arg(QLatin1String(sub));
  // The program and its settings file are copied last, each replacing an older copy.
  for (const char* file : {"pnx", "PNX_Setting.ini"}) {
    const QString target = QDir(folder).filePath(QLatin1String(file));
    QFile::remove(target);
    if (!QFile::copy(build.filePath(QLatin1String(file)), target)) return QStringLiteral("cannot copy %1").arg(file);
  }
  return {};
}
