/*
 * Keeps the cells of a spreadsheet grid in 1-based rows and columns and serves them to Qt views as
 * a table model. Formats, locks, alignment, bold and colours are looked up on the cell first, then
 * on the row where the setting has one, then on the column; colours then fall back to the
 * grid-wide ones. Row values and cell settings are stored sparsely. Row and column changes go
 * through structureChange, which tells the views at once, or, between beginBatch and endBatch, are
 * gathered into one reset or one dataChanged at the outermost endBatch. Views only see the
 * published row and column counts, which change when the views are told.
 */
#include "platform/grid/SpreadModel.h"

#include <QFont>

namespace {

// One shared default format, so format() can return a reference even for a column outside the
// grid.
const CellFormat& defaultFormat() {
  static const CellFormat f;
  return f;
}

}  // namespace

SpreadModel::SpreadModel(QObject* parent) : QAbstractTableModel(parent) {}

SpreadModel::~SpreadModel() = default;

// --- structure

void SpreadModel::structureChange(const std::function<void()>& change, const std::function<void()>& begin,
                                  const std::function<void()>& end) {
  // Inside a batch only the data changes; the views learn of it from the reset that endBatch
  // makes.
  if (m_batch > 0) {
    change();
    m_batchStructure = true;
    return;
  }
  begin();
  change();
  // The published counts change between begin and end, so rowCount and columnCount report the old
  // size until the views have been warned.
  m_publishedRows = rows();
  m_publishedCols = cols();
  end();
  emit structureChanged();
}

void SpreadModel::setRows(int n) {
  n = qMax(0, n);
  const int old = rows();
  if (n == old) return;
  if (n > old) {
    // Growing from 5 to 8 rows announces rows 5..7 in the model's 0-based numbering.
    structureChange([&] { m_rows.resize(size_t(n)); }, [&] { beginInsertRows({}, old, n - 1); },
                    [&] { endInsertRows(); });
  } else {
    structureChange([&] { m_rows.resize(size_t(n)); }, [&] { beginRemoveRows({}, n, old - 1); },
                    [&] { endRemoveRows(); });
  }
}

void SpreadModel::emptyRowsFreeingLater() {
  const int old = rows();
  if (old == 0) return;
  structureChange(
      [&] {
        // Destroys any rows still held from an earlier call; the swap then moves the current rows
        // into m_emptied without destroying them here and leaves m_rows empty.
        m_emptied.clear();
        m_emptied.swap(m_rows);
      },
      [&] { beginRemoveRows({}, 0, old - 1); }, [&] { endRemoveRows(); });
}

void SpreadModel::setCols(int n) {
  n = qMax(0, n);
  const int old = cols();
  if (n == old) return;
  auto change = [&] {
    m_cols.resize(size_t(n));
    // Shrinking drops the cut columns' values, their cell settings, and any header span that
    // starts past the new last column. Growing only adds column data: rows' value lists are
    // extended later, when a value is written.
    if (n < old) {
      for (RowData& r : m_rows) {
        if (r.values.size() > n) r.values.resize(n);
        for (auto it = r.attrs.begin(); it != r.attrs.end();)
          it = it.key() > n ? r.attrs.erase(it) : std::next(it);
      }
      m_spans.erase(std::remove_if(m_spans.begin(), m_spans.end(), [n](const HeaderSpan& s) { return s.col > n; }),
                    m_spans.end());
    }
  };
  if (n > old)
    structureChange(change, [&] { beginInsertColumns({}, old, n - 1); }, [&] { endInsertColumns(); });
  else
    structureChange(change, [&] { beginRemoveColumns({}, n, old - 1); }, [&] { endRemoveColumns(); });
}

void SpreadModel::insertRowsAt(int row, int count) {
  if (count <= 0) return;
  // The row is clamped to 1..rows()+1, where rows()+1 appends: with 10 rows, insertRowsAt(20, 2)
  // adds rows 11 and 12 (0-based 10..11).
  row = qBound(1, row, rows() + 1);
  structureChange([&] { m_rows.insert(m_rows.begin() + (row - 1), size_t(count), RowData{}); },
                  [&] { beginInsertRows({}, row - 1, row + count - 2); }, [&] { endInsertRows(); });
}

