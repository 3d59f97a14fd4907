#pragma once

#include <QStringList>
#include <functional>

class QSqlQuery;
class SpreadGrid;

// Fills a list grid from a query, one row of texts per result row, from column 1 on. The rows
// of the first screen are shown (painted) before the rest are read, so that a long list shows
// at once; the rest follow in one reset of the grid. `firstShown` is called once the first
// screen is on view (also for a short list). Returns the number of rows. Errors of the read
// reach the caller; the grid then holds what was read.
int PNX_FillListGrid(SpreadGrid& grid, QSqlQuery& query, const std::function<QStringList(const QSqlQuery&)>& row,
                     const std::function<void()>& firstShown = {});

// Rows read before the first paint.
inline constexpr int kFirstScreenRows = 40;
