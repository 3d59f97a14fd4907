// The .xlsx reader. Elements are matched by their local names, since producers differ in the
// prefixes they give the spreadsheet namespace.
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

#include "platform/xl/Xlsx.h"
#include "platform/xl/XlsxCommon.h"

namespace {

// Drops any namespace prefix: "x:row" gives "row", and "row" stays. The pointer is into the node's
// own name, so it lives as long as the document.
const char* localName(const pugi::xml_node& n) {
  const char* name = n.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node& n, const char* name) { return std::strcmp(localName(n), name) == 0; }

// Gives the first element child with that local name, or a null node. pugixml answers calls on a
// null node with null nodes and empty values, so callers can chain child() without checks.
pugi::xml_node child(const pugi::xml_node& n, const char* name) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && is(c, name)) return c;
  return {};
}

template <typename F>
void forChildren(const pugi::xml_node& n, const char* name, F f) {
  // Calls f for each matching element child in document order; a null n has no children, so f is
  // not called.
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && is(c, name)) f(c);
}

// Attributes may carry a prefix too (r:id).
pugi::xml_attribute attr(const pugi::xml_node& n, const char* name) {
  // Attribute names are compared by local name as elements are, so "r:id" matches "id"; the first
  // match wins.
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const char* an = a.name();
    const char* colon = std::strchr(an, ':');
    if (std::strcmp(colon ? colon + 1 : an, name) == 0) return a;
  }
  return {};
}

QString text(const pugi::xml_attribute& a) { return QString::fromUtf8(a.value()); }
QString text(const pugi::xml_node& n) { return QString::fromUtf8(n.child_value()); }

// A missing attribute gives dflt. A present one is true only for 1, true or on after trimming and
// lower-casing, so any other text, empty included, is false even when dflt is true.
bool flag(const pugi::xml_node& n, const char* name, bool dflt) {
  const pugi::xml_attribute a = attr(n, name);
  if (!a) return dflt;
  const QString v = text(a).trimmed().toLower();
  return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("on");
}

// A present element such as <b/> means on unless its val says otherwise.
bool elementFlag(const pugi::xml_node& parent, const char* name) {
  const pugi::xml_node n = child(parent, name);
  if (!n) return false;
  // <b/> has no val, so flag falls back to true; <b val="0"/> gives false.
  return flag(n, "val", true);
}

// An attribute that is absent or does not parse as a number, such as ht="abc", gives dflt.
double number(const pugi::xml_node& n, const char* name, double dflt) {
  const pugi::xml_attribute a = attr(n, name);
  if (!a) return dflt;
  bool ok = false;
  const double v = text(a).toDouble(&ok);
  return ok ? v : dflt;
}

// Precedence is auto, then rgb, then theme, then indexed; a null node or none of these gives 0.
// Tint applies to rgb and theme only.
XlColor color(const pugi::xml_node& n) {
  if (!n) return 0;
  if (flag(n, "auto", false)) return 0;
  const double tint = number(n, "tint", 0);
  if (const pugi::xml_attribute rgb = attr(n, "rgb")) {
    QString v = text(rgb);
    // Six hex digits get an opaque alpha in front: "FF0000" becomes "FFFF0000".
    if (v.size() == 6) v.prepend(QLatin1String("FF"));
    bool ok = false;
    const quint32 c = v.toUInt(&ok, 16);
    // The alpha is forced opaque whatever the file wrote; text that is not hex gives 0.
    return ok ? xlApplyTint(c | 0xFF000000u, tint) : 0;
  }
  // A theme or indexed value that is not a number becomes -1, which the lookups turn into 0.
  if (attr(n, "theme")) return xlThemeColor(int(number(n, "theme", -1)), tint);
  if (attr(n, "indexed")) return xlIndexedColor(int(number(n, "indexed", -1)));
  return 0;
}

