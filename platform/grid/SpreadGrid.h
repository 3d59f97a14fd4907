#pragma once

#include <QTableView>
#include <functional>

#include "platform/grid/CellFormat.h"
#include "platform/grid/GridLayout.h"

class SpreadModel;
class SpreadHeader;
class SpreadCorner;
class SpreadDelegate;

// The spreadsheet grid of the list, editor and analysis screens.
//
// Addressing: columns and rows count from 1; row 0 is the column header (its last header row)
// and column 0 the row header. Where a call takes a block, -1 as a row means every row of the
// columns (and rows added later), -1 as a column every column. Writes outside the grid are
// ignored and reads outside it give empty values, as the screens expect of the component.
//
// Values and texts: value() is what the program stores (a number cell's double, a check box's
// 0 or 1, a combo cell's position in its list, a date cell's "yyyyMMdd"); text() is what the
// user sees; plainText() the value unformatted, as the list output writes it.
class SpreadGrid : public QTableView {
  Q_OBJECT
 public:
  explicit SpreadGrid(QWidget* parent = nullptr);
  ~SpreadGrid() override;

  SpreadModel* spreadModel() const { return m_model; }

  // --- layout files
  // Loads the layout; throws GridLayoutError (a text fit to show) when the file is missing
  // or broken, leaving the grid as it was.
  void loadLayout(const QString& path);
  void applyLayout(const GridLayout& layout);
  GridLayout currentLayout() const;
  void saveLayout(const QString& path) const;

  // --- size
  int maxRows() const;
  void setMaxRows(int rows);  // 0 empties the grid
  // Empties the grid, freeing the old rows' data only at freeEmptiedRows(): a list shows its
  // first screen before it spends the milliseconds that freeing thousands of rows takes.
  void emptyRowsFreeingLater();
  void freeEmptiedRows();
  int maxCols() const;
  void setMaxCols(int cols);
  int addRow();  // appends one row and returns its number
  void insertRows(int row, int count = 1);  // the rows below move down
  void deleteRows(int row, int count = 1);  // the rows below move up

  // --- cells
  QString text(int col, int row) const;
  void setText(int col, int row, const QString& text);
  QVariant value(int col, int row) const;
  void setValue(int col, int row, const QVariant& value);
  QString plainText(int col, int row) const;
  // Writes texts into one row from column `firstCol` on.
  void setRowTexts(int row, const QStringList& texts, int firstCol = 1);

  // --- cell types, locks, colours, alignment (single cells, columns with row -1, or blocks)
  void setCellType(int col, int row, const CellFormat& format);
  void setCellType(int col1, int row1, int col2, int row2, const CellFormat& format);
  CellType cellType(int col, int row) const;
  CellFormat cellFormat(int col, int row) const;
  // The entries of a combo cell (or of a column with row -1).
  void setComboList(int col, int row, const QStringList& items);
  void setLocked(int col, int row, bool locked);
  void setLocked(int col1, int row1, int col2, int row2, bool locked);
  bool isLocked(int col, int row) const;
  void setColHidden(int col, bool hidden);
  bool isColHidden(int col) const;
  // A cell's own back colour (-1 row: the column's, -1 column: the row's); invalid removes it.
  void setBackColor(int col, int row, const QColor& color);
  void setBackColor(int col1, int row1, int col2, int row2, const QColor& color);
  QColor backColor(int col, int row) const;  // the colour the cell is drawn in
  void setForeColor(int col, int row, const QColor& color);
  QColor foreColor(int col, int row) const;
  void setAlignment(int col, int row, Qt::Alignment alignment);
  Qt::Alignment alignment(int col, int row) const;
  void setBold(int col, int row, bool bold);
  bool isBold(int col, int row) const;
  // Alternating row colours: odd rows (1, 3, ...) and even rows.
  void setOddEvenRowColors(const QColor& oddBack, const QColor& oddFore, const QColor& evenBack,
                           const QColor& evenFore);
  // The back colour of locked cells that have no colour of their own. It marks the cells that
  // refuse typing in a grid that takes it; a list (read only, whole rows selected) shows none.
  void setLockBackColor(const QColor& color);

