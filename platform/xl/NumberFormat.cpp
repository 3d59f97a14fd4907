/*
 * Renders a numeric cell value as spreadsheet text under a number format code. xlFormatValue picks
 * the positive, negative or zero section cut out by sections(). A section with date or time codes
 * goes to formatDate, which walks it token by token over a day count from 1899-12-30. Other
 * sections go to formatNumber, which first scans the section into prefix, suffix and digit shape
 * and then builds the digits. general() gives the plain form for General, "@" and empty formats.
 */
#include "platform/xl/NumberFormat.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

// Splits at ';' outside quotes and brackets.
QStringList sections(const QString& f) {
  QStringList out;
  QString cur;
  bool quote = false;
  int bracket = 0;
  for (int i = 0; i < f.size(); ++i) {
    const QChar ch = f[i];
    // An escape is copied together with its next character, so an escaped ';' or '"' neither
    // splits nor toggles the quote state.
    if (ch == QLatin1Char('\\') && i + 1 < f.size()) {
      cur += ch;
      cur += f[++i];
      continue;
    }
    if (ch == QLatin1Char('"')) quote = !quote;
    if (!quote && ch == QLatin1Char('[')) ++bracket;
    if (!quote && ch == QLatin1Char(']')) --bracket;
    if (!quote && bracket == 0 && ch == QLatin1Char(';')) {
      out.append(cur);
      cur.clear();
      continue;
    }
    cur += ch;
  }
  // The last piece is appended even when empty: "0;;" gives three sections, the last two empty.
  out.append(cur);
  return out;
}

// Literal text of a bracket: [$¥-411] gives ¥; colours and conditions give nothing.
QString bracketLiteral(const QString& inner) {
  if (inner.startsWith(QLatin1Char('$'))) return inner.mid(1).section(QLatin1Char('-'), 0, 0);
  return {};
}

// The answer comes from the first code letter or digit placeholder outside quotes, escapes and
// brackets. A date letter means date and a 0 or # means number. The elapsed-time brackets [h],
// [hh], [mm] and [ss] mean date too.
bool isDateFormat(const QString& s) {
  bool quote = false;
  for (int i = 0; i < s.size(); ++i) {
    const QChar ch = s[i].toLower();
    if (s[i] == QLatin1Char('\\')) {
      ++i;
      continue;
    }
    if (s[i] == QLatin1Char('"')) quote = !quote;
    if (quote) continue;
    if (s[i] == QLatin1Char('[')) {
      const int end = s.indexOf(QLatin1Char(']'), i);
      const QString inner = s.mid(i + 1, end - i - 1).toLower();
      if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("mm") ||
          inner == QLatin1String("ss"))
        return true;
      i = end < 0 ? s.size() : end;
      continue;
    }
    if (ch == QLatin1Char('y') || ch == QLatin1Char('d') || ch == QLatin1Char('h') || ch == QLatin1Char('s') ||
        ch == QLatin1Char('m') || ch == QLatin1Char('a') || ch == QLatin1Char('g') || ch == QLatin1Char('e'))
      return ch != QLatin1Char('e') || !s.contains(QLatin1Char('0'));
    if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) return false;
  }
  return false;
}