// Owns one read-only zip handle for the whole read; parts are read whole by name. It cannot be
// copied, so the destructor discards the handle once.
class Package {
 public:
  explicit Package(const QString& path) : m_path(path) {
    int error = 0;
    // libzip's error code is not used; the message depends only on whether the path exists.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip) {
      if (!QFileInfo::exists(path)) throw XlError(QStringLiteral("ファイルが見つかりません: %1").arg(path));
      throw XlError(QStringLiteral("xlsx 形式のファイルではありません: %1").arg(path));
    }
  }
  ~Package() {
    if (m_zip) zip_discard(m_zip);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool has(const QString& name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }

  // Stats the part first to size the buffer. A part that is missing or cannot be opened gives an
  // empty array; one that reads short throws XlError naming the archive and the part.
  QByteArray read(const QString& name) const {
    zip_stat_t st;
    zip_stat_init(&st);
    const QByteArray n = name.toUtf8();
    if (zip_stat(m_zip, n.constData(), 0, &st) != 0) return {};
    zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
    if (!f) return {};
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (got != zip_int64_t(st.size)) throw XlError(QStringLiteral("ファイルが壊れています: %1 (%2)").arg(m_path, name));
    return data;
  }

  // Parses a part; a missing part gives an empty document.
  void parse(const QString& name, pugi::xml_document& doc) const {
    const QByteArray data = read(name);
    // A missing or zero-length part leaves doc empty, so document_element() is a null node and
    // callers' loops find nothing.
    if (data.isEmpty()) return;
    // A text of blanks only is a value too.
    const pugi::xml_parse_result r =
        doc.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r) throw XlError(QStringLiteral("ファイルが壊れています: %1 (%2)").arg(m_path, name));
  }

  // Relationship id -> target part path, resolved against the folder of `part`.
  QHash<QString, QString> relations(const QString& part) const {
    QHash<QString, QString> out;
    const QFileInfo fi(part);
    // QFileInfo gives "." for a bare name such as "workbook.xml"; that is taken as the package
    // root.
    const QString folder = fi.path() == QLatin1String(".") ? QString() : fi.path();
    // For "xl/worksheets/sheet1.xml" this is "xl/worksheets/_rels/sheet1.xml.rels".
    const QString relsName = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") +
                             fi.fileName() + QStringLiteral(".rels");
    pugi::xml_document doc;
    parse(relsName, doc);
    forChildren(doc.document_element(), "Relationship", [&](const pugi::xml_node& r) {
      QString target = text(attr(r, "Target"));
      // A leading slash is relative to the package root: "/xl/media/a.png" gives "xl/media/a.png".
      // Otherwise the target is relative to the part's folder: "../drawings/drawing1.xml" from
      // xl/worksheets cleans to "xl/drawings/drawing1.xml".
      if (target.startsWith(QLatin1Char('/'))) {
        target = target.mid(1);
      } else {
        target = QDir::cleanPath((folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + target);
      }
      // When an Id appears twice, its last Target wins.
      out.insert(text(attr(r, "Id")), target);
    });
    return out;
  }

 private:
  QString m_path;
  zip_t* m_zip = nullptr;
};

// The text of a shared or inline string: its <t>, or the <t> of each run; phonetic guides
// (<rPh>) are not part of the text.
QString stringItem(const pugi::xml_node& si) {
  // A direct <t> and each run's <t> are joined in order, so two runs "Ab" and "c" give "Abc".
  // Other children are skipped.
  QString s;
  for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
    if (is(c, "t")) {
      s += text(c);
    } else if (is(c, "r")) {
      s += text(child(c, "t"));
    }
  }
  return s;
}

// The style part's separate lists, each in file order, from which every cellXfs entry picks by
// position; formats are keyed by numFmtId instead.
struct StyleTables {
  QHash<int, QString> formats;
  std::vector<XlStyle> fonts;  // only the font fields are filled
  std::vector<XlColor> fills;
  std::vector<std::array<XlBorderSide, 4>> borders;
};

