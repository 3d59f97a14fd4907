#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "schedule/DayReport.h"

class QSqlRecord;
class RunContext;

// The lines of a calendar's day lists for one staff member over whole weeks from a Monday:
// six lists per week, Monday to Friday and one that Saturday and Sunday share. A list holds
// the holiday lines of its days first, then the entries in day and DRSEQ order, each weekend
// day's entries under a header with its date ("MM/dd"); the "新規追加" line comes last.
class CalendarLines {
 public:
  CalendarLines(int tnno, const QDate& weekStart, int weeks, const ColorTable& colors);

  int tnno() const { return m_tnno; }
  int listCount() const { return int(m_lists.size()); }
  const QList<DRListLine>& list(int index) const { return m_lists[index]; }
  // The list of a day (6 per week; Saturday and Sunday share the sixth); -1 outside the weeks.
  int listOf(const QDate& day) const;

  // A holiday line: "【name】", on a weekend day with its two-digit day of the month in front.
  void addHoliday(const QDate& day, const QString& name);
  // The lines of one entry row of the calendars' entry query (PNX_AddDRListItem), after a
  // header line when the row opens a weekend day.
  void addEntry(const DRListRow& row);
  void addEntry(const QSqlRecord& row) { addEntry(DRListRow::fromRecord(row)); }
  // Ends every list with the "新規追加" line, but for a list whose day lies beyond the range of
  // dates (PNX_DateInRange).
  void addNewLines();

 private:
  int m_tnno;
  QDate m_weekStart;
  const ColorTable& m_colors;
  QList<QList<DRListLine>> m_lists;
  QDate m_previousDay;
};

struct HolidayRow {
  QDate day;
  QString name;
};

// The holidays from first to last, in date order; a row whose date is not eight digits of a
// real date is left out. Errors reach the caller.
QList<HolidayRow> PNX_CalendarHolidays(RunContext& ctx, const QDate& first, const QDate& last);

// Reads the entries of the staff members from first to last with one statement, through the
// (TNNO, DRYMD) key, and hands each row to the lines of its staff member, each staff member's
// rows in day and DRSEQ order. Errors reach the caller.
void PNX_CalendarEntries(RunContext& ctx, const QList<int>& tnnos, const QDate& first, const QDate& last,
                         QHash<int, CalendarLines*>& lines);
