/*
 * Computes a monthly progress view for a chosen month and staff selection: sales and gross-profit
 * targets, actuals, deal estimates and ratios, plus a nine-month chart and a fiscal-year
 * cumulative chart. Each read builds its SQL and parameter list in a *Statement method, limits
 * rows to the staff subquery from PNX_ProgressStaffSet, and runs inside PNX_ReadSums; amounts come
 * back as text and are parsed by PNX_DbCurrency. snapshot reads the chart months first and derives
 * the targets from them. It then reads actuals and one combined deal read, which also fills the
 * chart months' estimates before makeCharts runs. Date keys are 'yyyymmdd' strings, and 'yyyymm99'
 * stands for rows dated by month alone, so plain string comparison orders them within a month.
 */
#include "progress/ProgressCalc.h"

#include <QHash>
#include <QSqlQuery>
#include <limits>

#include "core/Codes.h"
#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "core/SumOverflow.h"
#include "platform/db/Db.h"

namespace {

// Turns a database value into a scaled amount through PNX_DbCurrency. A value it rejects gives no
// amount rather than 0, so each caller chooses between value_or(0) and keeping the absence.
std::optional<qint64> amountOf(const QVariant& v) {
  qint64 value = 0;
  if (!PNX_DbCurrency(v, value)) return std::nullopt;
  return value;
}

// An absent sum becomes an empty caption, which makeRows later reads back as 0 through
// PNX_CCurSafe. A present sum is formatted by PNX_CurrencyText, then PNX_FormatAmount.
QString captionOf(const std::optional<qint64>& sum) {
  return sum ? PNX_FormatAmount(PNX_CurrencyText(*sum)) : QString();
}

// Builds the key that is matched against the day keys the reads return. It has eight fixed-width
// digits, so string comparison follows date order, e.g. 20240510 < 20240599.
QString ymdOf(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// The figures as the grid's headers name them, for a sum too large to compute (the charts'
// as their frames and series do).
QString salesFigure(const QString& column) { return QStringLiteral("売上 ") + column; }
// These captions go to PNX_SumAdd so an overflow names its figure; salesFigure("累計") gives "売上
// 累計".
QString profitFigure(const QString& column) { return QStringLiteral("粗利 ") + column; }
// Indexed by the group numbers the SQL produces: 0 for KAKUDO 5, 1 for KAKUDO 1 to 4, and 2 for
// KAKUDO 255.
const QString kDealGroupNames[3] = {QStringLiteral("確定"), QStringLiteral("見込"), QStringLiteral("失注")};
// What a read sums, for an overflow the database meets while it sums.
const QString kActualsRead = QStringLiteral("売上・粗利の実績");
const QString kTargetsRead = QStringLiteral("売上・粗利の実績・計画");
const QString kDealsRead = QStringLiteral("案件の売上額・粗利額");

// Overflow-checked accumulation: PNX_SumAdd returns the new sum and receives the caption it
// reports on overflow.
void addTo(qint64& sum, qint64 v, const QString& figure) { sum = PNX_SumAdd(sum, v, figure); }

}  // namespace

// Builds a subquery of BMNO/TNNO pairs that other statements join on TNNO; 'WHERE 1 = 1' lets each
// filter append with AND. A number of 0 or less adds no filter, so (0, 0) selects every pair. The
// params follow placeholder order, bmno first, and callers splice them in wherever the subquery
// text sits.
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

// With referMode 0, the login's BMNO and TNNO replace whatever the selection asked for; any other
// mode returns the selection unchanged.
ProgressSelection PNX_ProgressLimited(const RunContext& ctx, ProgressSelection sel) {
  if (ctx.referMode == 0) {
    sel.bmno = ctx.login.bmno;
    sel.tnno = ctx.login.tnno;
  }
  return sel;
}

// Returns a month's checkpoints: the 1st, then the Fridays after the 1st that fall inside the
// month (at most four), then the month end unless the last Friday already is it. A 31-day month
// starting on a Monday gives 1, 5, 12, 19, 26, 31. An invalid date gives an empty list.
QList<QDate> PNX_AZProgress_SetFriday(const QDate& dayOfMonth) {
  QList<QDate> days;
  if (!dayOfMonth.isValid()) return days;
  const QDate first(dayOfMonth.year(), dayOfMonth.month(), 1);
  const QDate monthEnd = first.addMonths(1).addDays(-1);
  // The search starts from the 2nd, so a month that begins on a Friday takes the 8th as its first
  // Friday.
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

// Writes the month and day without padding, e.g. 5/3; PNX_ProgressDayFromText reads this form
// back.
QString PNX_ProgressDayText(const QDate& day) {
  return QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
}

// Parses 'M/D' text and takes the year from dayOfMonth, so '12/31' with a May 2024 date gives
// 2024-12-31. A wrong part count or a non-numeric part gives a null date; numbers that form no
// calendar day give an invalid QDate.
QDate PNX_ProgressDayFromText(const QString& text, const QDate& dayOfMonth) {
  const QStringList parts = text.trimmed().split(u'/');
  if (parts.size() != 2 || !dayOfMonth.isValid()) return {};
  bool okM = false, okD = false;
  const int m = parts[0].toInt(&okM);
  const int d = parts[1].toInt(&okD);
  if (!okM || !okD) return {};
  return QDate(dayOfMonth.year(), m, d);
}

// Returns numerator/divisor as a percentage with one decimal; a zero divisor gives '0.0'.
QString PNX_ProgressRatio(qint64 numerator, qint64 divisor) {
  if (divisor == 0) return QStringLiteral("0.0");
  // Tenths of a percent: numerator × 1000 / divisor, a half rounded away from zero.
  __int128 n = __int128(numerator) * 1000;
  __int128 d = divisor;
  // The sign is moved off the divisor first so the rounding below always divides by a positive
  // value.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const bool negative = n < 0;
  if (negative) n = -n;
  // The values are widened to 128 bits so that numerator × 1000 and 2n cannot overflow. (2n + d) /
  // (2d) is n/d rounded half up, and restoring the sign makes it round away from zero. For 2 over
  // 3: n = 2000, (4000 + 3) / 6 = 667, shown as 66.7; -2 over 3 shows -66.7.
  __int128 tenths = (2 * n + d) / (2 * d);
  if (negative) tenths = -tenths;
  const qint64 t = qint64(tenths);
  // The digits come from the magnitude, so a negative result prints a single leading minus rather
  // than one on each part.
  const qint64 whole = (t < 0 ? -t : t) / 10;
  const qint64 frac = (t < 0 ? -t : t) % 10;
  return QStringLiteral("%1%2.%3").arg(t < 0 ? QStringLiteral("-") : QString()).arg(whole).arg(frac);
}

// Produces fixed-point text: the whole part, a dot, then the remainder of kCurrencyScale padded to
// four digits, with a leading minus for negatives.
QString PNX_CurrencyText(qint64 amount) {
  const bool negative = amount < 0;
  // The magnitude is taken in unsigned arithmetic, so even the most negative qint64 gets a correct
  // magnitude without signed overflow.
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
  // Commas are inserted from the right every three digits: '1234567' gets them at 4, then at 1,
  // giving 1,234,567. Three digits or fewer get none.
  for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
  // The remainder is padded to four digits and then loses its trailing zeros: '0500' becomes '05'
  // and '0000' becomes empty. An empty fraction drops the dot as well.
  QString frac = QStringLiteral("%1").arg(a % kCurrencyScale, 4, 10, QLatin1Char('0'));
  while (frac.endsWith(u'0')) frac.chop(1);
  QString out = negative ? QStringLiteral("-") + whole : whole;
  if (!frac.isEmpty()) out += u'.' + frac;
  return out;
}

// Deal sums are shown through PNX_ToThousand applied to the fixed-point text; g indexes the three
// group sums directly.
QString ProgressRow::dealText(const std::array<qint64, 3>& sums, ProgressDealGroup g, bool format) const {
  return PNX_ToThousand(PNX_CurrencyText(sums[g]), format);
}

// Seventeen cells in grid order. First the sales block: actual, cumulative, three deal groups and
// three ratios. Then the profit block, which also carries rateA before its ratios.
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

// accountMonth is handed to PNX_GetYearRange on every fiscal-year lookup.
ProgressCalc::ProgressCalc(Db& db, int accountMonth) : m_db(db), m_accountMonth(accountMonth) {}

// Fills the first and last months of the fiscal year containing month. Each statement and total
// calls this, so a month PNX_GetYearRange rejects aborts the whole read with DbError.
void ProgressCalc::fiscalYear(const QDate& month, QString& fromYM, QString& toYM) const {
  if (!PNX_GetYearRange(month.toString(QStringLiteral("yyyy/MM")), m_accountMonth, fromYM, toYM))
    throw DbError(QStringLiteral("PNX_GetYearRange: %1").arg(month.toString(QStringLiteral("yyyy/MM"))));
}

// Returns one row: the shown month's targets through conditional SUMs and the fiscal year's totals
// through plain SUMs, over the selected staff.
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
  // Parameter order follows the placeholders: the two month keys in the SELECT list come before
  // the staff filter inside the join, then the year range.
  s.params << ym << ym << staff.params << from << to;
  return s;
}

// Reads actuals keyed by day, from the start of last fiscal year up to the shown month. makeTotals
// uses the last fiscal year's part and makeRows the current fiscal year's part.
ProgressCalc::Statement ProgressCalc::actualsStatement(const ProgressSelection& sel) const {
  QString prevFrom, prevTo;
  fiscalYear(sel.month.addYears(-1), prevFrom, prevTo);
  const StaffSet staff = PNX_ProgressStaffSet(sel.bmno, sel.tnno);
  const QString ym = sel.month.toString(QStringLiteral("yyyyMM"));
  Statement s;
  // Last fiscal year's and this one's actuals through the shown month: the months before it
  // from the kept month sums, keyed by the month alone ("yyyymm99"), the shown month's by date.
  s.sql = QStringLiteral(
              "SELECT D.YMD, CAST(SUM(D.U) AS VARCHAR(40)) U, CAST(SUM(D.A) AS VARCHAR(40)) A FROM ("
              "SELECT PG.YM || '99' YMD, PG.JISSEKI_U U, PG.JISSEKI_A A"
              " FROM T_PROGRESS_JM PG INNER JOIN (%1) BMTN ON PG.TNNO = BMTN.TNNO"
              " WHERE PG.SUU > 0 AND PG.YM BETWEEN ? AND ?"
              " UNION ALL "
              "SELECT PG.YMD, PG.JISSEKI_U, PG.JISSEKI_A"
              " FROM T_PROGRESS_J PG INNER JOIN (%1) BMTN ON PG.TNNO = BMTN.TNNO"
              " WHERE PG.YMD BETWEEN ? AND ?"
              ") D GROUP BY D.YMD")
              .arg(staff.sql);
  // The month-sum branch stops at the month before the shown one, so no month is taken from both
  // tables. ym00 to ym99 spans every day key of the shown month.
  s.params << staff.params << prevFrom << sel.month.addMonths(-1).toString(QStringLiteral("yyyyMM"))
           << staff.params << ym + QStringLiteral("00") << ym + QStringLiteral("99");
  return s;
}

// Sums the shown month's deals per day key and group. Only KAKUDO 1 to 5 and 255 count, and rows
// must also meet PNX_LiveSql's condition.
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
      " WHERE %3 AND AK.KAKUDO IN (1, 2, 3, 4, 5, 255)")
                           .arg(staff.sql,
                                QStringLiteral("CASE WHEN AK.KAKUDO = 5 THEN 0 WHEN AK.KAKUDO = 255 THEN 2 ELSE 1 END"),
                                PNX_LiveSql(u"AK"));
  // body contains %1 twice, so each branch gets its own staff subquery and needs its own copy of
  // staff.params.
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