void SpreadModel::removeRowsAt(int row, int count) {
  if (row < 1 || row > rows() || count <= 0) return;
  // The count is cut to the rows that exist: with 10 rows, removeRowsAt(9, 5) removes rows 9 and
  // 10.
  count = qMin(count, rows() - row + 1);
  structureChange([&] { m_rows.erase(m_rows.begin() + (row - 1), m_rows.begin() + (row - 1 + count)); },
                  [&] { beginRemoveRows({}, row - 1, row + count - 2); }, [&] { endRemoveRows(); });
}

void SpreadModel::beginBatch() {
  // Batches nest; only the outermost beginBatch clears the flags of what changed.
  if (m_batch++ == 0) {
    m_batchStructure = false;
    m_batchData = false;
  }
}

void SpreadModel::endBatch() {
  // An endBatch without a beginBatch is ignored, and only the outermost one notifies the views.
  if (m_batch == 0 || --m_batch > 0) return;
  if (m_batchStructure) {
    // A structure change becomes a full reset, which also covers every data and header change made
    // in the batch.
    beginResetModel();
    m_publishedRows = rows();
    m_publishedCols = cols();
    endResetModel();
    emit structureChanged();
    emit headerChanged();
  } else if (m_batchData) {
    // With data changes only, one dataChanged covers every published cell, and the whole
    // horizontal header is refreshed.
    if (m_publishedRows > 0 && m_publishedCols > 0)
      emit dataChanged(index(0, 0), index(m_publishedRows - 1, m_publishedCols - 1));
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, m_publishedCols - 1));
    emit headerChanged();
  }
  m_batchStructure = m_batchData = false;
}

void SpreadModel::cellsChanged(int col, int row) {
  if (m_batch > 0) {
    m_batchData = true;
    return;
  }
  // Nothing is announced while the views know of no cells.
  if (m_publishedRows == 0 || m_publishedCols == 0) return;
  // A -1 (a whole row or column) or a header change repaints what it may touch.
  if (row >= 1 && col >= 1 && row <= m_publishedRows && col <= m_publishedCols) {
    QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
  } else if (row >= 1 && row <= m_publishedRows) {
    emit dataChanged(index(row - 1, 0), index(row - 1, m_publishedCols - 1));
  } else if (col >= 1 && col <= m_publishedCols) {
    emit dataChanged(index(0, col - 1), index(m_publishedRows - 1, col - 1));
  } else {
    emit dataChanged(index(0, 0), index(m_publishedRows - 1, m_publishedCols - 1));
  }
}

// --- values

QVariant SpreadModel::value(int col, int row) const {
  if (!validCell(col, row)) return {};
  const RowData& r = m_rows[size_t(row - 1)];
  // A row's value list may be shorter than the columns, or empty, because it grows only when a
  // value is written; missing entries read as empty.
  return col <= r.values.size() ? r.values.at(col - 1) : QVariant();
}

void SpreadModel::setValue(int col, int row, const QVariant& value) {
  // Row 0 writes the text of the last header row, the one text() reads as row 0.
  if (row == 0 && col >= 0) {
    setHeaderText(col, m_headerRows, value.toString());
    return;
  }
  if (!validCell(col, row)) return;
  const CellFormat& f = format(col, row);
  QVariant v = value;
  // Values are kept in the cell type's own form so that text() and plainText() agree.
  if (v.isValid() && !v.isNull()) {
    switch (f.type) {
      case CellType::Number: {
        bool ok = false;
        double d = v.toDouble(&ok);
        // A value that converts to a double is kept as that double; anything else, such as a typed
        // string, goes through the format's parser.
        v = ok ? QVariant(d) : f.parse(v.toString());
        break;
      }
      case CellType::CheckBox:
        // Only a value that converts to 1 checks the box: 1 or "1" give 1, while 2 or "yes" give
        // 0.
        v = QVariant(v.toInt() == 1 ? 1 : 0);
        break;
      case CellType::Combo:
        // An Int or LongLong is a position in the list: 0..items.size()-1 stores that entry's
        // text, any other position empties the cell. Other types are stored as given.
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
          int i = v.toInt();
          v = i >= 0 && i < f.items.size() ? QVariant(f.items.at(i)) : QVariant();
        }
        break;
      case CellType::Date:
        v = f.parse(v.toString());
        break;
      case CellType::Text:
      case CellType::Button:
        v = v.toString();
        break;
    }
  }
  RowData& r = m_rows[size_t(row - 1)];
  if (r.values.size() < col) {
    // Writing an empty value to a row that has no value list leaves it unallocated and emits
    // nothing.
    if (!v.isValid()) return;
    r.values.resize(cols());  // once per row, not once per column written
  }
  r.values[col - 1] = v;
  cellsChanged(col, row);
}

