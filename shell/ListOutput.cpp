/*
 * Passes the grid model's row count, or zero when no model is set, on to the core check.
 */
#include "shell/ListOutput.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

bool PNX_OutputCheck(RunContext& ctx, const QAbstractItemView& grid, int dispno) {
  const QAbstractItemModel* model = grid.model();
  return PNX_OutputCheck(ctx, model ? model->rowCount() : 0, dispno);
}
