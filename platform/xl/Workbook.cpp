/*
 * Implements the in-memory workbook model. It covers A1 cell and range names, sheets stored as
 * rows of cells grown on demand, and row insertion and copying that keep merges, names, print
 * area, breaks and pictures in step. The style table is deduplicated through m_styleIndex, and
 * cells refer to styles by index, with the constructor's default style at 0. sameContent compares
 * two workbooks sheet by sheet and reports the first difference it finds.
 */
#include "platform/xl/Workbook.h"

#include <QHashFunctions>
#include <tuple>
#include <algorithm>

// Combines font, flags, colours, fill, each border side, number format, alignment and indent into
// one hash. Styles equal under XlStyle's == must hash alike for addStyle to find them.
size_t qHash(const XlStyle& s, size_t seed) {
  QtPrivate::QHashCombine hash;
  seed = hash(seed, s.fontName);
  seed = hash(seed, s.fontSize);
  seed = hash(seed, (int(s.bold) << 3) | (int(s.italic) << 2) | (int(s.underline) << 1) | int(s.strike));
  seed = hash(seed, s.fontColor);
  seed = hash(seed, s.fill);
  for (const XlBorderSide* b : {&s.left, &s.right, &s.top, &s.bottom}) seed = hash(seed, (quint64(b->line) << 32) | b->color);
  seed = hash(seed, s.numberFormat);
  seed = hash(seed, (int(s.hAlign) << 8) | (int(s.vAlign) << 4) | (int(s.wrap) << 1) | int(s.shrink));
  seed = hash(seed, s.indent);
  return seed;
}

XlRange XlRange::fromA1(const QString& text) {
  XlRange r;
  // '$' marks are dropped and the corners may come in either order: "$B$3:A1" gives rows 0..2 and
  // columns 0..1.
  const QStringList parts = text.trimmed().remove(QLatin1Char('$')).split(QLatin1Char(':'));
  // More than one ':', or any bad cell name, gives a default XlRange.
  if (parts.size() < 1 || parts.size() > 2) return {};
  int r1, c1, r2, c2;
  if (!xlParseCellName(parts[0], &r1, &c1)) return {};
  if (parts.size() == 2) {
    if (!xlParseCellName(parts[1], &r2, &c2)) return {};
  } else {
    r2 = r1;
    c2 = c1;
  }
  r.firstRow = std::min(r1, r2);
  r.lastRow = std::max(r1, r2);
  r.firstCol = std::min(c1, c2);
  r.lastCol = std::max(c1, c2);
  return r;
}

QString XlRange::toA1() const {
  const QString a = xlCellName(firstRow, firstCol);
  if (firstRow == lastRow && firstCol == lastCol) return a;
  return a + QLatin1Char(':') + xlCellName(lastRow, lastCol);
}