QString SpreadModel::text(int col, int row) const {
  if (row == 0) return headerText(col, m_headerRows);
  if (col == 0) return rowHeaderText(row);
  if (!validCell(col, row)) return {};
  return format(col, row).display(value(col, row));
}

void SpreadModel::setText(int col, int row, const QString& text) {
  if (row == 0 && col >= 0) {
    setHeaderText(col, m_headerRows, text);
    return;
  }
  if (col == 0 && row >= 1) {
    setRowHeaderText(row, text);
    return;
  }
  if (!validCell(col, row)) return;
  const CellFormat& f = format(col, row);
  // Text and combo cells keep the text as it is, with an empty text emptying the cell; other types
  // keep whatever the format's parser makes of it.
  QVariant v = f.type == CellType::Combo || f.type == CellType::Text ? (text.isEmpty() ? QVariant() : QVariant(text))
                                                                       : f.parse(text);
  RowData& r = m_rows[size_t(row - 1)];
  if (r.values.size() < col) {
    if (!v.isValid()) return;
    r.values.resize(cols());  // once per row, not once per column written
  }
  r.values[col - 1] = v;
  cellsChanged(col, row);
}

QString SpreadModel::plainText(int col, int row) const {
  if (row == 0 || col == 0) return text(col, row);
  if (!validCell(col, row)) return {};
  return format(col, row).plain(value(col, row));
}

// --- attributes

const SpreadModel::CellAttr* SpreadModel::attr(int col, int row) const {
  if (!validCell(col, row)) return nullptr;
  const RowData& r = m_rows[size_t(row - 1)];
  // Returns null when the row has no cell settings, so the lookup that follows is skipped for most
  // rows.
  if (r.attrs.isEmpty()) return nullptr;
  auto it = r.attrs.constFind(col);
  return it == r.attrs.constEnd() ? nullptr : &it.value();
}

// Creates the cell's entry when it is missing; it does no range check, so callers must pass a
// valid cell.
SpreadModel::CellAttr& SpreadModel::attrFor(int col, int row) { return m_rows[size_t(row - 1)].attrs[col]; }

void SpreadModel::forRange(int col, int row, const std::function<void(ColumnData&)>& colF,
                           const std::function<void(CellAttr&)>& cellF, const std::function<void(RowData&)>& rowF) {
  // A column of -1 means every column; a column outside the grid makes the call do nothing.
  const int c1 = col == -1 ? 1 : col, c2 = col == -1 ? cols() : col;
  if (c1 < 1 || c2 > cols()) return;
  if (row == -1) {
    for (int c = c1; c <= c2; ++c) {
      colF(m_cols[size_t(c - 1)]);
      // The column's setting holds for every row again.
      for (RowData& r : m_rows) {
        // Setting a column also passes each cell override in that column to cellF; the setters
        // clear those overrides, so the column's value holds for every row.
        auto it = r.attrs.find(c);
        if (it != r.attrs.end()) cellF(it.value());
      }
    }
  } else if (row >= 1 && row <= rows()) {
    // With a column of -1, a setting that has a row form (rowF) is stored once on the row;
    // otherwise each cell of the row gets its own override.
    if (col == -1 && rowF) {
      rowF(m_rows[size_t(row - 1)]);
    } else {
      for (int c = c1; c <= c2; ++c) cellF(attrFor(c, row));
    }
  } else {
    // Row 0, and rows past the end, change nothing and notify nothing.
    return;
  }
  cellsChanged(col, row);
}

const CellFormat& SpreadModel::format(int col, int row) const {
  if (col < 1 || col > cols()) return defaultFormat();
  if (const CellAttr* a = attr(col, row); a && a->format) return *a->format;
  return m_cols[size_t(col - 1)].format;
}

