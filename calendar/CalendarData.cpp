#include "calendar/CalendarData.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/RunContext.h"
#include "platform/db/Db.h"
#include "platform/text/TypedDate.h"

namespace {

QString ymd(const QDate& day) { return day.toString(QStringLiteral("yyyyMMdd")); }

bool isWeekend(const QDate& day) { return day.dayOfWeek() >= 6; }

// A stored day 'yyyymmdd' as a date. Eight digits are read directly: the general parser
// costs more than the rest of a row's lines together.
QDate dayOf(const QString& text) {
  if (text.size() != 8) return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
  int n[8];
  for (int i = 0; i < 8; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c < u'0' || c > u'9') return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    n[i] = c - u'0';
  }
  return QDate(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
}

QString textAt(const QSqlQuery& q, int column) {
  const QVariant v = q.value(column);
  return v.isNull() ? QString() : v.toString();
}

// The staff numbers of one statement; a department never comes near the engine's limit of
// an IN list, but a longer list is read in parts rather than refused.
constexpr int kStaffPerStatement = 500;

}  // namespace

CalendarLines::CalendarLines(int tnno, const QDate& weekStart, int weeks, const ColorTable& colors)
    : m_tnno(tnno), m_weekStart(weekStart), m_colors(colors), m_lists(6 * weeks), m_previousDay(1900, 1, 1) {}

int CalendarLines::listOf(const QDate& day) const {
  const qint64 k = m_weekStart.daysTo(day);
  if (k < 0 || k >= 7 * (listCount() / 6)) return -1;
  return int(6 * (k / 7) + qMin<qint64>(k % 7, 5));
}

void CalendarLines::addHoliday(const QDate& day, const QString& name) {
  const int list = listOf(day);
  if (list < 0) return;
  QString text = QStringLiteral("【") + name + QStringLiteral("】");
  if (isWeekend(day)) text.prepend(day.toString(QStringLiteral("dd")));
  m_lists[list].append(
      DRListLine{text, m_colors.value(ColorTable::LVHL), {QString::number(m_tnno), ymd(day), QStringLiteral("0")}});
}

void CalendarLines::addEntry(const DRListRow& row) {
  const QDate day = dayOf(row.drymd);
  const int list = listOf(day);
  if (list < 0) return;
  if (isWeekend(day) && day != m_previousDay)
    m_lists[list].append(DRListLine{day.toString(QStringLiteral("MM/dd")), m_colors.value(ColorTable::LVHLDATE),
                                    {QString::number(m_tnno), ymd(day), QStringLiteral("0")}});
  m_previousDay = day;
  PNX_AddDRListItem(m_lists[list], m_colors, row);
}

void CalendarLines::addNewLines() {
  const DRListLine line = PNX_DRNewItemLine(m_colors);
  // A day beyond the range of dates takes no new entry: its list offers none. The weekend
  // list's new entry goes to its Saturday.
  for (int i = 0; i < listCount(); ++i)
    if (PNX_DateInRange(m_weekStart.addDays(7 * (i / 6) + i % 6))) m_lists[i].append(line);
}

QList<HolidayRow> PNX_CalendarHolidays(RunContext& ctx, const QDate& first, const QDate& last) {
  QList<HolidayRow> rows;
  QSqlQuery q = ctx.db().exec(
      QStringLiteral("SELECT HLYMD, HLNAME FROM M_HL WHERE HLYMD BETWEEN ? AND ? ORDER BY HLYMD"), {ymd(first), ymd(last)});
  while (q.next()) {
    const QString text = q.value(0).toString();
    bool numeric = false;
    text.toLongLong(&numeric);
    if (!numeric || text.size() != 8) continue;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (!day.isValid()) continue;
    rows.append(HolidayRow{day, q.value(1).toString()});
  }
  return rows;
}

void PNX_CalendarEntries(RunContext& ctx, const QList<int>& tnnos, const QDate& first, const QDate& last,
                         QHash<int, CalendarLines*>& lines) {
  for (qsizetype from = 0; from < tnnos.size(); from += kStaffPerStatement) {
    const QList<int> part = tnnos.mid(from, kStaffPerStatement);
    QVariantList params;
    QStringList marks;
    for (int tnno : part) {
      params << tnno;
      marks << QStringLiteral("?");
    }
    params << ymd(first) << ymd(last);
    // Only the placeholders of the list go into the text. The (TNNO, DRYMD) key serves each
    // staff member's range; ordering by the day first lets the engine sort the few rows found
    // instead of walking the key in its own order through the whole table.
    const QString sql = QLatin1String(kDRListSelect) + QStringLiteral(" WHERE DR.TNNO ") +
                        (part.size() == 1 ? QStringLiteral("= ?") : QStringLiteral("IN (") + marks.join(u',') + u')') +
                        QStringLiteral(" AND DR.DRYMD BETWEEN ? AND ? ORDER BY DR.DRYMD, DR.TNNO, DR.DRSEQ");
    QSqlQuery q = ctx.db().exec(sql, params);
    // The columns by their place in kDRListSelect: a record per row, looked up by name, cost
    // as much as the lines made of it.
    DRListRow row;
    while (q.next()) {
      CalendarLines* target = lines.value(q.value(0).toInt());
      if (!target) continue;
      row.tnno = textAt(q, 0);
      row.drymd = textAt(q, 1);
      row.drseq = textAt(q, 2);
      row.start = q.value(3);
      row.end = q.value(4);
      row.contents = textAt(q, 5);
      row.csnamer = textAt(q, 6);
      row.dvname = textAt(q, 10);
      row.ctname = textAt(q, 11);
      row.kbn1 = q.value(12);
      row.status = q.value(13);
      target->addEntry(row);
    }
  }
}