// Looks under the side's name and then under the alternative, start or end for left or right. A
// missing side or style none gives an empty side; the colour is read only when a line is drawn.
XlBorderSide borderSide(const pugi::xml_node& b, const char* name, const char* alternative) {
  pugi::xml_node n = child(b, name);
  if (!n) n = child(b, alternative);
  XlBorderSide side;
  if (!n) return side;
  side.line = xlLineFromName(text(attr(n, "style")));
  if (side.line != XlLine::None) side.color = color(child(n, "color"));
  return side;
}

// First reads the number formats, fonts, fills and borders. Then it builds one style per cellXfs
// <xf> by picking from those lists by fontId, fillId, borderId and numFmtId; an id out of range
// keeps XlStyle's defaults for those fields.
void readStyles(const pugi::xml_node& root, XlWorkbook& book) {
  StyleTables t;
  forChildren(child(root, "numFmts"), "numFmt", [&](const pugi::xml_node& f) {
    t.formats.insert(int(number(f, "numFmtId", -1)), text(attr(f, "formatCode")));
  });
  forChildren(child(root, "fonts"), "font", [&](const pugi::xml_node& f) {
    XlStyle s;
    if (const pugi::xml_node n = child(f, "name")) s.fontName = text(attr(n, "val"));
    if (const pugi::xml_node n = child(f, "sz")) s.fontSize = number(n, "val", 11);
    s.bold = elementFlag(f, "b");
    s.italic = elementFlag(f, "i");
    s.strike = elementFlag(f, "strike");
    // <u/> with no val gives an empty text, which is not "none", so underline is on; only
    // val="none" turns it off.
    if (const pugi::xml_node u = child(f, "u")) s.underline = text(attr(u, "val")) != QLatin1String("none");
    s.fontColor = color(child(f, "color"));
    // Black written out is the automatic colour.
    if (s.fontColor == 0xFF000000u) s.fontColor = 0;
    t.fonts.push_back(s);
  });
  forChildren(child(root, "fills"), "fill", [&](const pugi::xml_node& f) {
    XlColor c = 0;
    if (const pugi::xml_node p = child(f, "patternFill")) {
      const QString type = text(attr(p, "patternType"));
      // A missing pattern, none or gray125 gives no fill. Otherwise fgColor is the fill, and a
      // solid pattern falls back to bgColor when fgColor gives 0.
      if (!type.isEmpty() && type != QLatin1String("none") && type != QLatin1String("gray125")) {
        c = color(child(p, "fgColor"));
        if (!c && type == QLatin1String("solid")) c = color(child(p, "bgColor"));
      }
    }
    t.fills.push_back(c);
  });
  forChildren(child(root, "borders"), "border", [&](const pugi::xml_node& b) {
    // The order left, right, top, bottom is the order b[0]..b[3] are read back below.
    t.borders.push_back({borderSide(b, "left", "start"), borderSide(b, "right", "end"), borderSide(b, "top", "top"),
                         borderSide(b, "bottom", "bottom")});
  });

  book.styles.clear();
  std::vector<XlStyle> styles;
  forChildren(child(root, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
    XlStyle s;
    const int fontId = int(number(xf, "fontId", 0));
    if (fontId >= 0 && fontId < int(t.fonts.size())) {
      const XlStyle& f = t.fonts[size_t(fontId)];
      s.fontName = f.fontName;
      s.fontSize = f.fontSize;
      s.bold = f.bold;
      s.italic = f.italic;
      s.underline = f.underline;
      s.strike = f.strike;
      s.fontColor = f.fontColor;
    }
    const int fillId = int(number(xf, "fillId", 0));
    if (fillId >= 0 && fillId < int(t.fills.size())) s.fill = t.fills[size_t(fillId)];
    const int borderId = int(number(xf, "borderId", 0));
    if (borderId >= 0 && borderId < int(t.borders.size())) {
      const auto& b = t.borders[size_t(borderId)];
      s.left = b[0];
      s.right = b[1];
      s.top = b[2];
      s.bottom = b[3];
    }
    const int fmtId = int(number(xf, "numFmtId", 0));
    // A <numFmt> of the file wins over the built-in table for the same id; an id neither knows
    // keeps "General".
    QString code = t.formats.value(fmtId);
    if (code.isEmpty()) code = xlBuiltinFormat(fmtId);
    if (!code.isEmpty()) s.numberFormat = code;
    // Without <alignment> the defaults stand. A present one without horizontal gives General,
    // since an empty name maps to it; vertical is changed only when given.
    if (const pugi::xml_node a = child(xf, "alignment")) {
      s.hAlign = xlHAlignFromName(text(attr(a, "horizontal")));
      if (attr(a, "vertical")) s.vAlign = xlVAlignFromName(text(attr(a, "vertical")));
      s.wrap = flag(a, "wrapText", false);
      s.shrink = flag(a, "shrinkToFit", false);
      s.indent = int(number(a, "indent", 0));
    }
    styles.push_back(s);
  });
  // Cells keep the file's style numbers, so the styles go in one for one (equal ones too).
  XlWorkbook fresh;
  // A style part with no cellXfs entries falls back to the styles a new XlWorkbook starts with.
  book.styles = styles.empty() ? fresh.styles : styles;
}

