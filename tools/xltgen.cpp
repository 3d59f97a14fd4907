// xltgen: turns a readable report template source (resources/templates/ReportXX.json) into
// the workbook the report layer fills (xlt/ReportXX.xlsx). The format is told in
// resources/templates/README.md.
//
//   xltgen <source.json> <target.xlsx>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdio>
#include <stdexcept>

#include "platform/xl/Workbook.h"
#include "platform/xl/Xlsx.h"
#include "platform/xl/XlsxCommon.h"

namespace {

// Every error in the tool goes through here; the exception is caught in main, which prints the
// text after the source path and exits with 1.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Only "#RRGGBB" is accepted after trimming, and full alpha is ORed in, so "#1F4E79" becomes
// 0xFF1F4E79.
XlColor parseColor(const QJsonValue& v, const QString& where) {
  const QString s = v.toString().trimmed();
  static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6})$"));
  const auto m = hex.match(s);
  if (!m.hasMatch()) fail(QStringLiteral("%1: colour \"%2\" is not #RRGGBB").arg(where, s));
  return 0xFF000000u | m.captured(1).toUInt(nullptr, 16);
}

// A line is either a name or a [name, colour] pair, and the colour applies only to the array form.
XlBorderSide parseLine(const QJsonValue& v, const QString& where) {
  XlBorderSide side;
  QString name;
  if (v.isArray()) {
    name = v.toArray().at(0).toString();
    side.color = parseColor(v.toArray().at(1), where);
  } else {
    name = v.toString();
  }
  // "none" is tested before the lookup because an empty side is returned for it, while a lookup
  // result of None is treated as an unknown name.
  if (name == QLatin1String("none")) return {};
  side.line = xlLineFromName(name);
  if (side.line == XlLine::None) fail(QStringLiteral("%1: unknown line \"%2\"").arg(where, name));
  return side;
}

// Applies the look properties of `o` to a style; unknown keys are refused so that a typing
// mistake does not pass unseen.
void applyLook(XlStyle& s, const QJsonObject& o, const QString& where) {
  // QJsonObject iterates keys in sorted order, not source order, so "border" is always applied
  // before "bottom", "left", "right" and "top", and a single side therefore overrides the
  // all-round border.
  for (auto it = o.begin(); it != o.end(); ++it) {
    const QString k = it.key();
    const QJsonValue v = it.value();
    if (k == QLatin1String("font")) s.fontName = v.toString();
    else if (k == QLatin1String("size")) s.fontSize = v.toDouble();
    else if (k == QLatin1String("bold")) s.bold = v.toBool();
    else if (k == QLatin1String("italic")) s.italic = v.toBool();
    else if (k == QLatin1String("underline")) s.underline = v.toBool();
    else if (k == QLatin1String("color")) s.fontColor = parseColor(v, where);
    else if (k == QLatin1String("fill")) s.fill = v.toString() == QLatin1String("none") ? 0 : parseColor(v, where);
    else if (k == QLatin1String("align")) {
      // The lookup answers General for anything it does not know, so General is only accepted when
      // the text literally says "general".
      s.hAlign = xlHAlignFromName(v.toString());
      if (s.hAlign == XlHAlign::General && v.toString() != QLatin1String("general"))
        fail(QStringLiteral("%1: unknown align \"%2\"").arg(where, v.toString()));
    } else if (k == QLatin1String("valign")) {
      // "middle" is accepted as another spelling of "center"; as with align, Bottom is the
      // fallback and is only trusted for the literal "bottom".
      const QString a = v.toString() == QLatin1String("middle") ? QStringLiteral("center") : v.toString();
      s.vAlign = xlVAlignFromName(a);
      if (s.vAlign == XlVAlign::Bottom && a != QLatin1String("bottom"))
        fail(QStringLiteral("%1: unknown valign \"%2\"").arg(where, v.toString()));
    } else if (k == QLatin1String("wrap")) s.wrap = v.toBool();
    else if (k == QLatin1String("shrink")) s.shrink = v.toBool();
    else if (k == QLatin1String("indent")) s.indent = v.toInt();
    else if (k == QLatin1String("format")) s.numberFormat = v.toString();
    else if (k == QLatin1String("border")) s.left = s.right = s.top = s.bottom = parseLine(v, where);
    else if (k == QLatin1String("left")) s.left = parseLine(v, where);
    else if (k == QLatin1String("right")) s.right = parseLine(v, where);
    else if (k == QLatin1String("top")) s.top = parseLine(v, where);
    else if (k == QLatin1String("bottom")) s.bottom = parseLine(v, where);
    else fail(QStringLiteral("%1: unknown property \"%2\"").arg(where, k));
  }
}

