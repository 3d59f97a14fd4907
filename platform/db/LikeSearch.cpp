#include "platform/db/LikeSearch.h"

namespace {

// The longest VARCHAR of UTF8 characters.
constexpr qsizetype kMaxPatternLength = 8191;

}  // namespace

LikeCondition likeContains(const QString& column, const QString& typed) {
  QString pattern(u'%');
  for (const QChar ch : typed) {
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