// Gives -1, XlRow's mark for the default height, when ht is absent or not a number.
double rowHeight(const pugi::xml_node& row) {
  if (!attr(row, "ht")) return -1;
  return number(row, "ht", -1);
}

// Fills sh from one worksheet part in order: sheet properties, column widths, cells, merges, print
// set-up, breaks, then pictures. shared is indexed by the cells' s values. Cell style numbers of
// styleCount or more fall back to 0.
void readSheet(const Package& pkg, const QString& part, XlSheet& sh, const QStringList& shared, int styleCount) {
  pugi::xml_document doc;
  pkg.parse(part, doc);
  const pugi::xml_node ws = doc.document_element();

  if (const pugi::xml_node pr = child(ws, "sheetPr"))
    if (const pugi::xml_node fit = child(pr, "pageSetUpPr")) sh.page.fitToPage = flag(fit, "fitToPage", false);
  if (const pugi::xml_node views = child(ws, "sheetViews"))
    if (const pugi::xml_node v = child(views, "sheetView")) sh.showGridLines = flag(v, "showGridLines", true);
  if (const pugi::xml_node f = child(ws, "sheetFormatPr")) {
    sh.defaultRowHeight = number(f, "defaultRowHeight", 15);
    if (attr(f, "defaultColWidth")) {
      sh.defaultColWidth = number(f, "defaultColWidth", 8.43);
    } else if (attr(f, "baseColWidth")) {
      // The base width counts digits only; the default adds the padding of five pixels.
      sh.defaultColWidth = number(f, "baseColWidth", 8) + 5.0 / 7.0;
    }
  }
  forChildren(child(ws, "cols"), "col", [&](const pugi::xml_node& c) {
    // min and max count from 1; a missing min gives column A.
    const int first = int(number(c, "min", 1)) - 1;
    // Files often describe every column to the last one the program knows; keep a sane number.
    const int last = std::min(int(number(c, "max", first + 1)) - 1, 1023);
    // A <col> without width leaves those columns at the default.
    if (!attr(c, "width")) return;
    const double w = number(c, "width", sh.defaultColWidth);
    // For example, min 2 and max 16384 set columns 1 to 1023.
    for (int i = first; i <= last; ++i) sh.setColumnWidth(i, w);
  });

  int nextRow = 0;
  forChildren(child(ws, "sheetData"), "row", [&](const pugi::xml_node& row) {
    // A row without r follows the previous one: r="5" gives index 4, and a next row without r
    // gives 5.
    const int r = attr(row, "r") ? int(number(row, "r", nextRow + 1)) - 1 : nextRow;
    nextRow = r + 1;
    const double ht = rowHeight(row);
    const bool custom = flag(row, "customHeight", false);
    const bool hidden = flag(row, "hidden", false);
    // A height equal to the default and not marked custom is only the producer's note.
    if ((ht >= 0 && (custom || ht != sh.defaultRowHeight)) || hidden) {
      XlRow& xr = sh.rowRef(r);
      if (ht >= 0 && (custom || ht != sh.defaultRowHeight)) xr.height = ht;
      xr.hidden = hidden;
    }
    int nextCol = 0;
    forChildren(row, "c", [&](const pugi::xml_node& c) {
      // A cell without r goes to the row's index and the column after the previous cell. A cell's
      // own r decides both row and column.
      int rr = r, cc = nextCol;
      if (const pugi::xml_attribute ref = attr(c, "r")) xlParseCellName(text(ref), &rr, &cc);
      nextCol = cc + 1;
      const int style = int(number(c, "s", 0));
      const QString type = text(attr(c, "t"));
      const pugi::xml_node v = child(c, "v");
      QVariant value;
      // An inline string is read from <is>, with or without <v>.
      if (type == QLatin1String("inlineStr")) {
        value = stringItem(child(c, "is"));
      } else if (v) {
        const QString raw = text(v);
        if (type == QLatin1String("s")) {
          // A non-numeric index becomes 0, and one outside the shared list gives an empty text
          // instead of an error.
          const int i = raw.toInt();
          value = i >= 0 && i < shared.size() ? shared[i] : QString();
        } else if (type == QLatin1String("b")) {
          // Only "1" or "true" in any case count as true; any other text is false.
          value = raw.trimmed() == QLatin1String("1") || raw.trimmed().toLower() == QLatin1String("true");
        } else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d")) {
          // Formula strings, error codes and date values are kept as the raw text of <v>.
          value = raw;
        } else {
          bool ok = false;
          const double d = raw.toDouble(&ok);
          // No type, or any other type: a number when the text parses as one, else the text
          // itself.
          value = ok ? QVariant(d) : QVariant(raw);
        }
      }
      // A cell with no value and a style of 0 or out of range adds nothing, so it does not grow
      // the sheet. A valued cell with an out-of-range style gets style 0.
      if (!value.isValid() && (style <= 0 || style >= styleCount)) return;
      XlCell& cell = sh.cellRef(rr, cc);
      cell.value = value;
      cell.style = style > 0 && style < styleCount ? style : 0;
    });
  });

  forChildren(child(ws, "mergeCells"), "mergeCell", [&](const pugi::xml_node& m) {
    const XlRange range = XlRange::fromA1(text(attr(m, "ref")));
    // Merges of a single cell are dropped.
    if (range.isValid() && (range.rows() > 1 || range.cols() > 1)) sh.merges.append(range);
  });
  if (const pugi::xml_node po = child(ws, "printOptions")) {
    sh.page.centerHorizontally = flag(po, "horizontalCentered", false);
    sh.page.centerVertically = flag(po, "verticalCentered", false);
  }
  if (const pugi::xml_node pm = child(ws, "pageMargins")) {
    sh.page.marginLeft = number(pm, "left", 0.7);
    sh.page.marginRight = number(pm, "right", 0.7);
    sh.page.marginTop = number(pm, "top", 0.75);
    sh.page.marginBottom = number(pm, "bottom", 0.75);
    sh.page.marginHeader = number(pm, "header", 0.3);
    sh.page.marginFooter = number(pm, "footer", 0.3);
  }
  if (const pugi::xml_node ps = child(ws, "pageSetup")) {
    sh.page.paperSize = int(number(ps, "paperSize", 9));
    sh.page.landscape = text(attr(ps, "orientation")) == QLatin1String("landscape");
    sh.page.scale = int(number(ps, "scale", 100));
    sh.page.fitToWidth = int(number(ps, "fitToWidth", 1));
    sh.page.fitToHeight = int(number(ps, "fitToHeight", 1));
  }
  auto breaks = [&](const char* name, QList<int>& out) {
    forChildren(child(ws, name), "brk", [&](const pugi::xml_node& b) {
      // A brk without man counts as manual; those marked man="0" are left out.
      if (flag(b, "man", true)) out.append(int(number(b, "id", 0)));
    });
  };
  breaks("rowBreaks", sh.rowBreaks);
  breaks("colBreaks", sh.colBreaks);

  // Pictures of the sheet's drawing.
  if (const pugi::xml_node d = child(ws, "drawing")) {
    // The drawing is found through the sheet's relationships by its id. Each picture's bytes are
    // found through the drawing's own relationships by the blip's embed id.
    const auto rels = pkg.relations(part);
    const QString drawingPart = rels.value(text(attr(d, "id")));
    // An unknown drawing id returns from readSheet; nothing else is left unread, since pictures
    // come last.
    if (drawingPart.isEmpty()) return;
    pugi::xml_document dd;
    pkg.parse(drawingPart, dd);
    const auto drels = pkg.relations(drawingPart);
    for (pugi::xml_node anchor = dd.document_element().first_child(); anchor; anchor = anchor.next_sibling()) {
      // Anchors without a <pic> are skipped.
      const pugi::xml_node pic = child(anchor, "pic");
      if (!pic) continue;
      XlPicture p;
      const pugi::xml_node from = child(anchor, "from");
      // The anchor's from col and row are taken as they stand as the model's 0-based indexes; a
      // missing one gives 0.
      p.col = text(child(from, "col")).toInt();
      p.row = text(child(from, "row")).toInt();
      pugi::xml_node ext = child(anchor, "ext");
      // An anchor with its own <ext> gives the size; otherwise the picture's spPr/xfrm/ext does,
      // and a missing one gives 0.
      if (!ext) ext = child(child(child(pic, "spPr"), "xfrm"), "ext");
      // Converts EMUs to points at 12700 per point: cx 1270000 gives 100 points.
      p.width = number(ext, "cx", 0) / 12700.0;
      p.height = number(ext, "cy", 0) / 12700.0;
      const pugi::xml_node blip = child(child(pic, "blipFill"), "blip");
      p.png = pkg.read(drels.value(text(attr(blip, "embed"))));
      // A picture whose bytes cannot be found is dropped; found bytes are kept as read, without
      // decoding.
      if (!p.png.isEmpty()) sh.pictures.append(p);
    }
  }
}