// Keys of a cell entry that are not look properties.
const QStringList kEntryKeys = {QStringLiteral("at"),  QStringLiteral("value"), QStringLiteral("values"),
                                QStringLiteral("style"), QStringLiteral("merge"), QStringLiteral("box"),
                                QStringLiteral("inner"), QStringLiteral("note")};

// Accepts whatever XlRange::fromA1 accepts, a single cell or a range, and names the source
// location in the error.
XlRange parseRange(const QString& text, const QString& where) {
  const XlRange r = XlRange::fromA1(text);
  if (!r.isValid()) fail(QStringLiteral("%1: \"%2\" is not a cell or range").arg(where, text));
  return r;
}

// Numbers become double, booleans stay bool, null becomes an empty QVariant, and everything else
// goes through toString.
QVariant cellValue(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  if (v.isBool()) return v.toBool();
  if (v.isNull()) return {};
  return v.toString();
}

// "A" / "B:D" -> column span; "3" / "4:40" -> row span (0-based).
std::pair<int, int> parseSpan(const QString& key, bool columns, const QString& where) {
  // A key without ':' gives a one-item span; a reversed key such as "D:B" is put in order by the
  // min/max at the end.
  const QStringList parts = key.split(QLatin1Char(':'));
  auto one = [&](const QString& p) {
    bool ok = false;
    // Row keys are written 1-based and are lowered by one, so "4:40" gives rows 3 to 39; column
    // letters go through xlColumnIndex.
    const int n = columns ? xlColumnIndex(p.trimmed()) : p.trimmed().toInt(&ok) - 1;
    if ((columns && n < 0) || (!columns && (!ok || n < 0))) fail(QStringLiteral("%1: \"%2\" is not a %3").arg(where, key, columns ? "column" : "row"));
    return n;
  };
  const int a = one(parts[0]);
  const int b = parts.size() > 1 ? one(parts[1]) : a;
  return {std::min(a, b), std::max(a, b)};
}

// The paper name is matched case-insensitively, so "a4" and "A4" give the same code.
int paperCode(const QString& name, const QString& where) {
  static const QHash<QString, int> codes = {{QStringLiteral("A3"), 8},  {QStringLiteral("A4"), 9},
                                            {QStringLiteral("A5"), 11}, {QStringLiteral("B4"), 12},
                                            {QStringLiteral("B5"), 13}, {QStringLiteral("LETTER"), 1}};
  if (!codes.contains(name.toUpper())) fail(QStringLiteral("%1: unknown paper \"%2\"").arg(where, name));
  return codes.value(name.toUpper());
}