void SpreadModel::setFormat(int col, int row, const CellFormat& f) {
  // One copy of the format is shared by every cell the call covers, instead of one copy per cell.
  auto shared = std::make_shared<CellFormat>(f);
  forRange(
      col, row, [&](ColumnData& c) { c.format = f; },
      [&](CellAttr& a) { a.format = row == -1 ? nullptr : shared; });
}

bool SpreadModel::isLocked(int col, int row) const {
  if (col < 1 || col > cols()) return false;
  if (const CellAttr* a = attr(col, row); a && a->locked) return *a->locked;
  return m_cols[size_t(col - 1)].locked;
}

void SpreadModel::setLocked(int col, int row, bool locked) {
  forRange(
      col, row, [&](ColumnData& c) { c.locked = locked; },
      [&](CellAttr& a) {
        if (row == -1)
          a.locked.reset();
        else
          a.locked = locked;
      });
}

Qt::Alignment SpreadModel::alignment(int col, int row) const {
  if (col < 1 || col > cols()) return Qt::AlignLeft | Qt::AlignVCenter;
  if (const CellAttr* a = attr(col, row); a && a->align) return *a->align;
  return m_cols[size_t(col - 1)].align;
}

void SpreadModel::setAlignment(int col, int row, Qt::Alignment al) {
  // With no vertical flag, the cell is centred vertically: AlignRight is stored as AlignRight |
  // AlignVCenter.
  if (!(al & Qt::AlignVertical_Mask)) al |= Qt::AlignVCenter;
  forRange(
      col, row, [&](ColumnData& c) { c.align = al; },
      [&](CellAttr& a) {
        if (row == -1)
          a.align.reset();
        else
          a.align = al;
      });
}

bool SpreadModel::isBold(int col, int row) const {
  if (col < 1 || col > cols()) return false;
  if (const CellAttr* a = attr(col, row); a && a->bold) return *a->bold;
  return m_cols[size_t(col - 1)].bold.value_or(false);
}

void SpreadModel::setBold(int col, int row, bool bold) {
  forRange(
      col, row, [&](ColumnData& c) { c.bold = bold; },
      [&](CellAttr& a) {
        if (row == -1)
          a.bold.reset();
        else
          a.bold = bold;
      });
}

void SpreadModel::setBackColor(int col, int row, const QColor& color) {
  // (-1, -1) gives every column the colour and clears every row and cell colour, so the whole grid
  // shows it. An invalid colour instead lets the lock and odd/even colours show again.
  if (col == -1 && row == -1) {
    for (ColumnData& c : m_cols) c.back = color;
    for (RowData& r : m_rows) {
      r.back = QColor();
      for (CellAttr& a : r.attrs) a.back = QColor();
    }
    cellsChanged(-1, -1);
    return;
  }
  forRange(
      col, row, [&](ColumnData& c) { c.back = color; },
      [&](CellAttr& a) { a.back = row == -1 ? QColor() : color; },
      [&](RowData& r) {
        r.back = color;
        // A row colour clears the row's cell colours, so it covers the whole row.
        for (CellAttr& a : r.attrs) a.back = QColor();
      });
}

QColor SpreadModel::backColor(int col, int row) const {
  if (!validCell(col, row)) return {};
  if (const CellAttr* a = attr(col, row); a && a->back.isValid()) return a->back;
  const RowData& r = m_rows[size_t(row - 1)];
  if (r.back.isValid()) return r.back;
  const ColumnData& c = m_cols[size_t(col - 1)];
  if (c.back.isValid()) return c.back;
  // Locked cells without a colour of their own show the lock colour, except when isList() is true;
  // the rest alternate: row 3 is odd and takes oddBack.
  if (!isList() && isLocked(col, row) && m_colors.lockBack.isValid()) return m_colors.lockBack;
  return row % 2 == 1 ? m_colors.oddBack : m_colors.evenBack;
}

void SpreadModel::setForeColor(int col, int row, const QColor& color) {
  forRange(
      col, row, [&](ColumnData& c) { c.fore = color; },
      [&](CellAttr& a) { a.fore = row == -1 ? QColor() : color; }, [&](RowData& r) { r.fore = color; });
}

