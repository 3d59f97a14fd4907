#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/grid/CellFormat.h"
#include "platform/grid/GridLayout.h"

// The cells of a spreadsheet grid. Rows and columns are counted from 1 in this class's own
// calls; row 0 is the column header. Rows are held as plain value lists and cell attributes
// only where a cell differs from its column, so a list of 100,000 rows stays light.
class SpreadModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Role {
    CellTypeRole = Qt::UserRole + 1,  // int(CellType)
    LockedRole,                       // bool
    ValueRole,                        // the stored value
    CaptionRole,                      // a check box's or button's caption
  };

  struct Colors {
    QColor oddBack, oddFore, evenBack, evenFore, lockBack;
  };

  explicit SpreadModel(QObject* parent = nullptr);
  ~SpreadModel() override;

  // --- size
  int rows() const { return int(m_rows.size()); }
  int cols() const { return int(m_cols.size()); }
  void setRows(int n);
  void setCols(int n);
  // Empties the rows as setRows(0) does, but frees their data only at freeEmptiedRows() (or
  // the next emptying): freeing a long list's rows takes milliseconds, which a list fill
  // spends after its first screen is on view.
  void emptyRowsFreeingLater();
  void freeEmptiedRows() { std::vector<RowData>().swap(m_emptied); }
  // Inserts empty rows before `row` (the rows below move down); removes rows, those below move up.
  void insertRowsAt(int row, int count);
  void removeRowsAt(int row, int count);

  // --- values. Writes outside the grid are ignored, reads outside it give empty values.
  QVariant value(int col, int row) const;
  void setValue(int col, int row, const QVariant& value);
  // The shown text (row 0: the column's header text of the last header row).
  QString text(int col, int row) const;
  // Stores the text as the cell's type reads it (a number cell keeps the number).
  void setText(int col, int row, const QString& text);
  QString plainText(int col, int row) const;

  // --- columns and cells. A row of -1 addresses the whole column (and its future rows),
  // a column of -1 every column.
  const CellFormat& format(int col, int row) const;
  void setFormat(int col, int row, const CellFormat& format);
  bool isLocked(int col, int row) const;
  void setLocked(int col, int row, bool locked);
  Qt::Alignment alignment(int col, int row) const;
  void setAlignment(int col, int row, Qt::Alignment a);
  void setBold(int col, int row, bool bold);
  bool isBold(int col, int row) const;
  // An invalid colour removes the cell's (or row's, or column's) own colour.
  void setBackColor(int col, int row, const QColor& c);
  QColor backColor(int col, int row) const;  // the colour the cell is drawn in
  void setForeColor(int col, int row, const QColor& c);
  QColor foreColor(int col, int row) const;
  void setColors(const Colors& c);
  const Colors& colors() const { return m_colors; }

  // --- column geometry kept here so that it survives resets; the view applies it.
  double colWidth(int col) const;  // characters
  void setColWidth(int col, double chars);
  bool isColHidden(int col) const;
  void setColHidden(int col, bool hidden);
  double rowHeight(int row) const;  // points; 0 for the default
  void setRowHeight(int row, double points);
  // Rows whose equal neighbouring texts are drawn as one cell (the report grid).
  bool isRowMerged(int row) const;
  void setRowMerged(int row, bool merged);

  // --- headers
  int headerRows() const { return m_headerRows; }
  void setHeaderRows(int n);
  // headerRow counts from 1 (the top); the last header row is the columns' own header.
  // Column 0 is the corner above the row headers.
  QString headerText(int col, int headerRow) const;
  void setHeaderText(int col, int headerRow, const QString& text);
  void addHeaderSpan(const HeaderSpan& span);
  void clearHeaderSpans();
  const QList<HeaderSpan>& headerSpans() const { return m_spans; }
  // The span holding a header cell, or nullptr.
  const HeaderSpan* headerSpanAt(int col, int headerRow) const;
  QString rowHeaderText(int row) const;  // the row's own text, else its number
  void setRowHeaderText(int row, const QString& text);

  bool isEditable() const { return m_editable; }
  void setEditable(bool e);
  // Whole rows are picked, as in a list (the view's row selection).
  void setWholeRows(bool rows);
  // A list: read only and picked by whole rows. Nothing in it is typed into, so it shows no
  // lock colour: its rows alternate in every cell, locked or not.
  bool isList() const { return !m_editable && m_wholeRows; }

  // Applies a layout: columns, header rows, row count and the layout's colours.
  void applyLayout(const GridLayout& layout);
  // The layout the grid has now (what a layout file would hold).
  GridLayout currentLayout() const;

  // While a batch is open the views see no change; closing the last one publishes them all.
  void beginBatch();
  void endBatch();
  bool inBatch() const { return m_batch > 0; }

  void setToolTipProvider(std::function<QString(int col, int row)> f) { m_tipProvider = std::move(f); }
  // A check of the screen's over what a typed entry would do beyond its own cell (a figure
  // computed from it, a total): it gets the text as the cell would keep it and returns the
  // warning that refuses it, or an empty text.
  using EntryCheck = std::function<QString(int col, int row, const QString& typed)>;
  void setEntryCheck(EntryCheck f) { m_entryCheck = std::move(f); }

  // QAbstractItemModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // The user changed a cell's value (by editing, a check-box click or a combo choice).
  void cellEdited(int col, int row);
  // The user typed a number or date that the cell (or the screen's entry check) does not
  // take; the cell kept its value. `message` names the column and says what it takes.
  void entryRefused(int col, int row, const QString& message);
  // Rows or columns were added, removed or reset: the view applies its geometry again.
  void structureChanged();
  void headerChanged();

 private:
  struct CellAttr {
    QColor back, fore;
    std::optional<bool> locked;
    std::optional<Qt::Alignment> align;
    std::optional<bool> bold;
    std::shared_ptr<CellFormat> format;
  };
  struct RowData {
    QList<QVariant> values;
    QHash<int, CellAttr> attrs;  // by 1-based column
    QColor back, fore;
    QString header;
    double height = 0;
    bool merged = false;
  };
  struct ColumnData {
    QString header;
    CellFormat format;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool locked = false;
    bool hidden = false;
    double width = 10;
    QColor back, fore;
    std::optional<bool> bold;
  };

  bool validCell(int col, int row) const { return col >= 1 && col <= cols() && row >= 1 && row <= rows(); }
  const CellAttr* attr(int col, int row) const;
  CellAttr& attrFor(int col, int row);
  // Calls f(col, row) for each addressed cell; a -1 reaches columns or rows as a whole
  // through colF/rowF instead.
  void forRange(int col, int row, const std::function<void(ColumnData&)>& colF,
                const std::function<void(CellAttr&)>& cellF, const std::function<void(RowData&)>& rowF = {});
  void cellsChanged(int col, int row);
  void headerShapeChanged();
  void structureChange(const std::function<void()>& change, const std::function<void()>& begin,
                       const std::function<void()>& end);

  std::vector<RowData> m_rows;
  std::vector<RowData> m_emptied;  // rows emptied and not yet freed
  std::vector<ColumnData> m_cols;
  Colors m_colors;
  int m_headerRows = 1;
  QList<QStringList> m_upperHeaders;  // header rows above the last one; index 0 is column 0
  QString m_cornerText;               // column 0 of the last header row
  QList<HeaderSpan> m_spans;
  bool m_editable = true;
  bool m_wholeRows = false;
  int m_batch = 0;
  bool m_batchStructure = false;
  bool m_batchData = false;
  int m_publishedRows = 0;
  int m_publishedCols = 0;
  std::function<QString(int, int)> m_tipProvider;
  EntryCheck m_entryCheck;
};
