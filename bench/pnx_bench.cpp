// pnx_bench: times the daily screens on the large seeded database (see Seeder.h), each as the
// median of repeated runs after a warm-up, and beside each the bare SQL reads of the same data
// in a plain query loop without widgets. Prints a table: operation, rows, screen ms, SQL ms,
// ratio, target.
//
//   pnx_bench FOLDER [--runs N] [--only NAME,...] [--list]
//
// FOLDER is a program folder holding the seeded PNX_MORVA.fdb; the program, its settings file
// and its templates and layouts are copied there from the build first. The screens are the
// program's own, run offscreen on the run seams of the tests (messages answered at once,
// questions with Yes, modal dialogs painted once and closed). The database is only read: the
// save works on a copy of it.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchSeams.h"
#include "analysis/AZListPrint.h"
#include "analysis/AnalysisDetail.h"
#include "analysis/AnalysisList.h"
#include "analysis/StatisticsQuery.h"
#include "analysis/frmAZCircle.h"
#include "analysis/PlanBuilder.h"
#include "analysis/frmAZList.h"
#include "analysis/frmAZListProgress.h"
#include "analysis/frmAZPlan.h"
#include "calendar/CalendarScreens.h"
#include "calendar/DayList.h"
#include "calendar/ReportPrint.h"
#include "calendar/frmPRReport.h"
#include "calendar/frmReport_M.h"
#include "calendar/frmReport_W.h"
#include "core/Colors.h"
#include "core/LoginData.h"
#include "core/RunContext.h"
#include "core/Settings.h"
#include "csv_exchange/GridCsv.h"
#include "customers_deals/CustomerStore.h"
#include "customers_deals/ListGridFill.h"
#include "customers_deals/PickSearch.h"
#include "customers_deals/DealStore.h"
#include "customers_deals/frmAKEdit.h"
#include "customers_deals/frmAKView.h"
#include "core/Exclusive.h"
#include "estimates/EstimateStore.h"
#include "customers_deals/frmCSEdit.h"
#include "customers_deals/frmCSView.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateSeams.h"
#include "estimates/EstimateSheetData.h"
#include "estimates/ReportESPrint.h"
#include "estimates/frmReport_ES.h"
#include "schedule/ReadTransaction.h"
#include "masters/DepartmentStore.h"
#include "masters/ManagePrint.h"
#include "masters/MasterScreens.h"
#include "masters/OfficeStore.h"
#include "masters/frmBMList.h"
#include "masters/frmBSList.h"
#include "masters/StaffStore.h"
#include "masters/frmTNList.h"
#include "masters/HolidayStore.h"
#include "masters/frmHLList.h"
#include "customers_deals/CustomerListQuery.h"
#include "customers_deals/DealList.h"
#include "customers_deals/frmAKList.h"
#include "customers_deals/frmCSList.h"
#include "platform/db/Db.h"
#include "platform/db/FirebirdEnv.h"
#include "platform/grid/ReportGrid.h"
#include "platform/grid/SpreadGrid.h"
#include "progress/ProgressCalc.h"
#include "progress/ProgressScreens.h"
#include "progress/frmAZProgress.h"
#include "schedule/DayGrid.h"
#include "schedule/DayGridModel.h"
#include "schedule/DayReport.h"
#include "schedule/DaySlots.h"
#include "schedule/EntryStore.h"
#include "schedule/HistoryGrid.h"
#include "schedule/HistoryModel.h"
#include "schedule/HistorySearch.h"
#include "schedule/ScheduleScreens.h"
#include "schedule/frmReport_D.h"
#include "schedule/frmReport_List.h"
#include "schedule/frmSLHistory.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"
#include "shell/frmManageMenu.h"

#ifndef PNX_BUILD_PROGRAM_DIR
#define PNX_BUILD_PROGRAM_DIR ""
#endif

namespace {

QTextStream out(stdout);

// ---- The data the runs look at -------------------------------------------------------------
// The seeded database: "today" is Monday 2026-12-14, department 1 holds staff 1-20 (1 is the
// administrator), every department's staff work 6-10 entries a working day for ten years.
constexpr int kAdmin = 1;
constexpr int kDept = 1;
constexpr int kStaff = 2;                      // the monthly view and the day-report list
const QDate kToday(2026, 12, 14);
const QDate kListDay(2026, 12, 11);            // a Friday of done entries
const QDate kCsvFrom(2025, 12, 15);            // a year up to today
const int kSaveStaff = 3;
const QString kSaveDay = QStringLiteral("20261210");
constexpr int kSaveDayEntries = 20;            // the day holds this many after the save

QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// ---- Timing -------------------------------------------------------------------------------

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Op {
  explicit Op(QString name_, QString what_ = {}, double targetMs_ = 0, bool screenRead_ = true)
      : name(std::move(name_)), what(std::move(what_)), targetMs(targetMs_), screenRead(screenRead_) {}
  QString name;
  QString what;         // the target's text
  double targetMs = 0;  // 0: none
  bool screenRead = true;  // the ratio target applies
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

  // The copy the save writes to.
  std::unique_ptr<QTemporaryDir> copyDir;
  std::unique_ptr<RunContext> copyCtx;

  Db& db() { return ctx->db(); }

  // The working screen of that name in the main frame, or nullptr.
  template <typename T>
  T* screen(const char* formName) {
    return qobject_cast<T*>(PNX_FindForm(*ctx, QLatin1String(formName)));
  }
  QPushButton* menuButton(const char* name) {
    QWidget* menu = PNX_FindForm(*ctx, QStringLiteral("frmMainMenu"));
    auto* button = menu ? menu->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    if (!button) throw std::runtime_error("the normal menu has no such button");
    return button;
  }
  // The main frame after a good login: the normal menu and the monthly view.
  void openFrame() {
    loginAs(*ctx, kAdmin, kDept, kStaff);
    frame = PNX_OpenMainFrame(*ctx);
    paintNow();
  }
  // Leaves the main frame with its menu only.
  void closeScreens() {
    PNX_FormClose(*ctx, MenuKind::Normal, true, QString());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    paintNow();
  }

  void loginAs(RunContext& c, int tnno, int searchBmno, int searchTnno) {
    c.login.tnno = 0;
    PNX_LoginUserData(c, tnno);
    if (c.login.tnno != tnno) throw std::runtime_error("no such staff member");
    c.login.searchBmno = searchBmno;
    c.login.searchTnno = searchTnno;
  }

  void open(std::unique_ptr<RunContext>& c, const QString& programDir) {
    c = std::make_unique<RunContext>(programDir, presenter, run, clock, dialogs);
    mdlCommon_GetIniData(*c);
    c->connection = std::make_unique<Db>(c->ini.database);
    c->connection->open();
    if (!PNX_GetServerData(*c)) throw std::runtime_error("cannot read the settings table");
    // Users choose the department and staff member (the blank department shows everyone).
    c->referMode = 1;
    loginAs(*c, kAdmin, kDept, kStaff);
    PNX_LoadColors(*c);
  }

  Row measure(const Op& op) {
    Row r;
    r.name = op.name;
    r.targetMs = op.targetMs;
    r.screenRead = op.screenRead;
    r.what = op.what;
    std::vector<double> screen, paint, sql;
    const int errorsBefore = int(presenter.errors.size());
    auto once = [&](bool timed) {
      if (op.before) op.before();
      resetPaintedMs();
      QElapsedTimer t;
      t.start();
      const qint64 shown = op.screen();
      const double ms = op.screenTime ? op.screenTime() : msSince(t);
      r.shown = shown;
      if (timed) paint.push_back(paintedMs());
      if (op.after) op.after();
      if (op.sql) {
        QElapsedTimer s;
        s.start();
        r.rows = op.sql();
        const double sqlMs = op.sqlTime ? op.sqlTime() : msSince(s);
        if (op.after) op.after();
        if (timed) sql.push_back(sqlMs);
      } else {
        r.rows = shown;
      }
      if (timed) screen.push_back(ms);
    };
    once(false);  // warm-up: the pages come into the caches, the screens' first-time set-up runs
    for (int i = 0; i < runs; ++i) once(true);
    if (int(presenter.errors.size()) > errorsBefore || run.ended)
      r.problem = presenter.errors.mid(errorsBefore).join(QStringLiteral(" / "));
    r.screenMs = median(screen);
    r.sqlMs = median(sql);
    r.paintMs = median(paint);
    r.minScreen = *std::min_element(screen.begin(), screen.end());
    r.maxScreen = *std::max_element(screen.begin(), screen.end());
    return r;
  }
};

// Reads every column of every row, as a screen would; returns the rows.
qint64 readAll(Db& db, const QString& sql, const QVariantList& params = {}) {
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

// Reads every column of the first `n` rows only, as a screen's first screen of rows does.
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

// The bare reads run in one transaction, as the fewest commits a screen could make.

template <typename F>
qint64 inOneTransaction(Db& db, F&& f) {
  Transaction tx(db);
  const qint64 rows = f();
  tx.commit();
  return rows;
}

// ---- The statements of the screens, for the bare reads -----------------------------------

const QString kDepartments = QStringLiteral("SELECT BMNO, BMNAME FROM M_BM WHERE BSNO = ? AND DEL_FLG = 0 ORDER BY BMNO");
const QString kStaffOf = QStringLiteral("SELECT TNNO, TNNAME FROM M_TN WHERE BMNO = ? AND DEL_FLG = 0 ORDER BY TNNO");
const QString kHolidays = QStringLiteral("SELECT HLYMD, HLNAME FROM M_HL WHERE HLYMD BETWEEN ? AND ? ORDER BY HLYMD");
const QString kCalendarEntries = QString::fromUtf8(kDRListSelect) +
                                 QStringLiteral(" WHERE DR.TNNO %1 AND DR.DRYMD BETWEEN ? AND ?"
                                                " ORDER BY DR.DRYMD, DR.TNNO, DR.DRSEQ");
const QString kDaySlots = QString::fromUtf8(kDaySlotsSelect) + QStringLiteral(" ORDER BY TN.TNNO, DR.DRSEQ");
const QString kDayList =
    QString::fromUtf8(kDayListSelect) + QStringLiteral(" WHERE DR.TNNO = ? AND DR.DRYMD = ? ORDER BY DR.DRSEQ");
const QString kHistory = QString::fromUtf8(kHistorySelect) + QStringLiteral(" %1") + QString::fromUtf8(kHistoryOrder);
const QString kDailyStaff =
    QString::fromUtf8(kReportDStaffSelect) + QStringLiteral(" AND TN.BMNO = ? ORDER BY TN.TNNO");
const QString kDailyEntries = QString::fromUtf8(kReportDEntrySql);
const QString kCsvEntries = QString::fromUtf8(kReportDCsvSql);

QList<int> staffOf(Db& db, int bmno) {
  QList<int> staff;
  QSqlQuery q = db.exec(kStaffOf, {bmno});
  while (q.next()) staff << q.value(0).toInt();
  return staff;
}

// ---- Program folder -----------------------------------------------------------------------

bool copyTree(const QString& from, const QString& to) {
  const QDir src(from);
  if (!src.exists()) return true;
  QDir().mkpath(to);
  for (const QFileInfo& fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(fi.fileName());
    if (fi.isDir()) {
      if (!copyTree(fi.filePath(), target)) return false;
      continue;
    }
    QFile::remove(target);
    if (!QFile::copy(fi.filePath(), target)) return false;
  }
  return true;
}

// The program, its settings file, templates, layouts, pictures and manuals of the build, so
// that the folder is a program folder like any other. The database is left alone.
QString installProgram(const QString& folder) {
  const QDir build(QString::fromLocal8Bit(PNX_BUILD_PROGRAM_DIR));
  if (!build.exists(QStringLiteral("pnx"))) return QStringLiteral("no built program in ") + build.path();
  for (const char* sub : {"xlt", "ssf", "img", "HELP"})
    if (!copyTree(build.filePath(QLatin1String(sub)), QDir(folder).filePath(QLatin1String(sub))))
      return QStringLiteral("cannot copy %1").arg(QLatin1String(sub));
  for (const char* file : {"pnx", "PNX_Setting.ini"}) {
    const QString target = QDir(folder).filePath(QLatin1String(file));
    QFile::remove(target);
    if (!QFile::copy(build.filePath(QLatin1String(file)), target)) return QStringLiteral("cannot copy %1").arg(file);
  }
  return {};
}

// ---- The operations -----------------------------------------------------------------------

template <typename W>
void closeAndDelete(std::unique_ptr<W>& w) {
  if (!w) return;
  w->close();
  w.reset();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int calendarEntryCount(Db& db, const QList<int>& staff, const QDate& from, const QDate& to, qint64* rows) {
  QStringList marks;
  QVariantList params;
  for (int t : staff) {
    marks << QStringLiteral("?");
    params << t;
  }
  params << ymd(from) << ymd(to);
  const QString in = staff.size() == 1 ? QStringLiteral("= ?") : QStringLiteral("IN (") + marks.join(u',') + u')';
  *rows = readAll(db, kCalendarEntries.arg(in), params);
  return int(*rows);
}

// The deal editor as the estimate sheet sees it: a cache and an active row; the bench never
// saves through it.
class BenchDealHost : public DealEstimateHost {
 public:
  QWidget* hostWidget() override { return nullptr; }
  int dealNo() const override { return 0; }
  QString dealName() const override { return {}; }
  int customerNo() const override { return 0; }
  QString customerName() const override { return {}; }
  int rowCount() const override { return 1; }
  int activeRow() const override { return 1; }
  QString cellText(int, int) const override { return {}; }
  std::optional<int> activeEstimateNo() const override { return std::nullopt; }
  void setActiveEstimateNo(int) override {}
  void writeActiveTotals(qint64, qint64, qint64) override {}
  EstimateCache& estimateCache() override { return cache; }
  DealSaveOutcome saveWithoutClosing() override { return DealSaveOutcome::Refused; }
  void excelInit() override {}
  EstimateCache cache;
};

std::vector<Op> operations(Bench& b) {
  std::vector<Op> ops;
  Db& db = b.db();
  RunContext& ctx = *b.ctx;
  const QDate week = kToday.addDays(1 - kToday.dayOfWeek());

  // The working screens open from the normal menu of the main frame, as a user's click
  // opens them; before each open the frame holds only the menu.
  auto openFromMenu = [&b](const char* button, int searchBmno, int searchTnno) {
    b.closeScreens();
    b.loginAs(*b.ctx, kAdmin, searchBmno, searchTnno);
    return [&b, button] {
      b.menuButton(button)->click();
      paintNow();
    };
  };
  auto ensureOpen = [&b](const char* formName, const char* button, int searchBmno, int searchTnno) {
    if (PNX_FindForm(*b.ctx, QLatin1String(formName))) return;
    b.closeScreens();
    b.loginAs(*b.ctx, kAdmin, searchBmno, searchTnno);
    b.menuButton(button)->click();
    paintNow();
  };
  auto monthLines = [&b] {
    qint64 lines = 0;
    if (auto* v = b.screen<frmReport_M>("frmReport_M"))
      for (DayList* l : v->lvwSchedule) lines += l->count();
    return lines;
  };

  // Monthly view of one staff member: four weeks from this week's Monday.
  {
    auto monthSql = [&db, week](bool withLists) {
      return [&db, week, withLists] {
        return inOneTransaction(db, [&] {
          if (withLists) {
            readAll(db, kDepartments, {1});
            readAll(db, kStaffOf, {kDept});
          }
          readAll(db, kHolidays, {ymd(week), ymd(week.addDays(27))});
          qint64 entries = 0;
          calendarEntryCount(db, {kStaff}, week, week.addDays(27), &entries);
          return entries;
        });
      };
    };
    auto click = std::make_shared<std::function<void()>>();
    Op open(QStringLiteral("monthly view: open (1 staff, 4 weeks)"), QStringLiteral("read"), 100);
    open.before = [openFromMenu, click] { *click = openFromMenu("cmdMonth", kDept, kStaff); };
    open.screen = [click, monthLines] {
      (*click)();
      return monthLines();
    };
    open.sql = monthSql(true);
    ops.push_back(open);

    Op move(QStringLiteral("monthly view: next/previous week"), QStringLiteral("read"), 100);
    auto moved = std::make_shared<int>(0);
    move.before = [ensureOpen] { ensureOpen("frmReport_M", "cmdMonth", kDept, kStaff); };
    move.screen = [&b, moved, monthLines] {
      frmReport_M* v = b.screen<frmReport_M>("frmReport_M");
      (++*moved % 2 ? v->cmdNext : v->cmdBack)->click();
      paintNow();
      return monthLines();
    };
    move.sql = monthSql(false);
    ops.push_back(move);
  }

  // Weekly view of the 20-staff department.
  {
    auto weekSql = [&db, week] {
      return inOneTransaction(db, [&] {
        const QList<int> staff = staffOf(db, kDept);
        readAll(db, kHolidays, {ymd(week), ymd(week.addDays(6))});
        qint64 entries = 0;
        calendarEntryCount(db, staff, week, week.addDays(6), &entries);
        return entries;
      });
    };
    auto blocks = [&b] {
      auto* v = b.screen<frmReport_W>("frmReport_W");
      return v ? qint64(v->blocks().size()) : 0;
    };
    auto click = std::make_shared<std::function<void()>>();
    Op open(QStringLiteral("weekly view: open (20 staff)"), QStringLiteral("read"), 100);
    open.before = [openFromMenu, click] { *click = openFromMenu("cmdWeek", kDept, 0); };
    open.screen = [click, blocks] {
      (*click)();
      return blocks();
    };
    open.sql = [&db, weekSql] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        return qint64(0);
      }) + weekSql();
    };
    ops.push_back(open);

    Op move(QStringLiteral("weekly view: next/previous week"), QStringLiteral("read"), 100);
    auto moved = std::make_shared<int>(0);
    move.before = [ensureOpen] { ensureOpen("frmReport_W", "cmdWeek", kDept, 0); };
    move.screen = [&b, moved, blocks] {
      frmReport_W* v = b.screen<frmReport_W>("frmReport_W");
      (++*moved % 2 ? v->cmdNext : v->cmdBack)->click();
      paintNow();
      return blocks();
    };
    move.sql = weekSql;
    ops.push_back(move);
  }

