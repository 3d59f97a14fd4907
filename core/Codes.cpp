/*
 * Maps stored codes to the texts shown for them through fixed tables, and converts money between
 * text, database values and a 64-bit count of ten-thousandths of a yen. Parsing tries a
 * hand-written reader of the plain form first and falls back to a regular expression; formatting
 * divides by kCurrencyScale with one of two rounding helpers and inserts separators. The
 * fiscal-year range is derived from a YYYY/MM text and the first month.
 */
#include "core/Codes.h"

#include <QLocale>
#include <QStringList>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

struct Likelihood {
  int code;
  const char* text;
};
// List order, not code order: 0 "-" first, then 5 down to 1, then 255.
const Likelihood kLikelihoods[] = {{0, "-"}, {5, "G"}, {4, "A"}, {3, "B"}, {2, "C"}, {1, "D"}, {255, "NG"}};
// Both tables are indexed by the rank code, 0 being "-" with no note.
const char* const kRanks[] = {"-", "A", "B", "C", "D"};
const char* const kRankNotes[] = {"", "(重要)", "(優良)", "(通常)", "(休眠)"};

// Integer division rounding a half to even.
qint64 divRoundHalfEven(qint64 value, qint64 divisor) {
  // Assumes a positive divisor. With 10000: 25000 gives 2 (a half, q even), 35000 gives 4 (q odd),
  // -25000 gives -2.
  qint64 q = value / divisor;
  const qint64 r = value % divisor;
  const qint64 twice = 2 * (r < 0 ? -r : r);
  if (twice > divisor || (twice == divisor && (q % 2 != 0))) q += value < 0 ? -1 : 1;
  return q;
}

// Integer division rounding a half away from zero.
qint64 divRoundHalfUp(qint64 value, qint64 divisor) {
  // With 10000: 25000 gives 3 and -25000 gives -3; 24999 gives 2.
  const qint64 r = value % divisor;
  qint64 q = value / divisor;
  if (2 * (r < 0 ? -r : r) >= divisor) q += value < 0 ? -1 : 1;
  return q;
}

// The plain form a decimal column gives as text ("-1234.5000": a sign, digits, at most four
// decimals), read without the pattern, which costs more than the rest of a list row does.
// False for any other form, which the pattern then reads.
bool plainAmount(QStringView t, qint64& value) {
  // 14 digits times kCurrencyScale stay below 10^18, well inside qint64.
  constexpr int kMaxWholeDigits = 14;  // stays inside the fixed-point range
  const auto digit = [](QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1; };
  qsizetype i = 0;
  // Only a leading '-' is taken; '+', blanks or commas return false and go to the pattern.
  const bool negative = !t.isEmpty() && t.front() == u'-';
  if (negative) ++i;
  qint64 yen = 0;
  int wholeDigits = 0;
  for (; i < t.size() && digit(t[i]) >= 0; ++i) {
    if (++wholeDigits > kMaxWholeDigits) return false;
    yen = yen * 10 + digit(t[i]);
  }
  // A text like ".5" has no whole digit and is left to the pattern.
  if (wholeDigits == 0) return false;
  qint64 fraction = 0;
  int fractionDigits = 0;
  if (i < t.size() && t[i] == u'.') {
    for (++i; i < t.size() && digit(t[i]) >= 0; ++i) {
      if (++fractionDigits > 4) return false;
      fraction = fraction * 10 + digit(t[i]);
    }
  }
  if (i != t.size()) return false;
  // The fraction is padded to four places: "12.5" gives 5000, so units = 12 * 10000 + 5000 =
  // 125000.
  for (int d = fractionDigits; d < 4; ++d) fraction *= 10;
  const qint64 units = yen * kCurrencyScale + fraction;
  value = negative ? -units : units;
  return true;
}

QString groupThousands(qint64 whole) {
  const bool negative = whole < 0;
  QString digits = QString::number(negative ? -whole : whole);
  // Separators go in from the right: "1234567" becomes "1234,567", then "1,234,567".
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
  return negative ? u'-' + digits : digits;
}

}  // namespace

