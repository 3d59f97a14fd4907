#pragma once

#include <QString>

// A search for a typed text anywhere in a column, each typed character meaning itself (typed
// % and _ are no wildcards, and \ is itself; a character that code page 932 gives back as
// another is looked for as that other, as texts are stored): a condition on the column (one of
// the program's own names) and the value to bind to its one "?".
struct LikeCondition {
  QString sql;
  QString value;
};
LikeCondition likeContains(const QString& column, const QString& typed);
