#include "schedule/HistorySearch.h"

#include <QDate>
#include <QSqlQuery>
#include <cmath>

#include "platform/db/Db.h"
#include "schedule/ReadTransaction.h"

const char* const kHistorySelect =
    "SELECT DR.TNNO, DR.DRYMD, DR.DRSEQ, DR.DRSTARTTIME, DR.DRENDTIME, DR.DRMOVETIME_B, DR.DRMOVETIME_A,"
    " CASE WHEN CHAR_LENGTH(COALESCE(DR.CONTENTS,''))=0 THEN CS.CSNAME ELSE DR.CONTENTS END CSNAME,"
    " DR.CSTNNAME1, DR.CSTNNAME2, DR.NOTES, AK.AKNAME, TN.TNNAME,"
    " CASE WHEN CHAR_LENGTH(COALESCE(DV.DVNAME,''))=0 THEN CT.CTNAME ELSE DV.DVNAME END DVNAME, DV.STATUS"
    " FROM T_DR DR LEFT JOIN M_CS CS ON DR.CSNO = CS.CSNO"
    " LEFT JOIN M_CT CT ON DR.DVCTNO = CT.CTNO"
    " LEFT JOIN M_DV DV ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO"
    " LEFT JOIN M_AK AK ON DR.AKNO = AK.AKNO"
    " LEFT JOIN M_TN TN ON DR.TNNO = TN.TNNO"
    " WHERE (DV.STATUS <> 3 OR DV.STATUS IS NULL)";
// Staff number last, so that entries of one day with the same number and start come in the
// same order in every portion.
const char* const kHistoryOrder = " ORDER BY DR.DRYMD DESC, DR.DRSEQ DESC, DR.DRSTARTTIME DESC, DR.TNNO";

namespace {

const QString kFarFuture = QStringLiteral("99991231");

constexpr double kMaxSpan = 3660;
constexpr int kMinPortion = 100;

QDate parseDay(const QString& s) { return QDate::fromString(s, QStringLiteral("yyyyMMdd")); }
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// The staff member (when one is chosen) and the range of days, each bound.
void staffAndDays(QString& sql, QVariantList& params, int tnno, const QString& from, const QString& to) {
  if (tnno > 0) {
    sql += QStringLiteral(" AND DR.TNNO = ?");
    params << tnno;
  }
  if (!from.isEmpty()) {
    sql += QStringLiteral(" AND DR.DRYMD >= ?");
    params << from;
  }
  if (!to.isEmpty()) {
    sql += QStringLiteral(" AND DR.DRYMD <= ?");
    params << to;
  }
}

}  // namespace

HistorySearch::HistorySearch(Db& db, HistoryFilter filter)
    : m_db(db), m_filter(filter), m_windowed(filter.csno <= 0 && filter.akno <= 0),
      m_daySpan(filter.tnno > 0 ? 14 : 1) {}

QList<HistoryEntry> HistorySearch::next(int atLeast) {
  QList<HistoryEntry> out;
  if (m_atEnd) return out;
  ReadTransaction reads(m_db);
  if (!m_windowed) {
    out = readRange(QString(), QString());
    m_atEnd = true;
    return out;
  }
  if (!m_started) {
    m_started = true;
    m_lowest = firstDayIn(QString(), QString());
    m_upper = m_lowest.isEmpty() ? QString() : lastDayUpTo(kFarFuture);
    if (m_upper.isEmpty()) {
      m_atEnd = true;
      return out;
    }
  }
  while (out.size() < atLeast && !m_atEnd) {
    const QDate upper = parseDay(m_upper);
    const QDate lowest = parseDay(m_lowest);
    if (m_unwalkable || !upper.isValid() || !lowest.isValid()) {
      // Days that are no dates cannot be walked: the rest comes in one portion.
      out += readRange(QString(), m_upper);
      m_atEnd = true;
      break;
    }
    const int span = qMax(1, int(std::ceil(m_daySpan)));
    const QDate from = upper.addDays(-(span - 1));
    if (from <= lowest) {
      out += readRange(QString(), m_upper);
      m_atEnd = true;
      break;
    }
    const QList<HistoryEntry> part = readRange(dayText(from), m_upper);
    out += part;
    const QString below = dayText(from.addDays(-1));
    if (part.isEmpty()) {
      m_upper = lastDayUpTo(below);
      if (m_upper.isEmpty()) m_atEnd = true;
    } else {
      // Grown at most twofold a step, so that a few sparse days (holidays, the newest planned
      // ones) do not make the next range take in weeks of dense ones.
      const int wanted = qMax(kMinPortion, atLeast - int(out.size()));
      m_daySpan = qBound(1.0, qMin(double(span) * wanted / part.size(), span * 2.0), kMaxSpan);
      m_upper = below;
    }
  }
  return out;
}

