/*
 * Paints the grid's column header as a stack of header rows and paints the corner widget above the
 * row headers the same way. Both use the platform style's header look. Texts and spans are read
 * from SpreadModel at paint time, so a change there shows at the next repaint. A header span is
 * painted by every column it covers: each column paints the span's whole cell but clips it to its
 * own width, so the pieces join into one cell.
 */
#include "platform/grid/SpreadHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

#include "platform/grid/SpreadModel.h"

namespace {

// Narrows the clip only between save() and restore(), so the next cell is not clipped to this one;
// the text is always centred.
void drawHeaderCell(QWidget* widget, QPainter* painter, const QRect& cell, const QString& text, const QRect& clip) {
  painter->save();
  painter->setClipRect(clip, Qt::IntersectClip);
  QStyleOptionHeader opt;
  opt.initFrom(widget);
  opt.rect = cell;
  opt.text = text;
  opt.textAlignment = Qt::AlignCenter;
  opt.position = QStyleOptionHeader::Middle;
  opt.orientation = Qt::Horizontal;
  widget->style()->drawControl(QStyle::CE_Header, &opt, painter, widget);
  painter->restore();
}

}  // namespace

SpreadHeader::SpreadHeader(SpreadModel* model, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_model(model) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignCenter);
}

// With no height set, a row is the font's line height plus 8 pixels of margin, e.g. 16 + 8 = 24.
int SpreadHeader::headerRowHeight() const { return m_rowHeightPx > 0 ? m_rowHeightPx : fontMetrics().height() + 8; }

void SpreadHeader::setHeaderRowHeight(int px) {
  m_rowHeightPx = qMax(0, px);
  // Negative heights become 0, which means the font's height; updateGeometry makes the view ask
  // sizeHint again.
  updateGeometry();
}

// As wide as the columns, as high as the header rows. (The item view's own hint measures
// every column's heading each time the view lays itself out, for a width the grid never uses:
// the view places its header and asks it only for its height.)
QSize SpreadHeader::sizeHint() const { return {length(), headerRowHeight() * m_model->headerRows()}; }

QRect SpreadHeader::spanRect(int firstCol, int cols, int headerRow, int rows) const {
  const int n = m_model->headerRows();
  // Header rows share the height by integer division, and the remainder goes to the last row: 62
  // pixels over 3 rows gives 20, 20 and 22.
  const int rowH = height() / n;
  int x = 0, w = 0;
  bool found = false;
  // Hidden columns add no width, x is taken from the first visible column, and columns past
  // count() are ignored; if every column is hidden the result has width 0 at x 0.
  for (int c = firstCol; c < firstCol + cols && c <= count(); ++c) {
    if (isSectionHidden(c - 1)) continue;
    if (!found) x = sectionViewportPosition(c - 1);
    found = true;
    w += sectionSize(c - 1);
  }
  const int top = (headerRow - 1) * rowH;
  // A span that reaches the last header row runs to the header's bottom, so it also takes that
  // row's remainder pixels.
  const int bottom = headerRow + rows - 1 >= n ? height() : (headerRow + rows - 1) * rowH;
  return QRect(x, top, w, bottom - top);
}

void SpreadHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const int col = logicalIndex + 1;
  const int n = m_model->headerRows();
  const int rowH = rect.height() / n;
  for (int hr = 1; hr <= n; ++hr) {
    if (const HeaderSpan* s = m_model->headerSpanAt(col, hr)) {
      // Only the span's top header row paints it; its lower rows in this column lie under that
      // painting and are skipped.
      if (hr != s->headerRow) continue;
      // Each column paints its own slice of the span, so the slices join into one cell.
      QRect span = spanRect(s->col, s->cols, s->headerRow, s->rows);
      const QRect slice(rect.x(), span.y(), rect.width(), span.height());
      paintCell(painter, span, m_model->headerText(s->col, s->headerRow), slice);
      continue;
    }
    const int top = rect.y() + (hr - 1) * rowH;
    // The last row ends at the section's bottom edge, as in spanRect, so plain cells and spans
    // line up.
    const int bottom = hr == n ? rect.bottom() + 1 : top + rowH;
    const QRect cell(rect.x(), top, rect.width(), bottom - top);
    paintCell(painter, cell, m_model->headerText(col, hr), cell);
  }
}

void SpreadHeader::paintCell(QPainter* painter, const QRect& cell, const QString& text, const QRect& clip) const {
  // drawHeaderCell takes a non-const widget, hence the cast in this const method.
  drawHeaderCell(const_cast<SpreadHeader*>(this), painter, cell, text, clip);
}

SpreadCorner::SpreadCorner(SpreadModel* model, SpreadHeader* header, QWidget* parent)
    : QWidget(parent), m_model(model), m_header(header) {
  // Clicks pass through the corner to the widget beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SpreadCorner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int n = m_model->headerRows();
  // Splits its height over the header rows the same way the header sections do, so the corner's
  // row lines meet the header's.
  const int rowH = height() / n;
  for (int hr = 1; hr <= n; ++hr) {
    const int top = (hr - 1) * rowH;
    const int bottom = hr == n ? height() : top + rowH;
    const QRect cell(0, top, width(), bottom - top);
    drawHeaderCell(this, &p, cell, m_model->headerText(0, hr), cell);
  }
}
