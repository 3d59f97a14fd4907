/*
 * Saves a list grid as a list CSV: PNX_CSVOut sends the three list kinds to PNX_WriteGridCSV,
 * which checks the target, makes its folder, refuses an unreplaceable file, then writes rows 0 to
 * the last through CsvFile. Write and moved-file faults each show their own message and give
 * false.
 */
#include "csv_exchange/GridCsv.h"

#include <QDir>
#include <QFileInfo>

#include "core/CsvFile.h"
#include "core/MsgBox.h"
#include "csv_exchange/ListCsv.h"
#include "platform/grid/SpreadGrid.h"

bool PNX_WriteGridCSV(RunContext& ctx, const SpreadGrid& grid, const QString& /*folder*/, const OutputTarget& path) {
  if (!PNX_OutputFileAllowed(ctx, path, MissingFolder::Made)) return false;
  // The folder made is the one the checked file lands in, never one named apart from it.
  const QString dir = PNX_OutputFolder(path);
  // An existing path that is not a folder makes mkdir fail too, and is reported as a write
  // failure.
  if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir)) {
    PNX_CsvWriteFailed(ctx, path);
    return false;
  }
  if (!PNX_CsvTargetReplaceable(ctx, path)) return false;
  try {
    CsvFile csv(path);
    csv.open();
    const int cols = grid.maxCols();
    QList<bool> hidden;
    // Hidden flags are read once, since every row, headings included, shares them.
    for (int c = 1; c <= cols; ++c) hidden.append(grid.isColHidden(c));
    QList<ListCsvCell> cells;
    // The bound is inclusive: maxRows 3 writes four lines, rows 0 to 3.
    for (int r = 0; r <= grid.maxRows(); ++r) {
      cells.clear();
      for (int c = 1; c <= cols; ++c) {
        ListCsvCell cell;
        cell.hidden = hidden[c - 1];
        if (!cell.hidden) {
          // Row 0 holds the headings, so it is written as text whatever its cell type.
          const CellType type = r == 0 ? CellType::Text : grid.cellType(c, r);
          cell.kind = type == CellType::Number ? ListCsvCell::Number : ListCsvCell::Text;
          cell.value = type == CellType::Combo ? grid.text(c, r) : grid.plainText(c, r);
        }
        cells.append(cell);
      }
      csv.writeLine(PNX_ListCsvFields(cells));
    }
    csv.commit();
    return true;
  } catch (const CsvWriteError&) {
    PNX_CsvWriteFailed(ctx, path);
    return false;
  } catch (const OutputMoved&) {
    PNX_OutputFileMoved(ctx, path);
    return false;
  }
}

bool PNX_CSVOut(RunContext& ctx, const SpreadGrid& grid, CSVOutKind kind, const QString& folder, const OutputTarget& path) {
  try {
    switch (kind) {
      case CSVOutKind::CSList:
      case CSVOutKind::AKList:
      case CSVOutKind::AZList:
        return PNX_WriteGridCSV(ctx, grid, folder, path);
      // None writes nothing and gives false without a message.
      case CSVOutKind::None:
        break;
    }
    return false;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_CSVOut"), e);
    return false;
  }
}
