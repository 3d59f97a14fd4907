#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include "schedule/DayReport.h"

// One day list of a calendar: lines of text, each in its own colour and carrying the hidden
// keys of a DRListLine (staff number, day, DRSEQ; none on the "新規追加" line). It holds as
// many lines as its height shows, so it draws no scroll bars; the calendar sizes it.
//
// A click selects the line under the mouse. A right click on a line emits lineRightClicked
// (the pop-up menu of the entry), a double click emits lineDoubleClicked unless the last
// button pressed was the right one.
class DayList : public QFrame {
  Q_OBJECT
 public:
  explicit DayList(QWidget* parent = nullptr);

  // The list's first day as "yyyy/MM/dd" (the Saturday for the shared weekend list).
  QString tag() const { return m_tag; }
  void setTag(const QString& tag) { m_tag = tag; }

  void clearLines();
  void addLine(const DRListLine& line);
  void setLines(const QList<DRListLine>& lines);
  const QList<DRListLine>& lines() const { return m_lines; }
  int count() const { return int(m_lines.size()); }
  QStringList texts() const;

  // The selected line, -1 for none. A new fill selects nothing.
  int currentRow() const { return m_current; }
  void setCurrentRow(int row);
  // The selected line; nullptr without one.
  const DRListLine* selectedLine() const;
  Qt::MouseButton lastButton() const { return m_lastButton; }

  // Height of one line, and the height that shows `lines` lines.
  int lineHeight() const;
  int heightFor(int lines) const;
  // The line at a point of the widget, -1 below the last one.
  int rowAt(const QPoint& pos) const;

 signals:
  void lineRightClicked(int row, const QPoint& globalPos);
  void lineDoubleClicked(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString m_tag;
  QList<DRListLine> m_lines;
  int m_current = -1;
  Qt::MouseButton m_lastButton = Qt::NoButton;
};
