#include "shell/DateBox.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>

#include "core/DateInput.h"
#include "platform/grid/DateCalendar.h"
#include "platform/grid/DateTextEdit.h"

namespace {

constexpr int kLongestText = 10;  // "2025/01/07"

bool isSeparator(QChar c) { return c == u'/' || c == u'-' || c == u'／' || c == u'－'; }
bool isTypable(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９') || isSeparator(c); }

// The part (0 year, 1 month, 2 day) that a cursor position of the text lies in.
int partAt(const QString& text, int pos, int parts) {
  int part = 0;
  for (int i = 0; i < pos && i < text.size(); ++i)
    if (isSeparator(text.at(i))) ++part;
  return qMin(part, parts - 1);
}

// Where a part stands in the shown text "yyyy/MM/dd": its start and length.
std::pair<int, int> partSpan(int part) { return part == 0 ? std::pair(0, 4) : std::pair(5 + 3 * (part - 1), 2); }

// A small drop-down triangle in the colour of the text, as a combo box shows it. One icon per
// colour for the whole run: Qt keeps the pictures of every icon it painted in its pixmap
// cache, so an icon drawn anew for each box left a little more behind with every screen.
QIcon dropIcon(const QPalette& palette) {
  // Kept to the end of the run, as the standard icons are (see StandardIcon.cpp).
  static auto* const icons = new QHash<QRgb, QIcon>;
  const QColor colour = palette.color(QPalette::Text);
  if (const auto it = icons->constFind(colour.rgba()); it != icons->constEnd()) return *it;
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  {
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)}));
  }
  return *icons->insert(colour.rgba(), QIcon(pm));
}

// The refusal of a date outside the range, typed or stepped to.
void refuse() { QApplication::beep(); }

QDate stepped(const QDate& reached) {
  if (PNX_DateInRange(reached)) return reached;
  refuse();
  return {};
}

}  // namespace

QDate PNX_StepDays(const QDate& from, int days) { return stepped(from.addDays(days)); }

QDate PNX_StepMonths(const QDate& from, int months) { return stepped(from.addMonths(months)); }

// The text of the box: the part a click selects and the digits typed over it.
class DateBoxText : public DateTextEdit {
 public:
  // Typed or pasted as the date cells of the lists take it: full-width forms read half-width,
  // blanks around dropped.
  explicit DateBoxText(DateBox* box)
      : DateTextEdit(QRegularExpression(QStringLiteral("[0-9/\\-]{0,%1}").arg(kLongestText)), box), m_box(box) {}

  void selectPart(int part) {
    const auto [start, length] = partSpan(part);
    m_shown = text();
    setSelection(start, length);
    m_part = part;
    m_run.clear();
  }
  void leavePart() { m_part = -1; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || hasSelectedText()) return;
    // Only a text that reads as a date has parts; a date half typed keeps its cursor.
    const QDate shown = m_box->readText(text());
    if (!shown.isValid()) return;
    const int part = partAt(text(), cursorPosition(), parts());
    setShownText(m_box->displayText(shown));
    selectPart(part);
  }

  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key == Qt::Key_F4 || ((key == Qt::Key_Down || key == Qt::Key_Up) && (event->modifiers() & Qt::AltModifier))) {
      m_box->showCalendar();
      return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      const int part = m_part >= 0 ? m_part : partAt(text(), cursorPosition(), parts());
      m_box->stepPart(part, key == Qt::Key_Up ? 1 : -1);
      return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      leavePart();
      m_box->finishEditing();
      DateTextEdit::keyPressEvent(event);  // passed on, so a dialog's default button still answers
      return;
    }
    const QString typed = event->text();
    if (m_part >= 0 && typed.size() == 1 && isTypable(typed.at(0))) {
      typeOverPart(typed.at(0));
      return;
    }
    leavePart();
    DateTextEdit::keyPressEvent(event);
  }

  void focusOutEvent(QFocusEvent* event) override {
    leavePart();
    QLineEdit::focusOutEvent(event);
    m_box->finishEditing();
  }

 private:
  int parts() const { return m_box->unit() == DateBox::Day ? 3 : 2; }

  // Digits that fit the selected part replace it; anything more is a whole date typed afresh.
  void typeOverPart(QChar c) {
    const auto [start, length] = partSpan(m_part);
    m_run += c;
    if (!isSeparator(c) && m_run.size() <= length) {
      setShownText(m_shown.left(start) + m_run + m_shown.mid(start + length));
      setCursorPosition(start + int(m_run.size()));
    } else {
      setShownText(m_run.left(kLongestText));
      leavePart();
    }
    m_box->textTyped();
  }

  DateBox* m_box;
  int m_part = -1;  // the part typed over, -1 for none
  QString m_shown;  // the text when the part was selected
  QString m_run;    // what was typed since
};

