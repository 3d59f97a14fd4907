/*
 * Parses dates and months typed as digit groups, and bounds every date to 1900-01-01 through
 * 9998-12-31. Input is NFKC-normalised, so full-width digits and separators read as ASCII, and
 * then split on / or -. A date is eight digits (year, month, day) or three groups; a month is six
 * digits or two groups, with day 1.
 */
#include "platform/text/TypedDate.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The digit groups of a typed date: one run of digits, or runs split by "/" or "-".
QStringList typedParts(const QString& text) {
  const QString s = text.normalized(QString::NormalizationForm_KC).trimmed();
  static const QRegularExpression kParts(QStringLiteral("^[0-9]+(?:[/-][0-9]+)*$"));
  if (!kParts.match(s).hasMatch()) return {};
  return s.split(QRegularExpression(QStringLiteral("[/-]")));
}

// Year of four digits, month and day of one or two.
QDate fromParts(const QString& y, const QString& m, const QString& d) {
  // Leading zeros count toward the size: "0012" passes as a year of four digits, but year 12 is
  // then refused as out of range.
  if (y.size() != 4 || m.isEmpty() || m.size() > 2 || d.isEmpty() || d.size() > 2) return {};
  // An impossible date such as 2023/2/30 makes an invalid QDate, which the range check refuses.
  const QDate date(y.toInt(), m.toInt(), d.toInt());
  return PNX_DateInRange(date) ? date : QDate();
}

}  // namespace

QDate PNX_FirstDate() { return QDate(1900, 1, 1); }

QDate PNX_LastDate() { return QDate(9998, 12, 31); }

bool PNX_DateInRange(const QDate& date) {
  return date.isValid() && date >= PNX_FirstDate() && date <= PNX_LastDate();
}

QDate PNX_TypedDate(const QString& text) {
  const QStringList parts = typedParts(text);
  // "20240315" splits into 2024, 03 and 15.
  if (parts.size() == 1 && parts[0].size() == 8) return fromParts(parts[0].left(4), parts[0].mid(4, 2), parts[0].right(2));
  if (parts.size() == 3) return fromParts(parts[0], parts[1], parts[2]);
  return {};
}

QDate PNX_TypedMonth(const QString& text) {
  const QStringList parts = typedParts(text);
  // "202403" gives 2024-03-01.
  if (parts.size() == 1 && parts[0].size() == 6) return fromParts(parts[0].left(4), parts[0].right(2), QStringLiteral("1"));
  if (parts.size() == 2) return fromParts(parts[0], parts[1], QStringLiteral("1"));
  return {};
}

QString PNX_DateRefusal(const QString& field, bool month) {
  const QString what = month ? QStringLiteral("正しい年月を入力してください。") : QStringLiteral("正しい日付を入力してください。");
  return field.isEmpty() ? what : field + QStringLiteral("には") + what;
}
