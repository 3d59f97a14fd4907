#pragma once

#include <QString>
#include <QtGlobal>

// A number as a user types it into a number cell of a grid or a number box. Every typed number
// is read by this one rule: full-width digits, signs, point and commas (as the Japanese input
// method gives them) read as their half-width forms; what is left must be one number (a sign,
// digits with thousands commas, a point and decimals), with no more places than its field
// keeps and within its field's range. Values are decimal, never binary floating point: a count
// of ten-thousandths in 64 bits, as NUMERIC(18,4) holds them.

// Ten-thousandths in one: four places are the most any field keeps.
inline constexpr qint64 kNumberScale = 10000;
inline constexpr int kNumberMaxPlaces = 4;

// What a field takes: the places it keeps and its lowest and highest value, in ten-thousandths.
struct NumberRule {
  int places = 0;
  qint64 lowest = 0;
  qint64 highest = 0;

  // Whole limits: NumberRule::whole(-999999, 999999) takes -999,999 to 999,999.
  static constexpr NumberRule whole(qint64 lowest, qint64 highest, int places = 0) {
    return {places, lowest * kNumberScale, highest * kNumberScale};
  }
  bool operator==(const NumberRule&) const = default;
};

enum class NumberFault {
  None,
  NoNumber,  // still no number once the full-width forms are read
  Places,    // more places than the field keeps
  Range,     // outside the field's range
};

struct TypedNumber {
  bool empty = true;  // nothing but blanks: the field's "no value", taken by every rule
  NumberFault fault = NumberFault::None;
  qint64 value = 0;  // ten-thousandths; 0 when empty or refused
  bool ok() const { return fault == NumberFault::None; }
};

// The typed text with full-width digits, "＋", "－" (and the minus sign "−"), "．", "，" and the
// full-width blank in their half-width forms; every other character stays. Each character
// stays one character, so a cursor position keeps its place.
QString PNX_HalfWidthNumber(const QString& typed);
// Blanks and line breaks around a value put into a box or cell (a paste from a mail or a sheet)
// are no part of it: they are dropped, and `pos` (the cursor) stays on the same character.
void PNX_DropBlanksAround(QString& input, int& pos);

// Reads a typed number by the rule. Trailing zeros after the point are no places ("1.50" keeps
// one place); a point with no digit after it ("5.") is a whole number.
TypedNumber PNX_ReadNumber(const QString& typed, const NumberRule& rule);

// A value in ten-thousandths as plain decimal text without trailing zeros ("-1234.5"); with
// `separators` the whole part is grouped by thousands ("-1,234.5").
QString PNX_NumberText(qint64 value, bool separators = false);
// A rule's range as the refusals show it: "-999,999～999,999".
QString PNX_NumberRangeText(const NumberRule& rule);

// The warning for a refused number, naming the field: "数量には-999,999～999,999の範囲の数値を
// 入力してください。"; empty for NumberFault::None. Without a field name the sentence starts at
// what the field takes.
QString PNX_NumberRefusal(const QString& field, NumberFault fault, const NumberRule& rule);
