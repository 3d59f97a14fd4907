#include "schedule/DayGrid.h"

#include <QHash>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

#include "platform/grid/GridLayout.h"
#include "schedule/DayGridModel.h"
#include "shell/TextFit.h"

namespace {

const QColor kRowLine(200, 200, 200);
const QColor kHourLine(150, 150, 150);
const QColor kHalfHourLine(218, 218, 218);
const QColor kCurrentFrame(0, 70, 160);

// The horizontal header: one section per slot, painted as one header cell per hour.
class DayHourHeader : public QHeaderView {
 public:
  explicit DayHourHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

  // The hours' labels never change, but each fill resets the sections, and the header would
  // measure every label again, as would each new day view: every hour header is alike, so the
  // size is kept by font, style and the sections shown.
  QSize sizeHint() const override {
    static QHash<QString, QSize> hints;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(font().key(), style()->name())
                            .arg(logicalDpiY())
                            .arg(count())
                            .arg(hiddenSectionCount());
    auto it = hints.constFind(key);
    if (it == hints.cend()) it = hints.insert(key, QHeaderView::sizeHint());
    return *it;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    m_paintArea = event->rect();
    QHeaderView::paintEvent(event);
  }

  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    // The first section of an hour within the painted area paints the whole hour; the
    // hour's other sections would only paint it over again.
    if (logicalIndex > DayGridModel::kFirstSlotCol && logicalIndex < DayGridModel::kTnnoCol &&
        (logicalIndex - DayGridModel::kFirstSlotCol) % 6 != 0) {
      const int previous = logicalIndex - 1;
      const QRect before(sectionViewportPosition(previous), rect.y(), sectionSize(previous), rect.height());
      if (before.intersects(m_paintArea)) return;
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logicalIndex;
    opt.position = QStyleOptionHeader::Middle;
    opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QRect r = rect;
    if (logicalIndex >= DayGridModel::kFirstSlotCol && logicalIndex < DayGridModel::kTnnoCol) {
      // Every section of the hour paints the whole hour, so the hour's label comes out the
      // same whichever of its sections is painted last.
      const int slot = logicalIndex - DayGridModel::kFirstSlotCol;
      const int first = DayGridModel::kFirstSlotCol + slot / 6 * 6;
      const int last = first + 5;
      const int x = sectionViewportPosition(first);
      r = QRect(x, rect.y(), sectionViewportPosition(last) + sectionSize(last) - x, rect.height());
      opt.text = QStringLiteral("%1:00").arg(slot / 6);
    } else {
      opt.text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    }
    opt.rect = r;
    painter->save();
    painter->setClipRect(r.intersected(viewport()->rect()));
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
  }

 private:
  QRect m_paintArea;
};

// The names' header. Its width is fixed by the layout, so the view need not measure every
// name of the department for a width it would not take.
class DayNameHeader : public QHeaderView {
 public:
  explicit DayNameHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) { setSectionsClickable(true); }

  QSize sizeHint() const override { return {minimumWidth(), defaultSectionSize()}; }
};

// The heading above the names.
class DayCorner : public QWidget {
 public:
  explicit DayCorner(DayGrid* grid) : QWidget(grid), m_grid(grid) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = rect();
    opt.text = m_grid->nameHeading();
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::OnlyOneSection;
    style()->drawControl(QStyle::CE_Header, &opt, &p, this);
  }

 private:
  DayGrid* m_grid;
};

}  // namespace

DayGrid::DayGrid(QWidget* parent) : QTableView(parent), m_model(new DayGridModel(this)) {
  setHorizontalHeader(new DayHourHeader(this));
  setVerticalHeader(new DayNameHeader(this));
  setModel(m_model);
  setShowGrid(false);
  setWordWrap(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setCornerButtonEnabled(false);

  const QFontMetrics fm(font());
  m_slotWidth = qMax(12, fm.horizontalAdvance(QLatin1Char('0')) * 2);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setDefaultSectionSize(m_slotWidth);
  horizontalHeader()->setMinimumSectionSize(4);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fm.height() + 8);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setHighlightSections(false);
  verticalHeader()->setFixedWidth(qMax(110, fm.horizontalAdvance(QStringLiteral("漢")) * 9));

  m_corner = new DayCorner(this);

  auto hideKeyColumns = [this] {
    setColumnHidden(DayGridModel::kNameCol, true);
    setColumnHidden(DayGridModel::kTnnoCol, true);
  };
  hideKeyColumns();
  connect(m_model, &QAbstractItemModel::modelReset, this, hideKeyColumns);
  connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int row) { emit nameDoubleClicked(row); });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    const int slot = index.column() - DayGridModel::kFirstSlotCol;
    if (index.isValid() && slot >= 0 && slot < kDaySlots) emit slotDoubleClicked(index.row(), slot);
  });
}

int DayGrid::nameWidth() const { return verticalHeader()->width(); }

void DayGrid::applyLayout(const GridLayout& layout) {
  const int charPx = qMax(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
  const auto px = [charPx](double chars) { return qMax(4, qRound(chars * charPx)); };
  if (!layout.columns.isEmpty()) {
    const ColumnLayout& names = layout.columns[0];
    if (!names.header.isEmpty()) m_nameHeading = names.header;
    verticalHeader()->setFixedWidth(px(names.width));
  }
  // One width for every slot, so a day's hours stay evenly spaced (and survive a refill).
  if (layout.columns.size() > DayGridModel::kFirstSlotCol) {
    m_slotWidth = px(layout.columns[DayGridModel::kFirstSlotCol].width);
    horizontalHeader()->setDefaultSectionSize(m_slotWidth);
    horizontalHeader()->resizeSections(QHeaderView::Fixed);
    for (int col = DayGridModel::kFirstSlotCol; col < DayGridModel::kTnnoCol; ++col) setColumnWidth(col, m_slotWidth);
  }
  if (layout.rowHeight > 0) verticalHeader()->setDefaultSectionSize(qRound(layout.rowHeight * logicalDpiY() / 72.0));
  if (m_corner) m_corner->update();
  updateGeometries();
}

void DayGrid::scrollToSlot(int slot) {
  m_pendingSlot = qBound(0, slot, kDaySlots - 1);
  applyPendingScroll();
}

void DayGrid::applyPendingScroll() {
  if (m_pendingSlot < 0 || !isVisible() || viewport()->width() <= 0) return;
  horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(DayGridModel::kFirstSlotCol + m_pendingSlot));
  m_pendingSlot = -1;
}

