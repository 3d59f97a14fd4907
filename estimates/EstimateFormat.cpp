/*
 * Turns estimate amounts, typed as text or held as four-decimal fixed point, into whole or
 * shortest decimal texts and rounds them, all in integer arithmetic, and makes a text fit for a
 * file name. The routines share no state.
 */
#include "estimates/EstimateFormat.h"

#include <QRegularExpression>

#include "core/Codes.h"

// Only the first fraction digit decides the rounding, so any number of decimals is exact: "-2.5"
// splits into sign "-", whole 2 and fraction "5", giving 3 and "-3". A result of 0 carries no
// sign.
QString mdlReport_ES_FormatAmount(const QString& text) {
  static const QRegularExpression kForm(QStringLiteral("^([+-]?)(\\d[\\d,]*|)(?:\\.(\\d*))?$"));
  const QRegularExpressionMatch m = kForm.match(text.trimmed());
  if (!m.hasMatch()) return {};
  QString whole = m.captured(2);
  whole.remove(u',');
  const QString fraction = m.captured(3);
  if (whole.isEmpty() && fraction.isEmpty()) return {};
  bool ok = true;
  qint64 yen = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
  // A whole part beyond 64 bits fails to parse; the largest one is refused too, since rounding up
  // could not add to it.
  if (!ok || yen == std::numeric_limits<qint64>::max()) return {};
  if (!fraction.isEmpty() && fraction.at(0).digitValue() >= 5) ++yen;
  if (m.captured(1) == QLatin1String("-") && yen != 0) return QStringLiteral("-") + QString::number(yen);
  return QString::number(yen);
}

QString mdlReport_ES_CleanFileName(const QString& text) {
  if (text.isEmpty()) return text;
  static const char16_t kReplaced[] = {u'*',      u'?',      u'\\',     u'/',      u'|',      u'<',      u'>',
                                       u':',      u';',      u'"',      u'[',      u']',      u' ',      u'\uFF0A',
                                       u'\uFF1F', u'\uFFE5', u'\uFF0F', u'\uFF5C', u'\uFF1C', u'\uFF1E', u'\uFF1A',
                                       u'\uFF1B', u'\u201C', u'\u201D', u'\u300C', u'\u300D', u'\u3000'};
  static_assert(std::size(kReplaced) == 27);
  QString out = text;
  for (char16_t c : kReplaced) out.replace(QChar(c), QLatin1Char('-'));
  return out;
}

qint64 mdlReport_ES_Round(qint64 value, int digits, int mode) {
  // The value carries four decimals; rounding to four or more changes nothing.
  if (digits >= 4) return value;
  // Below -14 the unit would pass 10^18 and no longer fit 64 bits.
  if (digits < -14) return 0;
  qint64 unit = 1;
  for (int i = digits; i < 4; ++i) unit *= 10;
  // Division truncates toward zero, so other modes need no step: 10050 (1.005) to 2 digits gives
  // unit 100, q 100 and r 50, and mode 0 lifts q to 101, that is 10100 (1.01).
  qint64 q = value / unit;
  const qint64 r = value % unit;
  const qint64 sign = value < 0 ? -1 : 1;
  if (mode == 0) {
    if ((r < 0 ? -r : r) * 2 >= unit) q += sign;
  } else if (mode == 1) {
    if (r != 0) q += sign;
  }
  return q * unit;
}

QString PNX_CurrencyDecimalText(qint64 value) {
  const bool negative = value < 0;
  // Negating as unsigned gives even the lowest qint64 a magnitude; -2500 gives fraction "2500",
  // trimmed to "-0.25".
  const quint64 a = negative ? quint64(0) - quint64(value) : quint64(value);
  QString out = QString::number(a / quint64(kCurrencyScale));
  QString fraction = QString::number(a % quint64(kCurrencyScale)).rightJustified(4, u'0');
  while (fraction.endsWith(u'0')) fraction.chop(1);
  if (!fraction.isEmpty()) out += u'.' + fraction;
  return negative ? QStringLiteral("-") + out : out;
}
