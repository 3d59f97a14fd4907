#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;
class RunContext;

// An SQL text and the values bound to its "?" in order.
struct SqlText {
  QString sql;
  QVariantList params;
};

// The minutes of one schedule entry as an SQL expression over the stored 'HHMM' texts of its
// start and end (columns named with the alias prefix, "DR." or empty). A three-character time
// ("930") is 09:30, as the calendars read it. Negative when the end lies before the start.
QString PNX_SqlEntryMinutes(const QString& alias);

// The time text of a number of minutes: below 60 the minutes and "分" (0分, 45分; -90 gives
// -30分), from 60 on the hours, "時間" and two digits of minutes (1時間00分, 25時間00分).
QString PNX_AZTimeText(int minutes);
// The same for a value read from the database; empty for Null.
QString PNX_AZTimeText(const QVariant& minutes);

// What the analysis list is searched for.
struct AnalysisFilter {
  QDate from;
  QDate to;
  int bmno = 0;  // 0: every department (of every office)
  int tnno = 0;  // 0: every staff member of the department
  // Reference mode 0 holds the user to the own department and staff member: the builder then
  // takes loginBmno and loginTnno, whatever bmno and tnno say.
  int referMode = 1;
  int loginBmno = 0;
  int loginTnno = 0;

  // The filter of the screen's lists for the user logged in to ctx.
  static AnalysisFilter forUser(const RunContext& ctx, const QDate& from, const QDate& to, int bmno, int tnno);
};

// The analysis list's SELECT: one line per staff member, customer, category, purpose row and
// deal (Null keys counted as 0) with the summed minutes (E_TIME) of the entries of the days
// that have a start and an end time, of live staff only, done entries and entries without a
// purpose; names from the masters, deleted ones included. Columns TNNO, CSNO, DVCTNO, DVNO,
// AKNO, E_TIME, TNNAME, CSNAME, CTNAME, DVNAME, AKNAME, STATUS; ordered by the five keys.
SqlText mdlGetSQL_AZList(const AnalysisFilter& filter);

// One line of the analysis list as the SELECT gives it.
struct AnalysisLine {
  int tnno = 0;
  int csno = 0;
  int dvctno = 0;
  int dvno = 0;
  int akno = 0;
  QVariant eTime;  // minutes; Null never comes from the SELECT but is shown empty
  QString tnName;
  QString csName;
  QString ctName;
  QString dvName;
  QString akName;

  static AnalysisLine read(const QSqlQuery& q);
};
