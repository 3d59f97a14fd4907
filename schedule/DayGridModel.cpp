/*
 * Holds the day view's rows and answers the view straight from them. setStaffRows swaps in the
 * whole list and rebuilds the index from staff number to row. setColors fills the row and code
 * colours that data hands out, and data reads a slot record by column. slot and runBounds look
 * into the same rows without going through model indices.
 */
#include "schedule/DayGridModel.h"

DayGridModel::DayGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DayGridModel::setStaffRows(QList<DayStaffRow> rows) {
  beginResetModel();
  m_rows = std::move(rows);
  // The index is rebuilt inside the reset, so rowOfStaff never answers for rows the view no longer
  // has; with a duplicate tnno the later row wins, as insert overwrites.
  m_rowOfTnno.clear();
  for (int r = 0; r < m_rows.size(); ++r) m_rowOfTnno.insert(m_rows.at(r).tnno, r);
  endResetModel();
}

void DayGridModel::clear() { setStaffRows({}); }

void DayGridModel::setColors(const ColorTable& colors) {
  m_odd = colors.color(ColorTable::GRID01);
  m_even = colors.color(ColorTable::GRID02);
  // Index 0 of m_codeColors stays unset; codeColor only reads codes 1-5.
  for (int code = 1; code <= 5; ++code) m_codeColors[code] = colors.color(PNX_DaySlotColorItem(code));
  // One signal over every cell repaints the backgrounds already shown; with no rows there is
  // nothing to announce.
  if (!m_rows.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

const DaySlot* DayGridModel::slot(int tnno, int slotIndex) const {
  const int row = rowOfStaff(tnno);
  if (row < 0 || slotIndex < 0 || slotIndex >= kDaySlots) return nullptr;
  return &m_rows.at(row).slotRow[slotIndex];
}

void DayGridModel::runBounds(int row, int slotIndex, int* first, int* last) const {
  const DaySlotRow& slotRow = m_rows.at(row).slotRow;
  int a = slotIndex;
  int b = slotIndex;
  // An empty slot is a run of its own: first and last both stay at slotIndex.
  if (!slotRow[slotIndex].isEmpty()) {
    while (a > 0 && slotRow[a - 1].sameRun(slotRow[slotIndex])) --a;
    while (b < kDaySlots - 1 && slotRow[b + 1].sameRun(slotRow[slotIndex])) ++b;
  }
  *first = a;
  *last = b;
}

int DayGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int DayGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant DayGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows.size()) return {};
  const DayStaffRow& r = m_rows.at(index.row());
  const int col = index.column();
  if (col == kNameCol || col == kTnnoCol) {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
      if (role == Qt::BackgroundRole) return rowColor(index.row());
      return {};
    }
    return col == kNameCol ? r.tnname : QString::number(r.tnno);
  }
  // Any other column is a slot: column 1 reads slot 0, and column 144 reads slot 143.
  const DaySlot& s = r.slotRow[col - kFirstSlotCol];
  switch (role) {
    case Qt::DisplayRole: return s.text;
    case Qt::ToolTipRole: return s.text.isEmpty() ? QVariant() : QVariant(s.text);
    case Qt::BackgroundRole: return s.isEmpty() ? rowColor(index.row()) : codeColor(s.code);
    case Qt::ForegroundRole: return QColor(Qt::black);
    case SlotCodeRole: return s.code;
    case SlotSeqRole: return s.drseq;
    default: return {};
  }
}

QVariant DayGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section >= 0 && section < m_rows.size() ? m_rows.at(section).tnname : QString();
  if (section == kNameCol) return QStringLiteral("担当者名");
  if (section == kTnnoCol) return QStringLiteral("担当者No");
  return PNX_DaySlotTimeText(section - kFirstSlotCol);
}

Qt::ItemFlags DayGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