DateBox::DateBox(Unit unit, QWidget* parent)
    : QWidget(parent), m_unit(unit), m_date(QDate::currentDate()), m_check(new QCheckBox(this)),
      m_text(new DateBoxText(this)) {
  m_check->setObjectName(QStringLiteral("chkValue"));
  m_check->hide();
  m_text->setObjectName(QStringLiteral("txtValue"));
  // Digits are typed half-width; the input method would only get in the way.
  m_text->setAttribute(Qt::WA_InputMethodEnabled, false);
  QAction* drop = m_text->addAction(dropIcon(palette()), QLineEdit::TrailingPosition);
  drop->setObjectName(QStringLiteral("actCalendar"));
  drop->setToolTip(QStringLiteral("カレンダーから選びます"));
  connect(drop, &QAction::triggered, this, &DateBox::showCalendar);
  // The widest text of the unit beside the button, with a digit's room on either side.
  const QFontMetrics fm(m_text->font());
  const int textWidth = fm.horizontalAdvance(displayText(QDate(2088, 12, 28))) + 2 * fm.horizontalAdvance(u'0');
  m_text->setFixedWidth(textWidth + 16 + 4 * 4);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(m_check);
  row->addWidget(m_text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The box holds the focus and hands keys and focus changes to its text, as a spin box does:
  // "focus to the box" of a screen's checks is the box itself.
  setFocusPolicy(Qt::StrongFocus);
  m_text->setFocusProxy(this);
  showValue();

  connect(m_text, &QLineEdit::textEdited, this, &DateBox::textTyped);
  connect(static_cast<DateBoxText*>(m_text), &DateTextEdit::pasteRefused, this, [this] {
    refuse();
    emit pasteRefused();
  });
  connect(m_check, &QCheckBox::clicked, this, [this] {
    updateEnabled();
    emit changed();
  });
}

DateBox::~DateBox() = default;

void DateBox::setDate(const QDate& date) {
  if (!date.isValid()) return;
  const bool differs = date != m_date;
  m_date = date;
  m_editing = false;
  static_cast<DateBoxText*>(m_text)->leavePart();
  showValue();
  if (differs) emit dateChanged(m_date);
}

void DateBox::setOptional(bool optional) {
  m_optional = optional;
  m_check->setVisible(optional);
  updateEnabled();
}

bool DateBox::hasValue() const { return !m_optional || m_check->isChecked(); }

void DateBox::setHasValue(bool has) {
  m_check->setChecked(has);
  updateEnabled();
}

QString DateBox::valueText() const {
  if (!hasValue()) return {};
  return m_date.toString(m_unit == Day ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyyMM"));
}

bool DateBox::inputRefused() const { return m_editing && !readText(m_text->text()).isValid(); }

QString DateBox::text() const { return m_text->text(); }

QString DateBox::displayText(const QDate& date) const {
  return date.toString(m_unit == Day ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("yyyy/MM"));
}

QDate DateBox::readText(const QString& text) const {
  QDate d;
  if (m_unit == Day) {
    d = PNX_TypedDate(text);
  } else if (const QDate month = PNX_TypedMonth(text); month.isValid()) {
    const int day = (m_editing ? m_beforeEdit : m_date).day();
    d = QDate(month.year(), month.month(), qMin(day, month.daysInMonth()));
  }
  return PNX_DateInRange(d) ? d : QDate();
}

void DateBox::takeUserDate(const QDate& date) {
  if (!PNX_DateInRange(date)) return;
  if (date == m_date) return;
  m_date = date;
  emit dateChanged(m_date);
  emit changed();
}

// A text that reads as a date is taken at once, so a command that does not take the focus
// still finds it; the text stays as typed until the editing ends.
void DateBox::textTyped() {
  if (!m_editing) {
    m_editing = true;
    m_beforeEdit = m_date;
  }
  // While the text is no date, the value is the one before the typing, never a date met
  // on the way.
  const QDate d = readText(m_text->text());
  takeUserDate(d.isValid() ? d : m_beforeEdit);
}

void DateBox::finishEditing() {
  const QString typed = m_text->text();
  const QDate d = readText(typed);
  const bool editing = std::exchange(m_editing, false);
  if (typed == displayText(m_date)) return;
  if (d.isValid()) {
    takeUserDate(d);
  } else {
    // What was taken on the way to a wrong text goes too: the box keeps its value.
    if (editing) takeUserDate(m_beforeEdit);
    refuse();
    emit refused();
  }
  showValue();
}

void DateBox::stepPart(int part, int steps) {
  finishEditing();
  const QDate d = part == 0 ? PNX_StepMonths(m_date, 12 * steps)
                  : part == 1 ? PNX_StepMonths(m_date, steps)
                              : PNX_StepDays(m_date, steps);
  if (d.isValid())
    takeUserDate(d);
  else
    emit refused();
  showValue();
  static_cast<DateBoxText*>(m_text)->selectPart(part);
}

void DateBox::showValue() { static_cast<DateBoxText*>(m_text)->setShownText(displayText(m_date)); }

void DateBox::updateEnabled() {
  m_text->setEnabled(hasValue());
}

QCalendarWidget* DateBox::calendarWidget() {
  if (m_calendar) return m_calendar;
  m_popup = new QFrame(this, Qt::Popup);
  m_popup->setObjectName(QStringLiteral("calendarPopup"));
  static_cast<QFrame*>(m_popup)->setFrameShape(QFrame::Box);
  m_calendar = newDateCalendar(m_popup);
  m_calendar->setObjectName(QStringLiteral("calendar"));
  auto* layout = new QHBoxLayout(m_popup);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(m_calendar);
  const auto pick = [this](const QDate& d) {
    m_popup->hide();
    takeUserDate(d);
    showValue();
    m_text->setFocus(Qt::PopupFocusReason);
    m_text->selectAll();
  };
  connect(m_calendar, &QCalendarWidget::clicked, this, pick);
  connect(m_calendar, &QCalendarWidget::activated, this, pick);
  return m_calendar;
}

void DateBox::showCalendar() {
  if (!hasValue() || !isEnabled() || (m_popup && m_popup->isVisible())) return;
  finishEditing();
  calendarWidget()->setSelectedDate(m_date);
  m_popup->adjustSize();
  QPoint at = m_text->mapToGlobal(QPoint(0, m_text->height()));
  if (const QScreen* screen = m_text->screen()) {
    const QRect room = screen->availableGeometry();
    if (at.y() + m_popup->height() > room.bottom()) at.ry() -= m_popup->height() + m_text->height();
    at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - m_popup->width())));
  }
  m_popup->move(at);
  m_popup->show();
  m_calendar->setFocus();
}

void DateBox::keyPressEvent(QKeyEvent* event) {
  // Keys sent to the box itself are the text's, as a spin box hands them on; called directly,
  // so that a key the text leaves goes on to the box's parent and not back here.
  static_cast<QObject*>(m_text)->event(event);
}

void DateBox::keyReleaseEvent(QKeyEvent* event) { static_cast<QObject*>(m_text)->event(event); }

void DateBox::focusInEvent(QFocusEvent* event) {
  static_cast<QObject*>(m_text)->event(event);
  QWidget::focusInEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
  static_cast<QObject*>(m_text)->event(event);
  QWidget::focusOutEvent(event);
}

void DateBox::inputMethodEvent(QInputMethodEvent* event) { static_cast<QObject*>(m_text)->event(event); }