// The fraction of the serial is the time of day, so 0.75 is 18:00 on the base day. The serial is
// rounded to whole milliseconds before it is added to the base.
QString formatDate(double serial, const QString& f) {
  const qint64 ms = qRound64(serial * 86400000.0);
  const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
  const QDateTime dt = base.addMSecs(ms);
  const QDate d = dt.date();
  const QTime t = dt.time();
  static const char* kWeek[] = {"月", "火", "水", "木", "金", "土", "日"};
  static const char* kWeekEn[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* kMonthEn[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const bool ampm = f.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive);
  QString out;
  bool lastWasHour = false;
  for (int i = 0; i < f.size();) {
    const QChar ch = f[i];
    const QChar lower = ch.toLower();
    int n = 1;
    while (i + n < f.size() && f[i + n].toLower() == lower) ++n;
    if (ch == QLatin1Char('"')) {
      const int end = f.indexOf(QLatin1Char('"'), i + 1);
      out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
      i = end < 0 ? f.size() : end + 1;
      continue;
    }
    if (ch == QLatin1Char('\\') && i + 1 < f.size()) {
      out += f[i + 1];
      i += 2;
      continue;
    }
    if (ch == QLatin1Char('[')) {
      const int end = f.indexOf(QLatin1Char(']'), i);
      const QString inner = f.mid(i + 1, end - i - 1);
      if (inner.compare(QLatin1String("h"), Qt::CaseInsensitive) == 0 ||
          inner.compare(QLatin1String("hh"), Qt::CaseInsensitive) == 0) {
        // [h] is elapsed hours, not the clock hour: a serial of 1.5 gives 36.
        out += QString::number(qint64(std::floor(serial * 24)));
        lastWasHour = true;
      } else {
        out += bracketLiteral(inner);
      }
      i = end < 0 ? f.size() : end + 1;
      continue;
    }
    if (f.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
      out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
      i += 5;
      continue;
    }
    if (lower == QLatin1Char('y')) {
      // One or two y give the year's last two digits and three or more give the full year, so 2025
      // shows as 25 or 2025.
      out += n <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0')) : QString::number(d.year());
    } else if (lower == QLatin1Char('m')) {
      // After an hour (or before seconds) m is minutes.
      int j = i + n;
      while (j < f.size() && !f[j].isLetter()) ++j;
      // m or mm is minutes when an h came before it or the next letter after it is s. So it is
      // minutes in "h:mm" and "mm:ss", and the month in "yyyy/mm/dd".
      const bool minutes = (lastWasHour && n <= 2) || (j < f.size() && f[j].toLower() == QLatin1Char('s') && n <= 2);
      if (minutes) {
        out += n == 2 ? QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) : QString::number(t.minute());
      } else if (n == 1) {
        out += QString::number(d.month());
      } else if (n == 2) {
        out += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
      } else {
        out += QLatin1String(kMonthEn[d.month() - 1]);
      }
      lastWasHour = false;
    } else if (lower == QLatin1Char('d')) {
      if (n == 1) out += QString::number(d.day());
      else if (n == 2) out += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
      else out += QLatin1String(kWeekEn[d.dayOfWeek() - 1]);
    } else if (lower == QLatin1Char('a') && n >= 3) {
      // dayOfWeek() is 1 for Monday, so kWeek starts at Monday. aaa gives one character and aaaa
      // appends "曜日".
      out += QString::fromUtf8(kWeek[d.dayOfWeek() - 1]);
      if (n >= 4) out += QStringLiteral("曜日");
    } else if (lower == QLatin1Char('h')) {
      int h = t.hour();
      if (ampm) h = h % 12 == 0 ? 12 : h % 12;
      out += n >= 2 ? QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')) : QString::number(h);
      lastWasHour = true;
      // The hour branch advances and continues here. lastWasHour stays set through separators and
      // other letters until an m token clears it.
      i += n;
      continue;
    } else if (lower == QLatin1Char('s')) {
      out += n >= 2 ? QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0')) : QString::number(t.second());
    } else {
      out += f.mid(i, n);
    }
    i += n;
  }
  return out;
}

QString groupThousands(const QString& digits) {
  QString out;
  const int n = digits.size();
  for (int i = 0; i < n; ++i) {
    // A comma goes before each digit whose remaining count is a multiple of three: "1234567" gives
    // "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
    out += digits[i];
  }
  return out;
}

QString general(double v);