QColor SpreadModel::foreColor(int col, int row) const {
  if (!validCell(col, row)) return {};
  if (const CellAttr* a = attr(col, row); a && a->fore.isValid()) return a->fore;
  const RowData& r = m_rows[size_t(row - 1)];
  if (r.fore.isValid()) return r.fore;
  const ColumnData& c = m_cols[size_t(col - 1)];
  if (c.fore.isValid()) return c.fore;
  // Text colour follows the same order as backColor, but without a lock colour.
  return row % 2 == 1 ? m_colors.oddFore : m_colors.evenFore;
}

void SpreadModel::setEditable(bool e) {
  if (e == m_editable) return;
  m_editable = e;
  // Settings that affect every cell repaint the whole grid.
  cellsChanged(-1, -1);
}

void SpreadModel::setWholeRows(bool rows) {
  if (rows == m_wholeRows) return;
  m_wholeRows = rows;
  cellsChanged(-1, -1);
}

void SpreadModel::setColors(const Colors& c) {
  m_colors = c;
  cellsChanged(-1, -1);
}

// --- geometry

double SpreadModel::colWidth(int col) const {
  return col >= 1 && col <= cols() ? m_cols[size_t(col - 1)].width : 0;
}

void SpreadModel::setColWidth(int col, double chars) {
  // Widths and heights are stored in characters and points, with negatives clamped to 0; they emit
  // no signal, because the view reads them when it lays out the grid.
  if (col >= 1 && col <= cols()) m_cols[size_t(col - 1)].width = qMax(0.0, chars);
}

bool SpreadModel::isColHidden(int col) const { return col >= 1 && col <= cols() && m_cols[size_t(col - 1)].hidden; }

void SpreadModel::setColHidden(int col, bool hidden) {
  if (col >= 1 && col <= cols()) m_cols[size_t(col - 1)].hidden = hidden;
}

double SpreadModel::rowHeight(int row) const { return row >= 1 && row <= rows() ? m_rows[size_t(row - 1)].height : 0; }

void SpreadModel::setRowHeight(int row, double points) {
  if (row >= 1 && row <= rows()) m_rows[size_t(row - 1)].height = qMax(0.0, points);
}

bool SpreadModel::isRowMerged(int row) const { return row >= 1 && row <= rows() && m_rows[size_t(row - 1)].merged; }

void SpreadModel::setRowMerged(int row, bool merged) {
  if (row >= 1 && row <= rows()) m_rows[size_t(row - 1)].merged = merged;
}

// --- headers

void SpreadModel::setHeaderRows(int n) {
  // There is always at least one header row; m_upperHeaders holds texts for every row but the
  // last, whose texts belong to the columns and the corner. Fewer rows drop the removed rows'
  // texts and any spans starting below the new last row.
  n = qMax(1, n);
  while (m_upperHeaders.size() < n - 1) m_upperHeaders.append(QStringList());
  while (m_upperHeaders.size() > n - 1) m_upperHeaders.removeLast();
  m_headerRows = n;
  m_spans.erase(std::remove_if(m_spans.begin(), m_spans.end(), [n](const HeaderSpan& s) { return s.headerRow > n; }),
                m_spans.end());
  headerShapeChanged();
}

QString SpreadModel::headerText(int col, int headerRow) const {
  if (col < 0 || col > cols() || headerRow < 1 || headerRow > m_headerRows) return {};
  if (headerRow == m_headerRows) return col == 0 ? m_cornerText : m_cols[size_t(col - 1)].header;
  const QStringList& texts = m_upperHeaders.at(headerRow - 1);
  // Upper-row texts are indexed by column with 0 for the corner; a list shorter than the column
  // gives an empty text.
  return col < texts.size() ? texts.at(col) : QString();
}

void SpreadModel::setHeaderText(int col, int headerRow, const QString& text) {
  if (col < 0 || col > cols() || headerRow < 1 || headerRow > m_headerRows) return;
  if (headerRow == m_headerRows) {
    if (col == 0)
      m_cornerText = text;
    else
      m_cols[size_t(col - 1)].header = text;
  } else {
    QStringList& texts = m_upperHeaders[headerRow - 1];
    while (texts.size() <= col) texts.append(QString());
    texts[col] = text;
  }
  if (m_batch > 0) {
    m_batchData = true;
    return;
  }
  // Column 0 is the corner, which has no section, so only headerChanged tells the views about it.
  if (col >= 1 && col <= m_publishedCols) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
  emit headerChanged();
}

