#include "schedule/HistoryGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <limits>

#include "schedule/HistoryModel.h"
#include "shell/TextFit.h"

namespace {

const QColor kCellLine(205, 205, 205);
const QColor kRowLine(226, 226, 226);
const QColor kBlockLine(140, 140, 140);

// Paints a cell, or in a merged row the run of equal neighbouring texts it belongs to as one
// cell. Every cell of a run paints the whole run, so the result does not depend on which of
// them is repainted.
class HistoryGridDelegate : public QStyledItemDelegate {
 public:
  explicit HistoryGridDelegate(HistoryGrid* view) : QStyledItemDelegate(view), m_view(view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const HistoryModel* m = m_view->historyModel();
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    int first = col;
    int last = col;
    const QString text = m->text(col, row);
    if (m->rowMerged(row) && !text.isEmpty()) {
      while (first > 1 && m->text(first - 1, row) == text) --first;
      while (last < HistoryModel::kColumns && m->text(last + 1, row) == text) ++last;
    }
    const int x = m_view->columnViewportPosition(first - 1);
    const QRect r(x, option.rect.top(),
                  m_view->columnViewportPosition(last - 1) + m_view->columnWidth(last - 1) - x, option.rect.height());
    painter->save();
    painter->fillRect(r, m->rowColor(row));
    painter->setPen(kCellLine);
    painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter->setPen(m->blockEnds(row) ? kBlockLine : kRowLine);
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    const QRect textRect = r.adjusted(4, 0, -3, 0);
    if (!text.trimmed().isEmpty() && textRect.width() > 4) {
      painter->setPen(Qt::black);
      painter->setFont(option.font);
      painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                        option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
  }

 private:
  HistoryGrid* m_view;
};

}  // namespace

HistoryGrid::HistoryGrid(QWidget* parent) : QTableView(parent), m_model(new HistoryModel(this)) {
  setModel(m_model);
  setItemDelegate(new HistoryGridDelegate(this));
  setShowGrid(false);
  setWordWrap(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(true);
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
    m_widestNotes = 0;
    fitNotesColumn(0, m_model->rows() - 1);
  });
  connect(m_model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { fitNotesColumn(first, last); });
}

void HistoryGrid::setColumnWidthsTwips(const QList<int>& twips) {
  for (int c = 0; c < twips.size() && c < HistoryModel::kColumns; ++c)
    setColumnWidth(c, qRound(twips.at(c) * logicalDpiX() / 1440.0));
  m_notesWidth = columnWidth(HistoryModel::kColumns - 1);
}

void HistoryGrid::fitNotesColumn(int firstRow, int lastRow) {
  // A line of 92 bytes in wide letters (capitals, symbols) is wider than 46 kanji.
  const int before = m_widestNotes;
  for (int row = firstRow; row <= lastRow; ++row) {
    const QString line = m_model->text(HistoryModel::kColumns, row + 1);
    // Laying out every line of a long history cost a sixth of its opening. Most lines fit the
    // column as it is, which the sum of their characters' advances shows without a layout.
    if (advanceSum(line) + kCellTextPadding <= qMax(m_widestNotes + kCellTextPadding, m_notesWidth)) continue;
    m_widestNotes = qMax(m_widestNotes, fontMetrics().horizontalAdvance(line));
  }
  if (firstRow > 0 && m_widestNotes == before) return;
  PNX_FitLastColumn(*this, HistoryModel::kColumns - 1, m_widestNotes, m_notesWidth);
}

int HistoryGrid::advanceSum(const QString& line) {
  int sum = 0;
  for (const QChar c : line) {
    // Half a surrogate pair has no advance of its own: such a line is laid out whole.
    if (c.isSurrogate()) return std::numeric_limits<int>::max() / 2;
    auto it = m_charAdvance.constFind(c.unicode());
    if (it == m_charAdvance.constEnd()) it = m_charAdvance.insert(c.unicode(), fontMetrics().horizontalAdvance(c));
    sum += *it;
  }
  return sum;
}

void HistoryGrid::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) m_charAdvance.clear();
  QTableView::changeEvent(event);
}
