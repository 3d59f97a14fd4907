/*
 * Converts a cell's stored value to and from the text it shows, the text typed into its editor and
 * the plain text of list output, for each cell type, and maps the type names the layout file uses.
 * display turns a stored value into shown text and parse turns typed or program text into a stored
 * value. refusal decides whether a typed text is taken, reading dates through parse. typedText
 * cuts down what a taken text keeps, and holdNumbers turns a format into one that holds numbers.
 */
#include "platform/grid/CellFormat.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/text/Cp932.h"
#include "platform/text/LengthValidator.h"
#include "platform/text/TypedDate.h"

namespace {

// One table serves both directions: cellTypeName and cellTypeFromName each walk it.
struct TypeName {
  CellType type;
  const char* name;
};
constexpr TypeName kTypeNames[] = {
    {CellType::Text, "text"},         {CellType::Number, "number"}, {CellType::Date, "date"},
    {CellType::CheckBox, "checkbox"}, {CellType::Combo, "combo"},   {CellType::Button, "button"},
};

// Digits only: "2026/12/14", "2026-12-14" and "20261214" all read as 20261214.
QString digitsOf(const QString& text) {
  QString d;
  for (QChar c : text)
    if (c.isDigit()) d += c;
  return d;
}

}  // namespace

// A type not in the table is written as "text".
QString cellTypeName(CellType type) {
  for (const auto& t : kTypeNames)
    if (t.type == type) return QLatin1String(t.name);
  return QStringLiteral("text");
}

// Names match in any case, so "Date" reads as Date; an unknown name gives Text with *ok false, and
// ok may be null.
CellType cellTypeFromName(const QString& name, bool* ok) {
  for (const auto& t : kTypeNames) {
    if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
      if (ok) *ok = true;
      return t.type;
    }
  }
  if (ok) *ok = false;
  return CellType::Text;
}

QString CellFormat::display(const QVariant& value) const {
  switch (type) {
    case CellType::Number: {
      // An invalid or null value shows as empty, not as "0".
      if (!value.isValid() || value.isNull()) return {};
      bool ok = false;
      double v = value.toDouble(&ok);
      if (!ok) return {};
      // The C locale gives '.' as the decimal point whatever the system locale; with separator on,
      // 1234.5 at 2 decimals shows as "1,234.50", and otherwise as "1234.50".
      QLocale c = QLocale::c();
      if (separator) {
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c.toString(v, 'f', decimals);
      }
      c.setNumberOptions(QLocale::OmitGroupSeparator);
      return c.toString(v, 'f', decimals);
    }
    case CellType::Date: {
      // In a month cell the first six digits get a "01" day, so "202612" reads as 2026-12-01 and
      // shows as "2026/12" in a "yyyy/MM" form; an unreadable value shows as empty.
      QString d = value.toString();
      QDate date = isMonth() ? QDate::fromString(d.left(6) + QLatin1String("01"), QStringLiteral("yyyyMMdd"))
                             : QDate::fromString(d, QStringLiteral("yyyyMMdd"));
      return date.isValid() ? date.toString(dateFormat) : QString();
    }
    case CellType::CheckBox:
      // Any value other than 1, empty included, shows as "0".
      return value.toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0");
    case CellType::Button:
      // A button shows its own non-empty value, else its caption.
      return value.isValid() && !value.toString().isEmpty() ? value.toString() : caption;
    case CellType::Text:
    case CellType::Combo:
      return value.toString();
  }
  return value.toString();
}

