#pragma once

#include <QString>
#include <QVariantList>

// A list's SELECT with its bound values, built from a filter of the screen; the same object
// serves the screen's search, its print and the benchmarks.
struct ListQuery {
  QString sql;
  QVariantList params;
};
