// The .xlsx writer: the model as SpreadsheetML parts in a zip file.
#include <zip.h>

#include <QHash>
#include <QMap>
#include <QStringList>
#include <list>

#include "platform/file/OutputSaveFile.h"
#include "platform/xl/Xlsx.h"
#include "platform/xl/XlsxCommon.h"

namespace {

// Minimal escaping for text and attribute values.
QString esc(const QString& s) {
  // Every character is copied except the four XML-special ones and quote, which become entity
  // references, and CR, LF and tab, which become numeric character references so attribute values
  // keep them. Other characters below 0x20 are dropped without a trace.
  QString out;
  out.reserve(s.size() + 8);
  for (QChar ch : s) {
    switch (ch.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"': out += QLatin1String("&quot;"); break;
      case '\r': out += QLatin1String("&#13;"); break;
      case '\n': out += QLatin1String("&#10;"); break;
      case '\t': out += QLatin1String("&#9;"); break;
      default:
        // Control characters are not allowed in XML 1.0.
        if (ch.unicode() < 0x20) break;
        out += ch;
    }
  }
  return out;
}

// Fifteen significant digits in the shortest of fixed or exponent form, so 12.5 gives "12.5" and
// 1e20 gives "1e+20".
QString num(double v) { return QString::number(v, 'g', 15); }

// The colour is written as eight upper-case hex digits, zero-padded on the left; for example
// 0xFF336699 gives rgb="FF336699".
QString colorXml(const char* tag, XlColor c) {
  return QStringLiteral("<%1 rgb=\"%2\"/>").arg(QLatin1String(tag), QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper());
}

const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A side whose line is None gives an empty element such as <left/>. A colour of zero falls back to
// indexed="64", not to an rgb value.
QString borderSide(const char* tag, const XlBorderSide& b) {
  if (b.line == XlLine::None) return QStringLiteral("<%1/>").arg(QLatin1String(tag));
  QString s = QStringLiteral("<%1 style=\"%2\">").arg(QLatin1String(tag), QLatin1String(xlLineName(b.line)));
  s += b.color ? colorXml("color", b.color) : QStringLiteral("<color indexed=\"64\"/>");
  return s + QStringLiteral("</%1>").arg(QLatin1String(tag));
}

// Builds the styles part. Fonts, fills and borders are each kept once per distinct XML text, and
// each style's <xf> points at them by position. The <xf> elements are written in the order of
// book.styles, so a cell's style number is its position in that list.
QString stylesXml(const XlWorkbook& book) {
  QStringList fonts, fills, borders;
  QHash<QString, int> fontIndex, fillIndex, borderIndex;
  QMap<int, QString> customFormats;
  QHash<QString, int> formatIndex;
  // Returns the position of xml in list, appending it the first time it is seen. Two styles that
  // differ only in an unused property therefore share one entry.
  auto intern = [](QStringList& list, QHash<QString, int>& index, const QString& xml) {
    auto it = index.constFind(xml);
    if (it != index.constEnd()) return it.value();
    list.append(xml);
    index.insert(xml, list.size() - 1);
    return int(list.size() - 1);
  };
  // These two fills are put first so that fill 0 means "no fill" for styles without one and custom
  // fills start at position 2.
  intern(fills, fillIndex, QStringLiteral("<fill><patternFill patternType=\"none\"/></fill>"));
  intern(fills, fillIndex, QStringLiteral("<fill><patternFill patternType=\"gray125\"/></fill>"));

  QString xfs;
  for (const XlStyle& s : book.styles) {
    // The font XML is built in a fixed element order, so equal fonts always produce equal text and
    // are interned to one entry.
    QString font = QStringLiteral("<font>");
    if (s.bold) font += QStringLiteral("<b/>");
    if (s.italic) font += QStringLiteral("<i/>");
    if (s.strike) font += QStringLiteral("<strike/>");
    if (s.underline) font += QStringLiteral("<u/>");
    font += QStringLiteral("<sz val=\"%1\"/>").arg(num(s.fontSize));
    if (s.fontColor) font += colorXml("color", s.fontColor);
    font += QStringLiteral("<name val=\"%1\"/><family val=\"3\"/><charset val=\"128\"/></font>").arg(esc(s.fontName));
    const int fontId = intern(fonts, fontIndex, font);

    int fillId = 0;
    // A fill colour of zero means no fill and keeps fillId 0; any other colour becomes a solid
    // pattern with that foreground.
    if (s.fill)
      fillId = intern(fills, fillIndex,
                      QStringLiteral("<fill><patternFill patternType=\"solid\">%1<bgColor indexed=\"64\"/></patternFill></fill>")
                          .arg(colorXml("fgColor", s.fill)));

    const QString border = QStringLiteral("<border>") + borderSide("left", s.left) + borderSide("right", s.right) +
                           borderSide("top", s.top) + borderSide("bottom", s.bottom) + QStringLiteral("<diagonal/></border>");
    const int borderId = intern(borders, borderIndex, border);

    // A negative id means the format code is not built in. Each distinct custom code gets the next
    // id from 164 up: the first new code gets 164, a second distinct one 165, and a repeat of the
    // first reuses 164.
    int fmtId = xlBuiltinFormatId(s.numberFormat);
    if (fmtId < 0) {
      auto it = formatIndex.constFind(s.numberFormat);
      if (it == formatIndex.constEnd()) {
        fmtId = 164 + int(customFormats.size());
        customFormats.insert(fmtId, s.numberFormat);
        formatIndex.insert(s.numberFormat, fmtId);
      } else {
        fmtId = it.value();
      }
    }

    // Only values that differ from the defaults (General, Bottom, no wrap, no shrink, indent 0)
    // are written, and an <alignment> element appears only when at least one of them is set.
    QString align;
    if (s.hAlign != XlHAlign::General) align += QStringLiteral(" horizontal=\"%1\"").arg(QLatin1String(xlHAlignName(s.hAlign)));
    if (s.vAlign != XlVAlign::Bottom) align += QStringLiteral(" vertical=\"%1\"").arg(QLatin1String(xlVAlignName(s.vAlign)));
    if (s.wrap) align += QStringLiteral(" wrapText=\"1\"");
    if (s.shrink) align += QStringLiteral(" shrinkToFit=\"1\"");
    if (s.indent) align += QStringLiteral(" indent=\"%1\"").arg(s.indent);

    xfs += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"%3\" borderId=\"%4\" xfId=\"0\"")
               .arg(fmtId)
               .arg(fontId)
               .arg(fillId)
               .arg(borderId);
    // The apply flags are set only for non-zero ids, except applyFont, which every style gets.
    if (fmtId) xfs += QStringLiteral(" applyNumberFormat=\"1\"");
    xfs += QStringLiteral(" applyFont=\"1\"");
    if (fillId) xfs += QStringLiteral(" applyFill=\"1\"");
    if (borderId) xfs += QStringLiteral(" applyBorder=\"1\"");
    if (align.isEmpty()) {
      xfs += QStringLiteral("/>");
    } else {
      xfs += QStringLiteral(" applyAlignment=\"1\"><alignment%1/></xf>").arg(align);
    }
  }

  QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"%1\">")
                    .arg(QLatin1String(kMainNs));
  // The QMap keeps custom formats ordered by id, so <numFmts> lists them as 164, 165, and so on.
  if (!customFormats.isEmpty()) {
    xml += QStringLiteral("<numFmts count=\"%1\">").arg(customFormats.size());
    for (auto it = customFormats.cbegin(); it != customFormats.cend(); ++it)
      xml += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(it.key()).arg(esc(it.value()));
    xml += QStringLiteral("</numFmts>");
  }
  xml += QStringLiteral("<fonts count=\"%1\">%2</fonts>").arg(fonts.size()).arg(fonts.join(QString()));
  xml += QStringLiteral("<fills count=\"%1\">%2</fills>").arg(fills.size()).arg(fills.join(QString()));
  xml += QStringLiteral("<borders count=\"%1\">%2</borders>").arg(borders.size()).arg(borders.join(QString()));
  // A single base cell style with all ids 0 is written, and every <xf> above refers to it through
  // xfId="0".
  xml += QStringLiteral("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
  // The count is the number of book styles, which is also the number of <xf> elements built above.
  xml += QStringLiteral("<cellXfs count=\"%1\">%2</cellXfs>").arg(book.styles.size()).arg(xfs);
  xml += QStringLiteral("<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>");
  xml += QStringLiteral("</styleSheet>");
  return xml;
}

