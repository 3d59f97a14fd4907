#pragma once

#include <QString>

// A search for a typed text anywhere in a column, each typed character meaning itself (typed
// % and _ are no wildcards, and \ is itself): a condition on the column (one of the program's
// own names) and the value to bind to its one "?".
struct LikeCondition {
  QString sql;
  QString value;
};
LikeCondition likeContains(const QString& column, const QString& typed);
