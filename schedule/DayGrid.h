#pragma once

#include <QTableView>

class DayGridModel;
class QPainter;
class TextFits;
class QWidget;
struct GridLayout;

// The grid of the day view. The staff names stand in the row headers, so they stay in place
// while the day scrolls sideways; the slot columns are narrow, their header shows the hours,
// and the slots of one activity are drawn as one bar with its text (see paintRow). Columns 0
// (name) and 145 (staff number) of the model are hidden.
class DayGrid : public QTableView {
  Q_OBJECT
 public:
  explicit DayGrid(QWidget* parent = nullptr);

  DayGridModel* dayModel() const { return m_model; }

  // Takes the screen's layout file (ssf/frmReport_D.json): column 1 gives the names' heading
  // and width (the row headers), column 2 the width of every slot, and a row height when the
  // file has one; widths in half-width characters. The hour headings and the hidden key
  // columns are the grid's own.
  void applyLayout(const GridLayout& layout);
  QString nameHeading() const { return m_nameHeading; }

  // Scrolls so that the slot is the first visible slot column; when the grid is not laid out
  // yet, as soon as it is.
  void scrollToSlot(int slot);
  // The first slot column whose left edge is visible (-1 without slots).
  int firstVisibleSlot() const;
  int slotWidth() const { return m_slotWidth; }
  // Width of the name column (the row headers).
  int nameWidth() const;

 signals:
  // A double-click on a staff member's name (row from 0).
  void nameDoubleClicked(int row);
  // A double-click on a slot cell (row from 0, slot 0-143).
  void slotDoubleClicked(int row, int slot);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void applyPendingScroll();
  void paintRow(QPainter& painter, TextFits& fits, int row, int s0, int s1, const QModelIndex& current);
  void updateRow(int row);

  DayGridModel* m_model;
  QWidget* m_corner = nullptr;
  int m_slotWidth = 13;
  QString m_nameHeading = QStringLiteral("担当者名");
  int m_pendingSlot = -1;
};