// Scans the section once into the literals before and after the digits and counts of integer and
// decimal placeholders. It then formats the magnitude to that shape and puts any sign before the
// prefix. For a negative section the caller passes the magnitude with negativeSign false, so that
// section's own literals stand for the sign.
QString formatNumber(double v, const QString& f, bool negativeSign) {
  // Literals before and after the digits, and the shape of the digits.
  QString prefix, suffix;
  int intZeros = 0, decimals = 0, decZeros = 0, trailingCommas = 0;
  bool inNumber = false, afterNumber = false, seenPoint = false, thousands = false, percent = false, scientific = false,
       generalNumber = false;
  // lit points at the literal being built: the prefix until a placeholder is seen, then the suffix
  // once endNumber has run.
  QString* lit = &prefix;
  // A literal after the digits is their suffix.
  auto endNumber = [&] {
    if (inNumber && !afterNumber) {
      afterNumber = true;
      lit = &suffix;
    }
  };
  for (int i = 0; i < f.size(); ++i) {
    const QChar ch = f[i];
    if (ch == QLatin1Char('"') || ch == QLatin1Char('\\') || ch == QLatin1Char('[') || ch == QLatin1Char('_') ||
        ch == QLatin1Char('*'))
      endNumber();
    if (ch == QLatin1Char('"')) {
      const int end = f.indexOf(QLatin1Char('"'), i + 1);
      *lit += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
      i = end < 0 ? f.size() : end;
      continue;
    }
    if (ch == QLatin1Char('\\') && i + 1 < f.size()) {
      *lit += f[++i];
      continue;
    }
    if (ch == QLatin1Char('[')) {
      const int end = f.indexOf(QLatin1Char(']'), i);
      *lit += bracketLiteral(f.mid(i + 1, end - i - 1));
      i = end < 0 ? f.size() : end;
      continue;
    }
    if (ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
      if (ch == QLatin1Char('_')) *lit += QLatin1Char(' ');
      ++i;  // the character after _ or * only sets a width or a fill
      continue;
    }
    // "General" among literals ("-General" of a negative section, "General円"): the number as
    // General shows it, between them.
    if (!inNumber && f.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
      generalNumber = inNumber = true;
      endNumber();
      i += 6;
      continue;
    }
    const bool placeholder = ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char('?');
    if (placeholder && !afterNumber) {
      inNumber = true;
      // A placeholder after commas resets the count, so only commas after the last placeholder
      // scale: "#,##0" ends at 0 and "0.0,," ends at 2.
      trailingCommas = 0;
      if (seenPoint) {
        ++decimals;
        if (ch != QLatin1Char('#')) ++decZeros;
      } else if (ch != QLatin1Char('#')) {
        ++intZeros;
      }
      continue;
    }
    if (inNumber && !afterNumber && ch == QLatin1Char('.')) {
      seenPoint = true;
      continue;
    }
    if (inNumber && !afterNumber && ch == QLatin1Char(',')) {
      ++trailingCommas;
      continue;
    }
    if (!inNumber && ch == QLatin1Char('.') && i + 1 < f.size() &&
        (f[i + 1] == QLatin1Char('0') || f[i + 1] == QLatin1Char('#'))) {
      inNumber = true;
      seenPoint = true;
      continue;
    }
    if (inNumber && (ch == QLatin1Char('E') || ch == QLatin1Char('e'))) {
      scientific = true;
      // On an exponent the scan stops, and the result takes only the decimals counted so far.
      break;
    }
    if (ch == QLatin1Char('%')) percent = true;
    endNumber();
    *lit += ch;
  }
  // The sign, when wanted, comes before the prefix: -5 under "General円" gives "-5円".
  if (generalNumber) return (negativeSign && v < 0 ? QStringLiteral("-") : QString()) + prefix + general(std::fabs(v)) + suffix;
  // A comma between placeholders groups thousands; commas after the last scale by 1000.
  const QString core = f;
  if (inNumber) {
    int first = -1, last = -1;
    for (int i = 0; i < core.size(); ++i)
      if (core[i] == QLatin1Char('0') || core[i] == QLatin1Char('#') || core[i] == QLatin1Char('?')) {
        if (first < 0) first = i;
        last = i;
      }
    // The comma is searched in the whole section. With "#,##0" the comma at index 1 lies between
    // the placeholders at 0 and 4, so digits are grouped.
    const int comma = core.indexOf(QLatin1Char(','), first);
    thousands = comma > first && comma < last;
  }
  if (scientific) return (negativeSign && v < 0 ? QStringLiteral("-") : QString()) + QString::number(std::fabs(v), 'E', decimals);
  if (!inNumber) return (negativeSign && v < 0 ? QStringLiteral("-") : QString()) + prefix;

  double x = std::fabs(v);
  if (percent) x *= 100;
  // Trailing commas scale only without grouping, each dividing by 1000: 1234567 under "0.0," gives
  // "1234.6".
  for (int i = 0; i < trailingCommas && !thousands; ++i) x /= 1000;
  QString digits = QString::number(x, 'f', decimals);
  QString intPart = digits.section(QLatin1Char('.'), 0, 0);
  QString decPart = decimals ? digits.section(QLatin1Char('.'), 1, 1) : QString();
  while (decPart.size() > decZeros && decPart.endsWith(QLatin1Char('0'))) decPart.chop(1);
  // With no 0 before the point a zero integer part vanishes: 0.5 under "#.00" gives ".50".
  if (intPart == QLatin1String("0") && intZeros == 0) intPart.clear();
  while (intPart.size() < intZeros) intPart.prepend(QLatin1Char('0'));
  if (thousands) intPart = groupThousands(intPart);
  QString body = intPart;
  if (!decPart.isEmpty() || decZeros > 0) body += QLatin1Char('.') + decPart;
  // The sign is judged on the rounded digits, so -0.004 under "0.00" shows "0.00" with no minus.
  const bool isZero = digits.toDouble() == 0;
  const QString sign = negativeSign && v < 0 && !isZero ? QStringLiteral("-") : QString();
  return sign + prefix + body + suffix;
}

