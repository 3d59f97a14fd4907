/*
 * Builds the read-only report table on SpreadGrid: setColumns sets headings and widths and clears
 * the rows, addItem appends rows, and merged rows have equal-text neighbours drawn as one cell
 * through the table's spans. Spans follow the model's per-row merge flags. They are rebuilt whole
 * in structureUpdated, which runs after a model reset and from setMergeCells, and row by row when
 * data in a merged row changes. Spans exist only while merging is on for the grid.
 */
#include "platform/grid/ReportGrid.h"

#include "platform/grid/SpreadModel.h"

ReportGrid::ReportGrid(QWidget* parent) : SpreadGrid(parent) {
  setEditable(false);
  setRowHeaderVisible(false);
  connect(spreadModel(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            if (!m_mergeCells) return;
            // Model rows count from 0 and grid rows from 1, so a change to model rows 2 to 4
            // re-spans grid rows 3 to 5.
            for (int r = topLeft.row() + 1; r <= bottomRight.row() + 1; ++r)
              if (spreadModel()->isRowMerged(r)) updateRowSpans(r);
          });
}

void ReportGrid::setColumns(const QStringList& headings, const QList<int>& widthsTwips) {
  SpreadModel* m = spreadModel();
  m->beginBatch();
  m->setRows(0);
  m->setCols(int(headings.size()));
  for (int c = 1; c <= headings.size(); ++c) m->setHeaderText(c, m->headerRows(), headings.at(c - 1));
  m->endBatch();
  // Widths beyond the number of headings are ignored, and columns without a width keep theirs.
  for (int c = 1; c <= widthsTwips.size() && c <= headings.size(); ++c) setColWidthTwips(c, widthsTwips.at(c - 1));
}

int ReportGrid::addItem(const QString& tabSeparated) {
  const int row = addRow();
  setRowTexts(row, tabSeparated.split(QLatin1Char('\t')));
  return row;
}

int ReportGrid::addItem(const QStringList& cells) {
  const int row = addRow();
  setRowTexts(row, cells);
  return row;
}

void ReportGrid::clearRows() {
  clearSpans();
  setMaxRows(0);
}

void ReportGrid::setMergeCells(bool on) {
  m_mergeCells = on;
  structureUpdated();
}

void ReportGrid::setRowMerge(int row, bool merge) {
  spreadModel()->setRowMerged(row, merge);
  // With the redraw off, spans wait for the reset that ends the batch, where structureUpdated
  // rebuilds them.
  if (redraw() && row >= 1 && row <= spreadModel()->rowCount()) updateRowSpans(row);
}

bool ReportGrid::rowMerge(int row) const { return spreadModel()->isRowMerged(row); }

void ReportGrid::setRowBackColor(int row, const QColor& color) { setBackColor(-1, row, color); }

int ReportGrid::mergedSpan(int col, int row) const {
  // Any cell outside the grid counts as unmerged.
  if (row < 1 || row > spreadModel()->rowCount() || col < 1 || col > spreadModel()->columnCount()) return 1;
  return columnSpan(row - 1, col - 1);
}

void ReportGrid::structureUpdated() {
  clearSpans();
  if (!m_mergeCells) return;
  SpreadModel* m = spreadModel();
  for (int r = 1; r <= m->rowCount(); ++r)
    if (m->isRowMerged(r)) updateRowSpans(r);
}

void ReportGrid::updateRowSpans(int row) {
  SpreadModel* m = spreadModel();
  const int cols = m->columnCount();
  const int r0 = row - 1;
  // Old spans are undone first. A span over s columns is skipped whole, since the cells it covers
  // hold no span of their own.
  for (int c = 0; c < cols; ++c) {
    const int s = columnSpan(r0, c);
    if (s > 1) {
      setSpan(r0, c, 1, 1);
      c += s - 1;
    }
  }
  if (!m_mergeCells || !m->isRowMerged(row)) return;
  // Runs of equal texts become one cell. Empty cells stay apart; the report screens write a
  // single blank where they want empty neighbours to merge.
  int start = 1;
  // With texts A, A, B, one span covers columns 1 to 2 and B stays alone; each run starts just
  // after the previous one ends.
  while (start <= cols) {
    const QString t = m->text(start, row);
    int end = start;
    while (!t.isEmpty() && end + 1 <= cols && m->text(end + 1, row) == t) ++end;
    if (end > start) setSpan(r0, start - 1, 1, end - start + 1);
    start = end + 1;
  }
}
