/*
 * Totals the minutes of one pattern's shown items over a period of entries. compute reads the
 * items and the (CTNO, DVNO) purposes assigned to each in one joined query, then runs
 * groupedStatement's per-purpose sums and adds each row into the item its purpose maps to. The
 * travel minutes of every matched row go to the first item named "移動". nestedStatement and
 * computeNested reach the totals with the grouping done in the database instead. Both statements
 * build their SQL text and their bound values side by side, so the values must be appended in the
 * order the "?" appear.
 */
#include "analysis/StatisticsQuery.h"

#include <QHash>
#include <QSqlQuery>

#include "analysis/NamedList.h"
#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"

namespace {

// Fixed-width yyyyMMdd text, so text order matches date order for the DRYMD range.
QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// Minutes of the day of a stored 'HHMM' time: the hours stand before the last two digits, so
// a three-character "930" is 09:30 as the calendars read it; a missing or empty time is 00:00.
QString minutesOfDay(const QString& column) {
  // Example: "1730" gives 17 * 60 + 30 = 1050 and "930" gives 9 * 60 + 30 = 570. NULL turns into
  // '' through COALESCE, and a time of only blanks has length 0 after TRIM, so both count as 0.
  return QStringLiteral("CASE WHEN CHAR_LENGTH(TRIM(COALESCE(%1, ''))) = 0 THEN 0 "
                        "ELSE CAST(%1 AS INTEGER) / 100 * 60 + MOD(CAST(%1 AS INTEGER), 100) END")
      .arg(column);
}

// The first item named exactly "移動" (names trimmed) takes the travel minutes.
void addTravel(StatisticsData& items, qint64 travel) {
  // Names are compared exactly, and only the first match takes the travel. With no item of that
  // name, the travel is dropped.
  for (StatisticsItem& it : items) {
    if (it.name == QStringLiteral("移動")) {
      it.minutes += int(travel);
      return;
    }
  }
}

}  // namespace

// owner and loginTnno both come from the login user, so the pattern is always the login user's
// own, whoever the totals are read for.
StatisticsFilter StatisticsFilter::forUser(const RunContext& ctx, const QDate& from, const QDate& to, int bmno,
                                           int tnno, int pseq) {
  StatisticsFilter f;
  f.from = from;
  f.to = to;
  f.bmno = bmno;
  f.tnno = tnno;
  f.owner = ctx.login.tnno;
  f.pseq = pseq;
  f.referMode = ctx.referMode;
  f.loginBmno = ctx.login.bmno;
  f.loginTnno = ctx.login.tnno;
  return f;
}

StatisticsData StatisticsQuery::items(int owner, int pseq) {
  StatisticsData items;
  QSqlQuery q = m_db.exec(QStringLiteral("SELECT DSPSEQ, DSPNAME FROM T_TNDV WHERE TNNO = ? AND DSP_FLG = 1 "
                                         "AND PSEQ = ? ORDER BY DSPSEQ"),
                          {owner, pseq});
  // The position is the size before the append plus one, so it is 1-based in DSPSEQ order.
  while (q.next())
    items.append({q.value(0).toInt(), PNX_TrimBlanks(q.value(1).toString()), int(items.size()) + 1, 0});
  return items;
}

// Each optional condition appends its value right after its text, and the date pair comes last.
// This keeps params in the same order as the "?" in the SQL.
StatisticsSql StatisticsQuery::groupedStatement(const StatisticsFilter& f) {
  StatisticsSql s;
  // From the staff to their entries through the key (TNNO, DRYMD): a department's year reads
  // only that department's days.
  s.sql = QStringLiteral("SELECT DR.DVCTNO, DR.DVNO, SUM((%1) - (%2)) AS ACTMIN, "
                         "SUM(COALESCE(DR.DRMOVETIME_B, 0) + COALESCE(DR.DRMOVETIME_A, 0)) AS MOVEMIN "
                         "FROM M_TN TN JOIN T_DR DR ON DR.TNNO = TN.TNNO "
                         "WHERE %3")
              .arg(minutesOfDay(QStringLiteral("DR.DRENDTIME")), minutesOfDay(QStringLiteral("DR.DRSTARTTIME")),
                   PNX_LiveSql(u"TN"));
  // 0 means no restriction. Under reference mode 0, effectiveTnno and effectiveBmno return the
  // login user's values instead.
  if (f.effectiveTnno() > 0) {
    s.sql += QStringLiteral(" AND TN.TNNO = ?");
    s.params << f.effectiveTnno();
  }
  if (f.effectiveBmno() > 0) {
    s.sql += QStringLiteral(" AND TN.BMNO = ?");
    s.params << f.effectiveBmno();
  }
  // Entries with a start but no end are left out. Entries with neither time count 0 minutes. Rows
  // without a category or purpose could never map to an item. Example: an entry from 0930 to 1100
  // adds 660 - 570 = 90 minutes.
  s.sql += QStringLiteral(" AND DR.DRYMD BETWEEN ? AND ?"
                          " AND NOT (DR.DRSTARTTIME IS NOT NULL AND DR.DRENDTIME IS NULL)"
                          " AND DR.DVCTNO IS NOT NULL AND DR.DVNO IS NOT NULL"
                          " GROUP BY DR.DVCTNO, DR.DVNO");
  s.params << ymd(f.from) << ymd(f.to);
  return s;
}