void SpreadModel::addHeaderSpan(const HeaderSpan& span) {
  // A new span replaces those it overlaps, as a merge of header cells does.
  auto overlaps = [&](const HeaderSpan& s) {
    // Half-open overlap on both axes: a span over columns 2..4 (col 2, cols 3) and one starting at
    // column 5 do not overlap.
    return s.col < span.col + span.cols && span.col < s.col + s.cols && s.headerRow < span.headerRow + span.rows &&
           span.headerRow < s.headerRow + s.rows;
  };
  m_spans.erase(std::remove_if(m_spans.begin(), m_spans.end(), overlaps), m_spans.end());
  // A 1x1 span adds nothing and only removes the spans it overlaps, which splits merged header
  // cells again.
  if (span.cols > 1 || span.rows > 1) m_spans.append(span);
  headerShapeChanged();
}

void SpreadModel::clearHeaderSpans() {
  m_spans.clear();
  headerShapeChanged();
}

// Header rows and spans reach the views at the end of a batch, as texts do: a view laid out
// in the middle of one would see the old rows under the new header.
void SpreadModel::headerShapeChanged() {
  if (m_batch > 0) {
    m_batchData = true;
    return;
  }
  emit headerChanged();
}

const HeaderSpan* SpreadModel::headerSpanAt(int col, int headerRow) const {
  // Returns the first span covering the cell; the pointer points into m_spans and must not be kept
  // past a change to the spans.
  for (const HeaderSpan& s : m_spans)
    if (col >= s.col && col < s.col + s.cols && headerRow >= s.headerRow && headerRow < s.headerRow + s.rows) return &s;
  return nullptr;
}

QString SpreadModel::rowHeaderText(int row) const {
  if (row < 1 || row > rows()) return {};
  const QString& t = m_rows[size_t(row - 1)].header;
  // A row with no header text of its own shows its number.
  return t.isEmpty() ? QString::number(row) : t;
}

void SpreadModel::setRowHeaderText(int row, const QString& text) {
  if (row < 1 || row > rows()) return;
  m_rows[size_t(row - 1)].header = text;
  if (m_batch > 0) {
    m_batchData = true;
    return;
  }
  if (row <= m_publishedRows) emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
}

// --- layouts

void SpreadModel::applyLayout(const GridLayout& l) {
  beginBatch();
  // Emptying both first drops every old value and cell, row and column setting before the layout's
  // columns are built.
  setCols(0);
  setRows(0);
  m_cornerText.clear();
  setCols(int(l.columns.size()));
  for (int i = 0; i < l.columns.size(); ++i) {
    const ColumnLayout& cl = l.columns.at(i);
    ColumnData& c = m_cols[size_t(i)];
    c = ColumnData{};
    c.header = cl.header;
    c.format = cl.format;
    c.align = cl.alignment;
    c.locked = cl.locked;
    c.hidden = cl.hidden;
    c.width = cl.width;
  }
  m_headerRows = qMax(1, l.headerRows);
  m_upperHeaders = l.upperHeaders;
  while (m_upperHeaders.size() < m_headerRows - 1) m_upperHeaders.append(QStringList());
  while (m_upperHeaders.size() > m_headerRows - 1) m_upperHeaders.removeLast();
  m_spans = l.headerSpans;
  m_editable = l.editable;
  m_colors = Colors{l.oddBack, l.oddFore, l.evenBack, l.evenFore, l.lockBack};
  setRows(l.rowCount);
  // Forced so that endBatch resets the views even when the grid was already empty and the sizes
  // did not change.
  m_batchStructure = true;
  endBatch();
}