int DayGrid::firstVisibleSlot() const {
  int col = columnAt(0);
  if (col < 0) return -1;
  if (columnViewportPosition(col) < 0) ++col;
  const int slot = col - DayGridModel::kFirstSlotCol;
  return slot >= 0 && slot < kDaySlots ? slot : -1;
}

void DayGrid::updateGeometries() {
  QTableView::updateGeometries();
  if (m_corner) {
    const int f = frameWidth();
    m_corner->setGeometry(f, f, verticalHeader()->width(), horizontalHeader()->height());
    m_corner->raise();
  }
  applyPendingScroll();
}

void DayGrid::paintEvent(QPaintEvent* event) {
  const int rows = m_model->rowCount();
  const QRect area = event->rect();
  const int firstRow = rowAt(area.top());
  const int firstCol = columnAt(area.left());
  if (rows == 0 || firstRow < 0 || firstCol < 0) return;
  const int lastRow = rowAt(area.bottom()) < 0 ? rows - 1 : rowAt(area.bottom());
  const int lastCol = columnAt(area.right()) < 0 ? DayGridModel::kTnnoCol - 1 : columnAt(area.right());
  const int s0 = qMax(0, firstCol - DayGridModel::kFirstSlotCol);
  const int s1 = qMin(kDaySlots - 1, lastCol - DayGridModel::kFirstSlotCol);
  if (s0 > s1) return;

  QPainter painter(viewport());
  painter.setFont(font());
  TextFits fits(font());
  const QModelIndex current = currentIndex();
  for (int row = firstRow; row <= lastRow; ++row) paintRow(painter, fits, row, s0, s1, current);
}

// One row of slots s0..s1: the row colour and the half-hour and hour lines, then each
// activity as one bar in the colour of its code with its text drawn once. A row is painted
// as a few runs rather than cell by cell: laying the text out again for every cell it
// crosses was most of the time a day took to show. Each run stays clipped to the cells it
// covers, so the picture is the same as cells painted one by one.
void DayGrid::paintRow(QPainter& painter, TextFits& fits, int row, int s0, int s1, const QModelIndex& current) {
  const int y = rowViewportPosition(row);
  const int h = rowHeight(row);
  const auto left = [this](int slot) { return columnViewportPosition(DayGridModel::kFirstSlotCol + slot); };
  const auto right = [this](int slot) {
    return columnViewportPosition(DayGridModel::kFirstSlotCol + slot) + columnWidth(DayGridModel::kFirstSlotCol + slot);
  };
  // Lines one pixel wide as filled rectangles: the same pixels as drawn lines, at a fraction
  // of their cost.
  const QRect band(left(s0), y, right(s1) - left(s0), h);
  painter.fillRect(band, m_model->rowColor(row));
  painter.fillRect(QRect(band.left(), band.bottom(), band.width(), 1), kRowLine);
  for (int s = s0; s <= s1; ++s) {
    if (s % 6 != 5 && s % 6 != 2) continue;
    painter.fillRect(QRect(right(s) - 1, band.top(), 1, h), s % 6 == 5 ? kHourLine : kHalfHourLine);
  }

  const DaySlotRow& slotRow = m_model->staffRow(row).slotRow;
  const int currentSlot = current.isValid() && current.row() == row ? current.column() - DayGridModel::kFirstSlotCol : -1;
  for (int s = s0; s <= s1; ++s) {
    int first = s;
    int last = s;
    m_model->runBounds(row, s, &first, &last);
    const QRect run(left(first), y, right(last) - left(first), h);
    const DaySlot& rec = slotRow[s];
    if (!rec.isEmpty()) {
      const QColor fill = m_model->codeColor(rec.code);
      // The bar: its outline one pixel wide in a darker shade, the fill inside it.
      const QRect bar = run.adjusted(1, 2, -1, -2);
      painter.fillRect(bar, fill.darker(135));
      painter.fillRect(bar.adjusted(1, 1, -1, -1), fill);
      const QRect textRect = bar.adjusted(3, 0, -2, 0);
      if (textRect.width() > 4) {
        const TextFit& fit = fits.fit(rec.text, textRect.width());
        // The text is kept to the cells it reaches, as a cell beyond its end never draws it.
        const int reach = textRect.left() + qMin(textRect.width(), fit.advance);
        int k = first;
        while (k < last && left(k + 1) <= reach) ++k;
        painter.save();
        painter.setClipRect(QRect(run.left(), y, right(k) - run.left(), h));
        painter.setPen(Qt::black);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, fit.shown);
        painter.restore();
      }
    }
    if (currentSlot >= first && currentSlot <= last) {
      painter.save();
      painter.setClipRect(run);
      painter.setPen(QPen(kCurrentFrame, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(run.adjusted(1, 1, -1, -1));
      painter.restore();
    }
    s = last;
  }
}

void DayGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (previous.isValid()) updateRow(previous.row());
  if (current.isValid()) updateRow(current.row());
}

void DayGrid::updateRow(int row) {
  if (row < 0 || row >= m_model->rowCount()) return;
  viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}