  // Day view of the blank department: every live staff member.
  {
    auto rowsShown = [&b] {
      auto* v = b.screen<frmReport_D>("frmReport_D");
      return v ? qint64(v->spdList->dayModel()->rowCount()) : 0;
    };
    auto click = std::make_shared<std::function<void()>>();
    Op open(QStringLiteral("day view: open (all staff)"), QStringLiteral("read"), 100);
    open.before = [openFromMenu, click] { *click = openFromMenu("cmdDay", 0, 0); };
    open.screen = [click, rowsShown] {
      (*click)();
      return rowsShown();
    };
    open.sql = [&db] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        return readAll(db, kDaySlots, {ymd(kToday)});
      });
    };
    ops.push_back(open);

    Op move(QStringLiteral("day view: next/previous day"), QStringLiteral("read"), 100);
    auto moved = std::make_shared<int>(0);
    auto day = std::make_shared<QDate>(kToday);
    move.before = [ensureOpen] { ensureOpen("frmReport_D", "cmdDay", 0, 0); };
    move.screen = [&b, moved, day, rowsShown] {
      frmReport_D* v = b.screen<frmReport_D>("frmReport_D");
      const bool next = ++*moved % 2;
      (next ? v->cmdNext : v->cmdBack)->click();
      *day = v->dtpYMD->date();
      paintNow();
      return rowsShown();
    };
    move.sql = [&db, day] { return inOneTransaction(db, [&] { return readAll(db, kDaySlots, {ymd(*day)}); }); };
    ops.push_back(move);

    // Day-report list: a double click on a staff member's name in the day view.
    Op list(QStringLiteral("day-report list: open from the day view"), QStringLiteral("read"), 100);
    list.before = [ensureOpen, &b] {
      ensureOpen("frmReport_D", "cmdDay", 0, 0);
      b.screen<frmReport_D>("frmReport_D")->dtpYMD->setDate(kToday);
    };
    list.screen = [&b] {
      const qsizetype before = b.dialogs.shown.size();
      // Row 2 of the grid: staff member 2.
      b.screen<frmReport_D>("frmReport_D")->spdList_DblClick(1, kStaff);
      if (b.dialogs.shown.size() == before) throw std::runtime_error("the day-report list did not open");
      return qint64(0);
    };
    list.sql = [&db] {
      return inOneTransaction(db, [&] {
        readAll(db, QStringLiteral("SELECT FIRST 1 TNNO FROM T_DR WHERE 1=1 AND TNNO = ? AND DRYMD = ?"),
                {kStaff, ymd(kToday)});
        readAll(db, QStringLiteral("SELECT TNNAME FROM M_TN WHERE TNNO = ?"), {kStaff});
        return readAll(db, kDayList, {kStaff, ymd(kToday)});
      });
    };
    ops.push_back(list);
  }

  // Activity history: by the customer and by the deal with the most entries, and unfiltered.
  {
    // Found when first needed: each is a walk through the whole table.
    auto busiest = [&db](const char* column) {
      auto key = std::make_shared<QVariant>();
      return [&db, key, column] {
        if (!key->isValid())
          *key = db.scalar(QStringLiteral("SELECT FIRST 1 %1 FROM T_DR WHERE %1 IS NOT NULL GROUP BY %1 "
                                          "ORDER BY COUNT(*) DESC, %1")
                               .arg(QLatin1String(column)));
        return *key;
      };
    };
    const auto busiestCustomer = busiest("CSNO");
    const auto busiestDeal = busiest("AKNO");
    auto dialog = std::make_shared<std::unique_ptr<frmSLHistory>>();
    auto openHistory = [&ctx, &b, dialog](int csno, int akno) {
      *dialog = std::make_unique<frmSLHistory>(ctx, b.frame);
      (*dialog)->setBMNO(kDept);
      (*dialog)->setTNNO(0);
      (*dialog)->setCSNO(csno);
      (*dialog)->setAKNO(akno);
      (*dialog)->Initialize();
      (*dialog)->show();
      paintNow();
      return qint64((*dialog)->mfgMain->historyModel()->entries());
    };
    // The lists, the names of the customer and the deal shown, and the entries.
    auto filtered = [&db](const QString& condition, std::function<QVariant()> key, bool byCustomer) {
      return [&db, condition, key, byCustomer] {
        return inOneTransaction(db, [&] {
          readAll(db, kDepartments, {1});
          readAll(db, kStaffOf, {kDept});
          readAll(db, QStringLiteral("SELECT CSNAME FROM M_CS WHERE CSNO = ?"), {byCustomer ? key() : QVariant(0)});
          readAll(db, QStringLiteral("SELECT AKNAME FROM M_AK WHERE AKNO = ?"), {byCustomer ? QVariant(0) : key()});
          return readAll(db, kHistory.arg(condition), {key()});
        });
      };
    };
    Op byCustomer{QStringLiteral("history: by customer (open)"), QStringLiteral("first screen"), 100};
    byCustomer.before = [&b] { b.loginAs(*b.ctx, kAdmin, kDept, 0); };
    byCustomer.screen = [openHistory, busiestCustomer] { return openHistory(busiestCustomer().toInt(), 0); };
    byCustomer.after = [dialog] { closeAndDelete(*dialog); };
    byCustomer.sql = filtered(QStringLiteral("AND DR.CSNO = ?"), busiestCustomer, true);
    ops.push_back(byCustomer);

    Op byDeal{QStringLiteral("history: by deal (open)"), QStringLiteral("first screen"), 100};
    byDeal.before = byCustomer.before;
    byDeal.screen = [openHistory, busiestDeal] { return openHistory(0, busiestDeal().toInt()); };
    byDeal.after = byCustomer.after;
    byDeal.sql = filtered(QStringLiteral("AND DR.AKNO = ?"), busiestDeal, false);
    ops.push_back(byDeal);

    // The bare reads of the unfiltered history: the days its first screen of rows covers.
    auto firstScreenDays = std::make_shared<std::pair<QString, QString>>();
    auto findFirstScreenDays = [&db, firstScreenDays] {
      if (!firstScreenDays->first.isEmpty()) return;
      HistorySearch s(db, HistoryFilter{});
      const QList<HistoryEntry> first = s.next(HistoryModel::kFirstPortion);
      if (!first.isEmpty()) *firstScreenDays = {first.last().drymd, first.first().drymd};
    };
    Op unfiltered{QStringLiteral("history: unfiltered (open)"), QStringLiteral("first screen"), 100};
    unfiltered.before = byCustomer.before;
    unfiltered.screen = [openHistory] { return openHistory(0, 0); };
    unfiltered.after = byCustomer.after;
    unfiltered.sql = [&db, firstScreenDays, findFirstScreenDays] {
      findFirstScreenDays();
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        readAll(db, kStaffOf, {kDept});
        readAll(db, QStringLiteral("SELECT CSNAME FROM M_CS WHERE CSNO = ?"), {0});
        readAll(db, QStringLiteral("SELECT AKNAME FROM M_AK WHERE AKNO = ?"), {0});
        return readAll(db, kHistory.arg(QStringLiteral("AND DR.DRYMD BETWEEN ? AND ?")),
                       {firstScreenDays->first, firstScreenDays->second});
      });
    };
    ops.push_back(unfiltered);

    Op again{QStringLiteral("history: unfiltered (search, Yes)"), QStringLiteral("first screen"), 100};
    again.before = [&b, dialog, openHistory] {
      if (*dialog) return;
      b.loginAs(*b.ctx, kAdmin, kDept, 0);
      openHistory(0, 0);
    };
    again.screen = [dialog] {
      (*dialog)->cmdSearch->click();
      paintNow();
      return qint64((*dialog)->mfgMain->historyModel()->entries());
    };
    again.sql = [&db, firstScreenDays, findFirstScreenDays] {
      findFirstScreenDays();
      return inOneTransaction(db, [&] {
        return readAll(db, kHistory.arg(QStringLiteral("AND DR.DRYMD BETWEEN ? AND ?")),
                       {firstScreenDays->first, firstScreenDays->second});
      });
    };
    ops.push_back(again);
    ops.push_back(Op{QStringLiteral("(history closed)")});
    ops.back().screen = [dialog] {
      closeAndDelete(*dialog);
      return qint64(0);
    };
  }

  // The customer and deal pickers as the entry editor opens them (shown, then the first
  // search), the customer editor and its post-code lookup.
  {
    auto firstMs = std::make_shared<double>(0);
    auto started = std::make_shared<QElapsedTimer>();
    auto csView = std::make_shared<std::unique_ptr<frmCSView>>();
    auto openCustomerPicker = [&ctx, &b, csView, started, firstMs] {
      started->start();
      *csView = std::make_unique<frmCSView>(ctx, b.frame);
      QObject::connect(csView->get(), &frmCSView::firstRowsShown, [started, firstMs] {
        paintNow();
        *firstMs = msSince(*started);
      });
      (*csView)->show();
      (*csView)->DspData(true);
      paintNow();
      return qint64((*csView)->spdList->maxRows());
    };
    const ListQuery allCustomers = PNX_CustomerPickQuery(ctx, CustomerPickFilter{});
    auto pickerLists = [&db] {
      readAll(db, kDepartments, {1});
      readAll(db, kStaffOf, {0});
    };
    Op csFirst{QStringLiteral("customer picker: open, no filter (first screen)"), QStringLiteral("first screen"), 100};
    csFirst.before = [&b] { b.loginAs(*b.ctx, kAdmin, 0, 0); };
    csFirst.screen = openCustomerPicker;
    csFirst.screenTime = [firstMs] { return *firstMs; };
    csFirst.after = [csView] { closeAndDelete(*csView); };
    csFirst.sql = [&db, allCustomers, pickerLists] {
      return inOneTransaction(db, [&] {
        pickerLists();
        return readFirst(db, allCustomers, kFirstScreenRows);
      });
    };
    ops.push_back(csFirst);

    Op csWhole{QStringLiteral("customer picker: open, no filter (all rows)"), QStringLiteral("whole list"), 1000};
    csWhole.before = csFirst.before;
    csWhole.screen = openCustomerPicker;
    csWhole.after = csFirst.after;
    csWhole.sql = [&db, allCustomers, pickerLists] {
      return inOneTransaction(db, [&] {
        pickerLists();
        return readAll(db, allCustomers.sql, allCustomers.params);
      });
    };
    ops.push_back(csWhole);

    auto akView = std::make_shared<std::unique_ptr<frmAKView>>();
    auto openDealPicker = [&ctx, &b, akView, started, firstMs](int tnno, int csno) {
      started->start();
      *akView = std::make_unique<frmAKView>(ctx, b.frame);
      QObject::connect(akView->get(), &frmAKView::firstRowsShown, [started, firstMs] {
        paintNow();
        *firstMs = msSince(*started);
      });
      (*akView)->setTantoNo(tnno);
      (*akView)->setBumonNo(tnno > 0 ? kDept : 0);
      (*akView)->setCustomerNo(csno);
      (*akView)->show();
      (*akView)->DspData(true);
      paintNow();
      return qint64((*akView)->spdList->maxRows());
    };
    const ListQuery allDeals = PNX_DealPickQuery(ctx, DealPickFilter{});
    Op akFirst{QStringLiteral("deal picker: open, no filter (first screen)"), QStringLiteral("first screen"), 100};
    akFirst.before = csFirst.before;
    akFirst.screen = [openDealPicker] { return openDealPicker(0, 0); };
    akFirst.screenTime = [firstMs] { return *firstMs; };
    akFirst.after = [akView] { closeAndDelete(*akView); };
    akFirst.sql = [&db, allDeals] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        return readFirst(db, allDeals, kFirstScreenRows);
      });
    };
    ops.push_back(akFirst);

    Op akWhole{QStringLiteral("deal picker: open, no filter (all rows)"), QStringLiteral("whole list"), 1000};
    akWhole.before = akFirst.before;
    akWhole.screen = akFirst.screen;
    akWhole.after = akFirst.after;
    akWhole.sql = [&db, allDeals] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        return readAll(db, allDeals.sql, allDeals.params);
      });
    };
    ops.push_back(akWhole);

    // From the entry editor: the staff member's deals of the customer of most of them.
    auto entryCustomer = std::make_shared<int>(0);
    Op akEntry{QStringLiteral("deal picker: from the entry editor (staff, customer)"), QStringLiteral("read"), 100};
    akEntry.before = [&b, &db, entryCustomer] {
      b.loginAs(*b.ctx, kAdmin, kDept, kStaff);
      if (*entryCustomer == 0)
        *entryCustomer = db.scalar(QStringLiteral("SELECT FIRST 1 CSNO FROM M_AK WHERE TNNO = ? GROUP BY CSNO "
                                                  "ORDER BY COUNT(*) DESC, CSNO"),
                                   {kStaff})
                             .toInt();
    };
    akEntry.screen = [openDealPicker, entryCustomer] { return openDealPicker(kStaff, *entryCustomer); };
    akEntry.after = akFirst.after;
    akEntry.sql = [&db, &ctx, entryCustomer] {
      DealPickFilter f;
      f.tnno = kStaff;
      f.csno = *entryCustomer;
      const ListQuery q = PNX_DealPickQuery(ctx, f);
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        readAll(db, kStaffOf, {kDept});
        return readAll(db, q.sql, q.params);
      });
    };
    ops.push_back(akEntry);

    auto csEdit = std::make_shared<std::unique_ptr<frmCSEdit>>();
    constexpr int kEditedCustomer = 12345;
    auto openEditor = [&ctx, &b, csEdit] {
      *csEdit = std::make_unique<frmCSEdit>(ctx, b.frame);
      (*csEdit)->setCSNO(kEditedCustomer);
      (*csEdit)->DspData();
      (*csEdit)->show();
      paintNow();
    };
    Op editOpen{QStringLiteral("customer editor: open"), QStringLiteral("read"), 100};
    editOpen.screen = [openEditor] {
      openEditor();
      return qint64(1);
    };
    editOpen.after = [csEdit] { closeAndDelete(*csEdit); };
    editOpen.sql = [&db] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        const std::optional<CustomerRecord> r = CustomerStore(db).read(kEditedCustomer);
        readAll(db, kStaffOf, {r ? r->staffBmno.value_or(0) : 0});
        return qint64(1);
      });
    };
    ops.push_back(editOpen);

    Op lookup{QStringLiteral("customer editor: 7-digit post-code lookup"), QStringLiteral("read"), 100};
    lookup.before = [openEditor, csEdit] {
      openEditor();
      (*csEdit)->txtPostNo->setText(QStringLiteral("530-0071"));
    };
    lookup.screen = [csEdit] {
      (*csEdit)->cmdPost->click();
      paintNow();
      return qint64((*csEdit)->txtAddress1->text().isEmpty() ? 0 : 1);
    };
    lookup.after = editOpen.after;
    lookup.sql = [&db] { return CustomerStore(db).postAddress(QStringLiteral("5300071")) ? qint64(1) : qint64(0); };
    ops.push_back(lookup);
  }

  // The deal editor on a deal with five estimate rows (two of them with documents), and its
  // save with those two documents rewritten, on the copy of the database.
  {
    const int dealNo =
        db.scalar(QStringLiteral("SELECT FIRST 1 AKNO FROM T_AKES GROUP BY AKNO "
                                 "HAVING COUNT(*) = 5 AND COUNT(AKESNO) >= 2 ORDER BY AKNO"))
            .toInt();
    const QString dealRow = QStringLiteral(
        "SELECT AK.AKNO, AK.AKNAME, AK.TNNO, AK.CSNO, AK.JCYM, AK.URYM, AK.AKESSEQ, COALESCE(AK.KAKUDO, 0), "
        "COALESCE(AK.KAKUDO_OLD, 0), AK.LVYMD, AK.NVYMD, AK.DLYMD, TN.BMNO, CS.CSNAME, COALESCE(AK.DEL_FLG, 0) "
        "FROM M_AK AK LEFT JOIN M_TN TN ON AK.TNNO = TN.TNNO LEFT JOIN M_CS CS ON AK.CSNO = CS.CSNO WHERE AK.AKNO = ?");
    const QString listRows = QStringLiteral(
        "SELECT AKES.AKESSEQ, AKES.AKESYMD, AKES.URIAGE, AKES.ARARI, AKES.AKESTNNO, AKES.AKESNO, TN.TNNAME "
        "FROM T_AKES AKES LEFT JOIN M_TN TN ON AKES.AKESTNNO = TN.TNNO WHERE AKES.AKNO = ? ORDER BY AKES.AKESSEQ");
    auto akEdit = std::make_shared<std::unique_ptr<frmAKEdit>>();
    Op open{QStringLiteral("deal editor: open, five estimate rows"), QStringLiteral("read"), 100};
    open.screen = [&ctx, &b, akEdit, dealNo] {
      *akEdit = std::make_unique<frmAKEdit>(ctx, b.frame);
      (*akEdit)->setAKNO(dealNo);
      (*akEdit)->Initialize();
      (*akEdit)->show();
      paintNow();
      return qint64((*akEdit)->spdList->maxRows());
    };
    open.after = [akEdit] { closeAndDelete(*akEdit); };
    open.sql = [&db, dealNo, dealRow, listRows] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        QSqlQuery q = db.exec(dealRow, {dealNo});
        const int bmno = q.next() ? q.value(12).toInt() : 0;
        readAll(db, kStaffOf, {bmno});
        return readAll(db, listRows, {dealNo});
      });
    };
    ops.push_back(open);

    // The editor as it stands after the two documents were opened in the estimate sheet.
    auto input = std::make_shared<DealInput>();
    auto cache = std::make_shared<EstimateCache>();
    auto documents = std::make_shared<QList<int>>();
    Op save{QStringLiteral("save: deal editor, two documents rewritten"), QStringLiteral("save"), 100};
    save.before = [&b, input, cache, documents, dealNo] {
      Db& c = b.copyCtx->db();
      DealStore store(c);
      const DealRecord r = *store.read(dealNo);
      *input = DealInput{};
      input->akno = dealNo;
      input->akname = r.akname;
      input->tnno = r.tnno;
      input->csno = r.csno.value_or(0);
      input->jcym = r.jcym;
      input->urym = r.urym;
      input->akesseqText = QStringLiteral("1");
      input->kakudo = r.kakudo;
      input->loadedList = store.readEstimates(dealNo);
      cache->clear();
      documents->clear();
      for (const DealEstimateRow& e : input->loadedList) {
        input->rows << DealGridRow{e.akesymd, e.uriage ? QString::number(*e.uriage / kCurrencyScale) : QString(),
                                   e.arari ? QString::number(*e.arari / kCurrencyScale) : QString(),
                                   e.akestnno ? QString::number(*e.akestnno) : QString(),
                                   e.akesno ? QString::number(*e.akesno) : QString()};
        if (e.akesno && documents->size() < 2) {
          mdlReport_ES_GetES(c, *cache, dealNo, *e.akesno);
          *documents << *e.akesno;
        }
      }
    };
    save.screen = [&b, input, cache] {
      ExclusiveLock lock(*b.copyCtx, 0, DispNo::Deal);
      const DealSaveResult r = DealStore(b.copyCtx->db()).save(*input, *cache, kToday);
      return qint64(r.storedList.size());
    };
    save.sql = [&b, input, cache, documents, dealNo] {
      Db& c = b.copyCtx->db();
      {
        Transaction lock(c);
        c.execute(QStringLiteral("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (?, 0, 4)"), {b.copyCtx->login.tnno});
        lock.commit();
      }
      Transaction tx(c);
      readAll(c, QStringLiteral("SELECT AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO FROM T_AKES WHERE AKNO = ? "
                                "ORDER BY AKESSEQ"),
              {dealNo});
      c.scalar(QStringLiteral("SELECT COALESCE(KAKUDO, 0) FROM M_AK WHERE AKNO = ?"), {dealNo});
      c.execute(QStringLiteral("UPDATE M_AK SET AKNAME = ?, TNNO = ?, CSNO = ?, JCYM = ?, URYM = ?, AKESSEQ = 1, "
                               "KAKUDO = ?, LVYMD = NULL, NVYMD = NULL, DLYMD = NULL, DEL_FLG = 0 WHERE AKNO = ?"),
                {input->akname, input->tnno.value_or(0), input->csno, input->jcym, input->urym, input->kakudo.value_or(0),
                 dealNo});
      c.execute(QStringLiteral("DELETE FROM T_AKES WHERE AKNO = ?"), {dealNo});
      for (int no : *documents) {
        c.execute(QStringLiteral("DELETE FROM T_AKESBR WHERE AKESNO = ? AND AKNO = ?"), {no, dealNo});
        const EstimateHeader h = *cache->header(no);
        c.execute(QStringLiteral("UPDATE T_AKES_D SET CSNO = ?, CSNAME = ?, CSTNNAME = ?, DELI_PLACE = ?, DELI_DATE = ?, "
                                 "PAYMENT = ?, LIMITDATE = ?, PRINTYMD = NULL, ESNO = ?, TAX = ?, LEASE = ?, "
                                 "LEASE_RATE = NULL, LEASE_CP = NULL, CTLEASE_RATE = NULL, NOTES = NULL "
                                 "WHERE AKESNO = ? AND AKNO = ?"),
                  {h.csno, h.csName, h.cstnName, h.deliPlace, h.deliDate, h.payment, h.limitDate, h.esNo, h.tax ? 1 : 0,
                   h.lease ? 1 : 0, no, dealNo});
        const QMap<int, EstimateLine> lines = cache->lines(no);
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
          c.execute(QStringLiteral("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, "
                                   "MONEY, SD_PRICE, COST, FIELDS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {no, dealNo, it.key(), h.csno, it->name, it->amount, it->unit, it->unitPrice.toLongLong(),
                     it->money.toLongLong(), it->sdPrice.toLongLong(), it->cost.toLongLong(), it->fields});
      }
      QStringList kept;
      QVariantList params{dealNo};
      for (const DealGridRow& r : input->rows)
        if (!r.akesno.isEmpty()) {
          kept << QStringLiteral("?");
          params << r.akesno.toInt();
        }
      const QString notIn = kept.isEmpty() ? QString() : QStringLiteral(" AND AKESNO NOT IN (") + kept.join(u',') + u')';
      c.execute(QStringLiteral("DELETE FROM T_AKES_D WHERE AKNO = ?") + notIn, params);
      c.execute(QStringLiteral("DELETE FROM T_AKESBR WHERE AKNO = ?") + notIn, params);
      int seq = 0;
      for (const DealGridRow& r : input->rows)
        c.execute(QStringLiteral("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {dealNo, ++seq, r.akesymd, r.uriage, r.arari, r.akestnno.toInt(),
                   r.akesno.isEmpty() ? QVariant(QMetaType::fromType<int>()) : QVariant(r.akesno.toInt())});
      tx.commit();
      {
        Transaction unlock(c);
        c.execute(QStringLiteral("DELETE FROM T_HAITA WHERE EXTNNO = ? AND DISPNO = 4"), {b.copyCtx->login.tnno});
        unlock.commit();
      }
      return qint64(seq);
    };
    ops.push_back(save);
  }

  // The estimate sheet on a stored document of about twenty lines (the deal editor loads it
  // into its cache first), its first opening in a run (the unit list grouped over every line
  // stored) and any later one, and the estimate print to the preview.
  {
    struct Doc {
      int akesno = 0, akno = 0, csno = 0;
    };
    auto doc = std::make_shared<Doc>();
    {
      QSqlQuery q = db.exec(QStringLiteral(
          "SELECT FIRST 1 D.AKESNO, D.AKNO, D.CSNO FROM T_AKES_D D WHERE D.CSNO IS NOT NULL"
          " AND (SELECT COUNT(*) FROM T_AKESBR B WHERE B.AKESNO = D.AKESNO AND B.AKNO = D.AKNO) >= 15"
          " ORDER BY D.AKESNO DESC"));
      if (q.next()) *doc = Doc{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    }
    auto host = std::make_shared<BenchDealHost>();
    auto sheet = std::make_shared<std::unique_ptr<frmReport_ES>>();
    auto openSheet = [&ctx, &b, host, sheet, doc] {
      host->cache.clear();
      {
        ReadTransaction reads(ctx.db());
        mdlReport_ES_GetES(ctx.db(), host->cache, doc->akno, doc->akesno);
      }
      *sheet = std::make_unique<frmReport_ES>(ctx, *host, b.frame);
      (*sheet)->letAKESNO = doc->akesno;
      (*sheet)->CSNO = doc->csno;
      (*sheet)->AKNO = doc->akno;
      (*sheet)->setCSNAME(QStringLiteral("顧客"));
      (*sheet)->setAKNAME(QStringLiteral("案件"));
      (*sheet)->Initialize();
      (*sheet)->show();
      paintNow();
      return qint64((*sheet)->lineCount());
    };
    auto sheetReads = [&db, doc](bool units) {
      return inOneTransaction(db, [&] {
        qint64 rows = readAll(db, QStringLiteral("SELECT * FROM T_AKES_D WHERE AKNO = ? AND AKESNO = ?"),
                              {doc->akno, doc->akesno});
        rows += readAll(db, QStringLiteral("SELECT * FROM T_AKESBR WHERE AKNO = ? AND AKESNO = ? ORDER BY AKBRSEQ"),
                        {doc->akno, doc->akesno});
        for (const char* c : {"CSTNNAME", "DELI_PLACE", "DELI_DATE", "PAYMENT", "LIMITDATE"})
          rows += readAll(db, QStringLiteral("SELECT COUNT(%1), %1 FROM T_AKES_D WHERE CSNO = ? AND %1 <> '' GROUP BY %1")
                                  .arg(QLatin1String(c)),
                          {doc->csno});
        if (units)
          rows += readAll(db, QStringLiteral("SELECT COUNT(UNIT), UNIT FROM T_AKESBR WHERE UNIT <> '' GROUP BY UNIT"));
        return rows;
      });
    };
    Op first{QStringLiteral("estimate sheet: first opening in a run"), QStringLiteral("read")};
    first.before = [&ctx] { PNX_ForgetEstimateUnits(ctx); };
    first.screen = openSheet;
    first.after = [sheet] { closeAndDelete(*sheet); };
    first.sql = [sheetReads] { return sheetReads(true); };
    ops.push_back(first);

    Op again{QStringLiteral("estimate sheet: open a stored document"), QStringLiteral("read"), 100};
    again.screen = openSheet;
    again.after = first.after;
    again.sql = [sheetReads] { return sheetReads(false); };
    ops.push_back(again);

    Op preview{QStringLiteral("estimate print: preview, first page"), QStringLiteral("print"), 1000, false};
    preview.before = [openSheet] { openSheet(); };
    preview.screen = [&ctx, host, sheet, doc] {
      frmReport_ES& s = **sheet;
      s.frmReport_ES_SetData();
      mdlReport_ES_Print(ctx, s.XlsPR, host->cache, doc->akno, s.getAKESNO(), s.txtAKName->text(), false, QString());
      return qint64(s.lineCount());
    };
    preview.after = first.after;
    ops.push_back(preview);
  }

  // A save with renumbering on a day of 20 entries, on the copy of the database.
  {
    Op save{QStringLiteral("save: new entry, day of 20 renumbered"), QStringLiteral("save"), 30, false};
    auto lastSeq = std::make_shared<int>(0);
    save.screen = [&b, lastSeq] {
      EntryInput in;
      in.tnno = kSaveStaff;
      in.drymd = kSaveDay;
      in.startTime = QStringLiteral("0800");  // before every other entry: the whole day moves
      in.endTime = QStringLiteral("0830");
      in.moveB = 0;
      in.moveA = 10;
      in.csno = 1;
      in.dvctno = 1;
      in.dvno = 2;
      in.notes = QStringLiteral("朝一番の打合せ。");
      const SaveResult r = EntryStore(*b.copyCtx).save(in);
      *lastSeq = r.drseq;
      return qint64(r.maxSeq);
    };
    // Each run adds the entry; the entry goes again, untimed, before the next.
    save.after = [&b, lastSeq] {
      if (*lastSeq > 0) EntryStore(*b.copyCtx).deleteEntry(kSaveStaff, kSaveDay, *lastSeq);
      *lastSeq = 0;
    };
    save.sql = [&b, lastSeq] {
      Db& c = b.copyCtx->db();
      Transaction tx(c);
      readAll(c, QStringLiteral("SELECT DRSEQ FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ WITH LOCK"),
              {kSaveStaff, kSaveDay});
      readAll(c, QStringLiteral("SELECT DVNAME FROM M_DV WHERE DVCTNO = ? AND DVNO = ?"), {1, 2});
      readAll(c, QStringLiteral("SELECT DVNO FROM M_DV WHERE DVCTNO = ? AND DVNAME = ? AND STATUS = ?"),
              {1, QStringLiteral("商談"), 2});
      const int next = c.scalar(QStringLiteral("SELECT COALESCE(MAX(DRSEQ), 0) FROM T_DR WHERE TNNO = ? AND DRYMD = ?"),
                                {kSaveStaff, kSaveDay})
                           .toInt() +
                       1;
      c.execute(QStringLiteral("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, "
                               "DRMOVETIME_A, CSNO, DVCTNO, DVNO, NOTES) VALUES (?, ?, ?, '0800', '0830', 0, 10, 1, 1, 2, ?)"),
                {kSaveStaff, kSaveDay, next, QStringLiteral("朝一番の打合せ。")});
      QList<int> order;
      {
        QSqlQuery q = c.exec(QStringLiteral("SELECT DR.DRSEQ, CASE WHEN DV.STATUS = 3 THEN 0 ELSE 1 END AS CANCELFIRST "
                                            "FROM T_DR DR LEFT JOIN M_DV DV ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO "
                                            "WHERE DR.TNNO = ? AND DR.DRYMD = ? "
                                            "ORDER BY 2, DR.DRSTARTTIME NULLS FIRST, DR.DRSEQ"),
                             {kSaveStaff, kSaveDay});
        while (q.next()) order << q.value(0).toInt();
      }
      const int offset = 2 * next + 1;
      c.execute(QStringLiteral("UPDATE T_DR SET DRSEQ = -DRSEQ - ? WHERE TNNO = ? AND DRYMD = ?"),
                {offset, kSaveStaff, kSaveDay});
      int counter = 1;
      for (int old : order)
        c.execute(QStringLiteral("UPDATE T_DR SET DRSEQ = ?, SEQFLG = NULL WHERE TNNO = ? AND DRYMD = ? AND DRSEQ = ?"),
                  {counter++, kSaveStaff, kSaveDay, -old - offset});
      const int max = c.scalar(QStringLiteral("SELECT COALESCE(MAX(DRSEQ), 0) FROM T_DR WHERE TNNO = ? AND DRYMD = ?"),
                               {kSaveStaff, kSaveDay})
                          .toInt();
      tx.commit();
      *lastSeq = 1;
      return qint64(max);
    };
    ops.push_back(save);
  }

  // The daily report of the department up to its preview, and the day-report CSV of a year.
  {
    auto report = std::make_shared<std::unique_ptr<frmPRReport>>();
    auto openReport = [&b, report](bool csv) {
      if (*report) return;
      b.loginAs(*b.ctx, kAdmin, kDept, 0);
      *report = std::make_unique<frmPRReport>(*b.ctx, b.frame);
      (*report)->setREPORTNO(0);
      (*report)->setSelectDate(kListDay);
      (*report)->setBumonNo(kDept);
      (*report)->setTantoNo(0);
      (*report)->Initialize();
      (*report)->show();
      paintNow();
      if (csv) {
        (*report)->optCSV->click();
        (*report)->dtpFrom->setDate(kCsvFrom);
        (*report)->dtpTo->setDate(kToday);
        b.dialogs.savePath = b.copyDir->filePath(QStringLiteral("day-report.csv"));
        (*report)->cmdFolder->click();
      } else {
        (*report)->optPrint->click();
        (*report)->optReport_D->click();
      }
    };
    Op daily{QStringLiteral("daily report: 20 staff to the preview"), QStringLiteral("report"), 1000, false};
    daily.before = [openReport] { openReport(false); };
    daily.screen = [&b, report] {
      const qsizetype before = b.dialogs.shown.size();
      (*report)->cmdPrint->click();
      if (b.dialogs.shown.size() == before) throw std::runtime_error("the daily report showed no preview");
      return qint64(0);
    };
    daily.sql = [&db] {
      return inOneTransaction(db, [&] {
        QList<int> staff;
        {
          QSqlQuery q = db.exec(kDailyStaff, {kDept});
          while (q.next()) staff << q.value(0).toInt();
        }
        qint64 rows = 0;
        for (int t : staff) rows += readAll(db, kDailyEntries, {t, ymd(kListDay)});
        return rows;
      });
    };
    ops.push_back(daily);
    ops.push_back(Op{QStringLiteral("(report output closed)")});
    ops.back().screen = [report] {
      closeAndDelete(*report);
      return qint64(0);
    };

    Op csv{QStringLiteral("day-report CSV: 20 staff, one year"), QStringLiteral("CSV"), 3000, false};
    csv.before = [openReport] { openReport(true); };
    csv.screen = [&b, report] {
      QFile::remove(b.dialogs.savePath);
      const int shown = b.presenter.shown;
      (*report)->cmdPrint->click();
      const QFileInfo written(b.dialogs.savePath);
      if (!written.exists() || b.presenter.shown != shown + 2)
        throw std::runtime_error("the day-report CSV was not written");
      return qint64(0);
    };
    csv.sql = [&db] {
      return inOneTransaction(db, [&] {
        qint64 rows = 0;
        for (int t : staffOf(db, kDept)) rows += readAll(db, kCsvEntries, {t, ymd(kCsvFrom), ymd(kToday)});
        return rows;
      });
    };
    ops.push_back(csv);
    ops.push_back(Op{QStringLiteral("(report output closed)")});
    ops.back().screen = [report] {
      closeAndDelete(*report);
      return qint64(0);
    };
  }

  // The analysis list of department 1: a month as it opens, a year searched (its first screen
  // and its whole fill), the detail of the year's line with the most entries, the CSV of the
  // year and the prints of the month and of the year.
  {
    const QDate monthFrom = kToday.addMonths(-1);
    const QDate yearFrom = kToday.addYears(-1);
    auto list = std::make_shared<std::unique_ptr<frmAZList>>();
    auto openList = [&b, list] {
      closeAndDelete(*list);
      b.loginAs(*b.ctx, kAdmin, kDept, 0);
      *list = std::make_unique<frmAZList>(*b.ctx);
      (*list)->resize(1200, 700);
      (*list)->show();
      paintNow();
      return qint64((*list)->spdList->maxRows());
    };
    auto filter = [&ctx](const QDate& from) { return AnalysisFilter::forUser(ctx, from, kToday, kDept, 0); };
    auto bareList = [&db, filter](const QDate& from) {
      const SqlText sql = mdlGetSQL_AZList(filter(from));
      return readAll(db, sql.sql, sql.params);
    };

    Op open{QStringLiteral("analysis list: department 1, a month (open)"), QStringLiteral("open"), 100};
    open.screen = openList;
    open.after = [list] { closeAndDelete(*list); };
    open.sql = [&db, bareList, monthFrom] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        readAll(db, kStaffOf, {kDept});
        return bareList(monthFrom);
      });
    };
    ops.push_back(open);

    // A year searched: the time from the click to the first screen of rows, beside the time
    // the bare SELECT takes to its first row.
    auto clicked = std::make_shared<QElapsedTimer>();
    auto firstShown = std::make_shared<double>(0);
    auto searchYear = [list, clicked, firstShown, yearFrom] {
      (*list)->spdList->setMaxRows(0);
      (*list)->dtpFrom->setDate(yearFrom);
      *firstShown = -1;
      QObject::connect((*list).get(), &frmAZList::firstRowsShown, (*list).get(),
                       [clicked, firstShown] {
                         if (*firstShown < 0) *firstShown = msSince(*clicked);
                       },
                       Qt::SingleShotConnection);
      clicked->start();
      (*list)->cmdSearch->click();
      paintNow();
      return qint64((*list)->spdList->maxRows());
    };
    auto ensureList = [list, openList] {
      if (!*list) openList();
    };
    auto firstRowAt = std::make_shared<double>(0);
    Op first{QStringLiteral("analysis list: department 1, a year, first screen (search)"),
             QStringLiteral("first screen"), 0};
    first.before = ensureList;
    first.screen = searchYear;
    first.screenTime = [firstShown] { return *firstShown; };
    first.sql = [&db, filter, yearFrom, firstRowAt] {
      return inOneTransaction(db, [&] {
        QElapsedTimer t;
        t.start();
        const SqlText sql = mdlGetSQL_AZList(filter(yearFrom));
        QSqlQuery q = db.exec(sql.sql, sql.params);
        qint64 rows = 0;
        while (q.next()) {
          if (rows++ == 0) *firstRowAt = msSince(t);
        }
        return rows;
      });
    };
    first.sqlTime = [firstRowAt] { return *firstRowAt; };
    ops.push_back(first);

    Op whole{QStringLiteral("analysis list: department 1, a year, whole fill (search)"), QStringLiteral("fill"), 1000};
    whole.before = ensureList;
    whole.screen = searchYear;
    whole.sql = [&db, bareList, yearFrom] { return inOneTransaction(db, [&] { return bareList(yearFrom); }); };
    ops.push_back(whole);

    // The line of the year with the most entries, found once.
    auto largest = std::make_shared<AnalysisDetailKeys>();
    auto findLargest = [&db, largest, yearFrom] {
      if (largest->tnno != 0) return;
      QSqlQuery q = db.exec(QStringLiteral("SELECT FIRST 1 DR.TNNO, COALESCE(DR.CSNO,0), COALESCE(DR.AKNO,0),"
                                           " COALESCE(DR.DVCTNO,0), COALESCE(DR.DVNO,0) FROM T_DR DR"
                                           " INNER JOIN M_TN TN ON TN.TNNO = DR.TNNO AND TN.BMNO = ?"
                                           " WHERE DR.DRYMD BETWEEN ? AND ?"
                                           " GROUP BY 1, 2, 3, 4, 5 ORDER BY COUNT(*) DESC"),
                            {kDept, ymd(yearFrom), ymd(kToday)});
      if (!q.next()) throw std::runtime_error("no entries in the year");
      *largest = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(),
                  ymd(yearFrom).toInt(), ymd(kToday).toInt()};
    };
    auto detail = std::make_shared<std::unique_ptr<frmAZListProgress>>();
    Op lines{QStringLiteral("analysis detail: the year's largest line (open)"), QStringLiteral("open"), 100};
    lines.before = findLargest;
    lines.screen = [&ctx, detail, largest] {
      *detail = std::make_unique<frmAZListProgress>(ctx);
      (*detail)->setTNNO(largest->tnno);
      (*detail)->setCSNO(largest->csno);
      (*detail)->setAKNO(largest->akno);
      (*detail)->setDVCTNO(largest->dvctno);
      (*detail)->setDVNO(largest->dvno);
      (*detail)->setFROMYMD(largest->fromYmd);
      (*detail)->setTOYMD(largest->toYmd);
      (*detail)->Initialize();
      (*detail)->show();
      paintNow();
      return qint64((*detail)->mfgMain->maxRows());
    };
    lines.after = [detail] { closeAndDelete(*detail); };
    lines.sql = [&db, largest] {
      return inOneTransaction(db, [&] {
        const SqlText sql = PNX_AZDetailSQL(*largest);
        return readAll(db, sql.sql, sql.params);
      });
    };
    ops.push_back(lines);

    Op csv{QStringLiteral("analysis CSV: department 1, a year"), QStringLiteral("CSV"), 1000, false};
    csv.before = [list, openList, searchYear] {
      if (!*list) openList();
      if ((*list)->dtpFrom->date() != kToday.addYears(-1) || (*list)->spdList->maxRows() == 0) searchYear();
    };
    csv.screen = [&b, &ctx, list] {
      const QString path = b.copyDir->filePath(QStringLiteral("analysis.csv"));
      if (!PNX_CSVOut(ctx, *(*list)->spdList, CSVOutKind::AZList, b.copyDir->path(), path))
        throw std::runtime_error("the analysis CSV was not written");
      return qint64((*list)->spdList->maxRows());
    };
    ops.push_back(csv);

    auto printFrom = [&b, list, openList](const QDate& from) {
      if (!*list) openList();
      (*list)->dtpFrom->setDate(from);
      (*list)->cmdSearch->click();
      const qsizetype before = b.dialogs.shown.size();
      (*list)->cmdPrint->click();
      if (b.dialogs.shown.size() == before) throw std::runtime_error("the analysis print showed no preview");
      return qint64((*list)->spdList->maxRows());
    };
    Op monthPrint{QStringLiteral("analysis print: department 1, a month, to the preview"), QStringLiteral("report"), 1000,
                  false};
    monthPrint.screen = [printFrom, monthFrom] { return printFrom(monthFrom); };
    ops.push_back(monthPrint);
    Op yearPrint{QStringLiteral("analysis print: department 1, a year, to the preview"), QStringLiteral("report"), 0,
                 false};
    yearPrint.screen = [printFrom, yearFrom] { return printFrom(yearFrom); };
    ops.push_back(yearPrint);
    ops.push_back(Op{QStringLiteral("(analysis list closed)")});
    ops.back().screen = [list] {
      closeAndDelete(*list);
      return qint64(0);
    };
  }

  // The statistics of department 1: a month as the screen opens (its first open copies the
  // common default pattern to the user, as the program does), a year searched beside the bare
  // grouped read, the one nested statement of the same filter for the record, and the print of
  // the year to the preview.
  {
    const QDate yearFrom = kToday.addYears(-1);
    auto stats = std::make_shared<std::unique_ptr<frmAZCircle>>();
    auto openStats = [&b, stats] {
      closeAndDelete(*stats);
      b.loginAs(*b.ctx, kAdmin, kDept, 0);
      *stats = std::make_unique<frmAZCircle>(*b.ctx);
      (*stats)->resize(1100, 720);
      (*stats)->show();
      paintNow();
      return qint64((*stats)->MobjData().size());
    };
    auto filter = [&ctx](const QDate& from) {
      return StatisticsFilter::forUser(ctx, from, kToday, kDept, 0, ctx.searchPseq);
    };
    auto bareGrouped = [&db, filter](const QDate& from) {
      const StatisticsSql sql = StatisticsQuery::groupedStatement(filter(from));
      return readAll(db, sql.sql, sql.params);
    };

    Op open{QStringLiteral("statistics: department 1, a month (open)"), QStringLiteral("open"), 100, false};
    open.screen = openStats;
    open.after = [stats] { closeAndDelete(*stats); };
    open.sql = [&db, bareGrouped] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        readAll(db, kStaffOf, {kDept});
        return bareGrouped(kToday.addMonths(-1));
      });
    };
    ops.push_back(open);

    auto searchYear = [stats, yearFrom] {
      (*stats)->dtpFrom->setDate(yearFrom);
      (*stats)->cmdSearch->click();
      paintNow();
      return qint64((*stats)->MobjData().size());
    };
    Op year{QStringLiteral("statistics: department 1, a year (search)"), QStringLiteral("search"), 1000};
    year.before = [stats, openStats] {
      if (!*stats) openStats();
    };
    year.screen = searchYear;
    year.sql = [&db, bareGrouped, yearFrom] { return inOneTransaction(db, [&] { return bareGrouped(yearFrom); }); };
    ops.push_back(year);

    Op nested{QStringLiteral("statistics: department 1, a year, nested statement (record)"), QStringLiteral("record"), 0,
              false};
    nested.screen = [&db, filter, yearFrom] {
      return inOneTransaction(db, [&] { return qint64(StatisticsQuery(db).computeNested(filter(yearFrom)).size()); });
    };
    nested.sql = [&db, bareGrouped, yearFrom] { return inOneTransaction(db, [&] { return bareGrouped(yearFrom); }); };
    ops.push_back(nested);

    Op print{QStringLiteral("statistics print: department 1, a year, to the preview"), QStringLiteral("report"), 1000,
             false};
    print.before = [stats, openStats, searchYear, yearFrom] {
      if (!*stats) openStats();
      if ((*stats)->dtpFrom->date() != yearFrom || !(*stats)->chartShown()) searchYear();
    };
    print.screen = [&b, stats] {
      const qsizetype before = b.dialogs.shown.size();
      (*stats)->cmdPrint->click();
      if (b.dialogs.shown.size() == before) throw std::runtime_error("the statistics print showed no preview");
      return qint64((*stats)->MobjData().size());
    };
    ops.push_back(print);
    ops.push_back(Op{QStringLiteral("(statistics closed)")});
    ops.back().screen = [stats] {
      closeAndDelete(*stats);
      return qint64(0);
    };
  }

  // The sales plan of department 1: the current period as it opens, a month on and back, a
  // booking on the copy of the database (the refresh included) and the print of the period.
  {
    auto plan = std::make_shared<std::unique_ptr<frmAZPlan>>();
    auto openPlan = [&b, plan](RunContext& c) {
      closeAndDelete(*plan);
      b.loginAs(c, kAdmin, kDept, 0);
      *plan = std::make_unique<frmAZPlan>(c);
      (*plan)->resize(1200, 700);
      (*plan)->show();
      paintNow();
      return qint64((*plan)->spdList->maxRows());
    };
    auto barePlan = [&db, &ctx](const QDate& date) {
      return inOneTransaction(db, [&] {
        const SqlText sql = mdlGetSQL_AZPlan(PlanFilter::forUser(ctx, date, kDept, 0));
        return readAll(db, sql.sql, sql.params);
      });
    };

    Op open{QStringLiteral("sales plan: department 1, one period (open)"), QStringLiteral("open"), 100};
    open.screen = [&ctx, openPlan] { return openPlan(ctx); };
    open.after = [plan] { closeAndDelete(*plan); };
    open.sql = [&db, barePlan] {
      readAll(db, kDepartments, {1});
      readAll(db, kStaffOf, {kDept});
      return barePlan(kToday);
    };
    ops.push_back(open);

    auto step = [plan, &ctx, openPlan](bool forward) {
      if (!*plan) openPlan(ctx);
      (forward ? (*plan)->cmdNext : (*plan)->cmdBack)->click();
      paintNow();
      return qint64((*plan)->spdList->maxRows());
    };
    Op next{QStringLiteral("sales plan: department 1, next month"), QStringLiteral("month"), 100};
    next.before = [plan] {
      if (*plan) (*plan)->dtpYMD->setDate(kToday);
    };
    next.screen = [step] { return step(true); };
    next.sql = [barePlan] { return barePlan(kToday.addMonths(1)); };
    ops.push_back(next);
    Op back{QStringLiteral("sales plan: department 1, previous month"), QStringLiteral("month"), 100};
    back.before = [plan] {
      if (*plan) (*plan)->dtpYMD->setDate(kToday);
    };
    back.screen = [step] { return step(false); };
    back.sql = [barePlan] { return barePlan(kToday.addMonths(-1)); };
    ops.push_back(back);

    Op print{QStringLiteral("sales plan print: department 1, one period, to the preview"), QStringLiteral("report"),
             1000, false};
    print.before = [plan, &ctx, openPlan] {
      if (!*plan) openPlan(ctx);
      if ((*plan)->dtpYMD->date() != kToday || (*plan)->spdList->maxRows() == 0) {
        (*plan)->dtpYMD->setDate(kToday);
        (*plan)->cmdSearch->click();
      }
    };
    print.screen = [&b, plan] {
      const qsizetype before = b.dialogs.shown.size();
      (*plan)->cmdPrint->click();
      if (b.dialogs.shown.size() == before) throw std::runtime_error("the sales plan print showed no preview");
      return qint64((*plan)->spdList->maxRows());
    };
    ops.push_back(print);

    // The booking: a free cell of today or later on the copy; the booked entry goes again,
    // untimed, after each run, and the plan is searched again before the next.
    struct Booking {
      int row = 0, col = 0, tnno = 0, csno = 0, akno = 0;
      QString drymd;
    };
    auto booking = std::make_shared<Booking>();
    auto onCopy = std::make_shared<bool>(false);
    Op book{QStringLiteral("sales plan booking: a free day, refresh included (copy)"), QStringLiteral("booking"), 100,
            false};
    book.before = [&b, plan, openPlan, booking, onCopy] {
      if (!*plan || !*onCopy) {
        openPlan(*b.copyCtx);
        *onCopy = true;
      } else {
        (*plan)->RefreshData();
      }
      const PlanBuilder& p = (*plan)->plan();
      const int from = int(p.period().start.daysTo(kToday));
      for (int r = 0; r < p.rows().size() && booking->row == 0; ++r)
        for (int i = std::max(from, 0); i < p.period().days; ++i)
          if (!p.rows()[r].cells[i].claimed) {
            const PlanKey& k = p.rows()[r].key;
            *booking = {r + 1, i + 4, k.tnno, k.csno, k.akno, ymd(p.period().day(i))};
            break;
          }
      if (booking->row == 0) throw std::runtime_error("no free day to book");
    };
    book.screen = [plan, booking] {
      emit (*plan)->spdList->dblClick(booking->col, booking->row);
      paintNow();
      if ((*plan)->spdList->text(booking->col, booking->row) != QStringLiteral("予"))
        throw std::runtime_error("the booking did not show");
      return qint64((*plan)->spdList->maxRows());
    };
    book.after = [&b, booking] {
      Db& c = b.copyCtx->db();
      const QVariant seq = c.scalar(QStringLiteral("SELECT MAX(DRSEQ) FROM T_DR WHERE TNNO = ? AND DRYMD = ?"
                                                   " AND CSNO = ? AND AKNO = ?"),
                                    {booking->tnno, booking->drymd, booking->csno, booking->akno});
      if (!seq.isNull()) EntryStore(*b.copyCtx).deleteEntry(booking->tnno, booking->drymd, seq.toInt());
    };
    ops.push_back(book);
    ops.push_back(Op{QStringLiteral("(sales plan closed)")});
    ops.back().screen = [plan, onCopy] {
      closeAndDelete(*plan);
      *onCopy = false;
      return qint64(0);
    };
  }

  // The master lists of the management menu, opened from its buttons, and the six master-list
  // prints up to their preview (the department and office lists' from their print button).
  {
    auto manageMenu = [&b]() {
      auto* menu = qobject_cast<frmManageMenu*>(PNX_FindForm(*b.ctx, QStringLiteral("frmManageMenu")));
      if (!menu) {
        PNX_FormClose(*b.ctx, MenuKind::None, false, QString());
        b.frame->showMenu(MenuKind::Manage);
        paintNow();
        menu = qobject_cast<frmManageMenu*>(PNX_FindForm(*b.ctx, QStringLiteral("frmManageMenu")));
        if (!menu) throw std::runtime_error("no management menu");
      }
      return menu;
    };
    auto openList = [&b, manageMenu](const char* formName, bool alreadyOpen) {
      frmManageMenu* menu = manageMenu();
      if (alreadyOpen && PNX_FindForm(*b.ctx, QLatin1String(formName))) return;
      PNX_FormClose(*b.ctx, MenuKind::Manage, true, QString());
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (alreadyOpen) {
        (QLatin1String(formName) == QLatin1String("frmBMList") ? menu->cmdBumon : menu->cmdOffice)->click();
        paintNow();
      }
    };
    auto listRows = [&b](const char* formName) {
      auto* list = b.screen<MasterList>(formName);
      return list ? qint64(list->spdList->maxRows()) : 0;
    };
    const QString offices = QStringLiteral("SELECT BS.BSNO, BS.BSNAME FROM M_BS BS WHERE BS.DEL_FLG = 0 ORDER BY BS.BSNO");
    Op departments(QStringLiteral("department list: open from the menu"), QStringLiteral("read"), 100);
    departments.before = [openList] { openList("frmBMList", false); };
    departments.screen = [&b, manageMenu, listRows] {
      manageMenu()->cmdBumon->click();
      paintNow();
      return listRows("frmBMList");
    };
    departments.sql = [&db, offices] {
      return inOneTransaction(db, [&] {
        readAll(db, offices);
        QVariantList params;
        const QString sql = DepartmentStore::listSql({}, params);
        return readAll(db, sql, params);
      });
    };
    ops.push_back(departments);
    Op officeList(QStringLiteral("office list: open from the menu"), QStringLiteral("read"), 100);
    officeList.before = [openList] { openList("frmBSList", false); };
    officeList.screen = [&b, manageMenu, listRows] {
      manageMenu()->cmdOffice->click();
      paintNow();
      return listRows("frmBSList");
    };
    officeList.sql = [&db] {
      return inOneTransaction(db, [&] {
        QVariantList params;
        const QString sql = OfficeStore::listSql({}, params);
        return readAll(db, sql, params);
      });
    };
    ops.push_back(officeList);

    // The holiday list: every year at opening (the year box first), then 検索 of one year.
    Op holidays(QStringLiteral("holiday list: open from the menu (all years)"), QStringLiteral("read"), 100);
    holidays.before = [openList] { openList("frmHLList", false); };
    holidays.screen = [&b, manageMenu, listRows] {
      manageMenu()->cmdHoliday->click();
      paintNow();
      return listRows("frmHLList");
    };
    holidays.sql = [&db] {
      return inOneTransaction(db, [&] {
        readAll(db, QStringLiteral("SELECT DISTINCT LEFT(HLYMD, 4) AS YR FROM M_HL ORDER BY YR"));
        QVariantList params;
        const QString sql = HolidayStore::listSql(0, params);
        return readAll(db, sql, params);
      });
    };
    ops.push_back(holidays);
    const int holidayYear = 2022;
    Op holidayYearSearch(QStringLiteral("holiday list: 検索 of one year"), QStringLiteral("read"), 100);
    holidayYearSearch.before = [&b, manageMenu, holidayYear] {
      auto* list = b.screen<frmHLList>("frmHLList");
      if (!list) {
        manageMenu()->cmdHoliday->click();
        paintNow();
        list = b.screen<frmHLList>("frmHLList");
        if (!list) throw std::runtime_error("no holiday list");
      }
      const int i = list->cmbYear->findText(QString::number(holidayYear));
      if (i < 0) throw std::runtime_error("the year box has no such year");
      PNX_ComboSelect(list->cmbYear, i);  // empties the grid, as a choice of the user does
      paintNow();
    };
    holidayYearSearch.screen = [&b] {
      auto* list = b.screen<frmHLList>("frmHLList");
      list->cmdSerach->click();
      paintNow();
      return qint64(list->spdList->maxRows());
    };
    holidayYearSearch.sql = [&db, holidayYear] {
      return inOneTransaction(db, [&] {
        QVariantList params;
        const QString sql = HolidayStore::listSql(holidayYear, params);
        return readAll(db, sql, params);
      });
    };
    ops.push_back(holidayYearSearch);

    struct PrintRow {
      const char* name;
      ManageList list;
      const char* formName;  // the list whose print button starts it; none yet for the others
    };
    const PrintRow prints[] = {
        {"print: staff list to the preview", ManageList::Staff, nullptr},
        {"print: holiday list to the preview", ManageList::Holiday, nullptr},
        {"print: category list to the preview", ManageList::Category, nullptr},
        {"print: purpose list to the preview", ManageList::Purpose, nullptr},
        {"print: department list to the preview", ManageList::Department, "frmBMList"},
        {"print: office list to the preview", ManageList::Office, "frmBSList"},
    };
    for (const PrintRow& pr : prints) {
      Op print(QString::fromLatin1(pr.name), QStringLiteral("report"), 1000);
      const char* formName = pr.formName;
      const ManageList list = pr.list;
      print.before = [openList, manageMenu, formName] {
        if (formName)
          openList(formName, true);
        else
          manageMenu();
      };
      print.screen = [&b, &ctx, manageMenu, formName, list] {
        const qsizetype before = b.dialogs.shown.size();
        if (formName) {
          b.screen<MasterList>(formName)->cmdPrint->click();
        } else {
          XlsReport& xls = manageMenu()->XlsManage;
          if (list == ManageList::Staff) PNX_TNPrint(ctx, xls, 0, 0, 0);
          if (list == ManageList::Holiday) PNX_HLPrint(ctx, xls, QStringLiteral("0"));
          if (list == ManageList::Category) PNX_CTPrint(ctx, xls, false);
          if (list == ManageList::Purpose) PNX_DVPrint(ctx, xls, 0, false);
        }
        if (b.dialogs.shown.size() == before) throw std::runtime_error("the print showed no preview");
        return qint64(0);
      };
      print.sql = [&db, &ctx, list] {
        return inOneTransaction(db, [&] {
          const ManagePrintQuery q = PNX_ManagePrintQuery(ctx, list, {});
          return readAll(db, q.sql, q.params);
        });
      };
      ops.push_back(print);
    }
    // The staff list: opened from the menu on the login user's department, and searched with
    // the blank department (every staff member of the office).
    {
      auto staffList = [&b] { return b.screen<frmTNList>("frmTNList"); };
      Op open(QStringLiteral("staff list: open from the menu"), QStringLiteral("read"), 100);
      open.before = [openList] { openList("frmTNList", false); };
      open.screen = [&b, manageMenu, listRows] {
        manageMenu()->cmdTanto->click();
        paintNow();
        return listRows("frmTNList");
      };
      open.sql = [&db, &ctx] {
        return inOneTransaction(db, [&] {
          readAll(db, kDepartments, {ctx.login.bsno});
          QVariantList params;
          StaffFilter f;
          f.bmno = ctx.login.bmno;
          const QString sql = StaffStore::listSql(ctx.login.bsno, f, params);
          return readAll(db, sql, params);
        });
      };
      ops.push_back(open);
      Op search(QStringLiteral("staff list: search, blank department"), QStringLiteral("read"), 100);
      search.before = [manageMenu, staffList] {
        if (!staffList()) {
          manageMenu()->cmdTanto->click();
          paintNow();
        }
        PNX_ComboSelect(staffList()->cmbBumon, 0);
      };
      search.screen = [staffList] {
        staffList()->cmdSerach->click();
        paintNow();
        return qint64(staffList()->spdList->maxRows());
      };
      search.sql = [&db, &ctx] {
        return inOneTransaction(db, [&] {
          QVariantList params;
          const QString sql = StaffStore::listSql(ctx.login.bsno, {}, params);
          return readAll(db, sql, params);
        });
      };
      ops.push_back(search);
    }
    ops.push_back(Op{QStringLiteral("(normal menu again)")});
    ops.back().screen = [&b] {
      PNX_FormClose(*b.ctx, MenuKind::None, false, QString());
      b.frame->showMenu(MenuKind::Normal);
      paintNow();
      return qint64(0);
    };
  }

  // The customer list and the deal list with no department: opened, searched again (the time
  // to the first screen of rows and the whole fill) and printed to the preview.
  {
    struct ListRows {
      QString title;
      std::function<QWidget*()> make;
      std::function<QPushButton*(QWidget*)> search;
      std::function<QPushButton*(QWidget*)> print;
      std::function<int(QWidget*)> rows;
      std::function<ListQuery()> query;
      std::function<QMetaObject::Connection(QWidget*, std::function<void()>)> onFirstRows;
    };
    const auto addList = [&](const ListRows& l) {
      auto list = std::make_shared<std::unique_ptr<QWidget>>();
      auto openList = [&b, list, l] {
        closeAndDelete(*list);
        b.loginAs(*b.ctx, kAdmin, 0, 0);
        list->reset(l.make());
        (*list)->resize(1280, 700);
        (*list)->show();
        paintNow();
        return qint64(l.rows(list->get()));
      };
      auto lists = [&db] {
        readAll(db, kDepartments, {1});
      };
      Op open{l.title + QStringLiteral(": no department (open)"), QStringLiteral("open"), 1000};
      open.screen = openList;
      open.after = [list] { closeAndDelete(*list); };
      open.sql = [&db, lists, l] {
        return inOneTransaction(db, [&] {
          lists();
          const ListQuery q = l.query();
          return readAll(db, q.sql, q.params);
        });
      };
      ops.push_back(open);

      auto clicked = std::make_shared<QElapsedTimer>();
      auto firstShown = std::make_shared<double>(0);
      auto search = [list, clicked, firstShown, l] {
        *firstShown = -1;
        QMetaObject::Connection c = l.onFirstRows(list->get(), [clicked, firstShown] {
          if (*firstShown < 0) *firstShown = msSince(*clicked);
        });
        clicked->start();
        l.search(list->get())->click();
        paintNow();
        QObject::disconnect(c);
        return qint64(l.rows(list->get()));
      };
      auto ensureList = [list, openList] {
        if (!*list) openList();
      };
      auto firstRowAt = std::make_shared<double>(0);
      Op first{l.title + QStringLiteral(": no department, first screen (search)"), QStringLiteral("first screen"), 100};
      first.before = ensureList;
      first.screen = search;
      first.screenTime = [firstShown] { return *firstShown; };
      first.sql = [&db, l, firstRowAt] {
        return inOneTransaction(db, [&] {
          QElapsedTimer t;
          t.start();
          const ListQuery q = l.query();
          QSqlQuery r = db.exec(q.sql, q.params);
          qint64 rows = 0;
          while (r.next()) {
            if (rows++ == 0) *firstRowAt = msSince(t);
          }
          return rows;
        });
      };
      first.sqlTime = [firstRowAt] { return *firstRowAt; };
      ops.push_back(first);

      Op whole{l.title + QStringLiteral(": no department, whole fill (search)"), QStringLiteral("fill"), 1000};
      whole.before = ensureList;
      whole.screen = search;
      whole.sql = [&db, l] {
        return inOneTransaction(db, [&] {
          const ListQuery q = l.query();
          return readAll(db, q.sql, q.params);
        });
      };
      ops.push_back(whole);

      Op print{l.title + QStringLiteral(" print: no department, to the preview"), QStringLiteral("report"), 1000, false};
      print.before = [list, openList, search] {
        if (!*list) openList();
        search();
      };
      print.screen = [&b, list, l] {
        const qsizetype before = b.dialogs.shown.size();
        l.print(list->get())->click();
        if (b.dialogs.shown.size() == before) throw std::runtime_error("the list print showed no preview");
        return qint64(l.rows(list->get()));
      };
      ops.push_back(print);
      ops.push_back(Op{QStringLiteral("(") + l.title + QStringLiteral(" closed)")});
      ops.back().screen = [list] {
        closeAndDelete(*list);
        return qint64(0);
      };
    };
    ListRows cs;
    cs.title = QStringLiteral("customer list");
    cs.make = [&ctx] { return new frmCSList(ctx); };
    cs.search = [](QWidget* w) { return static_cast<frmCSList*>(w)->cmdSearch; };
    cs.print = [](QWidget* w) { return static_cast<frmCSList*>(w)->cmdPrint; };
    cs.rows = [](QWidget* w) { return static_cast<frmCSList*>(w)->spdList->maxRows(); };
    cs.query = [&ctx] { return mdlGetSQL_CS(ctx, CustomerListFilter{}); };
    cs.onFirstRows = [](QWidget* w, std::function<void()> f) {
      return QObject::connect(static_cast<frmCSList*>(w), &frmCSList::firstRowsShown, w, [f] {
        paintNow();
        f();
      });
    };
    addList(cs);
    ListRows ak;
    ak.title = QStringLiteral("deal list");
    ak.make = [&ctx] {
      auto* w = new frmAKList(ctx);
      w->dtpFrom->setHasValue(false);
      return w;
    };
    ak.search = [](QWidget* w) { return static_cast<frmAKList*>(w)->cmdSearch; };
    ak.print = [](QWidget* w) { return static_cast<frmAKList*>(w)->cmdPrint; };
    ak.rows = [](QWidget* w) { return static_cast<frmAKList*>(w)->spdList->maxRows(); };
    ak.query = [&ctx] { return mdlGetSQL_AK(ctx, DealListFilter{}); };
    ak.onFirstRows = [](QWidget* w, std::function<void()> f) {
      return QObject::connect(static_cast<frmAKList*>(w), &frmAKList::firstRowsShown, w, [f] {
        paintNow();
        f();
      });
    };
    addList(ak);
  }

  // The start of the real program up to its login dialog (and its end at ｷｬﾝｾﾙ), whole.
  {
    Op start{QStringLiteral("start: pnx to the login dialog, whole process"), QStringLiteral("start"), 1000, false};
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
  // The progress screen of the analysis menu on the shown month (the last seeded year): a
  // 20-staff department opened from the menu, the blank department (every office), a month
  // back and forward, one staff member.
  {
    auto progressSql = [&db](int bmno, int tnno, bool withLists) {
      return [&db, bmno, tnno, withLists] {
        return inOneTransaction(db, [&] {
          qint64 rows = 0;
          if (withLists) {
            rows += readAll(db, kDepartments, {1});
            rows += readAll(db, kStaffOf, {kDept});
          }
          const ProgressSelection sel{bmno, tnno, kToday};
          ProgressCalc calc(db, 4);
          for (const ProgressCalc::Statement& st :
               {calc.targetsStatement(sel), calc.actualsStatement(sel), calc.dealsStatement(sel)}) {
            QSqlQuery q = db.execExact(st.sql, st.params);
            const int columns = q.record().count();
            while (q.next()) {
              for (int i = 0; i < columns; ++i) Q_UNUSED(q.value(i));
              ++rows;
            }
          }
          return rows;
        });
      };
    };
    auto openProgress = [&b](int searchBmno, int searchTnno) {
      QWidget* menu = PNX_FindForm(*b.ctx, QStringLiteral("frmAnalyzeMenu"));
      if (!menu || !menu->isVisible()) {
        b.menuButton("cmdMenu_Analyze")->click();
        paintNow();
        menu = PNX_FindForm(*b.ctx, QStringLiteral("frmAnalyzeMenu"));
      }
      // The analysis menu stays; its screen goes.
      PNX_FormClose(*b.ctx, MenuKind::Analyze, true, QString());
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      paintNow();
      b.loginAs(*b.ctx, kAdmin, searchBmno, searchTnno);
      auto* button = menu ? menu->findChild<QPushButton*>(QStringLiteral("cmdProgress")) : nullptr;
      if (!button) throw std::runtime_error("the analysis menu has no progress button");
      return button;
    };
    auto ensureProgress = [&b, openProgress] {
      if (!b.screen<frmAZProgress>("frmAZProgress")) {
        openProgress(kDept, 0)->click();
        paintNow();
      }
      return b.screen<frmAZProgress>("frmAZProgress");
    };
    auto progressRows = [&b] {
      frmAZProgress* v = b.screen<frmAZProgress>("frmAZProgress");
      return v && v->resultVisible() ? qint64(v->snapshot().rows.size()) : 0;
    };
    auto button = std::make_shared<QPushButton*>(nullptr);
    Op open(QStringLiteral("progress: open (20-staff department)"), QStringLiteral("read"), 100);
    open.before = [openProgress, button] { *button = openProgress(kDept, 0); };
    open.screen = [button, progressRows] {
      (*button)->click();
      paintNow();
      return progressRows();
    };
    open.sql = progressSql(kDept, 0, true);
    ops.push_back(open);

    Op all(QStringLiteral("progress: 検索 blank department (100 staff)"), QStringLiteral("read"), 100);
    all.before = [ensureProgress] { PNX_ComboSelect(ensureProgress()->cmbBumon, 0); };
    all.screen = [&b, progressRows] {
      b.screen<frmAZProgress>("frmAZProgress")->cmdSearch->click();
      paintNow();
      return progressRows();
    };
    all.sql = progressSql(0, 0, false);
    ops.push_back(all);

    Op move(QStringLiteral("progress: month back/forward"), QStringLiteral("read"), 100);
    auto moved = std::make_shared<int>(0);
    move.before = [ensureProgress] { PNX_ComboBoxSelect(ensureProgress()->cmbBumon, kDept); };
    move.screen = [&b, moved, progressRows] {
      frmAZProgress* v = b.screen<frmAZProgress>("frmAZProgress");
      (++*moved % 2 ? v->cmdBack : v->cmdNext)->click();
      paintNow();
      return progressRows();
    };
    move.sql = progressSql(kDept, 0, false);
    ops.push_back(move);

    Op staff(QStringLiteral("progress: staff member chosen and searched"), QStringLiteral("read"), 100);
    staff.before = [ensureProgress] {
      frmAZProgress* v = ensureProgress();
      PNX_ComboBoxSelect(v->cmbBumon, kDept);
      v->dtpYMD->setDate(kToday);
    };
    staff.screen = [&b, progressRows] {
      frmAZProgress* v = b.screen<frmAZProgress>("frmAZProgress");
      PNX_ComboBoxSelect(v->cmbTanto, kStaff);
      v->cmdSearch->click();
      paintNow();
      return progressRows();
    };
    staff.sql = progressSql(kDept, kStaff, false);
    ops.push_back(staff);
  }

  return ops;
}

