/*
 * Converts between the stored digit forms of dates, months and times and their shown forms, and
 * checks typed keys for numeric fields. The stored-to-shown conversions check their digits with
 * QDate or fixed ranges and give an empty text for anything else. The shown-to-stored time
 * conversion first makes a typed text half-width, then accepts it only if the regex helpers read
 * it as a time or a date with a time, and builds two digits from each part between colons.
 */
#include "core/DateInput.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include "platform/text/TypedNumber.h"

namespace {

bool readsAsTime(const QString& s) {
  static const QRegularExpression kTime(QStringLiteral("^\\s*([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?\\s*$"));
  const QRegularExpressionMatch m = kTime.match(s);
  if (!m.hasMatch()) return false;
  const int h = m.captured(1).toInt(), min = m.captured(2).toInt();
  const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  // Each part may have one or two digits, so "9:5" reads as a time, while "24:00" and "9:60" do
  // not.
  return h < 24 && min < 60 && sec < 60;
}

bool readsAsDate(const QString& s) {
  static const QRegularExpression kDate(
      QStringLiteral("^\\s*([0-9]{4})[/-]([0-9]{1,2})[/-]([0-9]{1,2})(?:\\s+(\\S+))?\\s*$"));
  const QRegularExpressionMatch m = kDate.match(s);
  if (!m.hasMatch()) return false;
  // The pattern alone lets through days such as 2023/02/30, which QDate refuses.
  if (!QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid()) return false;
  return m.captured(4).isEmpty() || readsAsTime(m.captured(4));
}

}  // namespace

bool PNX_AllDigits(const QString& s) {
  for (const QChar c : s)
    if (c < u'0' || c > u'9') return false;
  // The loop passes an empty text, so emptiness is ruled out here.
  return !s.isEmpty();
}

QString PNX_YMDStringToDateString(const QString& s) {
  if (s.size() != 8 || !PNX_AllDigits(s)) return {};
  const QDate d(s.left(4).toInt(), s.mid(4, 2).toInt(), s.right(2).toInt());
  return d.isValid() ? s.left(4) + u'/' + s.mid(4, 2) + u'/' + s.right(2) : QString();
}

QString PNX_YMStringToYMDString(const QString& s, bool bYMOnly) {
  if (s.size() != 6 || !PNX_AllDigits(s)) return {};
  // Only the month is checked, against day 1: "202413" gives an empty text.
  if (!QDate(s.left(4).toInt(), s.right(2).toInt(), 1).isValid()) return {};
  const QString ym = s.left(4) + u'/' + s.right(2);
  return bYMOnly ? ym : ym + QStringLiteral("/01");
}

QString PNX_HMStringToTimeString(const QString& s) {
  if (s.size() != 4 || !PNX_AllDigits(s)) return {};
  // Read digit by digit: the calendars turn every entry's two times on each fill.
  const auto digit = [&s](int i) { return s.at(i).unicode() - u'0'; };
  const int h = 10 * digit(0) + digit(1), m = 10 * digit(2) + digit(3);
  if (h >= 24 || m >= 60) return {};
  const QChar hhmm[] = {s.at(0), s.at(1), u':', s.at(2), s.at(3)};
  return QString(hhmm, 5);
}

QString PNX_TimeStringToHMString(const QString& typed, bool bRound10) {
  // A typed time is a typed number: full-width digits and colon read as half-width
  // ("０９：３７" is 0937), in a box and wherever a time is read.
  QString s = PNX_HalfWidthNumber(typed);
  s.replace(u'：', u':');
  QString result;
  if (readsAsTime(s) || readsAsDate(s)) {
    for (const QString& part : s.split(u':')) {
      bool ok = false;
      const int n = part.trimmed().toInt(&ok);
      // A part that is no number, or is negative, is written as "00"; "9:37" gives "09" + "37",
      // that is "0937".
      result += ok && n >= 0 ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QStringLiteral("00");
    }
  }
  if (bRound10 && PNX_AllDigits(result)) {
    const qint64 tens = result.toLongLong() / 10;
    // Rounding drops the last digit and adds a zero: "0937" -> 93 -> "0930", and "123456" becomes
    // "123450".
    result = QStringLiteral("%1").arg(tens * 10, 4, 10, QLatin1Char('0'));
  }
  return result;
}

bool PNX_IsNumInput(int keyAscii, const QString& text) {
  // The dot is handled before the digit test, which would otherwise refuse every dot; a text that
  // already holds one refuses another.
  if (keyAscii == '.') return !text.contains(u'.');
  if (keyAscii < 0 || keyAscii >= 128) return false;
  if (keyAscii < 32 || keyAscii == 127) return true;
  return keyAscii >= '0' && keyAscii <= '9';
}