GridLayout SpreadModel::currentLayout() const {
  // Only column settings and grid-wide settings are saved: cell values, row and cell settings, and
  // column colours and bold are not part of the layout.
  GridLayout l;
  for (const ColumnData& c : m_cols) {
    ColumnLayout cl;
    cl.header = c.header;
    cl.width = c.width;
    cl.format = c.format;
    cl.alignment = c.align;
    cl.locked = c.locked;
    cl.hidden = c.hidden;
    l.columns << cl;
  }
  l.rowCount = rows();
  l.headerRows = m_headerRows;
  l.upperHeaders = m_upperHeaders;
  l.headerSpans = m_spans;
  l.editable = m_editable;
  l.oddBack = m_colors.oddBack;
  l.oddFore = m_colors.oddFore;
  l.evenBack = m_colors.evenBack;
  l.evenFore = m_colors.evenFore;
  l.lockBack = m_colors.lockBack;
  return l;
}

// --- QAbstractItemModel

int SpreadModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_publishedRows; }

int SpreadModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_publishedCols; }

QVariant SpreadModel::data(const QModelIndex& index, int role) const {
  const int col = index.column() + 1, row = index.row() + 1;
  if (!index.isValid() || !validCell(col, row)) return {};
  switch (role) {
    case Qt::DisplayRole: {
      const CellFormat& f = format(col, row);
      // Check box and button cells show no text; CaptionRole still gives their formatted value.
      if (f.type == CellType::CheckBox || f.type == CellType::Button) return {};
      return f.display(value(col, row));
    }
    case Qt::EditRole:
    case ValueRole:
      return value(col, row);
    case CaptionRole:
      return format(col, row).display(value(col, row));
    case CellTypeRole:
      return int(format(col, row).type);
    case LockedRole:
      return isLocked(col, row);
    case Qt::BackgroundRole: {
      QColor c = backColor(col, row);
      return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
      QColor c = foreColor(col, row);
      return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(alignment(col, row));
    case Qt::FontRole:
      if (isBold(col, row)) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::ToolTipRole:
      if (m_tipProvider) {
        QString t = m_tipProvider(col, row);
        return t.isEmpty() ? QVariant() : QVariant(t);
      }
      return {};
    default:
      return {};
  }
}

bool SpreadModel::setData(const QModelIndex& index, const QVariant& v, int role) {
  const int col = index.column() + 1, row = index.row() + 1;
  if (role != Qt::EditRole || !index.isValid() || !validCell(col, row)) return false;
  // Locked cells, and every cell of a grid that is not editable, refuse edits.
  if (!m_editable || isLocked(col, row)) return false;
  const QVariant before = value(col, row);
  const CellFormat& f = format(col, row);
  // A typed number or date that the cell cannot take leaves the cell as it was.
  QVariant typed = v;
  if (v.typeId() == QMetaType::QString) {
    // The format's own check runs first, given the column's header text for its message; the
    // screen's entry check only sees entries the format accepted, in the form typedText gives
    // them.
    QString why = f.refusal(v.toString(), headerText(col, m_headerRows));
    typed = f.typedText(v.toString());
    if (why.isEmpty() && m_entryCheck) why = m_entryCheck(col, row, typed.toString());
    if (!why.isEmpty()) {
      // On a refusal the cell keeps its value and false is returned.
      emit entryRefused(col, row, why);
      return false;
    }
  }
  if (f.type == CellType::Text || f.type == CellType::Combo)
    setText(col, row, typed.toString());
  else
    setValue(col, row, typed);
  // cellEdited fires only when the stored value differs, so retyping the same value accepts the
  // edit without a signal.
  if (value(col, row) != before) emit cellEdited(col, row);
  return true;
}

QVariant SpreadModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal) {
    if (role == Qt::DisplayRole) return headerText(section + 1, m_headerRows);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
  }
  if (role == Qt::DisplayRole) return rowHeaderText(section + 1);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

Qt::ItemFlags SpreadModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int col = index.column() + 1, row = index.row() + 1;
  if (!validCell(col, row) || !m_editable || isLocked(col, row)) return fl;
  // Check box and button cells never become editable through an editor.
  switch (format(col, row).type) {
    case CellType::Text:
    case CellType::Number:
    case CellType::Date:
    case CellType::Combo:
      fl |= Qt::ItemIsEditable;
      break;
    case CellType::CheckBox:
    case CellType::Button:
      break;
  }
  return fl;
}
