#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <array>

#include "schedule/DaySlots.h"

// The rows of the day view: one per staff member. Columns: 0 the staff member's name, 1-144
// the slots 0-143 (slot s in column s + 1), 145 the staff number as text. The slots are held
// as the fill built them; a cell is only a look into them, so a department of a hundred staff
// members costs no item objects.
class DayGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Role {
    SlotCodeRole = Qt::UserRole + 1,  // int: DaySlotCode of a slot cell
    SlotSeqRole,                      // int: DRSEQ of the entry behind a slot, 0 when empty
  };
  static constexpr int kNameCol = 0;
  static constexpr int kFirstSlotCol = 1;
  static constexpr int kTnnoCol = kFirstSlotCol + kDaySlots;
  static constexpr int kColumns = kTnnoCol + 1;

  explicit DayGridModel(QObject* parent = nullptr);

  // Replaces every row (the fill); clear() leaves none.
  void setStaffRows(QList<DayStaffRow> rows);
  void clear();
  // The row colours (odd rows, even rows) and the colours of the five slot codes.
  void setColors(const ColorTable& colors);

  const DayStaffRow& staffRow(int row) const { return m_rows.at(row); }
  int staffCount() const { return int(m_rows.size()); }
  // The row of a staff member, -1 when the last fill had none.
  int rowOfStaff(int tnno) const { return m_rowOfTnno.value(tnno, -1); }
  // The slot record of a staff member, nullptr when the staff member is not shown.
  const DaySlot* slot(int tnno, int slotIndex) const;
  // The slots on either side of slotIndex that show the same activity, as one bar.
  void runBounds(int row, int slotIndex, int* first, int* last) const;

  QColor rowColor(int row) const { return row % 2 == 0 ? m_odd : m_even; }
  QColor codeColor(int code) const { return code >= 1 && code <= 5 ? m_codeColors[code] : QColor(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QList<DayStaffRow> m_rows;
  QHash<int, int> m_rowOfTnno;
  QColor m_odd = Qt::white;
  QColor m_even = Qt::white;
  std::array<QColor, 6> m_codeColors;
};