StatisticsData StatisticsQuery::compute(const StatisticsFilter& f) {
  // The shown items and the purposes counted under them, in one read.
  StatisticsData items;
  // QHash::insert replaces an existing key, so a purpose assigned to two items counts under the
  // later one.
  QHash<QPair<int, int>, int> itemOfPurpose;  // (CTNO, DVNO) -> index in items
  QSqlQuery q = m_db.exec(
      QStringLiteral("SELECT TNDV.DSPSEQ, TNDV.DSPNAME, CR.CTNO, CR.DVNO FROM T_TNDV TNDV "
                     "LEFT JOIN T_TNDVCR CR ON CR.TNNO = TNDV.TNNO AND CR.PSEQ = TNDV.PSEQ "
                     "AND CR.DSPSEQ = TNDV.DSPSEQ AND CR.DSP_FLG = 1 "
                     "WHERE TNDV.TNNO = ? AND TNDV.DSP_FLG = 1 AND TNDV.PSEQ = ? ORDER BY TNDV.DSPSEQ"),
      {f.owner, f.pseq});
  while (q.next()) {
    const int dspseq = q.value(0).toInt();
    // The LEFT JOIN repeats an item once per assigned purpose. Because rows come in DSPSEQ order,
    // a new item starts only when DSPSEQ changes. An item with no purpose gives one row with a
    // NULL CTNO and stays at 0 minutes.
    if (items.isEmpty() || items.last().dspseq != dspseq)
      items.append({dspseq, PNX_TrimBlanks(q.value(1).toString()), int(items.size()) + 1, 0});
    if (!q.value(2).isNull()) itemOfPurpose.insert({q.value(2).toInt(), q.value(3).toInt()}, int(items.size()) - 1);
  }
  // With no items or no assigned purpose, nothing can be counted. The grouped read is skipped and
  // every item stays at 0.
  if (items.isEmpty() || itemOfPurpose.isEmpty()) return items;

  const StatisticsSql s = groupedStatement(f);
  QSqlQuery totals = m_db.exec(s.sql, s.params);
  qint64 travel = 0;
  // Sums are kept in 64 bits while rows are added and narrowed to int only at the end.
  QList<qint64> minutes(items.size(), 0);
  while (totals.next()) {
    const auto it = itemOfPurpose.constFind({totals.value(0).toInt(), totals.value(1).toInt()});
    // Purposes not assigned to a shown item are skipped, and so is their travel.
    if (it == itemOfPurpose.constEnd()) continue;
    minutes[*it] += totals.value(2).toLongLong();
    travel += totals.value(3).toLongLong();
  }
  // A sum the database could not make ends the rows early: it must not pass for the last row.
  Db::checkFetch(totals);
  for (int i = 0; i < items.size(); ++i) items[i].minutes = int(minutes[i]);
  addTravel(items, travel);
  return items;
}