QString PNX_CSRankNote(int code) {
  return code >= 1 && code <= 4 ? QString::fromUtf8(kRankNotes[code]) : QString();
}

QString PNX_CSRankText(const QString& code) {
  bool ok = false;
  // The code is read as a number, so "2.0" or " 3 " work; "3.5" rounds to 4 ("D"), "0.4" to 0
  // ("-").
  const double value = code.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return QStringLiteral("-");
  const double whole = std::nearbyint(value);  // a half goes to the even neighbour
  if (whole >= 1 && whole <= 4) return QString::fromUtf8(kRanks[int(whole)]);
  return QStringLiteral("-");
}

QString PNX_CSRankList() {
  QStringList texts;
  // Gives "-", "A", "B", "C", "D" joined by TAB.
  for (const char* r : kRanks) texts.append(QString::fromLatin1(r));
  return texts.join(u'\t');
}

int PNX_CSRankCode(const QString& text) {
  // An exact, untrimmed match; "-" and any other text give 0.
  for (int code = 1; code <= 4; ++code)
    if (text == QLatin1String(kRanks[code])) return code;
  return 0;
}

QString PNX_AKRankList() {
  QStringList texts;
  for (const Likelihood& l : kLikelihoods) texts.append(QString::fromLatin1(l.text));
  return texts.join(u'\t');
}

QString PNX_AKRankText(const QString& code) {
  // The codes' digits are compared without a text made for each (a list asks for every row).
  for (const Likelihood& l : kLikelihoods) {
    char digits[8];
    const char* end = std::to_chars(digits, digits + sizeof digits, l.code).ptr;
    // Code 0 is never matched, so "0" ends at the "-" fallback like any unknown text; " 5" or "05"
    // also give "-".
    if (l.code != 0 && code == QLatin1String(digits, int(end - digits))) return QString::fromLatin1(l.text);
  }
  return QStringLiteral("-");
}

int PNX_AKRankCode(const QString& text) {
  for (const Likelihood& l : kLikelihoods)
    if (l.code != 0 && text == QLatin1String(l.text)) return l.code;
  return 0;
}

QString PNX_DRKindText(int kind) {
  static const char* const kTexts[kDRKindCount] = {"訪問", "社内", "移動", "休暇"};
  return kind >= 1 && kind <= kDRKindCount ? QString::fromUtf8(kTexts[kind - 1]) : QString();
}

QString PNX_DRStatusText(int status) {
  static const char* const kTexts[kDRStatusCount] = {"予定", "実績", "取消"};
  return status >= 1 && status <= kDRStatusCount ? QString::fromUtf8(kTexts[status - 1]) : QString();
}

QString PNX_CSVTableTitle(CSVTableKind kind) {
  static const char* const kTitles[] = {"顧客", "案件",   "顧客担当",     "担当者", "事業所",
                                        "部門", "分類カテゴリ", "分類", "休日",   "郵便番号簿"};
  const int i = int(kind) - 1;
  // Ten titles for kinds 1 to 10; KENALL is index 9.
  return i >= 0 && i < 10 ? QString::fromUtf8(kTitles[i]) : QString();
}

