#include "estimates/EstimateFigures.h"

#include "core/Codes.h"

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

// Eight decimals back to four.
qint64 narrow(Wide v) { return qint64(divHalfAway(v, kScale)); }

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
  const Wide q = in.quantity, p = in.unitPrice, s = in.standardPrice, c = in.cost;
  Wide a = q * p;  // eight decimals, exact
  if (smallNumber >= 1 && !isWhole(a)) {
    for (int digits = qMin(smallNumber - 1, 8); digits >= 0 && !isWhole(a); --digits) a = roundWide(a, digits);
  }
  f.amount = narrow(a);
  if (in.standardPrice > 0) {
    f.costRate = percentOf(in.cost, in.standardPrice);
    f.salesRate = percentOf(in.unitPrice, in.standardPrice);
    f.standardTotal = narrow(q * s);
  }
  if (a > 0 && in.cost > 0) {
    const Wide ct = q * c;
    const Wide gp = a - ct;
    f.costTotal = narrow(ct);
    f.grossProfit = narrow(gp);
    // From the exact eight-decimal figures: gp / a × 100 at four decimals.
    f.grossRate = qint64(divHalfAway(gp * 100 * kScale, a));
  }
  return f;
}

EstimateTotals PNX_EstimateTotals(const QList<EstimateLineFigures>& lines) {
  EstimateTotals t;
  t.any = !lines.isEmpty();
  for (const EstimateLineFigures& l : lines) {
    t.amount += l.amount;
    t.costTotal += l.costTotal;
    t.grossProfit += l.grossProfit;
    t.standardTotal += l.standardTotal;
  }
  if (t.costTotal > 0 && t.amount != 0) t.rateHundredths = PNX_EstimateRowRate(t.amount, t.grossProfit);
  return t;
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
  return qint64(hundreds * 100) * kCurrencyScale;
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
