/*
 * Builds the sales-plan grid. PlanPeriod fixes the 21st-to-20th window of a date, mdlGetSQL_AZPlan
 * turns a PlanFilter into the SELECT over that window, and PlanBuilder::read runs it and passes
 * each row through PlanEntry::read into add. add files every entry into a line keyed by deal,
 * customer and staff member and into that line's day cell, chooses the cell's mark and counts each
 * mark. marks, statusText and legendLabels derive the sorted legend, the status line and the 24
 * legend labels from those counts, so they reflect only what add has seen since the last clear.
 */
#include "analysis/PlanBuilder.h"

#include <QSqlQuery>
#include <algorithm>

#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"

const char* const kPlannedVisitPrefix = "【営業予定】";

namespace {

QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

const QString kDouble = QStringLiteral("重");
const QString kPlanned = QStringLiteral("予");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The legend's order: category, purpose and count as three digits, then the mark and the name.
QString sortText(const PlanMark& m) {
  // Padding to three digits makes text order follow numeric order: 5 gives "005", which sorts
  // before "012". A null or non-numeric value gives "000".
  const auto three = [](const QVariant& v) { return QStringLiteral("%1").arg(v.toInt(), 3, 10, QLatin1Char('0')); };
  return three(m.dvctno) + u'\t' + three(m.dvno) + u'\t' + three(m.count) + u'\t' + m.mark + u'\t' + m.dvName;
}

}  // namespace

PlanPeriod PlanPeriod::of(const QDate& date) {
  PlanPeriod p;
  // An invalid date leaves start and end null and days 0, so indexOf rejects every day and lines
  // get no cells.
  if (!date.isValid()) return p;
  // A date on the 10th of March falls before the 21st, so the period starts on February 21 and
  // ends on March 20, which is 29 days in a leap year. A date on the 25th keeps its own month.
  const QDate month = date.day() < 21 ? date.addMonths(-1) : date;
  p.start = QDate(month.year(), month.month(), 21);
  const QDate next = p.start.addMonths(1);
  p.end = QDate(next.year(), next.month(), 20);
  p.days = int(p.start.daysTo(p.end)) + 1;
  return p;
}

int PlanPeriod::indexOf(const QDate& day) const {
  if (!day.isValid() || day < start || day > end) return -1;
  return int(start.daysTo(day));
}

QList<PlanPeriod::Month> PlanPeriod::months() const {
  QList<Month> out;
  for (int i = 0; i < days; ++i) {
    const QString label = QString::number(day(i).month()) + QStringLiteral("月");
    // A new run starts whenever the month label changes. For a start on February 21 in a leap year
    // this gives "2月" (first 0, count 9), then "3月" (first 9, count 20).
    if (out.isEmpty() || out.last().label != label) out.append({label, i, 0});
    ++out.last().count;
  }
  return out;
}

PlanFilter PlanFilter::forUser(const RunContext& ctx, const QDate& date, int bmno, int tnno) {
  PlanFilter f;
  f.date = date;
  f.bmno = bmno;
  f.tnno = tnno;
  f.referMode = ctx.referMode;
  f.loginBmno = ctx.login.bmno;
  f.loginTnno = ctx.login.tnno;
  return f;
}

