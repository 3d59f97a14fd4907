/*
 * Cells are QObject children of their strip, registered in m_cells when built and removed when
 * destroyed. The strip works out each cell's rectangle from its column widgets' geometry, paints
 * every cell itself and routes mouse events to the cell under the pointer. A release goes to the
 * cell that was pressed.
 */
#include "calendar/LabelStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <utility>

namespace {

const QColor kBorder(150, 150, 150);

}  // namespace

PanelCell::PanelCell(LabelStrip* strip, int row, int column, int part, int parts)
    : QObject(strip), m_row(row), m_column(column), m_part(part), m_parts(qMax(1, parts)) {
  // The strip must not be null; the order of registration is the order of painting and of
  // hit-testing.
  strip->m_cells.append(this);
  strip->update();
}

PanelCell::~PanelCell() {
  if (auto* s = qobject_cast<LabelStrip*>(parent())) {
    s->m_cells.removeOne(this);
    s->update();
  }
}

LabelStrip* PanelCell::strip() const { return static_cast<LabelStrip*>(parent()); }

void PanelCell::setText(const QString& text) {
  // An unchanged text skips the repaint.
  if (text == m_text) return;
  m_text = text;
  strip()->update(rect());
}

void PanelCell::setBackColor(const QColor& color) {
  m_back = color;
  strip()->update(rect());
}

void PanelCell::setAlignment(Qt::Alignment alignment) {
  m_alignment = alignment;
  strip()->update(rect());
}

QRect PanelCell::rect() const { return strip()->cellRect(this); }

LabelStrip::LabelStrip(int rows, int rowHeight, QWidget* parent)
    : QWidget(parent), m_rows(rows), m_rowHeight(rowHeight) {
  setFixedHeight(rows * rowHeight);
  // The columns' own minimum widths rule the layout, as they did under separate labels.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

LabelStrip::~LabelStrip() {
  // The cells go first, while the strip they leave is whole.
  qDeleteAll(std::exchange(m_cells, {}));
}

void LabelStrip::setColumns(const QList<QWidget*>& columns) {
  m_columns.clear();
  for (QWidget* w : columns) m_columns << w;
  update();
}

int LabelStrip::columnCount() const {
  int n = int(m_columns.size());
  // The count is the larger of the column widgets and the highest cell column plus one, at least
  // 1.
  for (const PanelCell* c : m_cells) n = qMax(n, c->m_column + 1);
  return qMax(1, n);
}

std::pair<int, int> LabelStrip::columnSpan(int c) const {
  // A column widget is used only when it is a sibling, since its geometry is in the shared
  // parent's coordinates; subtracting x() turns it into the strip's.
  if (c < m_columns.size() && m_columns[c] && m_columns[c]->parentWidget() == parentWidget()) {
    const QRect g = m_columns[c]->geometry();
    return {g.left() - x(), g.width()};
  }
  const int n = columnCount();
  // E.g. width 100 over 3 columns gives lefts 0, 33, 66 and widths 33, 33, 34.
  const int left = width() * c / n;
  return {left, width() * (c + 1) / n - left};
}

QRect LabelStrip::cellRect(const PanelCell* cell) const {
  const auto [left, w] = columnSpan(cell->m_column);
  // A split column gives the odd pixels to its first parts, as a row of equal stretch does.
  const int n = cell->m_parts;
  // E.g. w = 101 in 2 parts: part 0 runs from 0 to ceil(101/2) = 51 and part 1 from 51 to 101, so
  // widths 51 and 50.
  const int from = (w * cell->m_part + n - 1) / n;
  const int to = (w * (cell->m_part + 1) + n - 1) / n;
  return QRect(left + from, cell->m_row * m_rowHeight, to - from, m_rowHeight);
}

PanelCell* LabelStrip::cellAt(const QPoint& pos) const {
  // The first registered cell containing the point wins.
  for (PanelCell* c : m_cells)
    if (cellRect(c).contains(pos)) return c;
  return nullptr;
}

QSize LabelStrip::sizeHint() const { return QSize(0, m_rows * m_rowHeight); }

QSize LabelStrip::minimumSizeHint() const { return sizeHint(); }

void LabelStrip::paintPanel(QPainter& p, const QRect& r, const QColor& back) {
  p.fillRect(r, back);
  p.setPen(kBorder);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void LabelStrip::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  QStyleOption opt;
  opt.initFrom(this);
  for (const PanelCell* c : std::as_const(m_cells)) {
    const QRect r = cellRect(c);
    // Only cells crossing the exposed area are drawn; the clip keeps border and text inside the
    // cell.
    if (!r.intersects(event->rect())) continue;
    p.setClipRect(r);
    paintPanel(p, r, c->m_back);
    if (c->m_text.isEmpty()) continue;
    // Drawn as a label draws its text: inside a one-pixel margin, clipped to the cell.
    style()->drawItemText(&p, r.adjusted(1, 1, -1, -1), int(c->m_alignment) | Qt::TextForceLeftToRight, opt.palette,
                          isEnabled(), c->m_text, foregroundRole());
  }
}

void LabelStrip::mousePressEvent(QMouseEvent* event) {
  m_pressed = cellAt(event->position().toPoint());
  // An ignored event goes on to the parent widget.
  if (m_pressed && m_pressed->mousePress(event))
    event->accept();
  else
    event->ignore();
}

void LabelStrip::mouseReleaseEvent(QMouseEvent* event) {
  PanelCell* cell = m_pressed;
  // The pressed cell is forgotten only once no button is held, so each release of several held
  // buttons still reaches it.
  if (!event->buttons()) m_pressed = nullptr;
  if (cell && cell->mouseRelease(event))
    event->accept();
  else
    event->ignore();
}

void LabelStrip::mouseDoubleClickEvent(QMouseEvent* event) {
  PanelCell* cell = cellAt(event->position().toPoint());
  // A double click goes to the cell under the pointer, which becomes the pressed one for the
  // release that follows.
  m_pressed = cell;
  if (cell && cell->mouseDoubleClick(event))
    event->accept();
  else
    event->ignore();
}