// "'Name'!$A$1:$L$81" or "Name!$A$1:$L$81,..." -> the first range.
XlRange printAreaRange(QString ref) {
  // Only the first range of a list counts and the sheet part is dropped:
  // "'Name'!$A$1:$L$81,'Name'!$A$90:$L$99" passes "$A$1:$L$81" to fromA1.
  ref = ref.section(QLatin1Char(','), 0, 0);
  const int bang = ref.lastIndexOf(QLatin1Char('!'));
  if (bang >= 0) ref = ref.mid(bang + 1);
  return XlRange::fromA1(ref);
}

// "'It''s'!$B$8" -> the sheet "It's" and B8; false for a name that is no plain cell range
// (a formula, a constant, a lost reference).
bool nameReference(const QString& ref, QString* sheet, XlRange* range) {
  const int bang = ref.lastIndexOf(QLatin1Char('!'));
  // bang <= 0 rules out a reference without a sheet or with an empty one; a comma rules out a list
  // of ranges.
  if (bang <= 0 || ref.contains(QLatin1Char(','))) return false;
  QString s = ref.left(bang).trimmed();
  // Quotes are removed only when both ends have them, and doubled quotes inside become single.
  if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
    s = s.mid(1, s.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
  *sheet = s;
  *range = XlRange::fromA1(ref.mid(bang + 1));
  return range->isValid();
}

}  // namespace

