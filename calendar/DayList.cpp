/*
 * Draws a day's entry lines by hand inside a frame, keeps one selected row and turns mouse and
 * keyboard actions into the two line signals. Rows map to pixels through lineHeight with a
 * one-pixel gap above the first line, and rowAt, paintEvent and the Menu key all use that same
 * gap. m_lastButton records the last button or key path, so receivers can tell a right-button
 * action from another.
 */
#include "calendar/DayList.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "shell/TextFit.h"

namespace {

// Left margin of each line's text; the tool-tip width check uses it too, so a tip shows exactly
// when the drawn text was cut.
constexpr int kTextIndent = 3;
// Pixels added to the font height for each line.
constexpr int kLinePadding = 2;

}  // namespace

DayList::DayList(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void DayList::clearLines() {
  m_lines.clear();
  m_current = -1;
  update();
}

void DayList::addLine(const DRListLine& line) {
  m_lines.append(line);
  update();
}

void DayList::setLines(const QList<DRListLine>& lines) {
  m_lines = lines;
  m_current = -1;
  update();
}

QStringList DayList::texts() const {
  QStringList out;
  for (const DRListLine& l : m_lines) out << l.text;
  return out;
}

void DayList::setCurrentRow(int row) {
  // Any row outside the lines, -1 included, clears the selection rather than being clamped.
  m_current = (row >= 0 && row < count()) ? row : -1;
  update();
}

const DRListLine* DayList::selectedLine() const {
  return m_current >= 0 && m_current < count() ? &m_lines[m_current] : nullptr;
}

int DayList::lineHeight() const { return fontMetrics().height() + kLinePadding; }

// The 2 extra pixels leave room for the one-pixel gap above the first line; e.g. 3 lines of 16
// with a 1-pixel frame give 48 + 2 + 2 = 52.
int DayList::heightFor(int lines) const { return lines * lineHeight() + 2 * frameWidth() + 2; }

int DayList::rowAt(const QPoint& pos) const {
  // E.g. with the contents top at 1 and lines of 16, y = 18 gives 18 - 1 - 1 = 16, which is row 1.
  const int y = pos.y() - contentsRect().top() - 1;
  if (y < 0) return -1;
  const int row = y / lineHeight();
  return row < count() ? row : -1;
}

void DayList::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  const QRect area = contentsRect();
  p.setClipRect(area);
  const int h = lineHeight();
  TextFits fits(font());
  for (int i = 0; i < count(); ++i) {
    const QRect r(area.left(), area.top() + 1 + i * h, area.width(), h);
    // Lines below the list's height are not drawn, since the list never scrolls.
    if (r.top() > area.bottom()) break;
    // Blue with focus, grey without; event() repaints on focus changes so the colour follows.
    if (i == m_current) p.fillRect(r, hasFocus() ? QColor(204, 228, 247) : QColor(225, 225, 225));
    p.setPen(m_lines[i].qcolor());
    const QRect textRect = r.adjusted(kTextIndent, 0, -2, 0);
    // Each line is shortened by TextFits to the text width before drawing.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fits.fit(m_lines[i].text, textRect.width()).shown);
  }
}

void DayList::mousePressEvent(QMouseEvent* event) {
  m_lastButton = event->button();
  setFocus(Qt::MouseFocusReason);
  const int row = rowAt(event->position().toPoint());
  // A click below the last line keeps the selection, as the list controls did.
  if (row >= 0) setCurrentRow(row);
  event->accept();
}

void DayList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const int row = rowAt(event->position().toPoint());
    // A right click below the last line emits nothing; the press before it has already taken focus
    // and selected any line hit.
    if (row >= 0) emit lineRightClicked(row, event->globalPosition().toPoint());
  }
  event->accept();
}

void DayList::mouseDoubleClickEvent(QMouseEvent* event) {
  m_lastButton = event->button();
  const int row = rowAt(event->position().toPoint());
  if (row >= 0) setCurrentRow(row);
  // Even a right-button double click selects the line under the mouse, but only other buttons
  // emit.
  if (m_lastButton != Qt::RightButton && row >= 0) emit lineDoubleClicked(row);
  event->accept();
}

void DayList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      // With nothing selected, Up gives qMax(0, -2) = 0 and Down gives -1 + 1 = 0, so either key
      // selects the first line.
      if (count()) setCurrentRow(qMax(0, m_current - 1));
      break;
    case Qt::Key_Down:
      if (count()) setCurrentRow(qMin(count() - 1, m_current + 1));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter acts as a double click; resetting the button keeps receivers from taking it for a
      // right-button one.
      m_lastButton = Qt::NoButton;
      if (m_current >= 0) emit lineDoubleClicked(m_current);
      break;
    case Qt::Key_Menu:
      if (m_current >= 0) {
        // The Menu key shows the pop-up at the centre of the selected line and records the right
        // button, as a right click would.
        const QRect r(contentsRect().left(), contentsRect().top() + 1 + m_current * lineHeight(), width(), lineHeight());
        m_lastButton = Qt::RightButton;
        emit lineRightClicked(m_current, mapToGlobal(r.center()));
      }
      break;
    default:
      // Other keys go to QFrame and are not accepted here.
      QFrame::keyPressEvent(event);
      return;
  }
  event->accept();
}

bool DayList::event(QEvent* event) {
  // A line cut short by the list's width shows whole in its tool tip.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = rowAt(help->pos());
    if (row >= 0 && fontMetrics().horizontalAdvance(m_lines[row].text) > contentsRect().width() - kTextIndent - 2)
      QToolTip::showText(help->globalPos(), m_lines[row].text, this);
    else
      QToolTip::hideText();
    return true;
  }
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
  return QFrame::event(event);
}
