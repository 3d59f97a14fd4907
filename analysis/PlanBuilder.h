#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "analysis/AnalysisList.h"

class Db;
class QSqlQuery;
class RunContext;

// The sales plan: which deal was worked on which day of a plan period, one line per deal,
// customer and staff member, a mark per day. The screen and the print both build their lines
// here; each keeps its own rule for the planned-visit mark "予".

// The plan period of a date: the 21st of its month when its day is 21 or later, else the 21st
// of the month before, to the 20th of the month after that start; 28 to 31 days.
struct PlanPeriod {
  QDate start;
  QDate end;
  int days = 0;

  static PlanPeriod of(const QDate& date);
  // The day of a column index (0 = the start).
  QDate day(int index) const { return start.addDays(index); }
  // The index of a day; -1 outside the period.
  int indexOf(const QDate& day) const;

  // A run of day columns of one month: its label ("12月"), the first index and the count.
  struct Month {
    QString label;
    int first = 0;
    int count = 0;
  };
  QList<Month> months() const;
};

// What the plan is read for.
struct PlanFilter {
  QDate date;    // any day of the period
  int bmno = 0;  // 0: every department
  int tnno = 0;  // 0: every staff member of the department
  // Reference mode 0 holds the user to the own department and staff member: the builder then
  // takes loginBmno and loginTnno, whatever bmno and tnno say.
  int referMode = 1;
  int loginBmno = 0;
  int loginTnno = 0;

  static PlanFilter forUser(const RunContext& ctx, const QDate& date, int bmno, int tnno);
};

// The plan's SELECT: every entry of the period that has a deal (not deleted) and a customer
// (deleted ones included), of live staff, with its purpose's name and mark, ordered by deal,
// customer, day, DRSEQ and staff member.
SqlText mdlGetSQL_AZPlan(const PlanFilter& filter);

// One entry as the SELECT gives it.
struct PlanEntry {
  int akno = 0;
  QString akName;
  int csno = 0;
  QString csName;
  QString drymd;
  int drseq = 0;
  QVariant dvctno;
  QVariant dvno;
  QString dvName;
  QVariant dvMark;
  int tnno = 0;
  QVariant rank;
  QString notes;
  bool csDeleted = false;  // the customer is flagged deleted
  QString tnName;

  static PlanEntry read(const QSqlQuery& q);
};

// A line of the plan: a deal, its customer and a staff member.
struct PlanKey {
  int akno = 0;
  int csno = 0;
  QString akName;
  QString csName;
  QVariant rank;
  int tnno = 0;
  bool csDeleted = false;  // the plan read the customer as deleted (its lines stay)
  QString tnName;  // the staff member as the plan read it: what a refused booking names
};

// A day of a line: free, or claimed by the line's last entry of that day with the mark shown
// (possibly empty).
struct PlanCell {
  bool claimed = false;
  QString mark;
  int drseq = 0;
  int tnno = 0;
};

struct PlanRow {
  PlanKey key;
  QList<PlanCell> cells;  // one per day of the period
};

// A mark given to entries: how many, and the category, purpose and purpose name of the last
// entry that received it.
struct PlanMark {
  QString mark;
  int count = 0;
  QVariant dvctno;
  QVariant dvno;
  QString dvName;
};

// Which entry without a purpose mark is marked "予": the screen's planned visits (notes that
// begin with "【営業予定】"), or, on paper, entries of category 2.
enum class PlanMarkRule { Screen, Print };

inline constexpr int kPlanLegendLabels = 24;
extern const char* const kPlannedVisitPrefix;  // 【営業予定】

class PlanBuilder {
 public:
  PlanBuilder(const PlanPeriod& period, PlanMarkRule rule);

  // Reads every entry of the SELECT (errors reach the caller); starts afresh.
  void read(Db& db, const SqlText& sql);
  // Adds one entry: a second entry of a line on a claimed day marks it "重".
  void add(const PlanEntry& e);
  void clear();

  const PlanPeriod& period() const { return m_period; }
  // The lines in the order their first entries came.
  const QList<PlanRow>& rows() const { return m_rows; }
  // The marks in legend order: category, purpose, count, mark, name.
  QList<PlanMark> marks() const;
  // "予：1 ●：3 重：2(4件)" ("重" not in the total); "データなし" without marks.
  QString statusText() const;
  // The 24 legend labels: each ordinary mark with its purpose name, then "予:営業予定" and
  // "重:重複登録" (over the last two when there is no room).
  QStringList legendLabels() const;

 private:
  PlanPeriod m_period;
  PlanMarkRule m_rule;
  QList<PlanRow> m_rows;
  QHash<QString, int> m_rowOf;   // by deal, customer and staff member
  QList<PlanMark> m_marks;
  QHash<QString, int> m_markOf;  // by the mark, case folded
};