// Reads the four target sums. With no row, Targets stays empty. Any value PNX_DbCurrency rejects
// stays absent and later shows as an empty caption.
ProgressCalc::Targets ProgressCalc::readTargets(const ProgressSelection& sel) {
  const Statement s = targetsStatement(sel);
  return PNX_ReadSums(QStringLiteral("売上・粗利の計画"), [&] {
    QSqlQuery q = m_db.execExact(s.sql, s.params);
    Targets t;
    if (q.next()) {
      t.monthU = amountOf(q.value(0));
      t.monthA = amountOf(q.value(1));
      t.yearU = amountOf(q.value(2));
      t.yearA = amountOf(q.value(3));
    }
    Db::checkFetch(q);
    return t;
  });
}

// The group is -1 because actual rows carry no deal group, and a missing amount counts as 0. Keys
// are trimmed before makeRows compares them as strings.
QList<ProgressCalc::DatedSum> ProgressCalc::readActuals(const ProgressSelection& sel) {
  const Statement s = actualsStatement(sel);
  return PNX_ReadSums(kActualsRead, [&] {
    QSqlQuery q = m_db.execExact(s.sql, s.params);
    QList<DatedSum> out;
    while (q.next())
      out.append({q.value(0).toString().trimmed(), -1, amountOf(q.value(1)).value_or(0), amountOf(q.value(2)).value_or(0)});
    Db::checkFetch(q);
    return out;
  });
}

