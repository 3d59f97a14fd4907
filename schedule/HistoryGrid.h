#pragma once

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
  HistoryModel* m_model;
};
