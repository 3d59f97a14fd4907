#include "platform/grid/CellDateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>

#include "platform/grid/DateCalendar.h"

namespace {

// The drop-down arrow of the style, as a combo box or a date picker shows it. One icon per
// picture for the whole run: Qt keeps the pictures of every icon it painted in its pixmap
// cache, so an icon drawn anew for each cell edit left a little more behind every time.
QIcon dropArrow(QWidget* w) {
  const qreal ratio = w->devicePixelRatioF();
  QPixmap pixmap(QSize(12, 12) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(w);
    option.rect = QRect(0, 0, 12, 12);
    w->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, w);
  }
  // Kept to the end of the run: icons freed after the application object has gone may crash.
  static auto* const icons = new QHash<QByteArray, QIcon>;
  const QImage image = pixmap.toImage();
  const QByteArray picture(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  if (const auto it = icons->constFind(picture); it != icons->constEnd()) return *it;
  return *icons->insert(picture, QIcon(pixmap));
}

// Digits and the separators of the cell's own form (or a hyphen, which the typed-date rule
// reads as a slash), no longer than that form.
QRegularExpression datePattern(const CellFormat& format) {
  QString separators;
  for (QChar c : format.dateFormat)
    if (!c.isLetter() && !separators.contains(c)) separators += c;
  return QRegularExpression(QStringLiteral("^[0-9%1\\-]{0,%2}$")
                                .arg(QRegularExpression::escape(separators))
                                .arg(qMax(8, int(format.dateFormat.size()))));
}

}  // namespace

CellDateEdit::CellDateEdit(const CellFormat& format, QWidget* parent)
    : DateTextEdit(datePattern(format), parent), m_format(format) {
  setFrame(false);
  if (!format.isMonth()) {
    QAction* drop = addAction(dropArrow(this), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("calendarButton"));
    connect(drop, &QAction::triggered, this, &CellDateEdit::showCalendar);
  }
}

QSize CellDateEdit::sizeHint() const {
  const QString widest = QDate(2000, 12, 28).toString(m_format.dateFormat);
  QStyleOptionFrame option;
  initStyleOption(&option);
  int w = fontMetrics().horizontalAdvance(widest) + 2 * fontMetrics().averageCharWidth() + textMargins().left() +
          textMargins().right();
  // The calendar button stands inside the text area.
  if (!m_format.isMonth()) w += 24;
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, fontMetrics().height()), this);
}

void CellDateEdit::setStoredValue(const QVariant& value) { setShownText(m_format.display(value)); }

void CellDateEdit::showCalendar() {
  if (m_format.isMonth()) return;
  if (!m_calendar) {
    // A child of the editor, so the item view sees the focus stay inside its editor.
    m_calendar = newDateCalendar(this);
    m_calendar->setObjectName(QStringLiteral("cellCalendar"));
    m_calendar->setWindowFlags(Qt::Popup);
    connect(m_calendar, &QCalendarWidget::clicked, this, &CellDateEdit::takeCalendarDate);
    connect(m_calendar, &QCalendarWidget::activated, this, &CellDateEdit::takeCalendarDate);
  }
  const QVariant stored = m_format.parse(text());
  if (stored.isValid()) m_calendar->setSelectedDate(QDate::fromString(stored.toString(), QStringLiteral("yyyyMMdd")));
  m_calendar->adjustSize();
  m_calendar->move(mapToGlobal(QPoint(0, height())));
  m_calendar->show();
  m_calendar->setFocus(Qt::PopupFocusReason);
}

void CellDateEdit::takeCalendarDate(const QDate& date) {
  setShownText(date.toString(m_format.dateFormat));
  m_calendar->hide();
  setFocus(Qt::PopupFocusReason);
}