// Same shape as readActuals, but the SQL's group number is kept; makeRows skips any group outside
// 0 to 2.
QList<ProgressCalc::DatedSum> ProgressCalc::readDeals(const ProgressSelection& sel) {
  const Statement s = dealsStatement(sel);
  return PNX_ReadSums(kDealsRead, [&] {
    QSqlQuery q = m_db.execExact(s.sql, s.params);
    QList<DatedSum> out;
    while (q.next())
      out.append({q.value(0).toString().trimmed(), q.value(1).toInt(), amountOf(q.value(2)).value_or(0),
                  amountOf(q.value(3)).value_or(0)});
    Db::checkFetch(q);
    return out;
  });
}

// Builds the captions for the header totals. Last fiscal year's actual sums only the rows whose
// first six key characters fall in that year's month range, compared as fixed-width strings. With
// no such row it stays absent and shows empty rather than 0.
ProgressTotals ProgressCalc::makeTotals(const ProgressSelection& sel, const Targets& t,
                                        const QList<DatedSum>& actuals) const {
  QString prevFrom, prevTo;
  fiscalYear(sel.month.addYears(-1), prevFrom, prevTo);
  std::optional<qint64> lastU, lastA;
  for (const DatedSum& a : actuals) {
    const QString ym = a.key.left(6);
    if (ym < prevFrom || ym > prevTo) continue;
    lastU = PNX_SumAdd(lastU.value_or(0), a.u, salesFigure(QStringLiteral("前期実績")));
    lastA = PNX_SumAdd(lastA.value_or(0), a.a, profitFigure(QStringLiteral("前期実績")));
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

// Builds one row per checkpoint. The first checkpoint decides the month end, the start of the deal
// range and the fiscal year, so it must lie in the shown month.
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
  // Deals accumulate from the first checkpoint, which PNX_AZProgress_SetFriday makes the 1st of
  // the month.
  const QString firstKey = ymdOf(first);
  qint64 monthU = 0, monthA = 0;
  for (const QDate& cp : checkpoints) {
    ProgressRow r;
    r.day = cp;
    const QString key = ymdOf(cp);
    // The month end also takes what is dated by its month alone ("yyyymm99").
    const QString upper = cp == monthEnd ? cp.toString(QStringLiteral("yyyyMM")) + QStringLiteral("99") : key;
    for (const DatedSum& a : actuals) {
      // A row's actual sums only the keys equal to its own day. Its cumulative takes every key
      // from the fiscal year's start through upper. For 2024-05-10, upper is 20240510, so earlier
      // months' rows such as 20240499 count, while the month's own 20240599 row waits for the
      // month end.
      if (a.key == key) {
        addTo(r.actualU, a.u, salesFigure(QStringLiteral("実績")));
        addTo(r.actualA, a.a, profitFigure(QStringLiteral("実績")));
        // Set whenever a key matched, even if the amounts add up to zero.
        r.actualStored = true;
      }
      if (a.key >= fiscalStart && a.key <= upper) {
        addTo(r.cumU, a.u, salesFigure(QStringLiteral("累計")));
        addTo(r.cumA, a.a, profitFigure(QStringLiteral("累計")));
      }
    }
    for (const DatedSum& d : deals) {
      // Deals are month to date: any key from the 1st through upper. The month-end row therefore
      // also takes deals dated only by their sales month.
      if (d.group < 0 || d.group > 2 || d.key < firstKey || d.key > upper) continue;
      addTo(r.dealU[d.group], d.u, salesFigure(kDealGroupNames[d.group]));
      addTo(r.dealA[d.group], d.a, profitFigure(kDealGroupNames[d.group]));
    }
    // monthU and monthA run across rows, adding only each checkpoint's own actual, so row n holds
    // the sum of the first n rows' actuals.
    addTo(monthU, r.actualU, salesFigure(QStringLiteral("実績")));
    addTo(monthA, r.actualA, profitFigure(QStringLiteral("実績")));
    r.monthU = monthU;
    r.monthA = monthA;
    // Plan ratios use the running month actual, while the year and last-year ratios use the fiscal
    // cumulative. rateA divides the day's profit by its sales and gives 0.0 when sales are 0.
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

// Produces the whole view from three reads: chart months, actuals, and one deal read shared by the
// rows and the charts.
ProgressSnapshot ProgressCalc::snapshot(const ProgressSelection& sel) {
  ProgressSnapshot s;
  s.selection = sel;
  // The chart's monthly rows span the fiscal year, so they carry this month's and this fiscal
  // year's targets as well: one read of T_PROGRESS serves both.
  ChartMonths months = readChartMonths(sel);
  const QList<DatedSum> actuals = readActuals(sel);
  s.totals = makeTotals(sel, targetsOf(sel, months), actuals);
  s.checkpoints = PNX_AZProgress_SetFriday(sel.month);
  // readDealsOfChartMonths returns the shown month's deals for the rows and also writes the
  // months' estimate sums into months, so makeCharts must run after it.
  s.rows = makeRows(s.checkpoints, s.totals, actuals, readDealsOfChartMonths(sel, months));
  makeCharts(sel, months, s.monthChart, s.sumChart);
  return s;
}

// Chooses an axis maximum and major unit. largest carries kCurrencyScale, while the outputs do
// not. Below the threshold a fixed axis is used, e.g. 3000 with steps of 500 for cumulative sales.
void PNX_ProgressAxis(qint64 largest, bool sales, bool cumulative, qint64& maximum, qint64& majorUnit) {
  const qint64 threshold = (cumulative ? (sales ? 3000 : 500) : (sales ? 1000 : 200)) * kCurrencyScale;
  if (largest < threshold) {
    maximum = cumulative ? (sales ? 3000 : 500) : (sales ? 1000 : 200);
    majorUnit = cumulative ? (sales ? 500 : 100) : (sales ? 250 : 50);
    return;
  }
  // Thousands of the largest value, a half to the even neighbour, plus one.
  const qint64 unit = 1000 * kCurrencyScale;
  qint64 n = largest / unit;
  const qint64 rest = largest % unit;
  // Rounds largest to whole thousands, half to even; the next line adds one.
  if (2 * rest > unit || (2 * rest == unit && n % 2 != 0)) ++n;
  ++n;
  // From the last digit to the second: 5 or more becomes 0 and carries, below 5 becomes 5.
  QList<int> digits;
  for (const QChar c : QString::number(n)) digits << c.digitValue();
  // Trace: 1234.6 thousand rounds to 1235, plus one is 1236. The 6 becomes 0 and carries, giving
  // 1240; the 4 then becomes 5 and the 2 becomes 5, giving 1550. The first digit is never
  // rewritten, and a carry into it can exceed 9 but is still written out whole, so 96 gives 100.
  for (int i = int(digits.size()) - 1; i >= 1; --i) {
    if (digits[i] >= 5) {
      digits[i] = 0;
      ++digits[i - 1];
    } else {
      digits[i] = 5;
    }
  }
  QString m;
  for (int d : digits) m += QString::number(d);
  maximum = m.toLongLong() * 1000;
  // In this branch the axis has five major steps; for 1550 that is a maximum of 1,550,000 with a
  // unit of 310,000.
  majorUnit = maximum / 5;
}

// Returns a zero-filled chart whose labels start at first. PNX_ProgressAxis gets 0, so the fixed
// small axis applies.
static ProgressChart emptyChart(const QDate& first, int months, bool sales, bool cumulative) {
  ProgressChart c;
  for (int i = 0; i < months; ++i) c.labels << first.addMonths(i).toString(QStringLiteral("yyyy/M"));
  for (auto& s : c.series) s = QList<qint64>(months, 0);
  PNX_ProgressAxis(0, sales, cumulative, c.axisMaximum, c.axisMajorUnit);
  return c;
}

// Nine months, from six before the checkpoint's month to two after, the same window makeCharts
// uses; a May 2024 checkpoint gives 2023/11 to 2024/7.
ProgressChart PNX_ProgressEmptyMonthChart(const QDate& firstCheckpoint, bool sales) {
  const QDate first(firstCheckpoint.year(), firstCheckpoint.month(), 1);
  return emptyChart(first.addMonths(-6), 9, sales, false);
}

// Twelve months, starting from January of the checkpoint's year.
ProgressChart PNX_ProgressEmptySumChart(const QDate& firstCheckpoint, bool sales) {
  return emptyChart(QDate(firstCheckpoint.year(), 1, 1), 12, sales, true);
}

// Works out the month span the chart reads must cover. It runs from the earlier of six months back
// and the fiscal year's start to the later of two months ahead and the fiscal year's twelfth
// month. For 202405 in a fiscal year of 202404 to 202503, that is 202311 to 202503, or from 202211
// when lastYearToo asks for the year-earlier values.
void ProgressCalc::chartRange(const QDate& month, QString& fromYM, QString& toYM, bool lastYearToo) const {
  QString fyFrom, fyTo;
  fiscalYear(month, fyFrom, fyTo);
  const QDate first(month.year(), month.month(), 1);
  const QDate fiscalFirst = QDate::fromString(fyFrom + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  const QDate from = qMin(first.addMonths(-6), fiscalFirst).addMonths(lastYearToo ? -12 : 0);
  const QDate to = qMax(first.addMonths(2), fiscalFirst.addMonths(11));
  fromYM = from.toString(QStringLiteral("yyyyMM"));
  toYM = to.toString(QStringLiteral("yyyyMM"));
}

// Sums actuals and targets per month over the chart span plus one year earlier, so the last-year
// series can find each shown month's month a year back.
ProgressCalc::Statement ProgressCalc::chartMonthsStatement(const ProgressSelection& sel) const {
  QString from, to;
  chartRange(sel.month, from, to, true);
  const StaffSet staff = PNX_ProgressStaffSet(sel.bmno, sel.tnno);
  Statement s;
  s.sql = QStringLiteral(
              "SELECT PG.YM, CAST(SUM(PG.J_URIAGE) AS VARCHAR(40)), CAST(SUM(PG.J_ARARI) AS VARCHAR(40)),"
              " CAST(SUM(PG.M_URIAGE) AS VARCHAR(40)), CAST(SUM(PG.M_ARARI) AS VARCHAR(40))"
              " FROM T_PROGRESS PG INNER JOIN (%1) BMTN ON PG.TNNO = BMTN.TNNO"
              " WHERE PG.YM BETWEEN ? AND ? GROUP BY PG.YM")
              .arg(staff.sql);
  s.params << staff.params << from << to;
  return s;
}

ProgressCalc::Statement ProgressCalc::chartDealsStatement(const ProgressSelection& sel) const {
  // The 前期 line takes last year's actuals only: the deals of the shown months suffice.
  QString from, to;
  chartRange(sel.month, from, to, false);
  const StaffSet staff = PNX_ProgressStaffSet(sel.bmno, sel.tnno);
  Statement s;
  // A deal of likelihood D to G counts in its delivery month, or without a delivery date in its
  // sales month, under its own staff member's month row (none without one).
  const QString body = QStringLiteral(
      " FROM M_AK AK INNER JOIN (%1) BMTN ON AK.TNNO = BMTN.TNNO"
      " INNER JOIN T_AKES AKES ON AKES.AKNO = AK.AKNO AND AKES.AKESSEQ = AK.AKESSEQ"
      " WHERE %2 AND AK.KAKUDO IN (1, 2, 3, 4, 5)")
                           .arg(staff.sql, PNX_LiveSql(u"AK"));
  // The inner join on T_PROGRESS here is what drops deals outside a month row. KAKUDO 255 is
  // absent from this list, so no separate lost group is filtered afterwards.
  s.sql = QStringLiteral(
              "SELECT D.YM, CAST(SUM(D.URIAGE) AS VARCHAR(40)), CAST(SUM(D.ARARI) AS VARCHAR(40)) FROM ("
              "SELECT AK.TNNO, LEFT(AK.DLYMD, 6) YM, AKES.URIAGE, AKES.ARARI%1"
              " AND AK.DLYMD BETWEEN ? AND ? AND AK.DLYMD <> '0'"
              " UNION ALL "
              "SELECT AK.TNNO, AK.URYM, AKES.URIAGE, AKES.ARARI%1"
              " AND AK.URYM BETWEEN ? AND ? AND (AK.DLYMD IS NULL OR AK.DLYMD = '0')"
              ") D INNER JOIN T_PROGRESS PG ON PG.TNNO = D.TNNO AND PG.YM = D.YM GROUP BY D.YM")
              .arg(body);
  // The delivery branch bounds DLYMD by from00 to to99, so every day of the edge months matches;
  // the second branch compares months directly.
  s.params << staff.params << from + QStringLiteral("00") << to + QStringLiteral("99") << staff.params << from << to;
  return s;
}

// Builds a month map keyed by YM as returned. Actual sums default to 0, but targets stay optional
// so targetsOf can tell no target from a zero target. PNX_ReadSums' result is unused because the
// lambda fills byMonth itself.
ProgressCalc::ChartMonths ProgressCalc::readChartMonths(const ProgressSelection& sel) {
  ChartMonths byMonth;
  const Statement st = chartMonthsStatement(sel);
  PNX_ReadSums(kTargetsRead, [&] {
    QSqlQuery q = m_db.execExact(st.sql, st.params);
    while (q.next()) {
      MonthSums& m = byMonth[q.value(0).toString()];
      m.ju = amountOf(q.value(1)).value_or(0);
      m.ja = amountOf(q.value(2)).value_or(0);
      m.mu = amountOf(q.value(3));
      m.ma = amountOf(q.value(4));
    }
    Db::checkFetch(q);
  });
  return byMonth;
}

// Rebuilds readTargets' four sums from the chart months instead of running a second read. The year
// totals sum the months inside the fiscal range, and the month targets are copied from the shown
// month's entry, absent when it has none.
ProgressCalc::Targets ProgressCalc::targetsOf(const ProgressSelection& sel, const ChartMonths& months) const {
  QString from, to;
  fiscalYear(sel.month, from, to);
  const QString ym = sel.month.toString(QStringLiteral("yyyyMM"));
  // As SUM does: the months without a target are left out, none at all gives none.
  const auto add = [](std::optional<qint64>& sum, const std::optional<qint64>& v, const QString& figure) {
    if (v) sum = PNX_SumAdd(sum.value_or(0), *v, figure);
  };
  Targets t;
  for (auto it = months.cbegin(); it != months.cend(); ++it) {
    if (it.key() < from || it.key() > to) continue;
    add(t.yearU, it->mu, salesFigure(QStringLiteral("年間計画")));
    add(t.yearA, it->ma, profitFigure(QStringLiteral("年間計画")));
    if (it.key() == ym) {
      t.monthU = it->mu;
      t.monthA = it->ma;
    }
  }
  return t;
}

// A month's estimate sum in whole thousand yen, the rest dropped.
static qint64 wholeThousands(qint64 amount) {
  // The count of thousands is multiplied back by kCurrencyScale so it sits beside the other
  // amounts. Text that toLongLong cannot read gives 0.
  return PNX_ToThousand(PNX_CurrencyText(amount), false).toLongLong() * kCurrencyScale;
}

// Chart-only path: reads the chart months, overwrites each returned month's estimate with that
// month's rounded deal sum, then builds both charts. Its deal read leaves out KAKUDO 255 in SQL.
void ProgressCalc::charts(const ProgressSelection& sel, ProgressChart& month, ProgressChart& sum) {
  ChartMonths byMonth = readChartMonths(sel);
  const Statement st = chartDealsStatement(sel);
  PNX_ReadSums(kDealsRead, [&] {
    QSqlQuery q = m_db.execExact(st.sql, st.params);
    while (q.next()) {
      MonthSums& m = byMonth[q.value(0).toString()];
      m.du = wholeThousands(amountOf(q.value(1)).value_or(0));
      m.da = wholeThousands(amountOf(q.value(2)).value_or(0));
    }
    Db::checkFetch(q);
  });
  makeCharts(sel, byMonth, month, sum);
}

// The shown month's parameter comes first because the outer IIF precedes the subquery in the text;
// then come staff, the day-key range and the month range. GROUP BY 1 groups on that first
// expression, so the shown month's rows stay per day while each other month merges into one key.
ProgressCalc::Statement ProgressCalc::dealsOfChartMonthsStatement(const ProgressSelection& sel) const {
  QString from, to;
  chartRange(sel.month, from, to, false);
  const StaffSet staff = PNX_ProgressStaffSet(sel.bmno, sel.tnno);
  Statement s;
  // The month's deals and the chart's in one read: the shown month's by date key as the month's
  // read keys them, the other months' by month; by likelihood group, and whether their staff
  // member has the month's row the charts count a deal under. The shown month lies inside the
  // chart months.
  s.sql = QStringLiteral(
              "SELECT IIF(LEFT(D.DAYKEY, 6) = ?, D.DAYKEY, LEFT(D.DAYKEY, 6)), D.GRP, D.CHARTED,"
              " CAST(SUM(D.URIAGE) AS VARCHAR(40)) U, CAST(SUM(D.ARARI) AS VARCHAR(40)) A FROM ("
              "SELECT IIF(AK.DLYMD IS NULL OR AK.DLYMD = '0', AK.URYM || '99', AK.DLYMD) DAYKEY,"
              " CASE WHEN AK.KAKUDO = 5 THEN 0 WHEN AK.KAKUDO = 255 THEN 2 ELSE 1 END GRP,"
              " IIF(EXISTS(SELECT 1 FROM T_PROGRESS PG WHERE PG.TNNO = AK.TNNO AND PG.YM ="
              " IIF(AK.DLYMD IS NULL OR AK.DLYMD = '0', AK.URYM, LEFT(AK.DLYMD, 6))), 1, 0) CHARTED,"
              " AKES.URIAGE, AKES.ARARI"
              " FROM M_AK AK INNER JOIN (%1) BMTN ON AK.TNNO = BMTN.TNNO"
              " INNER JOIN T_AKES AKES ON AKES.AKNO = AK.AKNO AND AKES.AKESSEQ = AK.AKESSEQ"
              " WHERE %2 AND AK.KAKUDO IN (1, 2, 3, 4, 5, 255)"
              " AND (AK.DLYMD BETWEEN ? AND ? OR (AK.URYM BETWEEN ? AND ? AND (AK.DLYMD IS NULL OR AK.DLYMD = '0')))"
              ") D GROUP BY 1, D.GRP, D.CHARTED")
              .arg(staff.sql, PNX_LiveSql(u"AK"));
  s.params << sel.month.toString(QStringLiteral("yyyyMM")) << staff.params << from + QStringLiteral("00")
           << to + QStringLiteral("99") << from << to;
  return s;
}

// Splits the combined read: rows of the shown month go back to makeRows as its deals, and charted
// rows of groups 0 and 1 are summed per month.
QList<ProgressCalc::DatedSum> ProgressCalc::readDealsOfChartMonths(const ProgressSelection& sel, ChartMonths& months) {
  const Statement s = dealsOfChartMonthsStatement(sel);
  QList<DatedSum> monthDeals;
  QHash<QString, std::pair<qint64, qint64>> charted;
  const QString ym = sel.month.toString(QStringLiteral("yyyyMM"));
  PNX_ReadSums(kDealsRead, [&] {
    QSqlQuery q = m_db.execExact(s.sql, s.params);
    while (q.next()) {
      const DatedSum d{q.value(0).toString().trimmed(), q.value(1).toInt(), amountOf(q.value(3)).value_or(0),
                       amountOf(q.value(4)).value_or(0)};
      if (d.key.startsWith(ym)) monthDeals << d;
      // The charts count the likelihoods D to G (groups 確定 and 見込) under a month row.
      if (q.value(2).toInt() == 1 && d.group != kDealLost) {
        // left(6) merges the shown month's day keys into one month, so each month is rounded to
        // thousands once, on its total.
        auto& sums = charted[d.key.left(6)];
        addTo(sums.first, d.u, QStringLiteral("売上(月別) 予想"));
        addTo(sums.second, d.a, QStringLiteral("粗利(月別) 予想"));
      }
    }
    Db::checkFetch(q);
  });
  // Only months with charted deals get du and da written; other entries keep what they held, and a
  // month missing from months is created.
  for (auto it = charted.cbegin(); it != charted.cend(); ++it) {
    MonthSums& m = months[it.key()];
    m.du = wholeThousands(it->first);
    m.da = wholeThousands(it->second);
  }
  return monthDeals;
}

// value picks a series for a month: 0 is the actual, 1 the deal estimate, 3 the target (absent
// counts as 0), and 2 the actual of the same month a year earlier. sel.sales chooses between sales
// and profit. A month missing from byMonth reads as a default MonthSums.
void ProgressCalc::makeCharts(const ProgressSelection& sel, const ChartMonths& byMonth, ProgressChart& month,
                              ProgressChart& sum) {
  const auto value = [&](const QDate& d, int series) -> qint64 {
    const MonthSums m = byMonth.value(d.toString(QStringLiteral("yyyyMM")));
    switch (series) {
      case 0: return sel.sales ? m.ju : m.ja;
      case 1: return sel.sales ? m.du : m.da;
      case 3: return (sel.sales ? m.mu : m.ma).value_or(0);
      default: {
        const MonthSums last = byMonth.value(d.addYears(-1).toString(QStringLiteral("yyyyMM")));
        return sel.sales ? last.ju : last.ja;
      }
    }
  };
  const QDate first(sel.month.year(), sel.month.month(), 1);
  month = ProgressChart();
  // Month chart: nine months starting six before the shown month, four series each; largest tracks
  // the biggest value for the axis.
  for (int i = 0; i < 9; ++i) {
    const QDate d = first.addMonths(i - 6);
    month.labels << d.toString(QStringLiteral("yyyy/MM"));
    for (int s = 0; s < 4; ++s) {
      const qint64 v = value(d, s);
      month.series[s] << v;
      month.largest = qMax(month.largest, v);
    }
  }
  PNX_ProgressAxis(month.largest, sel.sales, false, month.axisMaximum, month.axisMajorUnit);
  QString fyFrom, fyTo;
  fiscalYear(sel.month, fyFrom, fyTo);
  const QDate fiscalFirst = QDate::fromString(fyFrom + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  sum = ProgressChart();
  // Cumulative chart: twelve fiscal months from the fiscal start. Each series is a running total,
  // checked for overflow under its series caption.
  std::array<qint64, 4> running{};
  for (int i = 0; i < 12; ++i) {
    const QDate d = fiscalFirst.addMonths(i);
    sum.labels << d.toString(QStringLiteral("yyyy/MM"));
    for (int s = 0; s < 4; ++s) {
      addTo(running[s], value(d, s), (sel.sales ? QStringLiteral("売上(累計) ") : QStringLiteral("粗利(累計) ")) + kProgressSeriesNames[s]);
      sum.series[s] << running[s];
      sum.largest = qMax(sum.largest, running[s]);
    }
  }
  PNX_ProgressAxis(sum.largest, sel.sales, true, sum.axisMaximum, sum.axisMajorUnit);
}

// Header totals on their own path, using a separate targets read instead of the chart months.
ProgressTotals ProgressCalc::totals(const ProgressSelection& sel) {
  return makeTotals(sel, readTargets(sel), readActuals(sel));
}

// Rows on their own path, using readDeals' month-only deal read.
QList<ProgressRow> ProgressCalc::monthRows(const ProgressSelection& sel, const QList<QDate>& checkpoints,
                                           const ProgressTotals& totals) {
  return makeRows(checkpoints, totals, readActuals(sel), readDeals(sel));
}

// Lists the deals behind one grid cell: one group's deals keyed from the 1st of the checkpoint's
// month through the checkpoint, or through 'yyyymm99' at the month end. LEFT JOINs keep a deal
// whose name or estimate row is missing, leaving those fields empty or absent. Rows come ordered
// by AKNO.
QList<ProgressDeal> PNX_ProgressDeals(Db& db, const ProgressSelection& sel, ProgressDealGroup group,
                                      const QDate& checkpoint) {
  const QDate first(checkpoint.year(), checkpoint.month(), 1);
  const QDate monthEnd = first.addMonths(1).addDays(-1);
  const QString lower = ymdOf(first);
  const QString upper = checkpoint == monthEnd ? checkpoint.toString(QStringLiteral("yyyyMM")) + QStringLiteral("99")
                                               : ymdOf(checkpoint);
  const StaffSet staff = PNX_ProgressStaffSet(sel.bmno, sel.tnno);
  // The likelihood codes are the program's own list, not a value from outside.
  const QString codes = group == kDealFixed ? QStringLiteral("5")
                        : group == kDealLost ? QStringLiteral("255")
                                             : QStringLiteral("1, 2, 3, 4");
  // staff.params come before the two bounds because the staff subquery sits before the BETWEEN in
  // the text.
  QSqlQuery q = db.execExact(
      QStringLiteral("SELECT AK.AKNO, AK.AKNAME, TN.TNNAME, CS.CSNAME, AK.JCYM, AK.URYM, COALESCE(AK.KAKUDO, 0),"
                     " CAST(AKES.URIAGE AS VARCHAR(40)), CAST(AKES.ARARI AS VARCHAR(40))"
                     " FROM M_AK AK INNER JOIN (%1) BMTN ON AK.TNNO = BMTN.TNNO"
                     " LEFT JOIN M_TN TN ON TN.TNNO = AK.TNNO LEFT JOIN M_CS CS ON CS.CSNO = AK.CSNO"
                     " LEFT JOIN T_AKES AKES ON AKES.AKNO = AK.AKNO AND AKES.AKESSEQ = AK.AKESSEQ"
                     " WHERE %3 AND AK.KAKUDO IN (%2)"
                     " AND CASE WHEN COALESCE(AK.DLYMD, '0') = '0' THEN COALESCE(AK.URYM, '000000') || '99'"
                     " ELSE AK.DLYMD END BETWEEN ? AND ? ORDER BY AK.AKNO")
          .arg(staff.sql, codes, PNX_LiveSql(u"AK")),
      staff.params + QVariantList{lower, upper});
  QList<ProgressDeal> out;
  while (q.next()) {
    ProgressDeal d;
    d.akno = q.value(0).toInt();
    d.akname = q.value(1).toString();
    d.tnname = q.value(2).toString();
    d.csname = q.value(3).toString();
    d.jcym = q.value(4).toString();
    d.urym = q.value(5).toString();
    d.kakudo = q.value(6).toInt();
    d.uriage = amountOf(q.value(7));
    d.arari = amountOf(q.value(8));
    out << d;
  }
  Db::checkFetch(q);
  return out;
}
