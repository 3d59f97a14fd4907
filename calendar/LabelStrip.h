#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QMouseEvent;

class LabelStrip;

// A caption of a calendar row: its text on a back colour inside a thin grey border, drawn by the
// strip it lies on. The calendars show hundreds of these; as widgets of their own they made a
// weekly view of many staff members slow to build and show.
class PanelCell : public QObject {
  Q_OBJECT
 public:
  // Lies over `column` of `row` of the strip; `part` of `parts` when the column is split (the
  // Saturday and Sunday of a week share one).
  PanelCell(LabelStrip* strip, int row, int column, int part = 0, int parts = 1);
  ~PanelCell() override;

  LabelStrip* strip() const;
  QString text() const { return m_text; }
  void setText(const QString& text);
  QColor backColor() const { return m_back; }
  void setBackColor(const QColor& color);
  Qt::Alignment alignment() const { return m_alignment; }
  void setAlignment(Qt::Alignment alignment);
  // Where the cell lies in its strip.
  QRect rect() const;

 protected:
  // The mouse over the cell, passed on by its strip (positions are the strip's); true when the
  // cell took it. A release goes to the cell the button was pressed on. Captions take none.
  virtual bool mousePress(QMouseEvent*) { return false; }
  virtual bool mouseRelease(QMouseEvent*) { return false; }
  virtual bool mouseDoubleClick(QMouseEvent*) { return false; }

 private:
  friend class LabelStrip;
  int m_row, m_column, m_part, m_parts;
  QString m_text;
  QColor m_back = Qt::white;
  Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// Rows of cells painted by one widget. The strip lies above day lists in the same layout, and
// its columns are theirs: a cell always starts and ends where its list does.
class LabelStrip : public QWidget {
  Q_OBJECT
 public:
  LabelStrip(int rows, int rowHeight, QWidget* parent = nullptr);
  ~LabelStrip() override;

  // The widgets whose horizontal extent gives the columns; siblings of the strip. Without them
  // the strip's width is shared out evenly.
  void setColumns(const QList<QWidget*>& columns);
  int columnCount() const;

  QRect cellRect(const PanelCell* cell) const;
  PanelCell* cellAt(const QPoint& pos) const;
  QList<PanelCell*> cells() const { return m_cells; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The look of one cell, shared with the calendars' label widgets.
  static void paintPanel(QPainter& p, const QRect& r, const QColor& back);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  friend class PanelCell;
  // Left edge and width of column c in the strip.
  std::pair<int, int> columnSpan(int c) const;

  int m_rows, m_rowHeight;
  QList<PanelCell*> m_cells;
  QList<QPointer<QWidget>> m_columns;
  QPointer<PanelCell> m_pressed;
};