// Collects the text of string cells. Each distinct string is stored once and addressed by its
// position. The sheets must all be written before xml() is called, because sheetXml adds the
// strings and counts the uses.
class SharedStrings {
 public:
  // Returns the existing position of s or appends it. For example "a", "b", "a" give 0, 1, 0.
  int index(const QString& s) {
    auto it = m_index.constFind(s);
    if (it != m_index.constEnd()) return it.value();
    m_list.append(s);
    m_index.insert(s, m_list.size() - 1);
    return int(m_list.size() - 1);
  }
  // Counts every string cell written, repeats included; sheetXml increments it, not index(). After
  // "a", "b", "a" it is 3 while uniqueCount is 2.
  int total = 0;
  QString xml() const {
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%3\">")
                    .arg(QLatin1String(kMainNs))
                    .arg(total)
                    .arg(m_list.size());
    for (const QString& s : m_list) {
      // xml:space="preserve" is added when the text starts or ends with whitespace or holds a line
      // feed, so readers keep those characters.
      const bool keepSpace = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace() || s.contains(QLatin1Char('\n')));
      x += keepSpace ? QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(esc(s))
                     : QStringLiteral("<si><t>%1</t></si>").arg(esc(s));
    }
    return x + QStringLiteral("</sst>");
  }

 private:
  QStringList m_list;
  QHash<QString, int> m_index;
};