SqlText mdlGetSQL_AZPlan(const PlanFilter& filter) {
  // In reference mode 0 the login's department and staff member replace the filter's, so a
  // restricted user cannot widen the read.
  const bool own = filter.referMode == 0;
  const int bmno = own ? filter.loginBmno : filter.bmno;
  const int tnno = own ? filter.loginTnno : filter.tnno;
  const PlanPeriod period = PlanPeriod::of(filter.date);
  SqlText out;
  // The staff members come first and the purposes' outer join last, so a department's entries
  // are read per staff member through the key (TNNO, DRYMD), not every department's period.
  out.sql = QStringLiteral(
      "SELECT DR.AKNO, AK.AKNAME, DR.CSNO, CS.CSNAME, DR.DRYMD, DR.DRSEQ, DR.DVCTNO, DR.DVNO, DV.DVNAME,"
      " DV.DVMARK, DR.TNNO, CS.RANK, DR.NOTES, CS.DEL_FLG, TN.TNNAME"
      " FROM M_TN TN"
      " INNER JOIN T_DR DR ON DR.TNNO = TN.TNNO"
      " INNER JOIN M_AK AK ON DR.AKNO = AK.AKNO"
      " INNER JOIN M_CS CS ON DR.CSNO = CS.CSNO"
      " LEFT JOIN M_DV DV ON DR.DVCTNO = DV.DVCTNO AND DR.DVNO = DV.DVNO"
      " WHERE DR.DRYMD BETWEEN ? AND ?"
      " AND %1 AND %2")
                .arg(PNX_LiveSql(u"AK"), PNX_LiveSql(u"TN"));
  // The bounds are bound as yyyyMMdd text, the same form add parses DRYMD back from.
  out.params << ymd(period.start) << ymd(period.end);
  // A value of 0 or less adds no condition, so every department or every staff member is read.
  if (bmno > 0) {
    out.sql += QStringLiteral(" AND TN.BMNO = ?");
    out.params << bmno;
  }
  if (tnno > 0) {
    out.sql += QStringLiteral(" AND DR.TNNO = ?");
    out.params << tnno;
  }
  // Within a line, the entries of one day arrive in DRSEQ order, so the cell ends up holding the
  // one with the highest DRSEQ.
  out.sql += QStringLiteral(" ORDER BY DR.AKNO, DR.CSNO, DR.DRYMD, DR.DRSEQ, DR.TNNO");
  return out;
}

// Columns are read by position and must stay in the SELECT list's order. Category, purpose, mark
// and rank stay QVariant so that a null survives.
PlanEntry PlanEntry::read(const QSqlQuery& q) {
  PlanEntry e;
  e.akno = q.value(0).toInt();
  e.akName = q.value(1).toString();
  e.csno = q.value(2).toInt();
  e.csName = q.value(3).toString();
  e.drymd = q.value(4).toString();
  e.drseq = q.value(5).toInt();
  e.dvctno = q.value(6);
  e.dvno = q.value(7);
  e.dvName = q.value(8).toString();
  e.dvMark = q.value(9);
  e.tnno = q.value(10).toInt();
  e.rank = q.value(11);
  e.notes = q.value(12).toString();
  e.csDeleted = PNX_IsDeleted(q.value(13));
  e.tnName = q.value(14).toString();
  return e;
}

PlanBuilder::PlanBuilder(const PlanPeriod& period, PlanMarkRule rule) : m_period(period), m_rule(rule) {}

void PlanBuilder::clear() {
  m_rows.clear();
  m_rowOf.clear();
  m_marks.clear();
  m_markOf.clear();
}

void PlanBuilder::read(Db& db, const SqlText& sql) {
  // Clearing first makes a second read replace the grid instead of adding to it. An exec error
  // propagates before any row is touched.
  clear();
  QSqlQuery q = db.exec(sql.sql, sql.params);
  while (q.next()) add(PlanEntry::read(q));
}