StatisticsSql StatisticsQuery::nestedStatement(const StatisticsFilter& f) {
  StatisticsSql s;
  s.sql = QStringLiteral(
      "SELECT MAIN.DSPSEQ, COALESCE(SUM(MAIN.ACTMIN), 0) ACTMIN, COALESCE(SUM(MAIN.MOVEMIN), 0) MOVEMIN FROM ("
      "SELECT TNDV.DSPSEQ, TNDV.DSPNAME, TNDVCR.CTNO, TNDVCR.DVNO,"
      " SUM(DATEDIFF(MINUTE, CAST(LEFT(DR.DRS, 2) || ':' || RIGHT(DR.DRS, 2) AS TIME),"
      " CAST(LEFT(DR.DRE, 2) || ':' || RIGHT(DR.DRE, 2) AS TIME))) ACTMIN,"
      " SUM(COALESCE(DR.DRMOVETIME_B, 0) + COALESCE(DR.DRMOVETIME_A, 0)) MOVEMIN"
      " FROM ((SELECT * FROM T_TNDV WHERE TNNO = ? AND DSP_FLG = 1 AND PSEQ = ?) TNDV"
      " INNER JOIN (SELECT * FROM T_TNDVCR WHERE TNNO = ? AND DSP_FLG = 1 AND PSEQ = ?) TNDVCR"
      " ON (TNDV.DSPSEQ = TNDVCR.DSPSEQ) AND (TNDV.TNNO = TNDVCR.TNNO) AND (TNDV.PSEQ = TNDVCR.PSEQ))"
      " LEFT JOIN (SELECT T_DR.TNNO, DRMOVETIME_B, DRMOVETIME_A, DVCTNO, DVNO,"
      " CASE WHEN CHAR_LENGTH(COALESCE(DRSTARTTIME, '')) = 0 THEN '0000' ELSE DRSTARTTIME END DRS,"
      " CASE WHEN CHAR_LENGTH(COALESCE(DRENDTIME, '')) = 0 THEN '0000' ELSE DRENDTIME END DRE"
      " FROM T_DR INNER JOIN M_TN TN ON T_DR.TNNO = TN.TNNO AND ") + PNX_LiveSql(u"TN");
  // The owner and pattern are bound twice, once for each inner select, and must come before the
  // optional staff and department values.
  s.params << f.owner << f.pseq << f.owner << f.pseq;
  if (f.effectiveTnno() > 0) {
    s.sql += QStringLiteral(" WHERE T_DR.TNNO = ?");
    s.params << f.effectiveTnno();
  } else {
    // "WHERE 1 = 1" lets the department condition always start with AND.
    s.sql += QStringLiteral(" WHERE 1 = 1");
  }
  if (f.effectiveBmno() > 0) {
    s.sql += QStringLiteral(" AND BMNO = ?");
    s.params << f.effectiveBmno();
  }
  s.sql += QStringLiteral(
      " AND DRYMD BETWEEN ? AND ? AND NOT ((DRSTARTTIME IS NOT NULL) AND (DRENDTIME IS NULL))) DR"
      " ON (TNDVCR.DVNO = DR.DVNO) AND (TNDVCR.CTNO = DR.DVCTNO)"
      " GROUP BY TNDV.DSPSEQ, TNDV.DSPNAME, TNDVCR.CTNO, TNDVCR.DVNO, TNDV.DSP_FLG, TNDVCR.DSP_FLG, DR.TNNO) MAIN"
      " GROUP BY MAIN.DSPSEQ ORDER BY MAIN.DSPSEQ");
  s.params << ymd(f.from) << ymd(f.to);
  return s;
}

// Items come from items(). Each result row then sets the minutes of the item with its DSPSEQ, and
// the travel of all rows is summed.
StatisticsData StatisticsQuery::computeNested(const StatisticsFilter& f) {
  StatisticsData data = items(f.owner, f.pseq);
  if (data.isEmpty()) return data;
  const StatisticsSql s = nestedStatement(f);
  QSqlQuery q = m_db.exec(s.sql, s.params);
  qint64 travel = 0;
  while (q.next()) {
    for (StatisticsItem& it : data)
      if (it.dspseq == q.value(0).toInt()) it.minutes = int(q.value(1).toLongLong());
    travel += q.value(2).toLongLong();
  }
  addTravel(data, travel);
  return data;
}

QString PNX_StatisticsTimeText(int minutes) {
  // For 0 to 59, minutes % 60 is the minutes themselves. For -90 it gives -30, so the text is
  // "-30分".
  if (minutes < 60) return QString::number(minutes % 60) + QStringLiteral("分");
  return QString::number(minutes / 60) + QStringLiteral("時間") + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0')) +
         QStringLiteral("分");
}