// Reads one sheet object in a fixed order: sheet settings, styles, column widths, row heights,
// page setup, names, then the cell entries in array order. Later entries build on the styles left
// by earlier ones.
XlSheet buildSheet(XlWorkbook& book, const QJsonObject& o, const QHash<QString, QJsonObject>& bookStyles) {
  XlSheet sh;
  sh.name = o.value(QStringLiteral("name")).toString();
  if (sh.name.isEmpty()) fail(QStringLiteral("a sheet without a name"));
  const QString where = QStringLiteral("sheet %1").arg(sh.name);
  // Grid lines are off unless the source turns them on.
  sh.showGridLines = o.value(QStringLiteral("gridLines")).toBool(false);
  if (o.contains(QStringLiteral("defaultRowHeight"))) sh.defaultRowHeight = o.value(QStringLiteral("defaultRowHeight")).toDouble();
  if (o.contains(QStringLiteral("defaultColumnWidth")))
    sh.defaultColWidth = o.value(QStringLiteral("defaultColumnWidth")).toDouble();

  // Sheet styles are added over a copy of the book styles, so a sheet style with the same name
  // replaces the book one only within this sheet.
  QHash<QString, QJsonObject> styles = bookStyles;
  const QJsonObject sheetStyles = o.value(QStringLiteral("styles")).toObject();
  for (auto it = sheetStyles.begin(); it != sheetStyles.end(); ++it) styles.insert(it.key(), it.value().toObject());

  const QJsonObject cols = o.value(QStringLiteral("columns")).toObject();
  for (auto it = cols.begin(); it != cols.end(); ++it) {
    const auto [a, b] = parseSpan(it.key(), true, where);
    // Every column of the span gets the same width.
    for (int c = a; c <= b; ++c) sh.setColumnWidth(c, it.value().toDouble());
  }
  const QJsonObject rows = o.value(QStringLiteral("rows")).toObject();
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    const auto [a, b] = parseSpan(it.key(), false, where);
    for (int r = a; r <= b; ++r) sh.setRowHeight(r, it.value().toDouble());
  }

  const QJsonObject page = o.value(QStringLiteral("page")).toObject();
  for (auto it = page.begin(); it != page.end(); ++it) {
    const QString k = it.key();
    const QJsonValue v = it.value();
    if (k == QLatin1String("paper")) sh.page.paperSize = paperCode(v.toString(), where);
    else if (k == QLatin1String("orientation")) sh.page.landscape = v.toString() == QLatin1String("landscape");
    else if (k == QLatin1String("margins")) {
      const QJsonArray m = v.toArray();
      // The count is checked first because the loop below reads exactly six values.
      if (m.size() != 6) fail(QStringLiteral("%1: margins are six millimetres: left, top, right, bottom, header, footer").arg(where));
      double* fields[] = {&sh.page.marginLeft, &sh.page.marginTop,    &sh.page.marginRight,
                          &sh.page.marginBottom, &sh.page.marginHeader, &sh.page.marginFooter};
      // Millimetres become inches, so 25.4 gives 1.0.
      for (int i = 0; i < 6; ++i) *fields[i] = m.at(i).toDouble() / 25.4;
    } else if (k == QLatin1String("center")) sh.page.centerHorizontally = v.toBool();
    else if (k == QLatin1String("centerVertically")) sh.page.centerVertically = v.toBool();
    else if (k == QLatin1String("scale")) sh.page.scale = v.toInt();
    else if (k == QLatin1String("fit")) {
      // true: the page fits on one sheet of paper; "width": fits across, as long as needed.
      sh.page.fitToPage = v.toBool() || v.toString() == QLatin1String("width");
      // The width limit is always one page; only the height limit depends on the value.
      sh.page.fitToWidth = 1;
      sh.page.fitToHeight = v.toString() == QLatin1String("width") ? 0 : 1;
    } else if (k == QLatin1String("area")) sh.page.printArea = parseRange(v.toString(), where);
    else if (k == QLatin1String("breaks")) {
      // Breaks are given as 1-based row numbers and stored 0-based.
      for (const QJsonValue& b : v.toArray()) sh.rowBreaks.append(b.toInt() - 1);
    } else fail(QStringLiteral("%1: unknown page property \"%2\"").arg(where, k));
  }

  // Defined names of the sheet's cells: {"AKNAME": "B12", "明細": "A12:H26"}.
  const QJsonObject names = o.value(QStringLiteral("names")).toObject();
  for (auto it = names.begin(); it != names.end(); ++it) {
    // A name must start with a letter or underscore and may go on with letters, digits,
    // underscores and dots.
    static const QRegularExpression nameRule(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.]*$"));
    // A name that reads as a cell of today's wide sheets (OPT1) is allowed: LibreOffice keeps
    // it, and Excel keeps it as "_OPT1", which the readers of such a book also look for.
    if (!nameRule.match(it.key()).hasMatch())
      fail(QStringLiteral("%1: \"%2\" cannot be a name").arg(where, it.key()));
    // A name already set on this sheet is refused instead of overwritten.
    if (sh.namedRange(it.key()).isValid()) fail(QStringLiteral("%1: the name \"%2\" twice").arg(where, it.key()));
    sh.setName(it.key(), parseRange(it.value().toString(), QStringLiteral("%1, name %2").arg(where, it.key())));
  }

  const QJsonArray cells = o.value(QStringLiteral("cells")).toArray();
  for (int i = 0; i < cells.size(); ++i) {
    const QJsonObject e = cells.at(i).toObject();
    const QString at = e.value(QStringLiteral("at")).toString();
    // The location names the entry by its 1-based position and its "at" text, for example "sheet
    // Main, cell entry 3 (B2:D4)".
    const QString ew = QStringLiteral("%1, cell entry %2 (%3)").arg(where).arg(i + 1).arg(at);
    const XlRange r = parseRange(at, ew);

    // The entry's look: named styles in order, then its own properties.
    QJsonObject look;
    // "style" may be one name or an array of names; each later style overwrites the keys of the
    // ones before it.
    QJsonArray names;
    const QJsonValue sv = e.value(QStringLiteral("style"));
    if (sv.isString()) names.append(sv);
    if (sv.isArray()) names = sv.toArray();
    for (const QJsonValue& n : names) {
      if (!styles.contains(n.toString())) fail(QStringLiteral("%1: unknown style \"%2\"").arg(ew, n.toString()));
      const QJsonObject st = styles.value(n.toString());
      for (auto it = st.begin(); it != st.end(); ++it) look.insert(it.key(), it.value());
    }
    // The entry's own properties go in last and so win over its styles; anything that is not an
    // entry key ends up in applyLook, which refuses unknown keys.
    for (auto it = e.begin(); it != e.end(); ++it)
      if (!kEntryKeys.contains(it.key())) look.insert(it.key(), it.value());

    // Each cell starts from the style it already has, so looks from earlier entries on the same
    // cell are kept unless they are overwritten here. The changed style is then registered with
    // the book again.
    if (!look.isEmpty()) {
      for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int col = r.firstCol; col <= r.lastCol; ++col) {
          XlCell& cell = sh.cellRef(row, col);
          XlStyle s = book.style(cell.style);
          applyLook(s, look, ew);
          cell.style = book.addStyle(s);
        }
    }
    // Changes one side of one cell's style, leaving its other properties as they are.
    auto edge = [&](int row, int col, void (*set)(XlStyle&, const XlBorderSide&), const XlBorderSide& line) {
      XlCell& cell = sh.cellRef(row, col);
      XlStyle s = book.style(cell.style);
      set(s, line);
      cell.style = book.addStyle(s);
    };
    // Only the outer edge of the range is drawn; corner cells get two sides, and a single cell
    // gets all four.
    if (e.contains(QStringLiteral("box"))) {
      const XlBorderSide line = parseLine(e.value(QStringLiteral("box")), ew);
      for (int col = r.firstCol; col <= r.lastCol; ++col) {
        edge(r.firstRow, col, [](XlStyle& s, const XlBorderSide& l) { s.top = l; }, line);
        edge(r.lastRow, col, [](XlStyle& s, const XlBorderSide& l) { s.bottom = l; }, line);
      }
      for (int row = r.firstRow; row <= r.lastRow; ++row) {
        edge(row, r.firstCol, [](XlStyle& s, const XlBorderSide& l) { s.left = l; }, line);
        edge(row, r.lastCol, [](XlStyle& s, const XlBorderSide& l) { s.right = l; }, line);
      }
    }
    // Interior lines are set only as the top and left sides of the cells past the first row or
    // column; the bottom and right sides of the neighbouring cells are left untouched.
    if (e.contains(QStringLiteral("inner"))) {
      const XlBorderSide line = parseLine(e.value(QStringLiteral("inner")), ew);
      for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int col = r.firstCol; col <= r.lastCol; ++col) {
          if (row > r.firstRow) edge(row, col, [](XlStyle& s, const XlBorderSide& l) { s.top = l; }, line);
          if (col > r.firstCol) edge(row, col, [](XlStyle& s, const XlBorderSide& l) { s.left = l; }, line);
        }
    }
    // A single value goes into the top-left cell of the range only.
    if (e.contains(QStringLiteral("value"))) sh.cellRef(r.firstRow, r.firstCol).value = cellValue(e.value(QStringLiteral("value")));
    if (e.contains(QStringLiteral("values"))) {
      const QJsonArray table = e.value(QStringLiteral("values")).toArray();
      for (int rr = 0; rr < table.size(); ++rr) {
        // A row that is not an array counts as a one-cell row. Rows and cells run from the
        // top-left of the range and are not limited to its size.
        const QJsonArray line = table.at(rr).isArray() ? table.at(rr).toArray() : QJsonArray{table.at(rr)};
        for (int cc = 0; cc < line.size(); ++cc)
          if (!line.at(cc).isNull()) sh.cellRef(r.firstRow + rr, r.firstCol + cc).value = cellValue(line.at(cc));
      }
    }
    // A merge over a single cell is ignored.
    if (e.value(QStringLiteral("merge")).toBool() && (r.rows() > 1 || r.cols() > 1)) sh.merges.append(r);
  }
  return sh;
}