  // --- geometry: widths in half-width characters, heights in points
  void setColWidth(int col, double chars);  // column 0: the row headers
  double colWidth(int col) const;
  void setColWidthTwips(int col, int twips);
  // Row -1: every data row; row 0: each header row; points <= 0 for the default.
  void setRowHeightPoints(int row, double points);
  double rowHeightPoints(int row) const;
  void setRowHeightTwips(int row, int twips);

  // --- headers
  void setHeaderRows(int rows);
  int headerRows() const;
  // headerRow counts from 1 (the top); row 0 of text() is the last header row.
  void setHeaderText(int col, int headerRow, const QString& text);
  QString headerText(int col, int headerRow) const;
  void addHeaderSpan(int col, int headerRow, int cols, int rows);
  void setRowHeaderVisible(bool visible);
  bool isRowHeaderVisible() const;

  // --- the active cell
  int activeRow() const;  // 0 when no cell is active
  int activeCol() const;
  void setActiveCell(int col, int row);
  // The cell under a point of the viewport; -1 for a coordinate outside the cells.
  void cellAt(const QPoint& viewportPos, int* col, int* row) const;
  void showRow(int row);  // scrolls so the row is the top row
  int topRow() const;

  // --- behaviour
  // Off before a fill, on after: the grid neither repaints nor tells its view until then.
  void setRedraw(bool on);
  bool redraw() const { return m_redraw; }
  // Paints the grid at once, the view's pending layout first, so that nothing is left for the
  // event loop to paint over again: how a long fill shows its first screen before the rest.
  void repaintNow();
  void setEditable(bool editable);
  bool isEditable() const;
  void setRowSelect(bool rows);
  bool isRowSelect() const;
  // The tool-tip text of a cell (an empty text shows none).
  void setToolTipProvider(std::function<QString(int col, int row)> provider);
  // Shows each cell's own text as its tool tip.
  void setCellTextToolTips();
  // A check of the screen's over what a typed entry would do beyond its own cell: it gets the
  // text as the cell would keep it (a number in half-width form) and returns the warning that
  // refuses it, or an empty text; a refusal is told by entryRefused like the cell's own.
  void setEntryCheck(std::function<QString(int col, int row, const QString& typed)> check);

 signals:
  void cellClicked(int col, int row);
  // A double-click on a cell; row 0 on the column header, column 0 on a row header.
  void dblClick(int col, int row);
  // The right mouse button; col and row are -1 outside the cells (row 0 on the header, column
  // 0 on a row number). A click on a cell or a row number has made that row active first.
  void rightClick(int col, int row, const QPoint& globalPos);
  // The user changed a cell's value (typing, a combo choice, a check box).
  void cellChanged(int col, int row);
  // The user begins (entering) or ends editing a cell; changeMade tells whether the value changed.
  void editModeChanged(int col, int row, bool entering, bool changeMade);
  // The user typed a number or date that the cell (or the entry check) does not take: the
  // cell keeps its value. Raised as the editor closes, before editModeChanged; `message` names
  // the column and says what it takes ("受注年月には正しい年月を入力してください。"), for the
  // screen to show.
  void entryRefused(int col, int row, const QString& message);
  // The active cell moved; 0 for "no cell".
  void leaveCell(int col, int row, int newCol, int newRow);
  // A check box was clicked (value 1 or 0 after the click) or a button pressed (value 0).
  void buttonClicked(int col, int row, int value);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void updateGeometries() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void initViewItemOption(QStyleOptionViewItem* option) const override;

  // Called after the rows or columns changed (and after a fill with the redraw off).
  virtual void structureUpdated();

 private:
  void rightClickAt(int col, int row, const QPoint& globalPos);
  void applyGeometry();
  void placeCorner();
  int charWidthPx() const;
  int charsToPx(double chars) const;
  double pxToChars(int px) const;
  int pointsToPx(double points) const;

  SpreadModel* m_model = nullptr;
  SpreadHeader* m_header = nullptr;
  SpreadCorner* m_corner = nullptr;
  SpreadDelegate* m_delegate = nullptr;
  bool m_redraw = true;
  bool m_rowSelect = false;
  bool m_silentCurrent = false;
  bool m_settingWidths = false;
  double m_rowHeaderChars = 4;
  double m_defaultRowPoints = 0;
  int m_pendingCol = 0, m_pendingRow = 0;  // an active cell set while the redraw is off
  QPersistentModelIndex m_editing;
  bool m_editChanged = false;
  QString m_refusal;  // the warning of an entry the edit's cell refused
};