QList<HistoryEntry> HistorySearch::readRange(const QString& from, const QString& to) {
  QString sql = QString::fromUtf8(kHistorySelect);
  QVariantList params;
  staffAndDays(sql, params, m_filter.tnno, from, to);
  if (m_filter.csno > 0) {
    sql += QStringLiteral(" AND DR.CSNO = ?");
    params << m_filter.csno;
  }
  if (m_filter.akno > 0) {
    sql += QStringLiteral(" AND DR.AKNO = ?");
    params << m_filter.akno;
  }
  sql += QString::fromUtf8(kHistoryOrder);

  QList<HistoryEntry> out;
  ++m_statements;
  QSqlQuery q = m_db.exec(sql, params);
  while (q.next()) {
    HistoryEntry e;
    e.tnno = q.value(0).toInt();
    e.drymd = q.value(1).toString();
    e.drseq = q.value(2).toInt();
    e.startTime = q.value(3);
    e.endTime = q.value(4);
    e.moveB = q.value(5);
    e.moveA = q.value(6);
    e.customer = q.value(7).toString();
    e.cstnName1 = q.value(8).toString();
    e.cstnName2 = q.value(9).toString();
    e.notes = q.value(10).toString();
    e.akName = q.value(11).toString();
    e.tnName = q.value(12).toString();
    e.dvName = q.value(13).toString();
    e.status = q.value(14);
    out.append(std::move(e));
  }
  return out;
}

QString HistorySearch::firstDayIn(const QString& from, const QString& to) {
  // FIRST 1 in index order stops at the first key of the range instead of reading it all.
  QString sql = QStringLiteral("SELECT FIRST 1 DR.DRYMD FROM T_DR DR WHERE 1=1");
  QVariantList params;
  staffAndDays(sql, params, m_filter.tnno, from, to);
  sql += m_filter.tnno > 0 ? QStringLiteral(" ORDER BY DR.TNNO, DR.DRYMD") : QStringLiteral(" ORDER BY DR.DRYMD");
  ++m_statements;
  const QVariant v = m_db.scalar(sql, params);
  return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QString HistorySearch::lastDayUpTo(const QString& to) {
  // The indexes run upwards only, so the newest day is found by halving the range of days:
  // each probe asks for the first day with rows in the upper half.
  const QString first = firstDayIn(m_lowest, to);
  if (first.isEmpty()) return {};
  QDate lo = parseDay(first);
  QDate hi = parseDay(to);
  if (!lo.isValid() || !hi.isValid()) {
    m_unwalkable = true;
    return to;
  }
  while (lo < hi) {
    const QDate mid = lo.addDays((lo.daysTo(hi) + 1) / 2);
    const QString found = firstDayIn(dayText(mid), dayText(hi));
    if (found.isEmpty()) {
      hi = mid.addDays(-1);
    } else {
      const QDate d = parseDay(found);
      if (!d.isValid()) {
        m_unwalkable = true;
        return to;
      }
      lo = d;
    }
  }
  return dayText(lo);
}
