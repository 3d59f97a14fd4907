#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// The program's own workbook model: what a report template or a filled report holds, and what
// the xlsx reader and writer carry. Rows and columns are counted from 0 (row 0 is the sheet's
// row 1, column 0 is column A).

// A colour as 0xAARRGGBB; 0 means "automatic" (black text, no fill, black border).
using XlColor = quint32;

enum class XlLine : quint8 {
  None = 0,
  Thin = 1,
  Medium = 2,
  Dashed = 3,
  Dotted = 4,
  Thick = 5,
  Double = 6,
  Hair = 7,
  MediumDashed = 8,
  DashDot = 9,
  MediumDashDot = 10,
  DashDotDot = 11,
  MediumDashDotDot = 12,
  SlantDashDot = 13,
};

enum class XlHAlign : quint8 { General, Left, Center, Right, Fill, Justify, CenterContinuous, Distributed };
enum class XlVAlign : quint8 { Bottom, Center, Top, Justify, Distributed };

struct XlBorderSide {
  XlLine line = XlLine::None;
  XlColor color = 0;
  bool operator==(const XlBorderSide&) const = default;
};

// Everything a cell's look is made of. Cells refer to one of the book's styles by index.
struct XlStyle {
  QString fontName = QStringLiteral("Noto Sans CJK JP");
  double fontSize = 11;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  XlColor fontColor = 0;
  XlColor fill = 0;  // solid fill colour; 0: no fill
  XlBorderSide left, right, top, bottom;
  QString numberFormat = QStringLiteral("General");
  XlHAlign hAlign = XlHAlign::General;
  XlVAlign vAlign = XlVAlign::Bottom;
  bool wrap = false;
  bool shrink = false;
  int indent = 0;
  bool operator==(const XlStyle&) const = default;
};
size_t qHash(const XlStyle& s, size_t seed = 0);

// A value is empty (invalid QVariant), text (QString), a number (double) or a truth value (bool).
struct XlCell {
  QVariant value;
  int style = 0;
  bool operator==(const XlCell& o) const { return style == o.style && value == o.value && value.typeId() == o.value.typeId(); }
};

struct XlRow {
  std::vector<XlCell> cells;
  double height = -1;  // points; -1: the sheet's default
  bool hidden = false;
  bool operator==(const XlRow&) const = default;
};

// A rectangle of cells, both corners included.
struct XlRange {
  int firstRow = 0, firstCol = 0, lastRow = -1, lastCol = -1;
  bool isValid() const { return lastRow >= firstRow && lastCol >= firstCol; }
  bool contains(int r, int c) const { return r >= firstRow && r <= lastRow && c >= firstCol && c <= lastCol; }
  int rows() const { return lastRow - firstRow + 1; }
  int cols() const { return lastCol - firstCol + 1; }
  bool operator==(const XlRange&) const = default;
  // "A1" or "A1:C3"; an invalid text gives an invalid range.
  static XlRange fromA1(const QString& text);
  QString toA1() const;
};

// Column letters and cell names: 0 <-> "A", (0,0) <-> "A1".
QString xlColumnName(int col);
int xlColumnIndex(const QString& letters);  // -1 when not letters
QString xlCellName(int row, int col);
bool xlParseCellName(const QString& name, int* row, int* col);

struct XlPageSetup {
  int paperSize = 9;  // the spreadsheet programs' paper codes: 9 A4, 8 A3, 11 A5, 12 B4, 13 B5, 1 Letter
  bool landscape = false;
  // Margins in inches, as the file keeps them.
  double marginLeft = 0.7, marginRight = 0.7, marginTop = 0.75, marginBottom = 0.75;
  double marginHeader = 0.3, marginFooter = 0.3;
  bool centerHorizontally = false;
  bool centerVertically = false;
  int scale = 100;  // percent
  // With fitToPage the scale is chosen to fit fitToWidth pages across and fitToHeight down
  // (0: as many as needed).
  bool fitToPage = false;
  int fitToWidth = 1;
  int fitToHeight = 1;
  XlRange printArea;  // invalid: the used range
  bool operator==(const XlPageSetup&) const = default;
};

// A picture placed with its top-left corner at a cell, sized in points.
struct XlPicture {
  int row = 0, col = 0;
  double width = 0, height = 0;
  QByteArray png;
  bool operator==(const XlPicture&) const = default;
};

// A defined name of the book ("AKNAME") and the cells of its sheet it points at.
struct XlDefinedName {
  QString name;
  XlRange range;
  bool operator==(const XlDefinedName&) const = default;
};

class XlSheet {
 public:
  QString name;
  std::vector<XlRow> rows;
  std::vector<double> colWidths;  // in characters, as the file keeps them; -1: default
  double defaultColWidth = 8.43;
  double defaultRowHeight = 15;
  QList<XlRange> merges;
  XlPageSetup page;
  QList<int> rowBreaks;  // a page begins at each of these rows
  QList<int> colBreaks;  // a page begins at each of these columns
  QList<XlPicture> pictures;
  bool showGridLines = true;
  // The book's defined names that point at cells of this sheet.
  QList<XlDefinedName> names;

  // Empty when outside the filled area.
  const XlCell& cell(int row, int col) const;
  // Grows the sheet as needed.
  XlCell& cellRef(int row, int col);
  void setValue(int row, int col, const QVariant& value) { cellRef(row, col).value = value; }
  QVariant value(int row, int col) const { return cell(row, col).value; }
  XlRow& rowRef(int row);

  int rowCount() const { return int(rows.size()); }
  // One past the last column that holds a cell in any row.
  int columnCount() const;
  // One past the last row that holds a value, a style other than 0 or a height of its own.
  int usedRowCount() const;

  double columnWidth(int col) const;  // characters
  void setColumnWidth(int col, double width);
  double rowHeight(int row) const;  // points
  void setRowHeight(int row, double height) { rowRef(row).height = height; }

  // The merge that holds the cell, or nullptr.
  const XlRange* mergeAt(int row, int col) const;

  // The range a defined name points at, matched without regard to case; an invalid range
  // when the sheet has no such name.
  XlRange namedRange(const QString& name) const;
  // Points the name at the range, replacing a name of the same spelling in any case.
  void setName(const QString& name, const XlRange& range);

  // Inserts `count` empty rows before row `at`, as a spreadsheet program does: the rows from
  // `at` down move, and with them the names, merges, print area, page breaks and pictures
  // below; a name, merge or print area that runs across `at` grows.
  void insertRows(int at, int count);
  // Makes row `to` a copy of row `from`: values, looks, height and the merges within the row.
  void copyRow(int from, int to);

  bool operator==(const XlSheet&) const = default;
};

class XlWorkbook {
 public:
  XlWorkbook();
  QList<XlSheet> sheets;
  // styles[0] is the default style of every cell.
  std::vector<XlStyle> styles;

  // The index of an equal style, added when new.
  int addStyle(const XlStyle& style);
  const XlStyle& style(int index) const;
  // After `styles` was filled directly: lets addStyle find them.
  void reindexStyles();

  XlSheet* sheet(const QString& name);  // matched without regard to case
  const XlSheet* sheet(const QString& name) const;
  int sheetIndex(const QString& name) const;

  // Equal when the sheets hold the same values and looks, whatever the style indexes.
  bool sameContent(const XlWorkbook& other, QString* difference = nullptr) const;

 private:
  QHash<XlStyle, int> m_styleIndex;
};

// Width conversions shared by the writer, the reader and the renderer.
// A column width in characters as points, for the digit width of an 11-point font.
double xlColumnWidthPoints(double chars);
