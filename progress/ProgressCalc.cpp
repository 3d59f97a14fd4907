#include "progress/ProgressCalc.h"

#include <QSqlQuery>

#include "core/Codes.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"

namespace {

std::optional<qint64> amountOf(const QVariant& v) {
  qint64 value = 0;
  if (!PNX_DbCurrency(v, value)) return std::nullopt;
  return value;
}

QString captionOf(const std::optional<qint64>& sum) {
  return sum ? PNX_FormatAmount(PNX_CurrencyText(*sum)) : QString();
}

QString ymdOf(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

}  // namespace

StaffSet PNX_ProgressStaffSet(int bmno, int tnno) {
  StaffSet s;
  s.sql = QStringLiteral(
      "SELECT BM.BMNO, TN.TNNO FROM M_BM BM INNER JOIN M_TN TN ON BM.BMNO = TN.BMNO WHERE 1 = 1");
  if (bmno > 0) {
    s.sql += QStringLiteral(" AND BM.BMNO = ?");
    s.params << bmno;
  }
  if (tnno > 0) {
    s.sql += QStringLiteral(" AND TN.TNNO = ?");
    s.params << tnno;
  }
  return s;
}

ProgressSelection PNX_ProgressLimited(const RunContext& ctx, ProgressSelection sel) {
  if (ctx.referMode == 0) {
    sel.bmno = ctx.login.bmno;
    sel.tnno = ctx.login.tnno;
  }
  return sel;
}

QList<QDate> PNX_AZProgress_SetFriday(const QDate& dayOfMonth) {
  QList<QDate> days;
  if (!dayOfMonth.isValid()) return days;
  const QDate first(dayOfMonth.year(), dayOfMonth.month(), 1);
  const QDate monthEnd = first.addMonths(1).addDays(-1);
  QDate friday = first.addDays(1);
  while (friday.dayOfWeek() != Qt::Friday) friday = friday.addDays(1);
  days << first;
  // A 28-day February that begins on a Friday would put its fifth checkpoint on 1 March:
  // checkpoints stay inside the month and the month end closes the list.
  for (int w = 0; w < 4; ++w)
    if (friday.addDays(7 * w) <= monthEnd) days << friday.addDays(7 * w);
  if (days.last() != monthEnd) days << monthEnd;
  return days;
}

QString PNX_ProgressDayText(const QDate& day) {
  return QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
}

QDate PNX_ProgressDayFromText(const QString& text, const QDate& dayOfMonth) {
  const QStringList parts = text.trimmed().split(u'/');
  if (parts.size() != 2 || !dayOfMonth.isValid()) return {};
  bool okM = false, okD = false;
  const int m = parts[0].toInt(&okM);
  const int d = parts[1].toInt(&okD);
  if (!okM || !okD) return {};
  return QDate(dayOfMonth.year(), m, d);
}

QString PNX_ProgressRatio(qint64 numerator, qint64 divisor) {
  if (divisor == 0) return QStringLiteral("0.0");
  // Tenths of a percent: numerator × 1000 / divisor, a half rounded away from zero.
  __int128 n = __int128(numerator) * 1000;
  __int128 d = divisor;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const bool negative = n < 0;
  if (negative) n = -n;
  __int128 tenths = (2 * n + d) / (2 * d);
  if (negative) tenths = -tenths;
  const qint64 t = qint64(tenths);
  const qint64 whole = (t < 0 ? -t : t) / 10;
  const qint64 frac = (t < 0 ? -t : t) % 10;
  return QStringLiteral("%1%2.%3").arg(t < 0 ? QStringLiteral("-") : QString()).arg(whole).arg(frac);
}

QString PNX_CurrencyText(qint64 amount) {
  const bool negative = amount < 0;
  const quint64 a = negative ? quint64(0) - quint64(amount) : quint64(amount);
  return QStringLiteral("%1%2.%3")
      .arg(negative ? QStringLiteral("-") : QString())
      .arg(a / kCurrencyScale)
      .arg(a % kCurrencyScale, 4, 10, QLatin1Char('0'));
}

QString PNX_ProgressAmountText(qint64 amount) {
  const bool negative = amount < 0;
  const quint64 a = negative ? quint64(0) - quint64(amount) : quint64(amount);
  QString whole = QString::number(a / kCurrencyScale);
  for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
  QString frac = QStringLiteral("%1").arg(a % kCurrencyScale, 4, 10, QLatin1Char('0'));
  while (frac.endsWith(u'0')) frac.chop(1);
  QString out = negative ? QStringLiteral("-") + whole : whole;
  if (!frac.isEmpty()) out += u'.' + frac;
  return out;
}

QString ProgressRow::dealText(const std::array<qint64, 3>& sums, ProgressDealGroup g, bool format) const {
  return PNX_ToThousand(PNX_CurrencyText(sums[g]), format);
}

QStringList ProgressRow::cells() const {
  return {PNX_ProgressAmountText(actualU), PNX_ProgressAmountText(cumU),
          dealText(dealU, kDealFixed),     dealText(dealU, kDealExpected),
          dealText(dealU, kDealLost),      ratioPlanU,
          ratioYearU,                      ratioLastU,
          PNX_ProgressAmountText(actualA), PNX_ProgressAmountText(cumA),
          dealText(dealA, kDealFixed),     dealText(dealA, kDealExpected),
          dealText(dealA, kDealLost),      rateA,
          ratioPlanA,                      ratioYearA,
          ratioLastA};
}

ProgressCalc::ProgressCalc(Db& db, int accountMonth) : m_db(db), m_accountMonth(accountMonth) {}

void ProgressCalc::fiscalYear(const QDate& month, QString& fromYM, QString& toYM) const {
  if (!PNX_GetYearRange(month.toString(QStringLiteral("yyyy/MM")), m_accountMonth, fromYM, toYM))
    throw DbError(QStringLiteral("PNX_GetYearRange: %1").arg(month.toString(QStringLiteral("yyyy/MM"))));
}

ProgressCalc::Statement ProgressCalc::targetsStatement(const ProgressSelection& sel) const {
  QString from, to;
  fiscalYear(sel.month, from, to);
  const QString ym = sel.month.toString(QStringLiteral("yyyyMM"));
  const StaffSet staff = PNX_ProgressStaffSet(sel.bmno, sel.tnno);
  Statement s;
  // This month's targets ride along the fiscal year's read: the month lies inside it.
  s.sql = QStringLiteral(
              "SELECT CAST(SUM(CASE WHEN PG.YM = ? THEN PG.M_URIAGE END) AS VARCHAR(40)) MU,"
              " CAST(SUM(CASE WHEN PG.YM = ? THEN PG.M_ARARI END) AS VARCHAR(40)) MA,"
              " CAST(SUM(PG.M_URIAGE) AS VARCHAR(40)) KU, CAST(SUM(PG.M_ARARI) AS VARCHAR(40)) KA"
              " FROM T_PROGRESS PG INNER JOIN (%1) BMTN ON PG.TNNO = BMTN.TNNO"
              " WHERE PG.YM BETWEEN ? AND ?")
              .arg(staff.sql);
  s.params << ym << ym << staff.params << from << to;
  return s;
}

ProgressCalc::Statement ProgressCalc::actualsStatement(const ProgressSelection& sel) const {
  QString prevFrom, prevTo;
  fiscalYear(sel.month.addYears(-1), prevFrom, prevTo);
  const StaffSet staff = PNX_ProgressStaffSet(sel.bmno, sel.tnno);
  Statement s;
  // Last fiscal year's and this one's dated actuals through the shown month, per date.
  s.sql = QStringLiteral(
              "SELECT PG.YMD, CAST(SUM(PG.JISSEKI_U) AS VARCHAR(40)) U, CAST(SUM(PG.JISSEKI_A) AS VARCHAR(40)) A"
              " FROM T_PROGRESS_J PG INNER JOIN (%1) BMTN ON PG.TNNO = BMTN.TNNO"
              " WHERE PG.YMD BETWEEN ? AND ? GROUP BY PG.YMD")
              .arg(staff.sql);
  s.params << staff.params << prevFrom << sel.month.toString(QStringLiteral("yyyyMM")) + QStringLiteral("99");
  return s;
}

ProgressCalc::Statement ProgressCalc::dealsStatement(const ProgressSelection& sel) const {
  const QString ym = sel.month.toString(QStringLiteral("yyyyMM"));
  const StaffSet staff = PNX_ProgressStaffSet(sel.bmno, sel.tnno);
  Statement s;
  // A deal counts on its delivery date, or without one on its sales month's "day 99", the
  // month end's row only. Two branches, so each is served by its own index.
  const QString body = QStringLiteral(
      " %2 GRP, AKES.URIAGE, AKES.ARARI"
      " FROM M_AK AK INNER JOIN (%1) BMTN ON AK.TNNO = BMTN.TNNO"
      " INNER JOIN T_AKES AKES ON AKES.AKNO = AK.AKNO AND AKES.AKESSEQ = AK.AKESSEQ"
      " WHERE AK.DEL_FLG = 0 AND AK.KAKUDO IN (1, 2, 3, 4, 5, 255)")
                           .arg(staff.sql,
                                QStringLiteral("CASE WHEN AK.KAKUDO = 5 THEN 0 WHEN AK.KAKUDO = 255 THEN 2 ELSE 1 END"));
  s.sql = QStringLiteral(
              "SELECT D.DAYKEY, D.GRP, CAST(SUM(D.URIAGE) AS VARCHAR(40)) U, CAST(SUM(D.ARARI) AS VARCHAR(40)) A FROM ("
              "SELECT AK.DLYMD DAYKEY,%1 AND AK.DLYMD BETWEEN ? AND ?"
              " UNION ALL "
              "SELECT AK.URYM || '99',%1 AND AK.URYM = ? AND (AK.DLYMD IS NULL OR AK.DLYMD = '0')"
              ") D GROUP BY D.DAYKEY, D.GRP")
              .arg(body);
  s.params << staff.params << ym + QStringLiteral("01") << ym + QStringLiteral("99") << staff.params << ym;
  return s;
}

ProgressCalc::Targets ProgressCalc::readTargets(const ProgressSelection& sel) {
  const Statement s = targetsStatement(sel);
  QSqlQuery q = m_db.execExact(s.sql, s.params);
  Targets t;
  if (q.next()) {
    t.monthU = amountOf(q.value(0));
    t.monthA = amountOf(q.value(1));
    t.yearU = amountOf(q.value(2));
    t.yearA = amountOf(q.value(3));
  }
  return t;
}

QList<ProgressCalc::DatedSum> ProgressCalc::readActuals(const ProgressSelection& sel) {
  const Statement s = actualsStatement(sel);
  QSqlQuery q = m_db.execExact(s.sql, s.params);
  QList<DatedSum> out;
  while (q.next())
    out.append({q.value(0).toString().trimmed(), -1, amountOf(q.value(1)).value_or(0), amountOf(q.value(2)).value_or(0)});
  return out;
}

QList<ProgressCalc::DatedSum> ProgressCalc::readDeals(const ProgressSelection& sel) {
  const Statement s = dealsStatement(sel);
  QSqlQuery q = m_db.execExact(s.sql, s.params);
  QList<DatedSum> out;
  while (q.next())
    out.append({q.value(0).toString().trimmed(), q.value(1).toInt(), amountOf(q.value(2)).value_or(0),
                amountOf(q.value(3)).value_or(0)});
  return out;
}

ProgressTotals ProgressCalc::makeTotals(const ProgressSelection& sel, const Targets& t,
                                        const QList<DatedSum>& actuals) const {
  QString prevFrom, prevTo;
  fiscalYear(sel.month.addYears(-1), prevFrom, prevTo);
  std::optional<qint64> lastU, lastA;
  for (const DatedSum& a : actuals) {
    const QString ym = a.key.left(6);
    if (ym < prevFrom || ym > prevTo) continue;
    lastU = lastU.value_or(0) + a.u;
    lastA = lastA.value_or(0) + a.a;
  }
  ProgressTotals out;
  out.UMTarget = captionOf(t.monthU);
  out.AMTarget = captionOf(t.monthA);
  out.UKTarget = captionOf(t.yearU);
  out.AKTarget = captionOf(t.yearA);
  out.UZResult = captionOf(lastU);
  out.AZResult = captionOf(lastA);
  return out;
}

QList<ProgressRow> ProgressCalc::makeRows(const QList<QDate>& checkpoints,
                                          const ProgressTotals& totals, const QList<DatedSum>& actuals,
                                          const QList<DatedSum>& deals) const {
  QList<ProgressRow> rows;
  if (checkpoints.isEmpty()) return rows;
  // The divisors are the totals as shown: an empty caption counts 0.
  const qint64 ukTarget = PNX_CCurSafe(totals.UKTarget), uzResult = PNX_CCurSafe(totals.UZResult),
               umTarget = PNX_CCurSafe(totals.UMTarget), akTarget = PNX_CCurSafe(totals.AKTarget),
               azResult = PNX_CCurSafe(totals.AZResult), amTarget = PNX_CCurSafe(totals.AMTarget);
  QString fromYM, toYM;
  fiscalYear(checkpoints.first(), fromYM, toYM);
  const QString fiscalStart = fromYM + QStringLiteral("01");
  const QDate first = checkpoints.first();
  const QDate monthEnd = QDate(first.year(), first.month(), 1).addMonths(1).addDays(-1);
  const QString firstKey = ymdOf(first);
  qint64 monthU = 0, monthA = 0;
  for (const QDate& cp : checkpoints) {
    ProgressRow r;
    r.day = cp;
    const QString key = ymdOf(cp);
    // The month end also takes what is dated by its month alone ("yyyymm99").
    const QString upper = cp == monthEnd ? cp.toString(QStringLiteral("yyyyMM")) + QStringLiteral("99") : key;
    for (const DatedSum& a : actuals) {
      if (a.key == key) {
        r.actualU += a.u;
        r.actualA += a.a;
      }
      if (a.key >= fiscalStart && a.key <= upper) {
        r.cumU += a.u;
        r.cumA += a.a;
      }
    }
    for (const DatedSum& d : deals) {
      if (d.group < 0 || d.group > 2 || d.key < firstKey || d.key > upper) continue;
      r.dealU[d.group] += d.u;
      r.dealA[d.group] += d.a;
    }
    monthU += r.actualU;
    monthA += r.actualA;
    r.monthU = monthU;
    r.monthA = monthA;
    r.ratioPlanU = PNX_ProgressRatio(monthU, umTarget);
    r.ratioYearU = PNX_ProgressRatio(r.cumU, ukTarget);
    r.ratioLastU = PNX_ProgressRatio(r.cumU, uzResult);
    r.rateA = PNX_ProgressRatio(r.actualA, r.actualU);
    r.ratioPlanA = PNX_ProgressRatio(monthA, amTarget);
    r.ratioYearA = PNX_ProgressRatio(r.cumA, akTarget);
    r.ratioLastA = PNX_ProgressRatio(r.cumA, azResult);
    rows << r;
  }
  return rows;
}

ProgressSnapshot ProgressCalc::snapshot(const ProgressSelection& sel) {
  ProgressSnapshot s;
  s.selection = sel;
  const Targets t = readTargets(sel);
  const QList<DatedSum> actuals = readActuals(sel);
  s.totals = makeTotals(sel, t, actuals);
  s.checkpoints = PNX_AZProgress_SetFriday(sel.month);
  s.rows = makeRows(s.checkpoints, s.totals, actuals, readDeals(sel));
  return s;
}

ProgressTotals ProgressCalc::totals(const ProgressSelection& sel) {
  return makeTotals(sel, readTargets(sel), readActuals(sel));
}

QList<ProgressRow> ProgressCalc::monthRows(const ProgressSelection& sel, const QList<QDate>& checkpoints,
                                           const ProgressTotals& totals) {
  return makeRows(checkpoints, totals, readActuals(sel), readDeals(sel));
}
