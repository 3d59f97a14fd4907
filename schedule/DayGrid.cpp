#include "schedule/DayGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include "platform/grid/GridLayout.h"
#include "schedule/DayGridModel.h"

namespace {

const QColor kRowLine(200, 200, 200);
const QColor kHourLine(150, 150, 150);
const QColor kHalfHourLine(218, 218, 218);
const QColor kCurrentFrame(0, 70, 160);

// The horizontal header: one section per slot, painted as one header cell per hour.
class DayHourHeader : public QHeaderView {
 public:
  explicit DayHourHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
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

// Draws the slots: each cell its row colour and the half-hour and hour lines; the slots of
// one activity as one bar in the colour of its code with its text once. Each cell paints only
// its own part of the bar (clipped to the cell), so a bar comes out whole whichever of its
// cells are repainted, and a long bar costs no more than its cells.
class DayGridDelegate : public QStyledItemDelegate {
 public:
  explicit DayGridDelegate(DayGrid* view) : QStyledItemDelegate(view), m_view(view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* model = m_view->dayModel();
    const int col = index.column();
    if (col < DayGridModel::kFirstSlotCol || col >= DayGridModel::kTnnoCol) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const int row = index.row();
    const int slot = col - DayGridModel::kFirstSlotCol;
    const QRect& cell = option.rect;
    painter->save();
    painter->setClipRect(cell);
    painter->fillRect(cell, model->rowColor(row));
    painter->setPen(kRowLine);
    painter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    if (slot % 6 == 5 || slot % 6 == 2) {
      painter->setPen(slot % 6 == 5 ? kHourLine : kHalfHourLine);
      painter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    }

    const DaySlot& rec = model->staffRow(row).slotRow[slot];
    int first = slot;
    int last = slot;
    model->runBounds(row, slot, &first, &last);
    const int x0 = slotX(first);
    const QRect run(x0, cell.top(), slotX(last) + slotW(last) - x0, cell.height());
    if (!rec.isEmpty()) {
      const QColor fill = model->codeColor(rec.code);
      const QRect bar = run.adjusted(1, 2, -1, -2);
      painter->fillRect(bar, fill);
      painter->setPen(fill.darker(135));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(bar.adjusted(0, 0, -1, -1));
      const QRect textRect = bar.adjusted(3, 0, -2, 0);
      const QFontMetrics& fm = option.fontMetrics;
      // Only the cells the text reaches draw it.
      if (textRect.width() > 4 && cell.left() <= textRect.left() + qMin(textRect.width(), fm.horizontalAdvance(rec.text))) {
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(rec.text, Qt::ElideRight, textRect.width()));
      }
    }
    const QModelIndex current = m_view->currentIndex();
    const int currentSlot = current.column() - DayGridModel::kFirstSlotCol;
    if (current.isValid() && current.row() == row && currentSlot >= first && currentSlot <= last) {
      painter->setPen(QPen(kCurrentFrame, 2));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect((rec.isEmpty() ? cell : run).adjusted(1, 1, -1, -1));
    }
    painter->restore();
  }

 private:
  int slotX(int slot) const { return m_view->columnViewportPosition(DayGridModel::kFirstSlotCol + slot); }
  int slotW(int slot) const { return m_view->columnWidth(DayGridModel::kFirstSlotCol + slot); }

  DayGrid* m_view;
};

}  // namespace

DayGrid::DayGrid(QWidget* parent) : QTableView(parent), m_model(new DayGridModel(this)) {
  setHorizontalHeader(new DayHourHeader(this));
  setModel(m_model);
  setItemDelegate(new DayGridDelegate(this));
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

void DayGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (previous.isValid()) updateRow(previous.row());
  if (current.isValid()) updateRow(current.row());
}

void DayGrid::updateRow(int row) {
  if (row < 0 || row >= m_model->rowCount()) return;
  viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}
