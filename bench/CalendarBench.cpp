// The calendar's rows: the monthly and weekly views opened from the menu and moved a week,
// and the daily report of a department to its preview and the day-report CSV of a year.
#include "BenchRows.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include "calendar/DayList.h"
#include "calendar/ReportPrint.h"
#include "calendar/frmPRReport.h"
#include "calendar/frmReport_M.h"
#include "calendar/frmReport_W.h"
#include "schedule/DayReport.h"

namespace {

// Holidays in a day range, given as yyyyMMdd strings, as the calendar views read them.
const QString kHolidays = QStringLiteral("SELECT HLYMD, HLNAME FROM M_HL WHERE HLYMD BETWEEN ? AND ? ORDER BY HLYMD");
// The %1 takes the staff condition calendarEntryCount builds: "= ?" or an IN list.
const QString kCalendarEntries = QString::fromUtf8(kDRListSelect) +
                                 QStringLiteral(" WHERE DR.TNNO %1 AND DR.DRYMD BETWEEN ? AND ?"
                                                " ORDER BY DR.DRYMD, DR.TNNO, DR.DRSEQ");
// The report's staff statement narrowed to one department, in staff order.
const QString kDailyStaff =
    PNX_ReportDStaffSelect() + QStringLiteral(" AND TN.BMNO = ? ORDER BY TN.TNNO");
const QString kDailyEntries = QString::fromUtf8(kReportDEntrySql);
const QString kCsvEntries = QString::fromUtf8(kReportDCsvSql);

// Builds one placeholder per staff member: one member gives "DR.TNNO = ?"; staff {3, 4, 5} give
// "DR.TNNO IN (?,?,?)" with params 3, 4, 5 and then the two dates. The rows read are written to
// *rows and also returned as an int.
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

}  // namespace

void addCalendarRows(Bench& b, std::vector<Op>& ops) {
  Db& db = b.db();
  // The Monday of kToday's week: dayOfWeek is 1 for Monday, so a Monday stays put and a Thursday
  // (4) moves back 3 days.
  const QDate week = kToday.addDays(1 - kToday.dayOfWeek());
  // Counts the lines in every day list of the monthly view; 0 when the view is not open.
  auto monthLines = [&b] {
    qint64 lines = 0;
    if (auto* v = b.screen<frmReport_M>("frmReport_M"))
      for (DayList* l : v->lvwSchedule) lines += l->count();
    return lines;
  };

  // Monthly view of one staff member: four weeks from this week's Monday.
  {
    // Returns an SQL function for the 28 days from week. withLists adds the department and staff
    // lists that opening the view fills, which moving a week does not re-read.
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
    // before() closes the screens and logs in untimed and stores the click; screen() then times
    // only the click and its painting.
    auto click = std::make_shared<std::function<void()>>();
    Op open(QStringLiteral("monthly view: open (1 staff, 4 weeks)"), QStringLiteral("read"), 100);
    open.before = [&b, click] { *click = b.openFromMenu("cmdMonth", kDept, kStaff); };
    open.screen = [click, monthLines] {
      (*click)();
      return monthLines();
    };
    open.sql = monthSql(true);
    ops.push_back(open);

    Op move(QStringLiteral("monthly view: next/previous week"), QStringLiteral("read"), 100);
    // Odd runs click next and even runs click back, so the view alternates between two weeks and
    // never drifts further from today over the runs.
    auto moved = std::make_shared<int>(0);
    // The move rows reuse the view left open by the open row, opening it untimed only if it is
    // gone.
    move.before = [&b] { b.ensureOpen("frmReport_M", "cmdMonth", kDept, kStaff); };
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
        // Staff 0 in the login means the whole department, so the bare read takes every staff
        // member of kDept over the seven days.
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
    // In place of a ratio to the SQL, the weekly view may take at most 15 ms more than its SQL.
    open.overheadMs = 15;
    open.before = [&b, click] { *click = b.openFromMenu("cmdWeek", kDept, 0); };
    open.screen = [click, blocks] {
      (*click)();
      return blocks();
    };
    // Opening also reads the department list, in a transaction of its own that contributes no rows
    // to the sum.
    open.sql = [&db, weekSql] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        return qint64(0);
      }) + weekSql();
    };
    ops.push_back(open);

    Op move(QStringLiteral("weekly view: next/previous week"), QStringLiteral("read"), 100);
    move.overheadMs = 15;
    auto moved = std::make_shared<int>(0);
    move.before = [&b] { b.ensureOpen("frmReport_W", "cmdWeek", kDept, 0); };
    move.screen = [&b, moved, blocks] {
      frmReport_W* v = b.screen<frmReport_W>("frmReport_W");
      (++*moved % 2 ? v->cmdNext : v->cmdBack)->click();
      paintNow();
      return blocks();
    };
    move.sql = weekSql;
    ops.push_back(move);
  }

  // The daily report of the department up to its preview, and the day-report CSV of a year.
  {
    // The report window is shared by the report row, its close row and the CSV row; openReport
    // builds it only when none is open, and each close row resets it, so the CSV row gets a fresh
    // window set up for CSV.
    auto report = std::make_shared<std::unique_ptr<frmPRReport>>();
    auto openReport = [&b, report](bool csv) {
      if (*report) return;
      // The report runs for the whole department: search department kDept, staff 0.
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
        // The save dialog seam answers with this path, inside the temporary copy folder, so the
        // folder button picks it without a person.
        b.dialogs.savePath = b.copyDir->filePath(QStringLiteral("day-report.csv"));
        (*report)->cmdFolder->click();
      } else {
        (*report)->optPrint->click();
        (*report)->optReport_D->click();
      }
    };
    // A report row has no ratio to its SQL: screenRead is false and only the 1000 ms target
    // applies.
    Op daily{QStringLiteral("daily report: 20 staff to the preview"), QStringLiteral("report"), 1000, false};
    daily.before = [openReport] { openReport(false); };
    daily.screen = [&b, report] {
      const qsizetype before = b.dialogs.shown.size();
      (*report)->cmdPrint->click();
      // A preview is a modal dialog, so it shows up in the dialog runner's list; no new entry
      // means the report never got there.
      if (b.dialogs.shown.size() == before) throw std::runtime_error("the daily report showed no preview");
      return qint64(0);
    };
    // Reads the report's staff of the department and then each one's entries on kListDay, with the
    // rows summed.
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
    // A row with no target that closes the report window, so the next row builds its own.
    ops.push_back(Op{QStringLiteral("(report output closed)")});
    ops.back().screen = [report] {
      closeAndDelete(*report);
      return qint64(0);
    };

    Op csv{QStringLiteral("day-report CSV: 20 staff, one year"), QStringLiteral("CSV"), 3000, false};
    csv.before = [openReport] { openReport(true); };
    csv.screen = [&b, report] {
      // The file is removed first so its existence afterwards proves this run wrote it.
      QFile::remove(b.dialogs.savePath);
      const int shown = b.presenter.shown;
      (*report)->cmdPrint->click();
      const QFileInfo written(b.dialogs.savePath);
      // The export counts as done only when the file exists and exactly two messages were shown
      // during the click.
      if (!written.exists() || b.presenter.shown != shown + 2)
        throw std::runtime_error("the day-report CSV was not written");
      return qint64(0);
    };
    csv.sql = [&db] {
      return inOneTransaction(db, [&] {
        qint64 rows = 0;
        // The bare CSV read takes each staff member of the department over the year from kCsvFrom
        // to kToday.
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
}
