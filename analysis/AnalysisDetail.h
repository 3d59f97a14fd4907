#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "analysis/AnalysisList.h"

class QSqlQuery;

// The entries behind one line of the analysis list: its keys (0 matches an entry whose column
// is Null or 0, as the list grouped them) and its days.
struct AnalysisDetailKeys {
  int tnno = 0;
  int csno = 0;
  int akno = 0;
  int dvctno = 0;
  int dvno = 0;
  int fromYmd = 0;  // yyyymmdd
  int toYmd = 0;
};

// Every entry of the keys within the days, planned and cancelled ones and those without times
// included, newest day first and within a day the highest DRSEQ first.
SqlText PNX_AZDetailSQL(const AnalysisDetailKeys& keys);

// One entry as the detail shows it.
struct AnalysisDetailEntry {
  QString tnName;
  QString drymd;
  QVariant startTime;  // stored 'HHMM'; Null when not stored
  QVariant endTime;
  QVariant moveB;      // travel minutes before and after
  QVariant moveA;
  QVariant minutes;    // Null without a start or an end time
  QString customer;    // the contents, else the customer's name
  QString cstnName1;
  QString cstnName2;
  QString notes;
  QString akName;
  QString dvName;      // the purpose name, else the category name

  static AnalysisDetailEntry read(const QSqlQuery& q);
};

// The display lines of an entry's notes: three empty lines for empty notes, otherwise each
// line of the notes cut at the width of the grids; an empty line stays one empty line.
QStringList PNX_AZDetailSplitNotes(const QString& notes);

// The grid lines of one entry, four texts each, at least three lines:
//   1: "【name】YYYY/MM/DD" | "HH:MM～HH:MM(before,after)" | purpose | notes line 1
//   2: customer or " "      | time text of the minutes     | interviewee 1 | notes line 2
//   3: deal or " "          | the deal again               | interviewee 2 | notes line 3
//   4+: " "                 | " "                          | " "           | notes line 4 ...
QList<QStringList> PNX_AZDetailLines(const AnalysisDetailEntry& entry);
