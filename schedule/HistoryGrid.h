#pragma once

#include <QHash>
#include <QTableView>

class HistoryModel;

// The read-only grid of the activity history over a HistoryModel: fixed row heights, so
// that a list of a hundred thousand rows scrolls as lightly as a short one, and the merged
// cells of a block's later rows drawn as one cell (see HistoryGridDelegate in the source).
class HistoryGrid : public QTableView {
  Q_OBJECT
 public:
  explicit HistoryGrid(QWidget* parent = nullptr);

  HistoryModel* historyModel() const { return m_model; }
  // Sets the four column widths in twips (1440 to the inch).
  void setColumnWidthsTwips(const QList<int>& twips);

 private:
  // Widens the notes column to the widest line of the rows read so far (0-based rows).
  void fitNotesColumn(int firstRow, int lastRow);
  // The sum of the line's characters' own advances, each measured once per font.
  int advanceSum(const QString& line);

 protected:
  void changeEvent(QEvent* event) override;

 private:

  HistoryModel* m_model;
  int m_notesWidth = 0;    // the notes column's width as set, in pixels
  int m_widestNotes = 0;   // the advance of the widest notes line of the rows read
  QHash<char16_t, int> m_charAdvance;
};