QString general(double v) {
  // Whole numbers under 1e11 show as integers. Others take ten significant digits. If that still
  // needs an exponent, the number is shown with five decimals in E form, with the exponent cut to
  // two digits or more: 123456789012.5 gives "1.23457E+11".
  if (v == std::floor(v) && std::fabs(v) < 1e11) return QString::number(qint64(v));
  QString s = QString::number(v, 'g', 10);
  if (s.contains(QLatin1Char('e'))) {
    s = QString::number(v, 'E', 5);
    // 1.23457E+011 -> 1.23457E+11
    s.replace(QRegularExpression(QStringLiteral("E([+-])0*(\\d\\d)")), QStringLiteral("E\\1\\2"));
  }
  return s;
}

}  // namespace

QString xlFormatValue(const QVariant& value, const QString& format) {
  // Only numeric types are formatted. An invalid variant gives empty text, a bool gives TRUE or
  // FALSE, and other types give their own toString().
  switch (value.typeId()) {
    case QMetaType::UnknownType:
      return {};
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      break;
    default:
      return value.toString();
  }
  const double v = value.toDouble();
  if (format.isEmpty() || format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return general(v);
  const QStringList secs = sections(format);
  QString sec = secs[0];
  bool sign = true;
  // With two sections, zero shares the first one, and with one section every value uses it.
  if (v < 0 && secs.size() >= 2) {
    sec = secs[1];
    // The negative section gets the magnitude and no minus: -5 under "0;(0)" gives "(5)".
    sign = false;
  } else if (v == 0 && secs.size() >= 3) {
    sec = secs[2];
  }
  if (sec.trimmed() == QLatin1String("@")) return general(v);
  // The letters of General would read as an era and a month.
  if (!sec.contains(QLatin1String("General"), Qt::CaseInsensitive) && isDateFormat(sec)) return formatDate(v, sec);
  return formatNumber(sign ? v : std::fabs(v), sec, sign);
}
