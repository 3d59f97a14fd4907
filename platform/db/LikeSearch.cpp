#include "platform/db/LikeSearch.h"

#include "platform/text/Cp932.h"

namespace {

// The longest VARCHAR of UTF8 characters.
constexpr qsizetype kMaxPatternLength = 8191;

}  // namespace

LikeCondition likeContains(const QString& column, const QString& typed) {
  QString pattern(u'%');
  // Stored texts hold what code page 932 gives back (〜 as ～), and so does what is looked for.
  for (const QChar ch : Cp932::fold(typed)) {
    if (ch == u'\\' || ch == u'%' || ch == u'_') pattern += u'\\';
    pattern += ch;
  }
  pattern += u'%';
  // A bare "?" takes the column's length, and a longer pattern (a full-length text with its
  // escapes) ends the fetch with a string truncation; the pattern gets a length of its own.
  if (pattern.size() > kMaxPatternLength)  // longer than any text a column holds: nothing found
    return {QStringLiteral("CAST(? AS VARCHAR(1)) <> ''"), QStringLiteral("")};
  return {column + QStringLiteral(" LIKE CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(pattern.size()), pattern};
}