// Puts the day of the save at 19 entries on the copy (the save makes the 20th).
void prepareSaveDay(RunContext& c) {
  Db& db = c.db();
  Transaction tx(db);
  db.execute(QStringLiteral("DELETE FROM T_DR WHERE TNNO = ? AND DRYMD = ?"), {kSaveStaff, kSaveDay});
  for (int seq = 1; seq < kSaveDayEntries; ++seq) {
    const int start = 8 * 60 + 30 + 30 * (seq - 1);
    const QString from = QStringLiteral("%1%2").arg(start / 60, 2, 10, QChar(u'0')).arg(start % 60, 2, 10, QChar(u'0'));
    const QString to =
        QStringLiteral("%1%2").arg((start + 30) / 60, 2, 10, QChar(u'0')).arg((start + 30) % 60, 2, 10, QChar(u'0'));
    db.execute(QStringLiteral("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO, CSNO, NOTES) "
                              "VALUES (?, ?, ?, ?, ?, 1, 2, ?, ?)"),
               {kSaveStaff, kSaveDay, seq, from, to, seq, QStringLiteral("定例訪問 %1").arg(seq)});
  }
  tx.commit();
}

// Peak memory of this process (kB) as the kernel counts it.
qint64 statusKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

QString loadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// The child run of --history-memory: the unfiltered history open, then scrolled.
int historyMemory(Bench& b) {
  b.loginAs(*b.ctx, kAdmin, kDept, 0);
  frmSLHistory w(*b.ctx, b.frame);
  w.setBMNO(kDept);
  w.Initialize();
  w.show();
  paintNow();
  out << "open " << statusKb("VmHWM:") << ' ' << w.mfgMain->historyModel()->entries() << Qt::endl;
  // Ten screens further down, as a user paging through the newest weeks.
  for (int i = 0; i < 10; ++i) {
    w.mfgMain->historyModel()->fetchMore({});
    w.mfgMain->scrollToBottom();
    paintNow();
  }
  out << "scrolled " << statusKb("VmHWM:") << ' ' << w.mfgMain->historyModel()->entries() << Qt::endl;
  return b.presenter.errors.isEmpty() ? 0 : 1;
}

