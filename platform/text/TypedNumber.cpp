/*
 * Reads and writes typed numbers as 64-bit counts of ten-thousandths. Text is made half-width,
 * matched against one form (sign, digits, point, decimals), then checked for places and range.
 * Values are written back as decimal text, or as a Japanese refusal sentence, with the same
 * NumberRule and kNumberScale, so a rule's limits are read and shown in the same units.
 */
#include "platform/text/TypedNumber.h"

#include <QRegularExpression>

QString PNX_HalfWidthNumber(const QString& typed) {
  QString t = typed;
  for (QChar& c : t) {
    const char16_t u = c.unicode();
    if (u >= u'０' && u <= u'９')
      c = QChar(u'0' + (u - u'０'));
    else if (u == u'＋')
      c = u'+';
    else if (u == u'－' || u == u'−')
      c = u'-';
    else if (u == u'．')
      c = u'.';
    else if (u == u'，')
      c = u',';
    else if (u == u'　')
      c = u' ';
  }
  return t;
}

void PNX_DropBlanksAround(QString& input, int& pos) {
  qsizetype first = 0;
  while (first < input.size() && input.at(first).isSpace()) ++first;
  qsizetype end = input.size();
  while (end > first && input.at(end - 1).isSpace()) --end;
  input = input.mid(first, end - first);
  // The cursor moves left by the blanks dropped at the front and is clamped into the new text:
  // with "  12 " and pos 3, two blanks go and pos becomes 1.
  pos = int(qBound(qsizetype(0), pos - first, input.size()));
}

TypedNumber PNX_ReadNumber(const QString& typed, const NumberRule& rule) {
  TypedNumber n;
  const QString t = PNX_HalfWidthNumber(typed).trimmed();
  if (t.isEmpty()) return n;
  n.empty = false;
  static const QRegularExpression kForm(QStringLiteral("^([+-]?)([0-9][0-9,]*)?(?:\\.([0-9]*))?$"));
  const QRegularExpressionMatch m = kForm.match(t);
  // A lone sign or point ("-", ".") matches the form with neither part captured, so it is refused
  // as no number instead of being read as zero.
  if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
    n.fault = NumberFault::NoNumber;
    return n;
  }
  QString whole = m.captured(2);
  whole.remove(u',');
  while (whole.startsWith(u'0')) whole.remove(0, 1);
  QString fraction = m.captured(3);
  while (fraction.endsWith(u'0')) fraction.chop(1);
  // Places are counted after trailing zeros are chopped, against the rule's places clamped to
  // 0..4.
  if (fraction.size() > qBound(0, rule.places, kNumberMaxPlaces)) {
    n.fault = NumberFault::Places;
    return n;
  }
  // Eighteen digits are far beyond every range and still fit the arithmetic below.
  if (whole.size() > 18) {
    n.fault = NumberFault::Range;
    return n;
  }
  // The fraction is padded to four digits: "1.5" gives 1 * 10000 + 5000 = 15000. __int128 keeps an
  // 18-digit whole part times 10000 from overflowing before the range check.
  const __int128 units = __int128(whole.isEmpty() ? 0 : whole.toLongLong()) * kNumberScale +
                         (fraction + QStringLiteral("0000")).left(kNumberMaxPlaces).toLongLong();
  const __int128 value = m.captured(1) == QLatin1String("-") ? -units : units;
  if (value < rule.lowest || value > rule.highest) {
    n.fault = NumberFault::Range;
    return n;
  }
  n.value = qint64(value);
  return n;
}

QString PNX_NumberText(qint64 value, bool separators) {
  // The magnitude is negated in unsigned arithmetic, so the lowest qint64 needs no signed
  // negation.
  const quint64 a = value < 0 ? quint64(0) - quint64(value) : quint64(value);
  QString whole = QString::number(a / kNumberScale);
  if (separators)
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, u',');
  QString fraction = QStringLiteral("%1").arg(a % kNumberScale, kNumberMaxPlaces, 10, QLatin1Char('0'));
  while (fraction.endsWith(u'0')) fraction.chop(1);
  return (value < 0 ? QStringLiteral("-") : QString()) + whole + (fraction.isEmpty() ? QString() : u'.' + fraction);
}

QString PNX_NumberRangeText(const NumberRule& rule) {
  return PNX_NumberText(rule.lowest, true) + u'～' + PNX_NumberText(rule.highest, true);
}

QString PNX_NumberRefusal(const QString& field, NumberFault fault, const NumberRule& rule) {
  QString what;
  switch (fault) {
    case NumberFault::None:
      return {};
    case NumberFault::NoNumber:
      what = QStringLiteral("数値を入力してください。");
      break;
    case NumberFault::Places:
      what = rule.places <= 0 ? QStringLiteral("整数を入力してください。")
                              : QStringLiteral("小数点以下%1桁までの数値を入力してください。").arg(rule.places);
      break;
    case NumberFault::Range:
      what = PNX_NumberRangeText(rule) + QStringLiteral("の範囲の数値を入力してください。");
      break;
  }
  return field.isEmpty() ? what : field + QStringLiteral("には") + what;
}
