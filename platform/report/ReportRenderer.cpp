/*
 * Splits each sheet of a workbook into printed pages and draws those pages on any QPainter device:
 * the preview's widget, a PDF writer or a printer. The constructor lays out the sheets once,
 * storing each page's sheet, cell range and scale in m_pages. Page indexes taken by paperSize,
 * pageLayout, paint, writePdf and print are positions in that list. paint works in points of the
 * paper and scales them onto the rectangle it is given, drawing fills, then texts, then borders,
 * then pictures.
 */
#include "platform/report/ReportRenderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>
#include <limits>

#include "platform/file/OutputSaveFile.h"
#include "platform/report/PdfText.h"
#include "platform/xl/NumberFormat.h"

namespace {

constexpr double kPadding = 2.0;  // points between a cell's edge and its text

// Codes not listed here fall back to A4.
QPageSize pageSizeOf(int paperSize) {
  switch (paperSize) {
    case 1: return QPageSize(QPageSize::Letter);
    case 5: return QPageSize(QPageSize::Legal);
    case 8: return QPageSize(QPageSize::A3);
    case 11: return QPageSize(QPageSize::A5);
    case 12: return QPageSize(QPageSize::B4);  // JIS B4 is B4 of the Japanese paper series
    case 13: return QPageSize(QPageSize::B5);
    case 70: return QPageSize(QPageSize::A6);
    default: return QPageSize(QPageSize::A4);
  }
}

// A zero colour means automatic and yields the caller's default. Any other value is taken as RGB
// with its alpha forced to opaque.
QColor colorOf(XlColor c, QColor automatic) {
  if (!c) return automatic;
  return QColor::fromRgb(c | 0xFF000000u);
}

// Segments [first, last] cut at the breaks that fall inside.
std::vector<std::pair<int, int>> cutAt(int first, int last, const QList<int>& breaks) {
  // Breaks may arrive unsorted. After sorting, duplicates fall out through the at <= start test.
  QList<int> b = breaks;
  std::sort(b.begin(), b.end());
  std::vector<std::pair<int, int>> out;
  int start = first;
  for (int at : b) {
    // A break at k starts a new segment at k. Breaks at or before the current start, or past last,
    // are ignored. For example, 0 to 20 with breaks {15, 5, 5, 30} gives [0,4], [5,14], [15,20].
    if (at <= start || at > last) continue;
    out.emplace_back(start, at - 1);
    start = at;
  }
  out.emplace_back(start, last);
  return out;
}

// Cuts a segment further so that each piece fits `room` points at `scale`.
std::vector<std::pair<int, int>> fit(const std::pair<int, int>& seg, const std::vector<double>& sizes, int offset,
                                     double room, double scale) {
  std::vector<std::pair<int, int>> out;
  int start = seg.first;
  double used = 0;
  for (int i = seg.first; i <= seg.second; ++i) {
    // offset turns a sheet row or column into an index into sizes.
    const double s = sizes[size_t(i - offset)] * scale;
    // A piece always takes its first row or column, even when that one alone exceeds room. The
    // 0.01 allowance keeps rounding from pushing an exact fit onto the next page. For example,
    // sizes 20, 30, 40 in room 60 give two pieces: the first two, then the third.
    if (i > start && used + s > room + 0.01) {
      out.emplace_back(start, i - 1);
      start = i;
      used = 0;
    }
    used += s;
  }
  out.emplace_back(start, seg.second);
  return out;
}

// Widths are in points; thin and unlisted styles get 0.6. minWidth keeps every rule at least one
// device pixel wide.
QPen linePen(XlLine line, XlColor color, double minWidth) {
  QPen pen(colorOf(color, Qt::black));
  double w = 0.6;
  switch (line) {
    case XlLine::Hair:
      w = 0.5;
      pen.setDashPattern({1.0, 1.5});
      break;
    case XlLine::Medium: w = 1.2; break;
    case XlLine::Thick: w = 1.8; break;
    case XlLine::Dashed: pen.setDashPattern({4.0, 2.0}); break;
    case XlLine::Dotted: pen.setDashPattern({1.0, 1.0}); break;
    case XlLine::MediumDashed:
      w = 1.2;
      pen.setDashPattern({4.0, 2.0});
      break;
    case XlLine::DashDot:
    // Slanted dash-dot is drawn as plain dash-dot.
    case XlLine::SlantDashDot: pen.setDashPattern({4.0, 2.0, 1.0, 2.0}); break;
    case XlLine::MediumDashDot:
      w = 1.2;
      pen.setDashPattern({4.0, 2.0, 1.0, 2.0});
      break;
    case XlLine::DashDotDot: pen.setDashPattern({4.0, 2.0, 1.0, 2.0, 1.0, 2.0}); break;
    case XlLine::MediumDashDotDot:
      w = 1.2;
      pen.setDashPattern({4.0, 2.0, 1.0, 2.0, 1.0, 2.0});
      break;
    default: break;
  }
  pen.setWidthF(std::max(w, minWidth));
  // Flat caps end lines exactly at their end points instead of reaching past cell corners.
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

void drawLine(QPainter& p, const XlBorderSide& side, QPointF a, QPointF b, double minWidth) {
  if (side.line == XlLine::None) return;
  // A double line is drawn as two thin lines, each 0.9 points to one side of the edge.
  if (side.line == XlLine::Double) {
    const QPen pen = linePen(XlLine::Thin, side.color, minWidth);
    p.setPen(pen);
    // paint passes only horizontal or vertical segments, so equal y means horizontal.
    const bool horizontal = a.y() == b.y();
    const QPointF d = horizontal ? QPointF(0, 0.9) : QPointF(0.9, 0);
    p.drawLine(a - d, b - d);
    p.drawLine(a + d, b + d);
    return;
  }
  p.setPen(linePen(side.line, side.color, minWidth));
  p.drawLine(a, b);
}

}  // namespace

// The full paper in points, ignoring margins; landscape swaps width and height.
QSizeF ReportRenderer::paperPoints(const XlPageSetup& page) {
  return QPageLayout(pageSizeOf(page.paperSize), page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(), QPageLayout::Point)
      .fullRect(QPageLayout::Point)
      .size();
}

// Returns the largest whole percentage, from 10 to 100, at which content of the given point size
// fits inside the margins. Margins are multiplied by 72, so they are taken in inches. A size of
// zero or less leaves that direction free. For example, 1000 points of width on A4 portrait with
// 0.7-inch side margins has 494.2 points of room, giving 49.
int ReportRenderer::fitPercent(const XlPageSetup& page, double width, double height) {
  const QSizeF paper = paperPoints(page);
  // Room never falls below 36 points, so large margins cannot make it zero or negative.
  const double roomW = std::max(36.0, paper.width() - (page.marginLeft + page.marginRight) * 72);
  const double roomH = std::max(36.0, paper.height() - (page.marginTop + page.marginBottom) * 72);
  double scale = 1;
  if (width > 0) scale = std::min(scale, roomW / width);
  if (height > 0) scale = std::min(scale, roomH / height);
  return std::clamp(int(std::floor(scale * 100)), 10, 100);
}

// Sheets are laid out in order. A sheet with nothing to print adds no page.
ReportRenderer::ReportRenderer(const XlWorkbook& book) : m_book(book) {
  for (int i = 0; i < book.sheets.size(); ++i) layoutSheet(i);
}

// Margins are zero here because paint places the content by the sheet's margins itself. index must
// name an existing page.
QPageLayout ReportRenderer::pageLayout(int index) const {
  const XlSheet& sh = m_book.sheets[m_pages[size_t(index)].sheet];
  return QPageLayout(pageSizeOf(sh.page.paperSize), sh.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

QSizeF ReportRenderer::paperSize(int index) const {
  return pageLayout(index).fullRect(QPageLayout::Point).size();
}

void ReportRenderer::layoutSheet(int sheetIndex) {
  const XlSheet& sh = m_book.sheets[sheetIndex];
  XlRange area = sh.page.printArea;
  // Without a valid print area, all used rows and all columns from the first cell are printed.
  if (!area.isValid()) {
    const int rows = sh.usedRowCount();
    const int cols = sh.columnCount();
    if (rows == 0 || cols == 0) return;  // nothing to print
    area = XlRange{0, 0, rows - 1, cols - 1};
  }
  std::vector<double> widths, heights;
  // Column widths are converted into points, the unit of row heights and of the paper.
  for (int c = area.firstCol; c <= area.lastCol; ++c) widths.push_back(xlColumnWidthPoints(sh.columnWidth(c)));
  for (int r = area.firstRow; r <= area.lastRow; ++r) {
    // Hidden rows stay in the list at zero height, so positions still match row numbers. Rows
    // beyond the stored ones count as shown.
    const bool hidden = r < sh.rowCount() && sh.rows[size_t(r)].hidden;
    heights.push_back(hidden ? 0 : sh.rowHeight(r));
  }
  const XlPageSetup& ps = sh.page;
  QSizeF paper = QPageLayout(pageSizeOf(ps.paperSize), ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(), QPageLayout::Point)
                     .fullRect(QPageLayout::Point)
                     .size();
  const double roomW = std::max(36.0, paper.width() - (ps.marginLeft + ps.marginRight) * 72);
  const double roomH = std::max(36.0, paper.height() - (ps.marginTop + ps.marginBottom) * 72);

  const auto rowSegs = cutAt(area.firstRow, area.lastRow, sh.rowBreaks);
  const auto colSegs = cutAt(area.firstCol, area.lastCol, sh.colBreaks);
  // Sums sizes unscaled, in points.
  auto span = [](const std::pair<int, int>& seg, const std::vector<double>& sizes, int offset) {
    double s = 0;
    for (int i = seg.first; i <= seg.second; ++i) s += sizes[size_t(i - offset)];
    return s;
  };
  // Without fit-to-page, the sheet's percentage applies, held between 10 and 400. With
  // fit-to-page, that percentage is ignored and the scale starts at 1, so fitting only ever
  // shrinks.
  double scale = std::clamp(ps.scale, 10, 400) / 100.0;
  if (ps.fitToPage) {
    scale = 1;
    if (ps.fitToWidth > 0) {
      double widest = 0;
      for (const auto& seg : colSegs) widest = std::max(widest, span(seg, widths, area.firstCol));
      // To fit N pages wide, the widest column segment between manual breaks must fit N page
      // widths. For example, widest 1200 points in room 500 gives 0.417 with N = 1, while N = 3
      // leaves 1.
      if (widest > 0) scale = std::min(scale, roomW * ps.fitToWidth / widest);
    }
    // A fitToHeight of zero leaves height free, as a fitToWidth of zero does for width.
    if (ps.fitToHeight > 0) {
      double tallest = 0;
      for (const auto& seg : rowSegs) tallest = std::max(tallest, span(seg, heights, area.firstRow));
      if (tallest > 0) scale = std::min(scale, roomH * ps.fitToHeight / tallest);
    }
  }
  // Segments from manual breaks are cut further into pieces that fit one page at the chosen scale.
  std::vector<std::pair<int, int>> rows, cols;
  for (const auto& seg : rowSegs)
    for (const auto& piece : fit(seg, heights, area.firstRow, roomH, scale)) rows.push_back(piece);
  for (const auto& seg : colSegs)
    for (const auto& piece : fit(seg, widths, area.firstCol, roomW, scale)) cols.push_back(piece);
  // Pages run down each column strip before moving right. With two column pieces and three row
  // pieces, the order is rows 1, 2, 3 of the first strip, then rows 1, 2, 3 of the second.
  for (const auto& c : cols)
    for (const auto& r : rows) m_pages.push_back(Page{sheetIndex, XlRange{r.first, c.first, r.second, c.second}, scale});
}

// paper is the page's rectangle in the painter's current units. Everything below is drawn in
// points and scaled onto it.
void ReportRenderer::paint(QPainter& p, int index, const QRectF& paper) const {
  const Page& pg = m_pages[size_t(index)];
  const XlSheet& sh = m_book.sheets[pg.sheet];
  const XlPageSetup& ps = sh.page;
  const XlRange& a = pg.area;
  const QSizeF paperPt = paperSize(index);

  // Running edges: xs[k] is the left edge of the page's k-th column, and the last entry is the
  // total width. Each list holds one more entry than the page has columns or rows.
  std::vector<double> xs{0}, ys{0};
  for (int c = a.firstCol; c <= a.lastCol; ++c) xs.push_back(xs.back() + xlColumnWidthPoints(sh.columnWidth(c)));
  for (int r = a.firstRow; r <= a.lastRow; ++r) {
    const bool hidden = r < sh.rowCount() && sh.rows[size_t(r)].hidden;
    ys.push_back(ys.back() + (hidden ? 0 : sh.rowHeight(r)));
  }
  // Content size after the page's scale, used only to centre it.
  const double contentW = xs.back() * pg.scale, contentH = ys.back() * pg.scale;
  const double roomW = paperPt.width() - (ps.marginLeft + ps.marginRight) * 72;
  const double roomH = paperPt.height() - (ps.marginTop + ps.marginBottom) * 72;
  double x0 = ps.marginLeft * 72, y0 = ps.marginTop * 72;
  // Centring applies only when the content is smaller than the room; larger content starts at the
  // margin.
  if (ps.centerHorizontally) x0 += std::max(0.0, (roomW - contentW) / 2);
  if (ps.centerVertically) y0 += std::max(0.0, (roomH - contentH) / 2);

  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.translate(paper.topLeft());
  // From here, one unit is one point of paper. On the 600-dpi PDF writer, that is about 8.33
  // device pixels per point.
  p.scale(paper.width() / paperPt.width(), paper.height() / paperPt.height());
  p.fillRect(QRectF(QPointF(0, 0), paperPt), Qt::white);
  p.translate(x0, y0);
  p.scale(pg.scale, pg.scale);
  // Clips to the page's cells, with a 2-point allowance so thick and double rules on the outer
  // edges are not cut.
  p.setClipRect(QRectF(0, 0, xs.back(), ys.back()).adjusted(-2, -2, 2, 2));

  // Device pixels per cell unit, read from the transform. The floor avoids dividing by zero.
  const double devicePerUnit = std::max(1e-6, std::abs(p.transform().m11()));
  const double minWidth = 1.0 / devicePerUnit;  // one device pixel
  // Cancels the device's DPI, so that under the painter's scaling a font of s.fontSize occupies
  // that many points.
  const double fontFactor = 72.0 / p.device()->logicalDpiY();
  const int rows = a.rows(), cols = a.cols();
  // Edges outside the page clamp to the page border, so a merged area running past a page break
  // ends at this page's edge.
  auto X = [&](int c) { return xs[size_t(std::clamp(c - a.firstCol, 0, cols))]; };
  auto Y = [&](int r) { return ys[size_t(std::clamp(r - a.firstRow, 0, rows))]; };

  // Which merge each cell of the page belongs to.
  std::vector<int> mergeOf(size_t(rows * cols), -1);
  // Only the part of each merge that lies on this page is marked.
  for (int m = 0; m < sh.merges.size(); ++m) {
    const XlRange& g = sh.merges[m];
    for (int r = std::max(g.firstRow, a.firstRow); r <= std::min(g.lastRow, a.lastRow); ++r)
      for (int c = std::max(g.firstCol, a.firstCol); c <= std::min(g.lastCol, a.lastCol); ++c)
        mergeOf[size_t((r - a.firstRow) * cols + (c - a.firstCol))] = m;
  }
  // Valid only for cells on this page.
  auto mergeAt = [&](int r, int c) { return mergeOf[size_t((r - a.firstRow) * cols + (c - a.firstCol))]; };
  auto rectOf = [&](int r, int c) {
    const int m = mergeAt(r, c);
    // A merged cell gives the whole area's rectangle, cut to this page by X and Y.
    if (m < 0) return QRectF(QPointF(X(c), Y(r)), QPointF(X(c + 1), Y(r + 1)));
    const XlRange& g = sh.merges[m];
    return QRectF(QPointF(X(g.firstCol), Y(g.firstRow)), QPointF(X(g.lastCol + 1), Y(g.lastRow + 1)));
  };
  // The cell whose value and look a merged area shows: its top-left cell.
  auto anchorOf = [&](int r, int c, int* ar, int* ac) {
    const int m = mergeAt(r, c);
    *ar = m < 0 ? r : sh.merges[m].firstRow;
    *ac = m < 0 ? c : sh.merges[m].firstCol;
  };
  auto isEmpty = [&](int r, int c) {
    // Merged cells never count as empty, so overflowing text does not run into a merged area.
    if (mergeAt(r, c) >= 0) return false;
    const QVariant& v = sh.cell(r, c).value;
    // An empty string counts as empty, just like a cell with no value.
    return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
  };

  // Fills.
  for (int r = a.firstRow; r <= a.lastRow; ++r)
    for (int c = a.firstCol; c <= a.lastCol; ++c) {
      int ar, ac;
      anchorOf(r, c, &ar, &ac);
      // Fills use the anchor's style, so a merged area shows one fill, painted cell by cell. A
      // zero fill paints nothing.
      const XlStyle& s = m_book.style(sh.cell(ar, ac).style);
      if (s.fill) p.fillRect(QRectF(QPointF(X(c), Y(r)), QPointF(X(c + 1), Y(r + 1))), colorOf(s.fill, Qt::white));
    }

  // Texts.
  for (int r = a.firstRow; r <= a.lastRow; ++r) {
    // Zero-height (hidden) rows get no text.
    if (Y(r + 1) <= Y(r)) continue;
    for (int c = a.firstCol; c <= a.lastCol; ++c) {
      int ar, ac;
      anchorOf(r, c, &ar, &ac);
      // A merged area is written once, from its first cell on this page.
      if (mergeAt(r, c) >= 0) {
        const XlRange& g = sh.merges[mergeAt(r, c)];
        // A merge split by a page break has its text drawn on each page that holds part of it,
        // inside that page's part of the area.
        if (r != std::max(g.firstRow, a.firstRow) || c != std::max(g.firstCol, a.firstCol)) continue;
      }
      const XlCell& cell = sh.cell(ar, ac);
      if (!cell.value.isValid()) continue;
      const XlStyle& s = m_book.style(cell.style);
      // Formatted with the cell's number format. A format giving empty text leaves the cell blank.
      QString text = xlFormatValue(cell.value, s.numberFormat);
      if (text.isEmpty()) continue;
      // CRLF is turned into one line break, so both the line measuring below and drawText see a
      // single break.
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

      QFont font;
      // The second family gives Japanese glyphs when the style's font lacks them.
      font.setFamilies({s.fontName, QStringLiteral("Noto Sans CJK JP")});
      // Sizes below one point are raised to one point.
      font.setPointSizeF(std::max(1.0, s.fontSize) * fontFactor);
      font.setBold(s.bold);
      font.setItalic(s.italic);
      font.setUnderline(s.underline);
      font.setStrikeOut(s.strike);
      // The glyphs of the characters themselves: shaping gives digits after a letter (E-0012)
      // alternate glyphs that look the same but that a PDF's text layer cannot name, so a
      // viewer would find "E-" there.
      font.setStyleStrategy(QFont::PreferNoShaping);

      // Anything that is neither text nor a boolean is aligned as a number.
      const bool number = cell.value.typeId() != QMetaType::QString && cell.value.typeId() != QMetaType::Bool;
      Qt::Alignment h = Qt::AlignLeft;
      switch (s.hAlign) {
        case XlHAlign::General:
          // General alignment puts numbers right, booleans centred, and text left.
          h = number ? Qt::AlignRight : (cell.value.typeId() == QMetaType::Bool ? Qt::AlignHCenter : Qt::AlignLeft);
          break;
        case XlHAlign::Center:
        case XlHAlign::CenterContinuous: h = Qt::AlignHCenter; break;
        case XlHAlign::Right: h = Qt::AlignRight; break;
        case XlHAlign::Justify:
        case XlHAlign::Distributed: h = Qt::AlignJustify; break;
        default: h = Qt::AlignLeft;
      }
      // Text sits at the bottom unless the style says otherwise.
      Qt::Alignment v = Qt::AlignBottom;
      if (s.vAlign == XlVAlign::Top) v = Qt::AlignTop;
      if (s.vAlign == XlVAlign::Center || s.vAlign == XlVAlign::Justify || s.vAlign == XlVAlign::Distributed)
        v = Qt::AlignVCenter;

      QRectF box = rectOf(r, c);
      QRectF clip = box;
      // Indent is 7.5 points per level, applied only on the side the text is aligned to.
      const double indent = s.indent * 7.5;
      QRectF textBox = box.adjusted(kPadding + (h == Qt::AlignLeft ? indent : 0), 0.5,
                                    -kPadding - (h == Qt::AlignRight ? indent : 0), -0.5);
      // Measured for the painter's device. With fontFactor applied, advances come out in the same
      // point units as the cell boxes.
      const QFontMetricsF fm(font, p.device());
      int flags = int(h | v);
      if (s.wrap) {
        flags |= Qt::TextWordWrap;
      } else {
        double need = 0;
        // need is the widest line plus padding and indent.
        for (const QString& line : text.split(QLatin1Char('\n'))) need = std::max(need, fm.horizontalAdvance(line));
        need += 2 * kPadding + indent;
        // Shrink to fit holds for a merged area as for a single cell: the whole text stays
        // on the paper instead of being cut at the area's edge.
        if (s.shrink && need > box.width()) {
          // The font shrinks by the ratio of box to need, but never below 30 percent of its size.
          // For example, a need of 150 points in a 100-point box gives two thirds of the size.
          font.setPointSizeF(font.pointSizeF() * std::max(0.3, box.width() / need));
        } else if (need > box.width() && !number && mergeAt(r, c) < 0) {
          // Unwrapped text runs on into empty neighbours, as on a spreadsheet.
          int left = c, right = c;
          auto width = [&] { return X(right + 1) - X(left); };
          while (width() < need) {
            const bool canRight = h != Qt::AlignRight && right + 1 <= a.lastCol && isEmpty(r, right + 1);
            const bool canLeft = h != Qt::AlignLeft && left - 1 >= a.firstCol && isEmpty(r, left - 1);
            // Left-aligned text grows only rightwards, and right-aligned text only leftwards.
            // Centred text grows on whichever side is shorter so far, right first on ties. Growth
            // stops once the run fits or both sides meet a filled cell or the page edge.
            if (canRight && (h == Qt::AlignLeft || !canLeft || (right - c) <= (c - left))) ++right;
            else if (canLeft) --left;
            else break;
          }
          // The text may show across the whole run of empty cells it took over.
          clip = QRectF(QPointF(X(left), Y(r)), QPointF(X(right + 1), Y(r + 1)));
          if (h == Qt::AlignHCenter) {
            const double mid = box.center().x();
            // Centred text gets a box exactly need wide around the cell's centre, so it stays
            // centred while the clip trims it to the run.
            textBox = QRectF(mid - need / 2, textBox.top(), need, textBox.height());
          } else if (h == Qt::AlignLeft) {
            textBox.setRight(clip.right());
          } else {
            textBox.setLeft(clip.left());
          }
        }
      }
      // Saving and restoring for each cell keeps the clip, font and pen from carrying over to the
      // next cell.
      p.save();
      // Intersected with the page clip set above, so text never leaves the page's cells.
      p.setClipRect(clip, Qt::IntersectClip);
      p.setFont(font);
      p.setPen(colorOf(s.fontColor, Qt::black));
      p.drawText(textBox, flags, text);
      p.restore();
    }
  }

  // Borders, after fills and texts so that nothing covers them. Inside a merged area only
  // its outline is drawn.
  p.setBrush(Qt::NoBrush);
  // Rules on whole device pixels stay sharp on the screen.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int r = a.firstRow; r <= a.lastRow; ++r)
    for (int c = a.firstCol; c <= a.lastCol; ++c) {
      const XlCell& cell = sh.cell(r, c);
      // Cells with style 0 draw no borders.
      if (cell.style == 0) continue;
      const XlStyle& s = m_book.style(cell.style);
      const int m = mergeAt(r, c);
      const XlRange* g = m >= 0 ? &sh.merges[m] : nullptr;
      const double l = X(c), rr = X(c + 1), t = Y(r), b = Y(r + 1);
      // Each cell draws its own edges from its own style. Inside a merged area, only edges on the
      // area's outline are drawn, and each of them uses the style of the cell it belongs to.
      if (!g || c == g->firstCol) drawLine(p, s.left, {l, t}, {l, b}, minWidth);
      if (!g || c == g->lastCol) drawLine(p, s.right, {rr, t}, {rr, b}, minWidth);
      if (!g || r == g->firstRow) drawLine(p, s.top, {l, t}, {rr, t}, minWidth);
      if (!g || r == g->lastRow) drawLine(p, s.bottom, {l, b}, {rr, b}, minWidth);
    }

  for (const XlPicture& pic : sh.pictures) {
    // A picture is drawn only on the page holding its anchor cell. Its size, in points at the
    // page's scale, may run past the cells, where the clip cuts it.
    if (!a.contains(pic.row, pic.col)) continue;
    QImage image;
    // Data that does not decode as an image is skipped.
    if (!image.loadFromData(pic.png)) continue;
    p.drawImage(QRectF(X(pic.col), Y(pic.row), pic.width, pic.height), image);
  }
  p.restore();
}

// The whole PDF is rendered into memory first. Only then is the target file opened and written.
bool ReportRenderer::writePdf(const OutputTarget& path, int first, int last) const {
  first = std::max(0, first);
  // A last below zero means through the final page. Either end beyond the pages is clamped.
  last = last < 0 ? pageCount() - 1 : std::min(pageCount() - 1, last);
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&pdf);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("pnx"));
    QPainter p;
    if (first > last) {
      // An empty book still gives a readable file: one blank page.
      if (!p.begin(&writer) || !p.end()) return false;
    } else {
      // The first page's layout is set before begin; each later page's layout is set before
      // newPage, so every page gets its own paper and orientation.
      writer.setPageLayout(pageLayout(first));
      if (!p.begin(&writer)) return false;
      for (int i = first; i <= last; ++i) {
        if (i > first) {
          writer.setPageLayout(pageLayout(i));
          writer.newPage();
        }
        // The full paper in device pixels; the layouts carry no margins.
        const QRect full = writer.pageLayout().fullRectPixels(writer.resolution());
        paint(p, i, QRectF(0, 0, full.width(), full.height()));
      }
      if (!p.end()) return false;
    }
  }
  OutputSaveFile out(path);
  // open, write and commit are chained, so a failure at any step skips the rest and returns false.
  // The bytes pass through PNX_SearchablePdf before they are written.
  return out.open() && out.write(PNX_SearchablePdf(pdf.data())) && out.commit();
}

// Unlike writePdf, an empty range prints nothing rather than a blank page. Failures are left in
// the printer's state for the caller to read.
void ReportRenderer::print(QPrinter& printer, int first, int last) const {
  first = std::max(0, first);
  last = std::min(pageCount() - 1, last);
  if (first > last) return;
  // Full-page mode puts the origin at the paper's corner, matching the margin placement paint does
  // itself.
  printer.setFullPage(true);
  printer.setPageLayout(pageLayout(first));
  QPainter p;
  if (!p.begin(&printer)) return;
  for (int i = first; i <= last; ++i) {
    if (i > first) {
      printer.setPageLayout(pageLayout(i));
      printer.newPage();
    }
    const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
    paint(p, i, QRectF(0, 0, full.width(), full.height()));
  }
  p.end();
}
