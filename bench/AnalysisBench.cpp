// The analysis rows: the analysis list and its detail, CSV and prints, the statistics and the
// sales plan with its booking on the copy.
#include "BenchRows.h"

#include <QSqlQuery>

#include "analysis/AnalysisDetail.h"
#include "analysis/AnalysisList.h"
#include "analysis/PlanBuilder.h"
#include "analysis/StatisticsQuery.h"
#include "analysis/frmAZCircle.h"
#include "analysis/frmAZList.h"
#include "analysis/frmAZListProgress.h"
#include "analysis/frmAZPlan.h"
#include "csv_exchange/GridCsv.h"
#include "platform/grid/ReportGrid.h"
#include "platform/grid/SpreadGrid.h"
#include "schedule/EntryStore.h"

// Appends the analysis rows to ops in the order they run. The closures capture b, db and ctx by
// reference, so the Bench must outlive every run of these rows.
void addAnalysisRows(Bench& b, std::vector<Op>& ops) {
  Db& db = b.db();
  RunContext& ctx = *b.ctx;

  // The analysis list of department 1: a month as it opens, a year searched (its first screen
  // and its whole fill), the detail of the year's line with the most entries, the CSV of the
  // year and the prints of the month and of the year.
  {
    const QDate monthFrom = kToday.addMonths(-1);
    const QDate yearFrom = kToday.addYears(-1);
    // The form sits in a unique_ptr shared by every closure. openList fills that one slot, later
    // rows reuse it, and closing rows empty it. An empty slot is how ensureList, csv.before and
    // printFrom know they must open the list again.
    auto list = std::make_shared<std::unique_ptr<frmAZList>>();
    auto openList = [&b, list] {
      // Any list still showing is closed before the new one opens, and the login is repeated, so
      // each open starts as the administrator of kDept.
      closeAndDelete(*list);
      b.loginAs(*b.ctx, kAdmin, kDept, 0);
      *list = std::make_unique<frmAZList>(*b.ctx);
      (*list)->resize(1200, 700);
      (*list)->show();
      // The paint is forced before the count so that the timed screen includes drawing the rows,
      // and the grid's row count becomes the row's result.
      paintNow();
      return qint64((*list)->spdList->maxRows());
    };
    // The filter is built at call time from ctx, covering from the given date to kToday for kDept
    // and staff 0. This is the same filter the list itself uses, so both sides read the same rows.
    auto filter = [&ctx](const QDate& from) { return AnalysisFilter::forUser(ctx, from, kToday, kDept, 0); };
    // The list's SELECT on its own, read to the end by readAll. It is the database-only side set
    // beside each screen time.
    auto bareList = [&db, filter](const QDate& from) {
      const SqlText sql = mdlGetSQL_AZList(filter(from));
      return readAll(db, sql.sql, sql.params);
    };

    Op open{QStringLiteral("analysis list: department 1, a month (open)"), QStringLiteral("open"), 100};
    open.screen = openList;
    // Closing after the open means the next rows find an empty slot, and their before hooks open
    // the list again untimed.
    open.after = [list] { closeAndDelete(*list); };
    open.sql = [&db, bareList, monthFrom] {
      // The department list, the department's staff and the month's list are read in one
      // transaction.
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
    // firstShown is -1 while the search runs and holds the milliseconds to the first screen of
    // rows once firstRowsShown fires.
    auto firstShown = std::make_shared<double>(0);
    auto searchYear = [list, clicked, firstShown, yearFrom] {
      (*list)->spdList->setMaxRows(0);
      (*list)->dtpFrom->setDate(yearFrom);
      *firstShown = -1;
      // The connection is single-shot, so repeated searches never stack handlers. The guard keeps
      // the first value if the signal should come twice.
      QObject::connect((*list).get(), &frmAZList::firstRowsShown, (*list).get(),
                       [clicked, firstShown] {
                         if (*firstShown < 0) *firstShown = msSince(*clicked);
                       },
                       Qt::SingleShotConnection);
      // The timer starts just before the click, so the measured time covers the search and the
      // first rows shown.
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
    // screenTime reports the time to the first screen in place of the whole call, to match sqlTime
    // below.
    first.screenTime = [firstShown] { return *firstShown; };
    first.sql = [&db, filter, yearFrom, firstRowAt] {
      return inOneTransaction(db, [&] {
        QElapsedTimer t;
        t.start();
        const SqlText sql = mdlGetSQL_AZList(filter(yearFrom));
        // The statement runs through a QSqlQuery, so rows are fetched one by one rather than read
        // all at once.
        QSqlQuery q = db.exec(sql.sql, sql.params);
        qint64 rows = 0;
        while (q.next()) {
          // rows++ == 0 holds only for the first fetched row, so firstRowAt records the time to
          // the first row. The loop still runs to the end to return the full count.
          if (rows++ == 0) *firstRowAt = msSince(t);
        }
        return rows;
      });
    };
    first.sqlTime = [firstRowAt] { return *firstRowAt; };
    ops.push_back(first);

    // Same search as the first-screen row, but the whole call is timed, so both sides include
    // every row.
    Op whole{QStringLiteral("analysis list: department 1, a year, whole fill (search)"), QStringLiteral("fill"), 1000};
    whole.before = ensureList;
    whole.screen = searchYear;
    whole.sql = [&db, bareList, yearFrom] { return inOneTransaction(db, [&] { return bareList(yearFrom); }); };
    ops.push_back(whole);

    // The line of the year with the most entries, found once.
    auto largest = std::make_shared<AnalysisDetailKeys>();
    // A nonzero tnno marks the keys as already found, so the grouping query runs only before the
    // first run.
    auto findLargest = [&db, largest, yearFrom] {
      if (largest->tnno != 0) return;
      // The year's entries of kDept are grouped by their five keys, with nulls counted as 0, and
      // sorted by entry count. FIRST 1 keeps the busiest line.
      QSqlQuery q = db.exec(QStringLiteral("SELECT FIRST 1 DR.TNNO, COALESCE(DR.CSNO,0), COALESCE(DR.AKNO,0),"
                                           " COALESCE(DR.DVCTNO,0), COALESCE(DR.DVNO,0) FROM T_DR DR"
                                           " INNER JOIN M_TN TN ON TN.TNNO = DR.TNNO AND TN.BMNO = ?"
                                           " WHERE DR.DRYMD BETWEEN ? AND ?"
                                           " GROUP BY 1, 2, 3, 4, 5 ORDER BY COUNT(*) DESC"),
                            {kDept, ymd(yearFrom), ymd(kToday)});
      // An empty year would leave no line to open, so the row fails rather than timing an empty
      // detail.
      if (!q.next()) throw std::runtime_error("no entries in the year");
      *largest = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(),
                  ymd(yearFrom).toInt(), ymd(kToday).toInt()};
    };
    auto detail = std::make_shared<std::unique_ptr<frmAZListProgress>>();
    Op lines{QStringLiteral("analysis detail: the year's largest line (open)"), QStringLiteral("open"), 100};
    lines.before = findLargest;
    // All seven keys are set before Initialize is called and the form is shown. The result is the
    // detail grid's row count.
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
        // The detail's own SQL is built from the same seven keys, so it reads the lines the form
        // shows.
        const SqlText sql = PNX_AZDetailSQL(*largest);
        return readAll(db, sql.sql, sql.params);
      });
    };
    ops.push_back(lines);

    Op csv{QStringLiteral("analysis CSV: department 1, a year"), QStringLiteral("CSV"), 1000, false};
    // The list is searched again only when it is closed, shows another start date, or holds no
    // rows. That keeps the search out of the CSV time.
    csv.before = [list, openList, searchYear] {
      if (!*list) openList();
      if ((*list)->dtpFrom->date() != kToday.addYears(-1) || (*list)->spdList->maxRows() == 0) searchYear();
    };
    csv.screen = [&b, &ctx, list] {
      const QString path = b.copyDir->filePath(QStringLiteral("analysis.csv"));
      // The file goes into the copy's folder. A false return from PNX_CSVOut fails the row.
      if (!PNX_CSVOut(ctx, *(*list)->spdList, CSVOutKind::AZList, b.copyDir->path(), path))
        throw std::runtime_error("the analysis CSV was not written");
      return qint64((*list)->spdList->maxRows());
    };
    ops.push_back(csv);

    // Each print searches the given period first. A preview counts as shown only when
    // b.dialogs.shown grows during the print click.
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
    // A row with only a name whose screen closes the list and counts 0, so the list is gone before
    // the statistics rows.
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
      // The statistics count is the size of MobjData, not a grid's row count.
      return qint64((*stats)->MobjData().size());
    };
    auto filter = [&ctx](const QDate& from) {
      // ctx.searchPseq is read each time the filter is built, so it is whatever pattern number ctx
      // holds at that moment.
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
    // The screen side here is no screen: it times computeNested on the year's filter and counts
    // its results. The sql side times the grouped statement beside it.
    nested.screen = [&db, filter, yearFrom] {
      return inOneTransaction(db, [&] { return qint64(StatisticsQuery(db).computeNested(filter(yearFrom)).size()); });
    };
    nested.sql = [&db, bareGrouped, yearFrom] { return inOneTransaction(db, [&] { return bareGrouped(yearFrom); }); };
    ops.push_back(nested);

    Op print{QStringLiteral("statistics print: department 1, a year, to the preview"), QStringLiteral("report"), 1000,
             false};
    print.before = [stats, openStats, searchYear, yearFrom] {
      if (!*stats) openStats();
      // A search runs only if the form shows another start date or has no chart, so the print
      // times the print alone.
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
    // The context is a parameter, so the booking row can open the plan on the copy while the other
    // rows open it on ctx.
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
    // The department and staff reads run before barePlan, which opens its own transaction for the
    // plan's read.
    open.sql = [&db, barePlan] {
      readAll(db, kDepartments, {1});
      readAll(db, kStaffOf, {kDept});
      return barePlan(kToday);
    };
    ops.push_back(open);

    // If the plan is closed it is opened first, then the Next or Back button is clicked, and the
    // row counts the resulting grid.
    auto step = [plan, &ctx, openPlan](bool forward) {
      if (!*plan) openPlan(ctx);
      (forward ? (*plan)->cmdNext : (*plan)->cmdBack)->click();
      paintNow();
      return qint64((*plan)->spdList->maxRows());
    };
    Op next{QStringLiteral("sales plan: department 1, next month"), QStringLiteral("month"), 100};
    next.before = [plan] {
      // The date is reset to kToday before each step, so every run moves one month from the
      // current period. That matches the sql side's kToday plus or minus one month.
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
      // row and col are the grid cell to double-click. tnno, csno, akno and drymd find the entry
      // it creates.
      int row = 0, col = 0, tnno = 0, csno = 0, akno = 0;
      QString drymd;
    };
    auto booking = std::make_shared<Booking>();
    // onCopy tells whether the slot holds a plan opened on the copy. Other rows open it on ctx, so
    // the booking reopens it on copyCtx unless it is already there.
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
      // from is the day index of kToday in the period, clamped at 0. Example: a period starting 10
      // days ago with 31 days scans indices 10 to 30. If today is past the period, nothing is
      // scanned and the row fails.
      const int from = int(p.period().start.daysTo(kToday));
      // Once found, booking->row stays nonzero, so later runs skip the scan and reuse the same
      // cell, which the after hook frees again.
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
      // The double-click is emitted straight on the grid at the chosen cell, in the signal's
      // column-then-row order.
      emit (*plan)->spdList->dblClick(booking->col, booking->row);
      paintNow();
      // The cell must then show the booking mark, or the row fails.
      if ((*plan)->spdList->text(booking->col, booking->row) != QStringLiteral("予"))
        throw std::runtime_error("the booking did not show");
      return qint64((*plan)->spdList->maxRows());
    };
    book.after = [&b, booking] {
      Db& c = b.copyCtx->db();
      // The newest DRSEQ for that staff, day, customer and deal on the copy is the entry just
      // booked. If none is found, nothing is deleted.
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
}