QString cell(const QString& s, int width, bool right = true) {
  return right ? s.rightJustified(width) : s.leftJustified(width);
}

QString number(double v, int decimals = 1) { return QString::number(v, 'f', decimals); }

// The offscreen platform's remarks on window hints say nothing about the screens.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints")) || message.contains(QLatin1String("XDG_RUNTIME_DIR")))
    return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(quietHandler);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  app.setQuitOnLastWindowClosed(false);

  QStringList args = app.arguments().mid(1);
  Bench b;
  QStringList only;
  bool memoryChild = false;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
      b.runs = std::max(1, args[++i].toInt());
    else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
      only = args[++i].split(u',');
    else if (args[i] == QLatin1String("--history-memory"))
      memoryChild = true;
    else if (b.folder.isEmpty() && !args[i].startsWith(QLatin1String("--")))
      b.folder = QDir(args[i]).absolutePath();
  }
  if (b.folder.isEmpty()) {
    out << "usage: pnx_bench FOLDER [--runs N] [--only WORD,...]\n"
           "FOLDER holds the database pnx_seed made; the screens are timed on it (the save on a copy).\n"
           "--only keeps the operations whose names contain one of the words.\n";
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
      try {
        r = b.measure(op);
      } catch (const std::exception& e) {
        r.name = op.name;
        r.problem = QString::fromUtf8(e.what());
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
      const double ratio = r.sqlMs > 0 ? r.screenMs / r.sqlMs : 0;
      QString verdict;
      if (!r.problem.isEmpty()) {
        verdict = QStringLiteral("  FAILED: ") + r.problem;
      } else if (r.targetMs > 0) {
        const bool timeOk = r.screenMs <= r.targetMs;
        const bool ratioOk = !r.screenRead || ratio <= 2.0;
        verdict = QStringLiteral("  ") + (timeOk && ratioOk ? QStringLiteral("ok") : QStringLiteral("MISSED"));
        if (!ratioOk) verdict += QStringLiteral(" (ratio)");
      }
      out << cell(r.name, 46, false) << cell(QString::number(r.rows), 8) << cell(number(r.screenMs), 11)
          << cell(r.paintMs > 0 ? number(r.paintMs) : QStringLiteral("-"), 7) << cell(number(r.sqlMs), 9) << cell(r.sqlMs > 0 ? number(ratio, 2) : QStringLiteral("-"), 7)
          << cell(r.targetMs > 0 ? QStringLiteral("<= ") + QString::number(r.targetMs, 'f', 0) : QString(), 10) << verdict
          << "\n";
    }
    out << memory;
    out << "\nscreen ms: from the user's action to the first picture (median); paint: the part spent laying out and\n"
           "painting; SQL ms: the same reads in a plain query loop, one transaction; ratio: screen / SQL (at most 2\n"
           "for the screen reads). Peak RSS with the unfiltered history open: under 300 MB.\n";
    out.flush();
    b.ctx->connection->close();
    if (b.copyCtx) b.copyCtx->connection->close();
  } catch (const std::exception& e) {
    out << "pnx_bench: " << e.what() << Qt::endl;
    return 1;
  }
  return 0;
}