void PlanBuilder::add(const PlanEntry& e) {
  const int index = m_period.indexOf(QDate::fromString(e.drymd, QStringLiteral("yyyyMMdd")));
  // Entries whose day does not parse, or lies outside the period, are dropped.
  if (index < 0) return;
  // The key looks like "12^34^5". The separator keeps deal 1 with customer 23 apart from deal 12
  // with customer 3.
  const QString rowKey = QStringLiteral("%1^%2^%3").arg(e.akno).arg(e.csno).arg(e.tnno);
  auto found = m_rowOf.constFind(rowKey);
  if (found == m_rowOf.constEnd()) {
    PlanRow row;
    row.key = {e.akno, e.csno, e.akName, e.csName, e.rank, e.tnno, e.csDeleted, e.tnName};
    row.cells.resize(m_period.days);
    m_rows.append(row);
    found = m_rowOf.insert(rowKey, int(m_rows.size()) - 1);
  }
  PlanCell& cell = m_rows[*found].cells[index];

  QString mark;
  const QString stored = text(e.dvMark);
  // Precedence: a day that is already claimed becomes "重" whatever the entry holds; otherwise the
  // purpose's stored mark wins; otherwise the rule decides. An entry that matches none of these
  // leaves the mark empty.
  if (cell.claimed) {
    mark = kDouble;
  } else if (!stored.trimmed().isEmpty()) {
    mark = stored;
  } else if (m_rule == PlanMarkRule::Screen) {
    if (e.notes.trimmed().startsWith(QString::fromUtf8(kPlannedVisitPrefix))) mark = kPlanned;
  } else if (text(e.dvctno) == QStringLiteral("2")) {
    mark = kPlanned;
  }

  if (!mark.trimmed().isEmpty()) {
    // Case folding counts "a" and "A" as one mark; the spelling seen first is kept as the mark's
    // text.
    const QString markKey = mark.toCaseFolded();
    auto m = m_markOf.constFind(markKey);
    if (m == m_markOf.constEnd()) {
      m_marks.append({mark, 0, {}, {}, {}});
      m = m_markOf.insert(markKey, int(m_marks.size()) - 1);
    }
    PlanMark& pm = m_marks[*m];
    ++pm.count;
    // These are overwritten on every hit, so the last entry with this mark supplies category,
    // purpose and name.
    pm.dvctno = e.dvctno;
    pm.dvno = e.dvno;
    pm.dvName = e.dvName;
  }
  // A cell is claimed even with an empty mark, so a later entry on the same day still turns it
  // into "重". The cell then keeps that entry's DRSEQ and staff number.
  cell.claimed = true;
  cell.mark = mark;
  cell.drseq = e.drseq;
  cell.tnno = e.tnno;
}

QList<PlanMark> PlanBuilder::marks() const {
  QList<PlanMark> sorted = m_marks;
  // The stable sort keeps first-seen order among marks whose sort texts compare equal without
  // regard to case.
  std::stable_sort(sorted.begin(), sorted.end(), [](const PlanMark& a, const PlanMark& b) {
    return QString::compare(sortText(a), sortText(b), Qt::CaseInsensitive) < 0;
  });
  return sorted;
}

QString PlanBuilder::statusText() const {
  // Lines whose cells all have empty marks still give "データなし".
  if (m_marks.isEmpty()) return QStringLiteral("データなし");
  QString counts, doubles;
  int total = 0;
  for (const PlanMark& m : marks()) {
    // "重" is appended after every other count and kept out of the total, wherever it falls in
    // legend order.
    if (m.mark == kDouble) {
      doubles = kDouble + QStringLiteral("：") + QString::number(m.count);
    } else {
      counts += m.mark + QStringLiteral("：") + QString::number(m.count) + u' ';
      total += m.count;
    }
  }
  return counts + doubles + u'(' + QString::number(total) + QStringLiteral("件)");
}

QStringList PlanBuilder::legendLabels() const {
  // The list starts as 24 empty labels, and slots that are never filled stay empty.
  QStringList labels(kPlanLegendLabels);
  int n = 0;
  bool planned = false, doubled = false;
  for (const PlanMark& m : marks()) {
    if (m.mark == kDouble) {
      doubled = true;
    } else if (m.mark == kPlanned) {
      planned = true;
    } else if (n < kPlanLegendLabels) {
      labels[n++] = m.mark + QStringLiteral("：") + m.dvName;
    }
  }
  const QString plannedLabel = QStringLiteral("予:営業予定");
  const QString doubleLabel = QStringLiteral("重:重複登録");
  // With room, "予" and then "重" follow the ordinary labels. Otherwise they take the last one or
  // two slots and overwrite ordinary labels. With 22 ordinary marks plus both, 22+2 is not below
  // 24, so the else branch puts "予" at 22 and "重" at 23, the same slots the first branch would
  // use.
  if (n + int(planned) + int(doubled) < kPlanLegendLabels) {
    if (planned) labels[n++] = plannedLabel;
    if (doubled) labels[n] = doubleLabel;
  } else {
    if (doubled) labels[kPlanLegendLabels - 1] = doubleLabel;
    if (planned) labels[doubled ? kPlanLegendLabels - 2 : kPlanLegendLabels - 1] = plannedLabel;
  }
  return labels;
}
