/*
 * Helpers every grid screen calls on its SpreadGrid: the layout file's path and its load, colours
 * from ctx.colors, a warning box for refused entries, column rules, and regrouping of amounts when
 * a cell is left.
 */
#include "shell/GridServices.h"

#include <QDir>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"

QString PNX_GridLayoutFile(const RunContext& ctx, const QString& screen) {
  return QDir(ctx.programDir).filePath(QStringLiteral("ssf/") + screen + QStringLiteral(".json"));
}

bool PNX_GridLoadLayout(RunContext& ctx, SpreadGrid& grid, const QString& screen) {
  try {
    grid.loadLayout(PNX_GridLayoutFile(ctx, screen));
    return true;
  } catch (const GridLayoutError& e) {
    PNX_MsgBox(ctx, e.message(), MsgStyle::Warning, QStringLiteral("警告"));
    return false;
  }
}

void PNX_GridSetColors(RunContext& ctx, SpreadGrid& grid) {
  grid.setOddEvenRowColors(ctx.colors.color(ColorTable::GRID01), Qt::black, ctx.colors.color(ColorTable::GRID02),
                           Qt::black);
  grid.setLockBackColor(ctx.colors.color(ColorTable::LOCK));
}

void PNX_GridWarnRefusals(RunContext& ctx, SpreadGrid& grid) {
  // The grid is the connection's context, so the lambda goes when the grid does; ctx is captured
  // by reference and must outlive the grid.
  QObject::connect(&grid, &SpreadGrid::entryRefused, &grid, [&ctx](int, int, const QString& message) {
    PNX_MsgBox(ctx, message, MsgStyle::Warning, QStringLiteral("警告"));
  });
}

void PNX_GridNumberColumn(SpreadGrid& grid, int col, const NumberRule& rule) {
  CellFormat f = grid.cellFormat(col, -1);
  f.holdNumbers(rule);
  grid.setCellType(col, -1, f);
}

void PNX_GridTextColumn(SpreadGrid& grid, int col, int maxLength) {
  CellFormat f = grid.cellFormat(col, -1);
  // A tighter existing limit stays: with maxLength 20, a column limited to 10 keeps 10, while one
  // with 0 or 30 gets 20.
  if (f.maxLength > 0 && f.maxLength <= maxLength) return;
  f.maxLength = maxLength;
  grid.setCellType(col, -1, f);
}

QString PNX_GridAmountText(qint64 value) { return PNX_NumberText(value, true); }

void PNX_GridGroupedAmounts(SpreadGrid& grid, const QList<int>& cols) {
  QObject::connect(&grid, &SpreadGrid::editModeChanged, &grid, [&grid, cols](int col, int row, bool entering, bool) {
    // Acts only when a cell of a listed column is left, in rows 1 to maxRows; empty or refused
    // text is left as typed.
    if (entering || !cols.contains(col) || row < 1 || row > grid.maxRows()) return;
    const QString typed = grid.text(col, row);
    const TypedNumber n = PNX_ReadNumber(typed, grid.cellFormat(col, row).numberRule());
    if (n.empty || !n.ok()) return;
    if (const QString shown = PNX_GridAmountText(n.value); shown != typed) grid.setText(col, row, shown);
  });
}