QVariant CellFormat::parse(const QString& text) const {
  switch (type) {
    case CellType::Number: {
      // Commas are removed, so "1,234" reads as 1234; a text that reads as infinite or NaN stores
      // nothing.
      QString t = PNX_HalfWidthNumber(text).trimmed();
      t.remove(QLatin1Char(','));
      if (t.isEmpty()) return {};
      bool ok = false;
      double v = t.toDouble(&ok);
      return ok && std::isfinite(v) ? QVariant(v) : QVariant();
    }
    case CellType::Date: {
      QString t = text.trimmed();
      if (t.isEmpty()) return {};
      // Stored digits (yyyyMMdd, or yyyyMM for a month) are read without the format parser,
      // which is slow enough to matter when a list of tens of thousands of rows is filled.
      if ((t.size() == 8 || (t.size() == 6 && isMonth())) &&
          std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        // "20261314" has month 13 and stores nothing; in a month cell "20261214" is checked with
        // day 1 and stores "202612"; six digits in a day cell skip this path.
        const QDate date(t.left(4).toInt(), t.mid(4, 2).toInt(), t.size() == 8 && !isMonth() ? t.mid(6, 2).toInt() : 1);
        if (!date.isValid()) return {};
        return isMonth() ? QVariant(t.left(6)) : QVariant(t);
      }
      // The cell's own form is tried first, then the typed-date reader, and last the digits alone,
      // so "2026-12-14" gives "20261214".
      QDate date = QDate::fromString(t, dateFormat);
      if (!date.isValid()) date = isMonth() ? PNX_TypedMonth(t) : PNX_TypedDate(t);
      QString d = date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : digitsOf(t);
      if (isMonth()) {
        // A month keeps only year and month, and must be a real month.
        d = d.left(6);
        return QDate::fromString(d + QLatin1String("01"), QStringLiteral("yyyyMMdd")).isValid() ? QVariant(d) : QVariant();
      }
      return QDate::fromString(d, QStringLiteral("yyyyMMdd")).isValid() ? QVariant(d) : QVariant();
    }
    case CellType::CheckBox: {
      QString t = text.trimmed();
      // Only "1" or "true" in any case checks the box; anything else, empty included, stores 0.
      return QVariant(t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    }
    case CellType::Text:
    case CellType::Combo:
    case CellType::Button:
      // An empty text stores nothing rather than an empty string.
      return text.isEmpty() ? QVariant() : QVariant(text);
  }
  return text;
}

QString CellFormat::plain(const QVariant& value) const {
  if (type == CellType::Number) {
    if (!value.isValid() || value.isNull()) return {};
    // Shortest form, ignoring decimals: 1234.5 gives "1234.5".
    return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
  }
  // A check box writes "0" or "1", as display shows it.
  if (type == CellType::CheckBox) return display(value);
  return value.toString();
}

QString CellFormat::refusal(const QString& typed, const QString& field) const {
  if (typed.trimmed().isEmpty()) return {};
  if (type == CellType::Date) {
    // A stored date outside the range still shows; a typed one is refused as a date box does.
    const QString d = parse(typed).toString();  // 'yyyyMMdd', or 'yyyyMM' in a month cell
    // A six-digit month is checked as its first day.
    if (PNX_DateInRange(QDate::fromString(d.size() == 6 ? d + QStringLiteral("01") : d, QStringLiteral("yyyyMMdd")))) return {};
    return PNX_DateRefusal(field, isMonth());
  }
  if (!holdsNumbers()) {
    // What reaches the cell by any road holds only what code page 932 writes.
    if (type != CellType::Text && type != CellType::Combo) return {};
    const QString character = Cp932::firstUnencodable(typed);
    return character.isEmpty() ? QString() : LengthValidator::refusalText(field, character);
  }
  const NumberRule rule = numberRule();
  return PNX_NumberRefusal(field, PNX_ReadNumber(typed, rule).fault, rule);
}

QString CellFormat::typedText(const QString& typed) const {
  // Only the trimmed half-width form of a number is kept.
  if (holdsNumbers()) return PNX_HalfWidthNumber(typed).trimmed();
  // Cells other than text and typed combos keep the text as typed.
  if (type != CellType::Text && !(type == CellType::Combo && editable)) return typed;
  // One line within the column's length, never half a character, as the cell's editor holds it.
  const auto chars = LengthValidator::Unit::Characters;
  const QString line = Cp932::fold(LengthValidator::withoutControls(LengthValidator::oneLine(typed), false));
  // The cut counts characters, so a pair of surrogates is never split.
  return maxLength > 0 ? LengthValidator::left(line, maxLength, chars) : line;
}

void CellFormat::holdNumbers(const NumberRule& rule) {
  // Any other type, a date cell included, becomes a numeric text cell and loses its own type.
  if (type != CellType::Number) {
    type = CellType::Text;
    numeric = true;
  }
  decimals = rule.places;
  minimum = rule.lowest;
  maximum = rule.highest;
}