// Finds the workbook part through the package relationships. It then reads styles and shared
// strings, which cells need, before the sheets in the workbook's order. Defined names come last,
// since they attach to the sheets.
XlWorkbook readXlsx(const QString& path) {
  Package pkg(path);
  // Used when the package relationships name no officeDocument part.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  {
    pugi::xml_document rels;
    pkg.parse(QStringLiteral("_rels/.rels"), rels);
    forChildren(rels.document_element(), "Relationship", [&](const pugi::xml_node& r) {
      // When several relationships match, the last one wins.
      if (text(attr(r, "Type")).endsWith(QLatin1String("/officeDocument"))) {
        QString t = text(attr(r, "Target"));
        if (t.startsWith(QLatin1Char('/'))) t = t.mid(1);
        workbookPart = t;
      }
    });
  }
  // A package without the workbook part is reported as not an xlsx file.
  if (!pkg.has(workbookPart)) throw XlError(QStringLiteral("xlsx 形式のファイルではありません: %1").arg(path));

  pugi::xml_document wb;
  pkg.parse(workbookPart, wb);
  const auto rels = pkg.relations(workbookPart);

  XlWorkbook book;
  QString stylesPart, sharedPart;
  {
    pugi::xml_document relDoc;
    const QFileInfo fi(workbookPart);
    // The workbook's .rels is read a second time for each relationship's Type; the resolved path
    // comes from rels by Id.
    pkg.parse(fi.path() + QStringLiteral("/_rels/") + fi.fileName() + QStringLiteral(".rels"), relDoc);
    forChildren(relDoc.document_element(), "Relationship", [&](const pugi::xml_node& r) {
      const QString type = text(attr(r, "Type"));
      const QString target = rels.value(text(attr(r, "Id")));
      if (type.endsWith(QLatin1String("/styles"))) stylesPart = target;
      if (type.endsWith(QLatin1String("/sharedStrings"))) sharedPart = target;
    });
  }
  if (!stylesPart.isEmpty()) {
    pugi::xml_document st;
    pkg.parse(stylesPart, st);
    readStyles(st.document_element(), book);
  }
  // Runs even without a style part, so that later addStyle calls find the styles now in the book.
  book.reindexStyles();

  QStringList shared;
  if (!sharedPart.isEmpty()) {
    pugi::xml_document ss;
    pkg.parse(sharedPart, ss);
    // A cell's s value counts <si> entries in this order.
    forChildren(ss.document_element(), "si", [&](const pugi::xml_node& si) { shared.append(stringItem(si)); });
  }

  const pugi::xml_node sheetsNode = child(wb.document_element(), "sheets");
  forChildren(sheetsNode, "sheet", [&](const pugi::xml_node& s) {
    XlSheet sh;
    sh.name = text(attr(s, "name"));
    const QString part = rels.value(text(attr(s, "id")));
    // A sheet whose part is missing is still added, empty, so positions keep matching localSheetId
    // below.
    if (!part.isEmpty() && pkg.has(part)) readSheet(pkg, part, sh, shared, int(book.styles.size()));
    book.sheets.append(sh);
  });
  forChildren(child(wb.document_element(), "definedNames"), "definedName", [&](const pugi::xml_node& d) {
    const QString name = text(attr(d, "name"));
    if (name.compare(QLatin1String("_xlnm.Print_Area"), Qt::CaseInsensitive) == 0) {
      const int i = attr(d, "localSheetId") ? int(number(d, "localSheetId", -1)) : -1;
      // localSheetId is the sheet's position in <sheets>; a print area without it, or out of
      // range, is ignored.
      if (i >= 0 && i < book.sheets.size()) book.sheets[i].page.printArea = printAreaRange(text(d));
      return;
    }
    // Other names beginning with _xlnm. are skipped.
    if (name.startsWith(QLatin1String("_xlnm."), Qt::CaseInsensitive)) return;
    QString sheetName;
    XlRange range;
    if (!nameReference(text(d).trimmed(), &sheetName, &range)) return;
    // A name pointing at a sheet the book lacks is dropped. The sheet is matched without regard to
    // case, and setName replaces a name of the same spelling.
    if (XlSheet* sh = book.sheet(sheetName)) sh->setName(name, range);
  });
  return book;
}