QString xlColumnName(int col) {
  QString name;
  // Bijective base 26: column 0 is A, 25 is Z, 26 is AA and 701 is ZZ.
  for (int n = col + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
  return name;
}

int xlColumnIndex(const QString& letters) {
  if (letters.isEmpty()) return -1;
  int n = 0;
  for (QChar ch : letters) {
    const ushort u = ch.toUpper().unicode();
    if (u < 'A' || u > 'Z') return -1;
    // Letters read case-insensitively on the same scale: "AA" gives 26 + 1 = 27, returned as index
    // 26.
    n = n * 26 + (u - 'A' + 1);
  }
  return n - 1;
}

QString xlCellName(int row, int col) { return xlColumnName(col) + QString::number(row + 1); }

bool xlParseCellName(const QString& name, int* row, int* col) {
  int i = 0;
  const QString s = name.trimmed();
  while (i < s.size() && s[i].isLetter()) ++i;
  // Letters must be followed by a whole row number of at least 1, so "A0", "12" and "A" are
  // refused.
  if (i == 0 || i == s.size()) return false;
  bool ok = false;
  const int r = s.mid(i).toInt(&ok);
  const int c = xlColumnIndex(s.left(i));
  if (!ok || r < 1 || c < 0) return false;
  *row = r - 1;
  *col = c;
  return true;
}

namespace {
// A blank cell returned by cell() for any position not stored, so reading never grows the sheet.
const XlCell kEmptyCell;
}

const XlCell& XlSheet::cell(int row, int col) const {
  if (row < 0 || col < 0 || row >= int(rows.size())) return kEmptyCell;
  const auto& cells = rows[size_t(row)].cells;
  return col < int(cells.size()) ? cells[size_t(col)] : kEmptyCell;
}

XlRow& XlSheet::rowRef(int row) {
  // Writes go through rowRef and cellRef. They resize the row list, or the row's cells, up to the
  // position with default rows and cells.
  if (row >= int(rows.size())) rows.resize(size_t(row) + 1);
  return rows[size_t(row)];
}

XlCell& XlSheet::cellRef(int row, int col) {
  auto& cells = rowRef(row).cells;
  if (col >= int(cells.size())) cells.resize(size_t(col) + 1);
  return cells[size_t(col)];
}

int XlSheet::columnCount() const {
  size_t n = 0;
  // The widest stored row counts, including trailing default cells.
  for (const XlRow& r : rows) n = std::max(n, r.cells.size());
  return int(n);
}

int XlSheet::usedRowCount() const {
  for (int r = int(rows.size()) - 1; r >= 0; --r) {
    const XlRow& row = rows[size_t(r)];
    // A row is used when it has its own height, is hidden, or holds a cell with a non-default
    // style or a valid value. Trailing rows with none of these are not counted.
    if (row.height >= 0 || row.hidden) return r + 1;
    for (const XlCell& c : row.cells)
      if (c.style != 0 || c.value.isValid()) return r + 1;
  }
  return 0;
}

double XlSheet::columnWidth(int col) const {
  // Unset columns hold -1, so any negative width falls back to defaultColWidth.
  if (col >= 0 && col < int(colWidths.size()) && colWidths[size_t(col)] >= 0) return colWidths[size_t(col)];
  return defaultColWidth;
}

void XlSheet::setColumnWidth(int col, double width) {
  if (col >= int(colWidths.size())) colWidths.resize(size_t(col) + 1, -1);
  colWidths[size_t(col)] = width;
}

double XlSheet::rowHeight(int row) const {
  if (row >= 0 && row < int(rows.size()) && rows[size_t(row)].height >= 0) return rows[size_t(row)].height;
  return defaultRowHeight;
}

const XlRange* XlSheet::mergeAt(int row, int col) const {
  for (const XlRange& m : merges)
    if (m.contains(row, col)) return &m;
  return nullptr;
}

XlRange XlSheet::namedRange(const QString& name) const {
  for (const XlDefinedName& n : names)
    if (n.name.compare(name, Qt::CaseInsensitive) == 0) return n.range;
  return {};
}

void XlSheet::setName(const QString& name, const XlRange& range) {
  for (XlDefinedName& n : names)
    if (n.name.compare(name, Qt::CaseInsensitive) == 0) {
      // An existing name in any case is replaced, together with its spelling.
      n = {name, range};
      return;
    }
  names.append({name, range});
}

namespace {
// A range after `count` rows were inserted before row `at`.
void shiftRange(XlRange& r, int at, int count) {
  // A range at or below the insertion row moves down whole, and one straddling it grows: rows 2..5
  // after inserting 3 rows at 4 become 2..8.
  if (!r.isValid()) return;
  if (r.firstRow >= at) {
    r.firstRow += count;
    r.lastRow += count;
  } else if (r.lastRow >= at) {
    r.lastRow += count;
  }
}
}  // namespace

void XlSheet::insertRows(int at, int count) {
  if (at < 0 || count <= 0) return;
  // Rows are inserted only within the stored rows, since unstored rows already read as empty.
  // Merges, names, print area, row breaks and pictures shift either way.
  if (at < int(rows.size())) rows.insert(rows.begin() + at, size_t(count), XlRow());
  for (XlRange& m : merges) shiftRange(m, at, count);
  for (XlDefinedName& n : names) shiftRange(n.range, at, count);
  shiftRange(page.printArea, at, count);
  for (int& b : rowBreaks)
    if (b >= at) b += count;
  for (XlPicture& p : pictures)
    if (p.row >= at) p.row += count;
}

void XlSheet::copyRow(int from, int to) {
  if (from < 0 || to < 0 || from == to) return;
  const XlRow source = from < int(rows.size()) ? rows[size_t(from)] : XlRow();
  rowRef(to) = source;
  // Single-row merges on the target are dropped, then each single-row merge of the source is
  // repeated on the target. Merges spanning several rows are left as they are.
  merges.removeIf([to](const XlRange& m) { return m.firstRow == to && m.lastRow == to; });
  // Looping over a copy keeps the appends from changing the list being walked.
  const QList<XlRange> current = merges;
  for (const XlRange& m : current)
    if (m.firstRow == from && m.lastRow == from) merges.append(XlRange{to, m.firstCol, to, m.lastCol});
}

// The default style takes index 0, which style() returns for any index out of range.
XlWorkbook::XlWorkbook() { addStyle(XlStyle()); }

int XlWorkbook::addStyle(const XlStyle& style) {
  const auto it = m_styleIndex.constFind(style);
  // An equal style already stored gives back its index, so cells with the same look share one
  // entry.
  if (it != m_styleIndex.constEnd()) return it.value();
  styles.push_back(style);
  const int index = int(styles.size()) - 1;
  m_styleIndex.insert(style, index);
  return index;
}

void XlWorkbook::reindexStyles() {
  if (styles.empty()) styles.push_back(XlStyle());
  m_styleIndex.clear();
  // Rebuilds the index after styles was filled directly, restoring a default style to an empty
  // table first. Filling from the end lets the lowest index win among duplicates, as addStyle
  // would have returned it.
  for (int i = int(styles.size()) - 1; i >= 0; --i) m_styleIndex.insert(styles[size_t(i)], i);
}

const XlStyle& XlWorkbook::style(int index) const {
  if (index < 0 || index >= int(styles.size())) return styles[0];
  return styles[size_t(index)];
}

XlSheet* XlWorkbook::sheet(const QString& name) {
  const int i = sheetIndex(name);
  return i < 0 ? nullptr : &sheets[i];
}

const XlSheet* XlWorkbook::sheet(const QString& name) const {
  const int i = sheetIndex(name);
  return i < 0 ? nullptr : &sheets[i];
}

int XlWorkbook::sheetIndex(const QString& name) const {
  for (int i = 0; i < sheets.size(); ++i)
    if (sheets[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool XlWorkbook::sameContent(const XlWorkbook& other, QString* difference) const {
  auto fail = [&](const QString& what) {
    if (difference) *difference = what;
    return false;
  };
  if (sheets.size() != other.sheets.size()) return fail(QStringLiteral("sheet count"));
  for (int i = 0; i < sheets.size(); ++i) {
    const XlSheet& a = sheets[i];
    const XlSheet& b = other.sheets[i];
    const QString where = QStringLiteral("sheet %1: ").arg(a.name);
    if (a.name != b.name) return fail(where + QStringLiteral("name"));
    // Rows and columns are compared up to the larger extent, so an unstored row matches a stored
    // row left at its defaults.
    const int rowCount = std::max(a.usedRowCount(), b.usedRowCount());
    const int colCount = std::max(a.columnCount(), b.columnCount());
    for (int r = 0; r < rowCount; ++r) {
      if (a.rowHeight(r) != b.rowHeight(r)) return fail(where + QStringLiteral("height of row %1").arg(r + 1));
      const bool ah = r < a.rowCount() && a.rows[size_t(r)].hidden;
      const bool bh = r < b.rowCount() && b.rows[size_t(r)].hidden;
      if (ah != bh) return fail(where + QStringLiteral("hidden row %1").arg(r + 1));
      for (int c = 0; c < colCount; ++c) {
        const XlCell& x = a.cell(r, c);
        const XlCell& y = b.cell(r, c);
        // Values must match in type as well as by QVariant equality, so an int 1 and a double 1.0
        // differ.
        if (x.value != y.value || x.value.typeId() != y.value.typeId())
          return fail(where + QStringLiteral("value of %1").arg(xlCellName(r, c)));
        // Styles are compared by content through each workbook's own table, so different indices
        // for equal styles still match.
        if (!(style(x.style) == other.style(y.style))) return fail(where + QStringLiteral("style of %1").arg(xlCellName(r, c)));
      }
    }
    for (int c = 0; c < colCount; ++c)
      if (a.columnWidth(c) != b.columnWidth(c)) return fail(where + QStringLiteral("width of column %1").arg(xlColumnName(c)));
    if (a.defaultColWidth != b.defaultColWidth || a.defaultRowHeight != b.defaultRowHeight)
      return fail(where + QStringLiteral("defaults"));
    // Merges are sorted by their top-left corner, so the order they were added in does not matter.
    auto sortedMerges = [](QList<XlRange> m) {
      std::sort(m.begin(), m.end(), [](const XlRange& p, const XlRange& q) {
        return std::tie(p.firstRow, p.firstCol) < std::tie(q.firstRow, q.firstCol);
      });
      return m;
    };
    if (sortedMerges(a.merges) != sortedMerges(b.merges)) return fail(where + QStringLiteral("merges"));
    if (!(a.page == b.page)) return fail(where + QStringLiteral("page set-up"));
    if (a.rowBreaks != b.rowBreaks || a.colBreaks != b.colBreaks) return fail(where + QStringLiteral("page breaks"));
    if (a.pictures != b.pictures) return fail(where + QStringLiteral("pictures"));
    if (a.showGridLines != b.showGridLines) return fail(where + QStringLiteral("grid lines"));
    // Names match by count and by looking each one up with case ignored, so their order may
    // differ.
    if (a.names.size() != b.names.size()) return fail(where + QStringLiteral("names"));
    for (const XlDefinedName& n : a.names)
      if (b.namedRange(n.name) != n.range) return fail(where + QStringLiteral("name %1").arg(n.name));
  }
  return true;
}

double xlColumnWidthPoints(double chars) {
  // Seven pixels per digit and five of padding at 96 pixels an inch, as the spreadsheet
  // programs lay out an 11-point default font.
  if (chars <= 0) return 0;
  // Ten characters give (70 + 5) * 0.75 = 56.25 points.
  return (chars * 7.0 + 5.0) * 0.75;
}
