#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/text/TypedNumber.h"

// What a grid cell holds and how it shows it. The value is what the program reads and writes;
// the text is what the user sees.
enum class CellType {
  Text,      // value: the text
  Number,    // value: a double (empty when unset); text: formatted with decimals and separators
  Date,      // value: digits "yyyyMMdd" (or "yyyyMM" for a month format); text: formatted
  CheckBox,  // value: 0 or 1; text: "0" or "1"
  Combo,     // value: the position of the text in the list (-1 when typed or empty); text: the entry
  Button,    // value: 0; text: the caption
};

QString cellTypeName(CellType type);
CellType cellTypeFromName(const QString& name, bool* ok = nullptr);

struct CellFormat {
  CellType type = CellType::Text;
  int maxLength = 0;  // text and typed combo entry: most characters (code points) held; 0 for no limit
  // text: takes only a number (within minimum..maximum, at most `decimals` places), kept as
  // the text typed (in half-width form), so an amount is never held in binary floating point
  bool numeric = false;
  // number (and numeric text): the places kept and shown, and the range in ten-thousandths
  // (kNumberScale), as NUMERIC(18,4) holds it
  int decimals = 0;
  qint64 minimum = -99999999999999 * kNumberScale;
  qint64 maximum = 99999999999999 * kNumberScale;
  bool separator = false;  // thousands separators in the shown text
  // date: the shown form; a format without "dd" holds a month
  QString dateFormat = QStringLiteral("yyyy/MM/dd");
  // combo
  QStringList items;
  bool editable = false;  // the user may type a text that is not in the list
  int maxDrop = 0;        // entries shown when dropped down; 0 for the default
  // button and check box
  QString caption;

  bool operator==(const CellFormat&) const = default;

  // The shown text of a stored value.
  QString display(const QVariant& value) const;
  // The stored value for a text typed or written by the program; an invalid QVariant when the
  // text means "empty" (or, for a number or a date, when it cannot be read).
  QVariant parse(const QString& text) const;
  // The value without formatting, as the list output writes it.
  QString plain(const QVariant& value) const;
  bool isMonth() const { return !dateFormat.contains(QLatin1String("d")); }
  // The warning for a text the user typed into the cell's editor that the cell does not take,
  // naming the field ("売上額には数値を入力してください。"); empty when it takes it: an empty
  // text always; for a number (or numeric text) what the typed-number rule takes
  // (TypedNumber.h); for a date a real date (a month for a month format); any text for the
  // other types; a text or combo entry holding a character code page 932 cannot write is
  // refused naming it.
  QString refusal(const QString& typed, const QString& field) const;
  // What the cell keeps of a typed text it takes: a number in its half-width form; a text one
  // line without control characters, cut to maxLength.
  QString typedText(const QString& typed) const;
  // Whether the cell only holds numbers, typed or stored.
  bool holdsNumbers() const { return type == CellType::Number || (type == CellType::Text && numeric); }
  NumberRule numberRule() const { return {decimals, minimum, maximum}; }
  // Makes the cell hold numbers by the rule: a number cell stays one, any other becomes a
  // numeric text cell.
  void holdNumbers(const NumberRule& rule);
};