bool PNX_ParseCurrency(const QString& text, qint64& value) {
  if (plainAmount(text, value)) return true;
  static const QRegularExpression kForm(QStringLiteral("^([+-]?)(\\d[\\d,]*|)(?:\\.(\\d*))?$"));
  const QRegularExpressionMatch m = kForm.match(text.trimmed());
  if (!m.hasMatch()) return false;
  QString whole = m.captured(2);
  whole.remove(u',');
  const QString fraction = m.captured(3);
  // A bare sign or "." has no digits and is refused.
  if (whole.isEmpty() && fraction.isEmpty()) return false;
  // Whole yen and the first four decimals, then the rest decides the rounding.
  constexpr qint64 kMaxWhole = std::numeric_limits<qint64>::max() / kCurrencyScale - 1;
  bool ok = true;
  const qint64 yen = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
  if (!ok || yen > kMaxWhole) return false;
  // "12.34567": first4 is "3456", units 123456, rest "7" rounds up to 123457. "0.00005" stays 0
  // (even) and "0.00015" becomes 2.
  const QString first4 = (fraction.left(4) + QStringLiteral("0000")).left(4);
  qint64 units = yen * kCurrencyScale + first4.toLongLong();
  const QString rest = fraction.mid(4);
  if (!rest.isEmpty()) {
    const int firstRest = rest.at(0).digitValue();
    const bool moreAfter = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (firstRest > 5 || (firstRest == 5 && (moreAfter || units % 2 != 0))) ++units;
  }
  // The sign is applied after rounding, so the rounding is the same for both signs.
  value = m.captured(1) == QLatin1String("-") ? -units : units;
  return true;
}

bool PNX_DbCurrency(const QVariant& v, qint64& value) {
  if (!v.isValid() || v.isNull()) return false;
  const int type = v.typeId();
  // Non-floating values are read as text first; a double skips straight to scaling, and a text the
  // pattern refuses, such as "1e+06", is read as a number below.
  if (type != QMetaType::Double && type != QMetaType::Float && PNX_ParseCurrency(v.toString(), value)) return true;
  bool ok = type == QMetaType::Double || type == QMetaType::Float;
  // The C locale reads "1e+06" whatever the user's locale; scaled it is 1e10 units.
  const double d = (ok ? v.toDouble() : QLocale::c().toDouble(v.toString().trimmed(), &ok)) * kCurrencyScale;
  // 9.2e18 stays under the qint64 maximum of about 9.22e18, so the cast cannot overflow.
  if (!ok || !std::isfinite(d) || std::fabs(d) >= 9.2e18) return false;
  value = qint64(std::nearbyint(d));
  return true;
}

qint64 PNX_CCurSafe(const QVariant& v) {
  qint64 value = 0;
  // Zero and a non-number both give 0; a caller needing the difference uses PNX_DbCurrency.
  return PNX_DbCurrency(v, value) ? value : 0;
}

QString PNX_FormatAmount(const QString& s) {
  qint64 value = 0;
  if (!PNX_ParseCurrency(s, value)) return {};
  // "1234.5" is 12345000 units; rounding half up gives 1235, shown as "1,235".
  return groupThousands(divRoundHalfUp(value, kCurrencyScale));
}

QString PNX_ToThousand(const QString& s, bool bFormat) {
  qint64 value = 0;
  if (!PNX_ParseCurrency(s, value)) return QStringLiteral("0");
  // "1499500" gives 1499 after the division towards zero; "2500.5" rounds to 2500 (half to even)
  // and gives 2. The result text is then parsed again by PNX_FormatAmount.
  const QString result = QString::number(divRoundHalfEven(value, kCurrencyScale) / 1000);
  return bFormat ? PNX_FormatAmount(result) : result;
}

bool PNX_GetYearRange(const QString& ym, int accountMonth, QString& fromYM, QString& toYM) {
  fromYM.clear();
  toYM.clear();
  static const QRegularExpression kMonth(QStringLiteral("^\\s*(\\d{4})/(\\d{1,2})\\s*$"));
  const QRegularExpressionMatch m = kMonth.match(ym);
  if (!m.hasMatch() || accountMonth < 1 || accountMonth > 12) return false;
  int year = m.captured(1).toInt();
  const int month = m.captured(2).toInt();
  if (month < 1 || month > 12) return false;
  // A month before accountMonth belongs to the fiscal year begun the calendar year before: for
  // accountMonth 4 and ym Y/03 the range is (Y-1)04 to Y03; for accountMonth 1 it is Y01 to Y12.
  if (month < accountMonth) --year;
  fromYM = QString::number(year * 100 + accountMonth);
  toYM = QString::number(accountMonth == 1 ? year * 100 + 12 : (year + 1) * 100 + accountMonth - 1);
  return true;
}