// Writes one worksheet part, adding the text of string cells to sst as a side effect. The child
// elements are appended in the order the worksheet schema fixes (sheetPr, dimension, sheetViews,
// sheetFormatPr, cols, sheetData, mergeCells, printOptions, pageMargins, pageSetup, rowBreaks,
// colBreaks, drawing), so new elements must be inserted in their schema position.
QString sheetXml(const XlSheet& sh, SharedStrings& sst, bool hasDrawing) {
  QString x;
  x.reserve(4096);
  x += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"%1\" xmlns:r=\"%2\">")
           .arg(QLatin1String(kMainNs), QLatin1String(kRelNs));
  if (sh.page.fitToPage) x += QStringLiteral("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>");
  const int rowCount = sh.usedRowCount();
  const int colCount = std::max(1, sh.columnCount());
  // The range always starts at the first cell. With no used rows the last row is clamped to 0, and
  // colCount is at least 1, so an empty sheet still gets a valid one-cell reference.
  x += QStringLiteral("<dimension ref=\"%1\"/>").arg(XlRange{0, 0, std::max(0, rowCount - 1), colCount - 1}.toA1());
  x += QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\"%1/></sheetViews>")
           .arg(sh.showGridLines ? QString() : QStringLiteral(" showGridLines=\"0\""));
  x += QStringLiteral("<sheetFormatPr defaultColWidth=\"%1\" defaultRowHeight=\"%2\" customHeight=\"1\"/>")
           .arg(num(sh.defaultColWidth), num(sh.defaultRowHeight));
  // Runs of columns of one width share one <col>.
  QString cols;
  // Consecutive equal widths form one run. A negative width means the column has no custom width,
  // and that run writes nothing. For example, widths 10, 10, -1, 12 give columns 1–2 at width 10
  // and column 4 at width 12.
  for (int c = 0; c < int(sh.colWidths.size());) {
    const double w = sh.colWidths[size_t(c)];
    int last = c;
    while (last + 1 < int(sh.colWidths.size()) && sh.colWidths[size_t(last + 1)] == w) ++last;
    if (w >= 0)
      cols += QStringLiteral("<col min=\"%1\" max=\"%2\" width=\"%3\" customWidth=\"1\"/>").arg(c + 1).arg(last + 1).arg(num(w));
    c = last + 1;
  }
  if (!cols.isEmpty()) x += QStringLiteral("<cols>") + cols + QStringLiteral("</cols>");

  x += QStringLiteral("<sheetData>");
  for (int r = 0; r < sh.rowCount(); ++r) {
    const XlRow& row = sh.rows[size_t(r)];
    QString cells;
    for (int c = 0; c < int(row.cells.size()); ++c) {
      const XlCell& cell = row.cells[size_t(c)];
      // A cell is left out only when it has neither a value nor a non-zero style; a styled empty
      // cell is kept so that its formatting survives.
      if (!cell.value.isValid() && cell.style == 0) continue;
      cells += QStringLiteral("<c r=\"%1\"").arg(xlCellName(r, c));
      if (cell.style) cells += QStringLiteral(" s=\"%1\"").arg(cell.style);
      switch (cell.value.typeId()) {
        case QMetaType::UnknownType:
          cells += QStringLiteral("/>");
          break;
        case QMetaType::Bool:
          cells += QStringLiteral(" t=\"b\"><v>%1</v></c>").arg(cell.value.toBool() ? 1 : 0);
          break;
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
          cells += QStringLiteral("><v>%1</v></c>").arg(QString::number(cell.value.toDouble(), 'g', 17));
          break;
        // Any other variant type, such as a string or a date, is stored as its toString() text in
        // the shared strings. The cell keeps only the index.
        default:
          ++sst.total;
          cells += QStringLiteral(" t=\"s\"><v>%1</v></c>").arg(sst.index(cell.value.toString()));
      }
    }
    // A row is left out only when it has no cells, no custom height (a negative height) and is not
    // hidden.
    if (cells.isEmpty() && row.height < 0 && !row.hidden) continue;
    // Row numbers in the file are 1-based, so the model's row 0 is written as r="1".
    x += QStringLiteral("<row r=\"%1\"").arg(r + 1);
    if (row.height >= 0) x += QStringLiteral(" ht=\"%1\" customHeight=\"1\"").arg(num(row.height));
    if (row.hidden) x += QStringLiteral(" hidden=\"1\"");
    x += cells.isEmpty() ? QStringLiteral("/>") : QStringLiteral(">") + cells + QStringLiteral("</row>");
  }
  x += QStringLiteral("</sheetData>");

  if (!sh.merges.isEmpty()) {
    x += QStringLiteral("<mergeCells count=\"%1\">").arg(sh.merges.size());
    for (const XlRange& m : sh.merges) x += QStringLiteral("<mergeCell ref=\"%1\"/>").arg(m.toA1());
    x += QStringLiteral("</mergeCells>");
  }
  const XlPageSetup& p = sh.page;
  if (p.centerHorizontally || p.centerVertically) {
    x += QStringLiteral("<printOptions");
    if (p.centerHorizontally) x += QStringLiteral(" horizontalCentered=\"1\"");
    if (p.centerVertically) x += QStringLiteral(" verticalCentered=\"1\"");
    x += QStringLiteral("/>");
  }
  x += QStringLiteral("<pageMargins left=\"%1\" right=\"%2\" top=\"%3\" bottom=\"%4\" header=\"%5\" footer=\"%6\"/>")
           .arg(num(p.marginLeft), num(p.marginRight), num(p.marginTop), num(p.marginBottom), num(p.marginHeader),
                num(p.marginFooter));
  x += QStringLiteral("<pageSetup paperSize=\"%1\" scale=\"%2\" fitToWidth=\"%3\" fitToHeight=\"%4\" orientation=\"%5\"/>")
           .arg(p.paperSize)
           .arg(p.scale)
           .arg(p.fitToWidth)
           .arg(p.fitToHeight)
           .arg(p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
  if (!sh.rowBreaks.isEmpty()) {
    // count and manualBreakCount take the same argument, because every break written here is
    // manual.
    x += QStringLiteral("<rowBreaks count=\"%1\" manualBreakCount=\"%1\">").arg(sh.rowBreaks.size());
    // Each row break is given the column extent of the grid, up to the last column index 16383.
    for (int b : sh.rowBreaks) x += QStringLiteral("<brk id=\"%1\" max=\"16383\" man=\"1\"/>").arg(b);
    x += QStringLiteral("</rowBreaks>");
  }
  if (!sh.colBreaks.isEmpty()) {
    x += QStringLiteral("<colBreaks count=\"%1\" manualBreakCount=\"%1\">").arg(sh.colBreaks.size());
    // Each column break is given the row extent of the grid, up to the last row index 1048575.
    for (int b : sh.colBreaks) x += QStringLiteral("<brk id=\"%1\" max=\"1048575\" man=\"1\"/>").arg(b);
    x += QStringLiteral("</colBreaks>");
  }
  // rId1 must match the single relationship that writeXlsx writes into this sheet's .rels part
  // when the sheet has pictures.
  if (hasDrawing) x += QStringLiteral("<drawing r:id=\"rId1\"/>");
  x += QStringLiteral("</worksheet>");
  return x;
}

