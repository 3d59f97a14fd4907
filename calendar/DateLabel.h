#pragma once

#include <QString>

#include "calendar/LabelStrip.h"

class QDate;

// A date label of a calendar: shows the day as " m月 d日" and carries it as yyyymmdd in its
// tag. A click with the right button emits rightClicked (the pop-up menu of the day); a
// double click emits doubleClicked unless the last button pressed was the right one.
class DateLabel : public PanelCell {
  Q_OBJECT
 public:
  DateLabel(LabelStrip* strip, int row, int column, int part = 0, int parts = 1);

  QString tag() const { return m_tag; }
  // Shows the day and keeps it as its tag.
  void setDate(const QDate& day);
  Qt::MouseButton lastButton() const { return m_lastButton; }

 signals:
  void rightClicked(const QPoint& globalPos);
  void doubleClicked();

 protected:
  bool mousePress(QMouseEvent* event) override;
  bool mouseRelease(QMouseEvent* event) override;
  bool mouseDoubleClick(QMouseEvent* event) override;

 private:
  QString m_tag;
  Qt::MouseButton m_lastButton = Qt::NoButton;
};

// The caption of a date label: " m月 d日" (a leading blank, no leading zeros).
QString PNX_DateLabelText(const QDate& day);
