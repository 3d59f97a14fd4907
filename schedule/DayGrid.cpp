#include "schedule/DayGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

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

// The empty cell above the names.
class DayCorner : public QWidget {
 public:
  explicit DayCorner(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = rect();
    opt.text = QStringLiteral("担当者名");
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::OnlyOneSection;
    style()->drawControl(QStyle::CE_Header, &opt, &p, this);
  }
};

// Draws the slots: each cell its row colour and the half-hour and hour lines; the slots of
// one activity as one bar in the colour of its code with the text once. Every cell of a bar
// paints the whole bar, so the result does not depend on which of its cells is repainted.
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
    int first = slot;
    int last = slot;
    model->runBounds(row, slot, &first, &last);

    painter->save();
    const int top = option.rect.top();
    const int height = option.rect.height();
    for (int s = first; s <= last; ++s) paintBase(painter, row, s, top, height);

    const DaySlot& rec = model->staffRow(row).slotRow[slot];
    const QModelIndex current = m_view->currentIndex();
    const bool currentHere = current.isValid() && current.row() == row &&
                             current.column() - DayGridModel::kFirstSlotCol >= first &&
                             current.column() - DayGridModel::kFirstSlotCol <= last;
    const int x0 = slotX(first);
    const QRect run(x0, top, slotX(last) + slotW(last) - x0, height);
    if (!rec.isEmpty()) {
      const QColor fill = model->codeColor(rec.code);
      const QRect bar = run.adjusted(1, 2, -1, -2);
      painter->setRenderHint(QPainter::Antialiasing, true);
      painter->setPen(QPen(fill.darker(135), 1));
      painter->setBrush(fill);
      painter->drawRoundedRect(QRectF(bar).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
      painter->setRenderHint(QPainter::Antialiasing, false);
      const QRect textRect = bar.adjusted(3, 0, -2, 0);
      if (textRect.width() > 4) {
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        const QString shown = option.fontMetrics.elidedText(rec.text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
      }
    }
    if (currentHere) {
      painter->setPen(QPen(kCurrentFrame, 2));
      painter->setBrush(Qt::NoBrush);
      const QRect frame = rec.isEmpty() ? option.rect : run;
      painter->drawRect(frame.adjusted(1, 1, -1, -1));
    }
    painter->restore();
  }

 private:
  int slotX(int slot) const { return m_view->columnViewportPosition(DayGridModel::kFirstSlotCol + slot); }
  int slotW(int slot) const { return m_view->columnWidth(DayGridModel::kFirstSlotCol + slot); }

  void paintBase(QPainter* painter, int row, int slot, int top, int height) const {
    const QRect r(slotX(slot), top, slotW(slot), height);
    painter->fillRect(r, m_view->dayModel()->rowColor(row));
    painter->setPen(kRowLine);
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    if (slot % 6 == 5) {
      painter->setPen(kHourLine);
      painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    } else if (slot % 6 == 2) {
      painter->setPen(kHalfHourLine);
      painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    }
  }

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
