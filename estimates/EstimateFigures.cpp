#include "estimates/EstimateFigures.h"

#include "core/Codes.h"

#include <limits>
#include <utility>

namespace {

using Wide = __int128;

// Products and quotients are carried at eight decimals before they come back to four.
constexpr Wide kScale = kCurrencyScale;
constexpr Wide kWideScale = kScale * kScale;

// n / d with a half rounded away from zero; d > 0.
Wide divHalfAway(Wide n, Wide d) {
  const bool negative = n < 0;
  const Wide a = negative ? -n : n;
  const Wide q = (2 * a + d) / (2 * d);
  return negative ? -q : q;
}

// A value of eight decimals rounded to `digits` decimals (0-8), a half away from zero.
Wide roundWide(Wide v, int digits) {
  Wide step = 1;
  for (int i = digits; i < 8; ++i) step *= 10;
  return divHalfAway(v, step) * step;
}

bool isWhole(Wide v) { return v % kWideScale == 0; }

// Eight decimals back to four. A figure beyond 64 bits, which the sheet refuses to type (a
// document stored before it did may hold one), stops at the nearest end instead of wrapping.
qint64 clamped(Wide v) {
  const Wide lowest = std::numeric_limits<qint64>::min(), highest = std::numeric_limits<qint64>::max();
  return qint64(v < lowest ? lowest : v > highest ? highest : v);
}
qint64 narrow(Wide v) { return clamped(divHalfAway(v, kScale)); }

// A line's figures exactly, at eight decimals.
struct WideLine {
  Wide amount = 0, costTotal = 0, grossProfit = 0, standardTotal = 0;
  bool costs = false;  // the cost columns have values (a positive amount and cost)
};

WideLine wideLine(const EstimateLineInput& in, int smallNumber) {
  WideLine w;
  if (in.comment) return w;
  const Wide q = in.quantity, p = in.unitPrice;
  Wide a = in.amount ? Wide(*in.amount) * kScale : q * p;  // eight decimals, exact
  if (!in.amount && smallNumber >= 1 && !isWhole(a)) {
    for (int digits = qMin(smallNumber - 1, 8); digits >= 0 && !isWhole(a); --digits) a = roundWide(a, digits);
  }
  w.amount = a;
  if (in.standardPrice > 0) w.standardTotal = q * Wide(in.standardPrice);
  if (a > 0 && in.cost > 0) {
    w.costs = true;
    w.costTotal = q * Wide(in.cost);
    w.grossProfit = a - w.costTotal;
  }
  return w;
}

// n / d with a half rounded away from zero, d of either sign; 0 when d is 0.
qint64 quotient(Wide n, Wide d) {
  if (d == 0) return 0;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  return qint64(divHalfAway(n, d));
}

// a / c × 100 at four decimals; 0 when c is 0.
qint64 percentOf(qint64 a, qint64 c) { return quotient(Wide(a) * 100 * kScale, c); }

QString groupThousands(qint64 whole) {
  const bool negative = whole < 0;
  QString digits = QString::number(negative ? -whole : whole);
  for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
  return negative ? u'-' + digits : digits;
}

qint64 wholeYen(qint64 value) { return qint64(divHalfAway(value, kScale)); }

}  // namespace

EstimateLineFigures PNX_EstimateLine(const EstimateLineInput& in, int smallNumber) {
  EstimateLineFigures f;
  if (in.comment) return f;
  const WideLine w = wideLine(in, smallNumber);
  f.amount = narrow(w.amount);
  if (in.standardPrice > 0) {
    f.costRate = percentOf(in.cost, in.standardPrice);
    f.salesRate = percentOf(in.unitPrice, in.standardPrice);
    f.standardTotal = narrow(w.standardTotal);
  }
  if (w.costs) {
    f.costTotal = narrow(w.costTotal);
    f.grossProfit = narrow(w.grossProfit);
    // From the exact eight-decimal figures: gp / a × 100 at four decimals.
    f.grossRate = clamped(divHalfAway(w.grossProfit * 100 * kScale, w.amount));
  }
  return f;
}

EstimateTotals PNX_EstimateTotals(const QList<EstimateLineFigures>& lines) {
  EstimateTotals t;
  t.any = !lines.isEmpty();
  Wide amount = 0, costTotal = 0, grossProfit = 0, standardTotal = 0;
  for (const EstimateLineFigures& l : lines) {
    amount += l.amount;
    costTotal += l.costTotal;
    grossProfit += l.grossProfit;
    standardTotal += l.standardTotal;
  }
  t.amount = clamped(amount);
  t.costTotal = clamped(costTotal);
  t.grossProfit = clamped(grossProfit);
  t.standardTotal = clamped(standardTotal);
  if (t.costTotal > 0 && t.amount != 0) t.rateHundredths = PNX_EstimateRowRate(t.amount, t.grossProfit);
  return t;
}

