#pragma once

#include "platform/grid/SpreadGrid.h"

// The read-only grid of the report screens (a day's entries, the activity history): a fixed
// heading row, rows appended as TAB-separated texts, back colours per row or cell, and rows
// whose neighbouring cells of equal text are drawn as one cell (empty cells never merge; a
// single blank does).
//
// Addressing is that of SpreadGrid: columns from 1, data rows from 1, row 0 the heading.
class ReportGrid : public SpreadGrid {
  Q_OBJECT
 public:
  explicit ReportGrid(QWidget* parent = nullptr);

  // Sets the columns with their headings and widths in twips (1440 to the inch) and
  // removes every data row.
  void setColumns(const QStringList& headings, const QList<int>& widthsTwips);
  // Appends a row; the texts are separated by TAB. Returns the new row's number.
  int addItem(const QString& tabSeparated);
  // Appends a row of these cell texts; a TAB inside a text (a note may hold one) stays in its
  // cell. Returns the new row's number.
  int addItem(const QStringList& cells);
  // Removes every data row; the heading stays.
  void clearRows();
  // Merging of equal neighbouring cells: on for the grid, then per row.
  void setMergeCells(bool on);
  bool mergeCells() const { return m_mergeCells; }
  void setRowMerge(int row, bool merge);
  bool rowMerge(int row) const;
  void setRowBackColor(int row, const QColor& color);
  // The columns that row `row`'s cell `col` is drawn over (1 when it is not merged).
  int mergedSpan(int col, int row) const;

 protected:
  void structureUpdated() override;

 private:
  void updateRowSpans(int row);

  bool m_mergeCells = false;
};