// The root "font" look becomes style 0, which every cell starts from, and the style index is
// rebuilt after that slot is replaced. Book-level styles are then handed to each sheet, and sheets
// are built in source order.
XlWorkbook buildBook(const QJsonObject& root) {
  XlWorkbook book;
  XlStyle base;
  if (root.contains(QStringLiteral("font"))) applyLook(base, root.value(QStringLiteral("font")).toObject(), QStringLiteral("font"));
  book.styles[0] = base;
  book.reindexStyles();
  QHash<QString, QJsonObject> styles;
  const QJsonObject s = root.value(QStringLiteral("styles")).toObject();
  for (auto it = s.begin(); it != s.end(); ++it) styles.insert(it.key(), it.value().toObject());
  const QJsonArray sheets = root.value(QStringLiteral("sheets")).toArray();
  // An empty sheet list is an error; a root that is not a JSON object also ends up here, because
  // its object() is empty.
  if (sheets.isEmpty()) fail(QStringLiteral("no sheets"));
  for (const QJsonValue& v : sheets) book.sheets.append(buildSheet(book, v.toObject(), styles));
  return book;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // A wrong argument count exits with 2; errors exit with 1, and success with 0.
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: xltgen <source.json> <target.xlsx>\n");
    return 2;
  }
  try {
    QFile f(args[1]);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read %1").arg(args[1]));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    // fromJson returns a null document on a parse error, and the error gives its reason and byte
    // offset.
    if (doc.isNull()) fail(QStringLiteral("%1: %2 at offset %3").arg(args[1], error.errorString()).arg(error.offset));
    writeXlsx(buildBook(doc.object()), args[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xltgen: %s: %s\n", qPrintable(args[1]), e.what());
    return 1;
  }
  return 0;
}
