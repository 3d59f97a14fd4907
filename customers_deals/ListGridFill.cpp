/*
 * Reads a query's rows through the caller's row function into a vector, then appends them to the
 * grid in at most two batches: the first screen, painted at once, and everything after it.
 */
#include "customers_deals/ListGridFill.h"

#include <QSqlQuery>
#include <vector>

#include "platform/grid/SpreadGrid.h"

namespace {

void appendRows(SpreadGrid& grid, const std::vector<QStringList>& rows) {
  if (rows.empty()) return;
  // Rows go below the current last one: with maxRows 5 and 3 new rows, the grid grows to 8 and
  // rows 6 to 8 are written.
  const int first = grid.maxRows() + 1;
  grid.setMaxRows(grid.maxRows() + int(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) grid.setRowTexts(first + int(i), rows[i]);
}

}  // namespace

int PNX_FillListGrid(SpreadGrid& grid, QSqlQuery& query, const std::function<QStringList(const QSqlQuery&)>& row,
                     const std::function<void()>& firstShown) {
  std::vector<QStringList> rows;
  rows.reserve(kFirstScreenRows);
  bool more = true;
  while (int(rows.size()) < kFirstScreenRows && (more = query.next())) rows.push_back(row(query));

  grid.setRedraw(false);
  grid.emptyRowsFreeingLater();
  appendRows(grid, rows);
  grid.setRedraw(true);
  int count = int(rows.size());
  if (more) {
    grid.repaintNow();
    if (firstShown) firstShown();
    grid.freeEmptiedRows();
    rows.clear();
    rows.reserve(1024);
    while (query.next()) rows.push_back(row(query));
    grid.setRedraw(false);
    appendRows(grid, rows);
    grid.setRedraw(true);
    count += int(rows.size());
  } else {
    if (firstShown) firstShown();
    grid.freeEmptiedRows();
  }
  return count;
}