EstimateOverflow PNX_EstimateOverflow(const QList<EstimateLineInput>& lines, int smallNumber) {
  using F = EstimateFigure;
  // In yen at eight decimals: a line's amount, cost and gross profit (T_AKESBR.MONEY and the
  // sheet's columns), its standard total, and the totals that become an estimate row's amounts.
  const Wide lineLimit = Wide(kEstimateLineLimit) * kWideScale;
  const Wide standardLimit = Wide(kEstimateStandardLimit) * kWideScale;
  const Wide rowLimit = Wide(kEstimateRowAmountRule.highest) * kScale;
  const auto beyond = [](Wide v, Wide limit) { return v > limit || v < -limit; };
  Wide amount = 0, costTotal = 0, grossProfit = 0, standardTotal = 0;
  for (const EstimateLineInput& in : lines) {
    const WideLine w = wideLine(in, smallNumber);
    if (beyond(w.amount, lineLimit)) return {F::Amount, false};
    if (beyond(w.costTotal, lineLimit)) return {F::CostTotal, false};
    if (beyond(w.grossProfit, lineLimit)) return {F::GrossProfit, false};
    if (beyond(w.standardTotal, standardLimit)) return {F::StandardTotal, false};
    amount += w.amount;
    costTotal += w.costTotal;
    grossProfit += w.grossProfit;
    standardTotal += w.standardTotal;
  }
  if (beyond(amount, rowLimit)) return {F::Amount, true};
  if (beyond(costTotal, rowLimit)) return {F::CostTotal, true};
  if (beyond(grossProfit, rowLimit)) return {F::GrossProfit, true};
  if (beyond(standardTotal, standardLimit)) return {F::StandardTotal, true};
  return {};
}

QString PNX_EstimateOverflowRefusal(const QString& field, const EstimateOverflow& overflow) {
  static const char* const kLineNames[] = {"金額", "原価合計", "粗利合計", "標準合計"};
  static const char* const kTotalNames[] = {"金額総合計", "原価総合計", "粗利総合計", "標準合計の合計"};
  if (overflow.figure == EstimateFigure::None) return {};
  const int i = int(overflow.figure) - 1;
  const qint64 limit = overflow.figure == EstimateFigure::StandardTotal ? kEstimateStandardLimit : kEstimateLineLimit;
  return QStringLiteral("%1には、%2が%3に収まる数値を入力してください。")
      .arg(field, QString::fromUtf8(overflow.total ? kTotalNames[i] : kLineNames[i]),
           PNX_NumberRangeText(NumberRule::whole(-limit, limit)));
}

QString PNX_EstimateRowAmountsRefusal(qint64 uriage, qint64 arari) {
  for (const auto& [field, value] : {std::pair{"売上額", uriage}, {"粗利額", arari}}) {
    const TypedNumber n = PNX_ReadNumber(PNX_NumberText(value), kEstimateRowAmountRule);
    if (n.ok()) continue;
    return QStringLiteral("%1（%2）は%3の範囲にありません。")
        .arg(QString::fromUtf8(field), PNX_NumberText(value, true), PNX_NumberRangeText(kEstimateRowAmountRule));
  }
  return {};
}

qint64 PNX_EstimateRowRate(qint64 uriage, qint64 arari) { return quotient(Wide(arari) * 10000, uriage); }

QString PNX_EstimateRateText(qint64 hundredths) {
  const qint64 a = hundredths < 0 ? -hundredths : hundredths;
  return (hundredths < 0 ? QStringLiteral("-") : QString()) + groupThousands(a / 100) + u'.' +
         QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString EstimateTotals::amountText() const { return any ? groupThousands(wholeYen(amount)) : QString(); }
QString EstimateTotals::costText() const { return any ? groupThousands(wholeYen(costTotal)) : QString(); }
QString EstimateTotals::grossText() const { return any ? groupThousands(wholeYen(grossProfit)) : QString(); }
QString EstimateTotals::standardText() const { return any ? groupThousands(wholeYen(standardTotal)) : QString(); }

QString EstimateTotals::rateText() const { return any ? PNX_EstimateRateText(rateHundredths) : QString(); }

std::optional<qint64> PNX_EstimateTax(const QString& totalText, qint64 taxRate) {
  qint64 total = 0;
  if (!PNX_ParseCurrency(totalText, total)) return std::nullopt;
  // Toward zero, as the tax is cut to whole yen.
  return qint64(Wide(total) * taxRate / kWideScale) * kCurrencyScale;
}

std::optional<qint64> PNX_EstimateLeaseFee(const QString& totalText, const QString& leaseRateText) {
  qint64 total = 0, rate = 0;
  if (!PNX_ParseCurrency(totalText, total) || !PNX_ParseCurrency(leaseRateText, rate)) return std::nullopt;
  // x / 100 + 0.9 cut toward zero, in hundreds of yen; x = total × rate / 100 at eight decimals.
  const Wide x = Wide(total) * rate / 100;
  const Wide hundreds = (x + Wide(9) * kWideScale / 10 * 100) / (kWideScale * 100);
  // A stored rate far beyond what the box takes gives no fee rather than a wrapped one.
  const Wide fee = hundreds * 100 * kScale;
  if (fee != clamped(fee)) return std::nullopt;
  return qint64(fee);
}

QString PNX_EstimateYen(qint64 value) { return groupThousands(wholeYen(value)); }

int PNX_EstimateSmallNumber(const QString& setting) {
  bool ok = false;
  const int n = setting.trimmed().toInt(&ok);
  return ok && n >= 0 && n <= 4 ? n : 0;
}

qint64 PNX_EstimateValue(const QString& text) {
  qint64 v = 0;
  return PNX_ParseCurrency(text, v) ? v : 0;
}
