/*
 * Text helpers of the masters and prints: quote doubling for SQL, trims of U+0020 only, a blank
 * test, access to delimited items numbered from 1, and wrapping by code page 932 byte width
 * through Cp932::cutBytes.
 */
#include "core/TextUtil.h"

#include <algorithm>

#include "platform/text/Cp932.h"

QString PNX_ReplaceQuote(const QString& s) {
  QString out = s;
  return out.replace(u'\'', QStringLiteral("''"));
}

QString PNX_RTrim(const QString& s) {
  qsizetype end = s.size();
  while (end > 0 && s.at(end - 1) == u' ') --end;
  return s.left(end);
}

QString PNX_Trim(const QString& s) {
  const QString right = PNX_RTrim(s);
  qsizetype start = 0;
  while (start < right.size() && right.at(start) == u' ') ++start;
  return right.mid(start);
}

bool PNX_IsBlank(const QString& s) {
  // An empty text is blank too, since all_of holds on an empty range.
  return std::all_of(s.cbegin(), s.cend(), [](QChar ch) { return ch.isSpace(); });
}

QString PNX_GetDelimitedItems(const QString& s, const QString& delim, int fromIdx, int toIdx) {
  // For example, "a,b,c" with 2 and -1 gives "b"; with 2 and 5, toIdx clamps to 3 and gives "b,c".
  if (toIdx == -1) toIdx = fromIdx;
  if (s.isEmpty() || fromIdx < 1) return {};
  const QStringList items = s.split(delim);
  toIdx = qMin<int>(toIdx, items.size());
  if (fromIdx > toIdx) return {};
  return items.mid(fromIdx - 1, toIdx - fromIdx + 1).join(delim);
}

// For example, setting item 3 of "a" with "," pads with empty items and gives "a,,x".
void PNX_SetDelimitedItem(QString& s, const QString& value, const QString& delim, int n) {
  if (n < 1) return;
  QStringList items = s.isEmpty() ? QStringList() : s.split(delim);
  while (items.size() < n) items.append(QString());
  items[n - 1] = value;
  s = items.join(delim);
}

QStringList PNX_TextWrap(const QString& text, int width) {
  // An empty text yields one empty line without calling cutBytes.
  if (text.isEmpty()) return {QString()};
  // Line breaks of the text are cut as ordinary bytes first and split afterwards, so a
  // cut between a CR and its LF leaves the two on neighbouring lines.
  return Cp932::cutBytes(text, width).join(QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
}

QStringList PNX_TextWrapOS(const QString& text) { return PNX_TextWrap(text, kWrapBytesOS); }

QStringList PNX_TextWrap100(const QString& text) { return PNX_TextWrap(text, kWrapBytes100); }
