#pragma once

#include <QHeaderView>
#include <QWidget>

class SpreadModel;

// The column header of a spreadsheet grid: one or more header rows, with texts that may span
// several columns or rows (a month over its days, a group title over its columns).
class SpreadHeader : public QHeaderView {
  Q_OBJECT
 public:
  SpreadHeader(SpreadModel* model, QWidget* parent);

  QSize sizeHint() const override;
  int headerRowHeight() const;
  // The height of each header row in pixels; 0 for the height the font needs.
  void setHeaderRowHeight(int px);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  // The viewport rectangle of header columns first..last (1-based) and header rows.
  QRect spanRect(int firstCol, int cols, int headerRow, int rows) const;
  void paintCell(QPainter* painter, const QRect& cell, const QString& text, const QRect& clip) const;

  SpreadModel* m_model;
  int m_rowHeightPx = 0;
};

// The corner above the row headers; it shows column 0 of each header row.
class SpreadCorner : public QWidget {
  Q_OBJECT
 public:
  SpreadCorner(SpreadModel* model, SpreadHeader* header, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SpreadModel* m_model;
  SpreadHeader* m_header;
};
