#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/RunContext.h"

class QSqlRecord;

// The routines the calendars, the entry editor and the day-report list share for one staff
// member's day of schedule entries.

// One line of a calendar day list: its text, its text colour (as the colour table holds it)
// and the hidden sub-items TNNO, DRYMD ('yyyymmdd') and DRSEQ as decimal texts. The
// "新規追加" line has no sub-items; holiday lines and date headers carry "0" as DRSEQ.
struct DRListLine {
  QString text;
  int color = 0;
  QStringList subItems;

  bool hasKeys() const { return subItems.size() >= 3; }
  QColor qcolor() const { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
};

// The display text of an entry: the time text ("HH:MM～HH:MM", either side may be empty; none
// for 00:00～00:00 or no times), a blank and a name (the contents, else the customer, else the
// purpose, else the category). Longer than 25 bytes of code page 932 it is two lines, the
// time text and the name. hasTime tells whether there is a time text.
void PNX_DRTimeText(const QString& start, const QString& end, const QString& csName, const QString& contents,
                    QStringList& lines, bool& hasTime, const QString& dvName, const QString& ctName);
// The colour item of an entry's lines by the activity kind (KBN1) of its category and the
// STATUS of its purpose row; a Null kind or status (no category, no purpose row) meets none
// of the kind and status rules.
ColorTable::Item PNX_DRColorItem(const QVariant& kbn1, const QVariant& status, bool hasTime);
// One entry as a day list shows it: the columns TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME,
// CONTENTS, CSNAMER, DVNAME, CTNAME, KBN1 and STATUS of the calendars' day query, the texts
// empty for Null.
struct DRListRow {
  QString tnno, drymd, drseq;
  QVariant start, end;
  QString contents, csnamer, dvname, ctname;
  QVariant kbn1, status;

  // From a row that holds those columns by name (the last five may be Null).
  static DRListRow fromRecord(const QSqlRecord& row);
};
// The SELECT and FROM of the entry rows that the day lists show, with the columns of a
// DRListRow; the caller adds its WHERE and ORDER BY.
extern const char* const kDRListSelect;
// The DRSEQ of the staff member's entry of the day whose day-list lines are `lines`: drseq
// when that entry still shows them, else the first that does; none when no entry does.
// Errors reach the caller.
std::optional<int> PNX_EntryShownAs(RunContext& ctx, int tnno, const QString& drymd, int drseq,
                                    const QStringList& lines);
// Whether the staff member's day, in DRSEQ order, holds exactly the entries whose day-list
// lines are `entries` (one list of lines per entry): no entry added, removed or shown
// otherwise since a screen showed them. Errors reach the caller.
bool PNX_DayShownAs(RunContext& ctx, int tnno, const QString& drymd, const QList<QStringList>& entries);
// Appends the lines of one entry to a day list.
void PNX_AddDRListItem(QList<DRListLine>& dayList, const ColorTable& colors, const DRListRow& row);
void PNX_AddDRListItem(QList<DRListLine>& dayList, const ColorTable& colors, const QSqlRecord& row);
// The "新規追加" line that ends every day list.
DRListLine PNX_DRNewItemLine(const ColorTable& colors);

// Removes one entry and closes the gap, the day keeping its order; one transaction. False
// after a refusal (no edit right, a clash) or an unexpected error, each shown. With `shown`,
// the lines a day list showed for it, the entry is the one that still shows them, wherever
// another user's renumbering has moved it since; refused when none does.
bool PNX_DeleteData(RunContext& ctx, const QString& drymd, int drseq, int tnno, const QStringList& shown = {});
// Removes every entry of the staff member's day; one transaction. With `shown`, the lines a
// screen showed for each of the day's entries, only while the day still shows them: else
// refused, and `changed` (when given) is set so that the screen reads the day again.
bool PNX_DeleteData_Day(RunContext& ctx, const QString& drymd, int tnno,
                        const std::optional<QList<QStringList>>& shown = std::nullopt, bool* changed = nullptr);

// Whether T_DR has a row matching every argument above 0 (drymd as the number yyyymmdd).
// Errors reach the caller.
bool PNX_ExistsDR(RunContext& ctx, int tnno, int drymd, int csno, int akno);

// The customer and deal of the entry behind a day-list line; 0 and 0 without a line, for a
// line without keys ("新規追加") and when no entry has its key. Errors reach the caller.
void PNX_GetDRCustomerDeal(RunContext& ctx, const DRListLine* selected, int& csno, int& akno, int tnno);

// The Monday on or before the date (a Sunday belongs to the week that began six days
// earlier). The text form takes 'yyyy/MM/dd' or 'yyyyMMdd'; an invalid date for any other.
QDate PNX_WeekStartDate(const QDate& date);
QDate PNX_WeekStartDate(const QString& date);

// The minutes of a time text: the number in the first hourDigits characters times 60 plus the
// number in the last minuteDigits characters ("09:30", 2, 2 -> 570). A part that is not a whole
// number throws (the caller's unexpected-error path), as the stored times are the program's own.
int PNX_HMStringToMinutes(const QString& text, int hourDigits, int minuteDigits);
