#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Db;

// The history's read up to its WHERE on the status, and its order; the search puts its
// conditions between them.
extern const char* const kHistorySelect;
extern const char* const kHistoryOrder;

// One entry of the activity history as the search reads it.
struct HistoryEntry {
  int tnno = 0;
  QString drymd;  // 'yyyymmdd'
  int drseq = 0;
  QVariant startTime;  // the stored 'HHMM' texts and travel minutes; Null when not stored
  QVariant endTime;
  QVariant moveB;
  QVariant moveA;
  QString customer;  // the contents, else the customer's name
  QString cstnName1;
  QString cstnName2;
  QString notes;
  QString akName;
  QString tnName;
  QString dvName;  // the purpose name, else the category name
  QVariant status;
};

// What the history is searched for; 0 is "any".
struct HistoryFilter {
  int tnno = 0;
  int csno = 0;
  int akno = 0;
};

// Reads the entries of a history search newest first (DRYMD, DRSEQ and start time
// descending), cancelled entries left out, in portions, so that a screen shows the first
// rows at once however many entries match.
//
// A search for a customer or a deal reads its entries through that column's index in one
// go. A search by staff member only, or over every entry, walks back through the days
// instead: each portion is the query over a range of days (through the key's prefix or the
// DRYMD index), sized from the entries per day found so far, and a range that comes back
// empty jumps to the newest day below it that has entries. Errors reach the caller.
class HistorySearch {
 public:
  HistorySearch(Db& db, HistoryFilter filter);

  // The next entries in order: at least `atLeast` of them unless the search ends first.
  QList<HistoryEntry> next(int atLeast);
  bool atEnd() const { return m_atEnd; }

  // Statements run so far (for the benchmarks and the tests of the portions).
  int statements() const { return m_statements; }

 private:
  QList<HistoryEntry> readRange(const QString& from, const QString& to);
  // The smallest DRYMD in [from, to] of the filter's rows (cancelled ones included); empty
  // when there is none.
  QString firstDayIn(const QString& from, const QString& to);
  // The newest DRYMD at or before `to` (empty when there is none).
  QString lastDayUpTo(const QString& to);

  Db& m_db;
  HistoryFilter m_filter;
  bool m_windowed;
  bool m_atEnd = false;
  bool m_started = false;
  bool m_unwalkable = false;  // a day that is no date was met: the rest is read in one go
  QString m_upper;     // the newest day not read yet ('yyyymmdd'), for the walk back
  QString m_lowest;    // the oldest day with rows of the filter
  double m_daySpan;    // days the next range covers
  int m_statements = 0;
};
