#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

class Db;
class RunContext;

// What the statistics screen totals: the entries of a period of one staff member, one
// department or every live staff member, over the shown items of one of the login user's
// totalling patterns.
struct StatisticsFilter {
  QDate from;
  QDate to;
  int bmno = 0;  // 0: every department of every office
  int tnno = 0;  // 0: every staff member of the department
  int owner = 0; // the login user: the pattern's owner
  int pseq = 0;
  // Reference mode 0 holds the user to the own department and staff member, whatever bmno and
  // tnno say (a saved condition of another department applied included).
  int referMode = 1;
  int loginBmno = 0;
  int loginTnno = 0;

  // The filter of the screen for the user logged in to ctx.
  static StatisticsFilter forUser(const RunContext& ctx, const QDate& from, const QDate& to, int bmno, int tnno,
                                  int pseq);
  // The department and staff member the totals are read for.
  int effectiveBmno() const { return referMode == 0 ? loginBmno : bmno; }
  int effectiveTnno() const { return referMode == 0 ? loginTnno : tnno; }
};

// One shown item of the pattern and its total (MobjData): DSPSEQ, the trimmed name, the
// position among the shown items (1-based, DSPSEQ order; also its grid column and its colour)
// and the minutes, travel included for the first item named "移動".
struct StatisticsItem {
  int dspseq = 0;
  QString name;
  int position = 0;
  int minutes = 0;
  bool operator==(const StatisticsItem&) const = default;
};
using StatisticsData = QList<StatisticsItem>;

// An SQL text and the values bound to its "?" in order.
struct StatisticsSql {
  QString sql;
  QVariantList params;
};

// The totals: the pattern's shown items, then one grouped read of the period's entries by
// category and purpose, mapped to the items in memory through the pattern's assignment rows.
class StatisticsQuery {
 public:
  explicit StatisticsQuery(Db& db) : m_db(db) {}

  // The shown items of a pattern in DSPSEQ order, each at 0 minutes.
  StatisticsData items(int owner, int pseq);
  // The items with their minutes.
  StatisticsData compute(const StatisticsFilter& filter);

  // The grouped read: DVCTNO, DVNO, ACTMIN (activity minutes), MOVEMIN (travel minutes).
  static StatisticsSql groupedStatement(const StatisticsFilter& filter);
  // The nested statement that totals in the database per item (DSPSEQ, ACTMIN, MOVEMIN), with
  // the same rules; kept beside the grouped read to show both give one result.
  static StatisticsSql nestedStatement(const StatisticsFilter& filter);
  // Maps the rows of the nested statement onto the items as the screen does.
  StatisticsData computeNested(const StatisticsFilter& filter);

 private:
  Db& m_db;
};

// The minutes text of the statistics: below 60 the minutes and "分" (0分, 59分, -30分 for -90),
// from 60 on the hours, "時間" and two digits of minutes (1時間00分, 2時間05分).
QString PNX_StatisticsTimeText(int minutes);