// Pictures sit in a drawing part of their sheet, anchored at one cell with their own size.
QString drawingXml(const XlSheet& sh, int firstImage) {
  // firstImage is the number of pictures on earlier sheets. It keeps the shape ids unique across
  // the workbook: if sheet 1 has two pictures, the first picture of sheet 2 gets id 3.
  QString x = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"%1\">")
                  .arg(QLatin1String(kRelNs));
  for (int i = 0; i < sh.pictures.size(); ++i) {
    const XlPicture& pic = sh.pictures[i];
    // Sizes are turned into EMUs at 12700 per point, so a width of 100 gives cx="1270000". The
    // same extent is written on the anchor and on the shape.
    const qint64 cx = qRound64(pic.width * 12700.0);
    const qint64 cy = qRound64(pic.height * 12700.0);
    x += QStringLiteral(
             "<xdr:oneCellAnchor><xdr:from><xdr:col>%1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>%2</xdr:row>"
             "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"%3\" cy=\"%4\"/>"
             "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"%5\" name=\"Picture %5\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
             "<xdr:blipFill><a:blip r:embed=\"rId%6\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
             "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%3\" cy=\"%4\"/></a:xfrm>"
             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>")
             .arg(pic.col)
             .arg(pic.row)
             .arg(cx)
             .arg(cy)
             .arg(firstImage + i + 1)
             .arg(i + 1);
  }
  return x + QStringLiteral("</xdr:wsDr>");
}

// Apostrophes are doubled and the name is wrapped in apostrophes, so O'Brien becomes 'O''Brien',
// ready to be put before "!" in a reference.
QString quotedSheetName(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + n + QLatin1Char('\'');
}

}  // namespace

