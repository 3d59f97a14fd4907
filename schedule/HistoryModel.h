#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "schedule/HistorySearch.h"

// The rows of the activity history. Each entry is a block of rows, one per display line of
// its notes but at least three:
//
//   row 1   【name】YYYY/MM/DD | time text | purpose      | notes line 1
//   row 2   customer         | customer  | interviewee 1 | notes line 2
//   row 3   deal name        | deal name | interviewee 2 | notes line 3
//   row 4+  " "              | " "       | " "           | notes line 4 ...
//
// Rows after a block's first one draw neighbouring cells of equal text as one cell. The
// entries come from a HistorySearch portion by portion as the view scrolls down (canFetchMore
// / fetchMore), so the first rows show at once however many entries match.
class HistoryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kColumns = 4;
  // Entries read by a search before its first rows are shown, and by each further portion.
  static constexpr int kFirstPortion = 60;
  static constexpr int kPortion = 200;

  explicit HistoryModel(QObject* parent = nullptr);
  ~HistoryModel() override;

  // Starts a search and reads its first portion; with no entry at all the model shows one
  // empty row. Errors reach the caller (the model is then empty).
  void start(std::unique_ptr<HistorySearch> search);
  // No rows at all (a filter changed since the last search).
  void clear();
  // Reads every remaining portion (a test, or a print of the whole list).
  void fetchAll();
  // Called with the error when a later portion fails; the search then ends.
  void setErrorHandler(std::function<void(const std::exception&)> handler) { m_onError = std::move(handler); }

  void setColors(const QColor& odd, const QColor& even);

  // The grid as the flexible grid addressed it: data rows from 1 (row 0 the heading),
  // columns from 1; empty outside.
  int rows() const { return m_rowCount; }
  int entries() const { return int(m_blocks.size()); }
  QString text(int col, int row) const;
  bool rowMerged(int row) const;
  QColor rowColor(int row) const;
  // Whether a row is the last of its entry's block.
  bool blockEnds(int row) const;

  static QString timeText(const HistoryEntry& e);
  // The notes as display lines: three empty lines for empty notes, otherwise each paragraph
  // (lines end with CR LF) cut at the width of the grids, an empty paragraph as one empty line.
  static QStringList splitNotes(const QString& notes);
  static QStringList lineSplit(const QString& paragraph);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Block {
    int firstRow = 0;  // 0-based
    int rowCount = 0;
    bool odd = true;
    QString head, time, purpose, customer, deal, cstn1, cstn2;
    QStringList notes;
  };
  // Adds the entries' blocks; with notify the views are told of the new rows.
  void append(const QList<HistoryEntry>& entries, bool notify);
  // The block holding a 0-based row, -1 for none.
  int blockOf(int row) const;
  QString cell(int row, int col) const;

  std::unique_ptr<HistorySearch> m_search;
  std::vector<Block> m_blocks;
  int m_rowCount = 0;
  bool m_emptyRow = false;
  QColor m_odd = Qt::white;
  QColor m_even = Qt::white;
  std::function<void(const std::exception&)> m_onError;
};