// Builds every part as bytes, zips them in memory, and then writes the archive through
// OutputSaveFile. Any failure throws XlError naming the chosen path.
void writeXlsx(const XlWorkbook& bookIn, const OutputTarget& path) {
  const XlWorkbook* book = &bookIn;
  XlWorkbook withSheet;
  // The file needs at least one sheet, so an empty workbook is replaced by a copy with one empty
  // sheet named Sheet1; the caller's book is not changed.
  if (bookIn.sheets.isEmpty()) {
    withSheet = bookIn;
    XlSheet empty;
    empty.name = QStringLiteral("Sheet1");
    withSheet.sheets.append(empty);
    book = &withSheet;
  }

  // libzip reads the buffers when the archive is closed, so they must outlive zip_close.
  std::list<QByteArray> parts;
  QList<QPair<QString, const QByteArray*>> files;
  // push_back into a std::list never moves earlier elements, so the pointers kept in files stay
  // valid while more parts are added.
  auto add = [&](const QString& name, const QByteArray& data) {
    parts.push_back(data);
    files.append({name, &parts.back()});
  };

  SharedStrings sst;
  QString contentTypes = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
      "<Override PartName=\"/docProps/app.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>");
  QString sheetsXml, workbookRels, definedNames;
  int imageCount = 0;
  // Sheets are written before the styles and shared-strings parts, because sheetXml fills sst;
  // sst.xml() is only called once every sheet is done.
  for (int i = 0; i < book->sheets.size(); ++i) {
    const XlSheet& sh = book->sheets[i];
    const int n = i + 1;
    const bool hasDrawing = !sh.pictures.isEmpty();
    add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), sheetXml(sh, sst, hasDrawing).toUtf8());
    contentTypes += QStringLiteral(
                        "<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
                        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                        .arg(n);
    // A sheet with pictures gets three extra parts: its own .rels pointing at drawingN.xml, the
    // drawing, and the drawing's .rels. Each picture is added as imageM.png, with M counted across
    // the whole workbook.
    if (hasDrawing) {
      add(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(n),
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"%1/drawing\" Target=\"../drawings/drawing%2.xml\"/></Relationships>")
              .arg(QLatin1String(kRelNs))
              .arg(n)
              .toUtf8());
      // drawingXml is given imageCount before this sheet's pictures are counted below, which is
      // the firstImage offset it expects.
      add(QStringLiteral("xl/drawings/drawing%1.xml").arg(n), drawingXml(sh, imageCount).toUtf8());
      QString rels = QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
      for (int k = 0; k < sh.pictures.size(); ++k) {
        ++imageCount;
        // Image parts have no Override entry; the png Default declared in contentTypes covers
        // them.
        add(QStringLiteral("xl/media/image%1.png").arg(imageCount), sh.pictures[k].png);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/image\" Target=\"../media/image%3.png\"/>")
                    .arg(k + 1)
                    .arg(QLatin1String(kRelNs))
                    .arg(imageCount);
      }
      add(QStringLiteral("xl/drawings/_rels/drawing%1.xml.rels").arg(n), (rels + QStringLiteral("</Relationships>")).toUtf8());
      contentTypes += QStringLiteral(
                          "<Override PartName=\"/xl/drawings/drawing%1.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>")
                          .arg(n);
    }
    // Sheet n gets sheetId n and relationship rIdn, and the workbook rels entry below uses the
    // same number.
    sheetsXml += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(esc(sh.name)).arg(n);
    workbookRels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                        .arg(n)
                        .arg(QLatin1String(kRelNs));
    // Defined names are written without localSheetId, so they are workbook-wide. Invalid ranges
    // are skipped, and a one-cell range gives $A$1 rather than $A$1:$A$1.
    for (const XlDefinedName& dn : sh.names) {
      if (!dn.range.isValid()) continue;
      const XlRange& a = dn.range;
      QString ref = QStringLiteral("$%1$%2").arg(xlColumnName(a.firstCol)).arg(a.firstRow + 1);
      if (a.rows() > 1 || a.cols() > 1) ref += QStringLiteral(":$%1$%2").arg(xlColumnName(a.lastCol)).arg(a.lastRow + 1);
      definedNames += QStringLiteral("<definedName name=\"%1\">%2!%3</definedName>")
                          .arg(esc(dn.name), esc(quotedSheetName(sh.name)), ref);
    }
    if (sh.page.printArea.isValid()) {
      const XlRange& a = sh.page.printArea;
      // The print area is sheet-local. localSheetId is the sheet's 0-based position, while the
      // name is 1-based.
      definedNames += QStringLiteral("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"%1\">%2!$%3$%4:$%5$%6</definedName>")
                          .arg(i)
                          .arg(esc(quotedSheetName(sh.name)))
                          .arg(xlColumnName(a.firstCol))
                          .arg(a.firstRow + 1)
                          .arg(xlColumnName(a.lastCol))
                          .arg(a.lastRow + 1);
    }
  }
  const int count = int(book->sheets.size());
  // The styles and shared-strings relationships take the ids after the sheets: with 3 sheets they
  // are rId4 and rId5.
  workbookRels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/styles\" Target=\"styles.xml\"/>")
                      .arg(count + 1)
                      .arg(QLatin1String(kRelNs));
  workbookRels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/sharedStrings\" Target=\"sharedStrings.xml\"/>")
                      .arg(count + 2)
                      .arg(QLatin1String(kRelNs));
  contentTypes += QStringLiteral("</Types>");

  add(QStringLiteral("[Content_Types].xml"), contentTypes.toUtf8());
  add(QStringLiteral("_rels/.rels"),
      QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"xl/workbook.xml\"/>"
                 "<Relationship Id=\"rId2\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
                 "Target=\"docProps/app.xml\"/></Relationships>"));
  add(QStringLiteral("docProps/app.xml"),
      QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
                 "<Application>pnx</Application></Properties>"));
  add(QStringLiteral("xl/workbook.xml"),
      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView/></bookViews><sheets>%3</sheets>%4</workbook>")
          .arg(QLatin1String(kMainNs), QLatin1String(kRelNs), sheetsXml,
               definedNames.isEmpty() ? QString() : QStringLiteral("<definedNames>") + definedNames + QStringLiteral("</definedNames>"))
          .toUtf8());
  add(QStringLiteral("xl/_rels/workbook.xml.rels"),
      (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
       workbookRels + QStringLiteral("</Relationships>"))
          .toUtf8());
  add(QStringLiteral("xl/styles.xml"), stylesXml(*book).toUtf8());
  add(QStringLiteral("xl/sharedStrings.xml"), sst.xml().toUtf8());

  // Made in memory and written as every output file is: the file the chosen name led to when
  // it was checked, renamed into place once whole, and only while the name still leads there.
  zip_error_t error;
  zip_error_init(&error);
  // A growable buffer in memory, with no initial data, serves as the archive's backing store.
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &error) : nullptr;
  if (!zip) {
    if (memory) zip_source_free(memory);
    zip_error_fini(&error);
    throw XlError(QStringLiteral("ファイルを作成できません: %1").arg(path.chosen()));
  }
  zip_error_fini(&error);
  zip_source_keep(memory);  // the bytes are read back once the archive is closed
  // Frees the memory source and throws XlError. An empty reason gives the message without the part
  // in parentheses.
  const auto fail = [&](const QString& why) {
    zip_source_free(memory);
    throw XlError(why.isEmpty() ? QStringLiteral("ファイルを書き込めません: %1").arg(path.chosen())
                                : QStringLiteral("ファイルを書き込めません: %1 (%2)").arg(path.chosen(), why));
  };
  for (const auto& [name, data] : files) {
    // The 0 tells libzip not to free the data, which stays owned by parts. ZIP_FL_OVERWRITE
    // replaces any entry that already has the same name.
    zip_source_t* src = zip_source_buffer(zip, data->constData(), zip_uint64_t(data->size()), 0);
    if (!src || zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      if (src) zip_source_free(src);
      // zip_discard frees the archive without writing it; fail then frees the memory source and
      // throws, so the loop does not go on.
      zip_discard(zip);
      fail(QString());
    }
  }
  // The entries are compressed and written into the memory buffer only here. A successful
  // zip_close also frees zip.
  if (zip_close(zip) < 0) {
    const QString why = QString::fromUtf8(zip_strerror(zip));
    zip_discard(zip);
    fail(why);
  }
  QByteArray bytes;
  // The finished archive is read back from the kept source: seek to the end to learn its size,
  // then return to the start and read it all into bytes.
  if (zip_source_open(memory) < 0 || zip_source_seek(memory, 0, SEEK_END) < 0) fail(QString());
  const zip_int64_t size = zip_source_tell(memory);
  if (size < 0 || zip_source_seek(memory, 0, SEEK_SET) < 0) fail(QString());
  bytes.resize(qsizetype(size));
  const zip_int64_t read = zip_source_read(memory, bytes.data(), zip_uint64_t(size));
  zip_source_close(memory);
  zip_source_free(memory);
  if (read != size) throw XlError(QStringLiteral("ファイルを書き込めません: %1").arg(path.chosen()));

  // The file on disk is touched only after the whole archive exists in memory, so an error up to
  // here leaves it unchanged.
  OutputSaveFile out(path);
  if (!out.open() || !out.write(bytes) || !out.commit())
    throw XlError(QStringLiteral("ファイルを書き込めません: %1 (%2)").arg(path.chosen(), out.errorString()));
}
