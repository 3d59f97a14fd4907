#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QLineEdit;

// A screen's step from its date (the previous or next day, week or month): the date reached,
// or, when that leaves the range of dates (PNX_DateInRange), an invalid date after the beep
// with which a box refuses a date.
QDate PNX_StepDays(const QDate& from, int days);
QDate PNX_StepMonths(const QDate& from, int months);

// The box every screen and dialog takes a date or a month in.
// - Typed whole: "20250107", "2025/01/07" and "2025/1/7" alike; a month "202501", "2025/01"
//   or "2025/1". Tab selects the whole text, so typing replaces it.
// - A click selects the year, month or day under the mouse and the digits typed replace that
//   part; typing on past the part (more digits, a slash) starts the whole date afresh.
// - Up and down step the part under the cursor; the drop-down button and Alt+Down open a
//   calendar.
// - Only dates of the range PNX_DateInRange gives are taken, typed, stepped or picked.
// - Text that is no date is never turned into another one: when the editing ends the box
//   beeps and shows its value again, and that value is what the screen saves. A paste or drop
//   the box cannot hold as a date's text is refused whole at once, never dropped without a
//   word: the box beeps and emits pasteRefused, which PNX_WarnTextRefusals (shell/TextRule.h)
//   says with the field's name.
// A month box holds a whole date as well (the sales plan's period depends on its day): a
// typed month keeps the day, cut to the month's last.
// An optional box has a check box in front; cleared, the box holds no value and is greyed.
class DateBox : public QWidget {
  Q_OBJECT
 public:
  enum Unit { Day, Month };

  explicit DateBox(Unit unit = Day, QWidget* parent = nullptr);
  ~DateBox() override;

  Unit unit() const { return m_unit; }
  QDate date() const { return m_date; }
  // An invalid date is passed by: the box always holds a date.
  void setDate(const QDate& date);

  void setOptional(bool optional);
  bool isOptional() const { return m_optional; }
  // Always true for a box that is not optional.
  bool hasValue() const;
  void setHasValue(bool has);
  // The value as stored: 'yyyyMMdd', or 'yyyyMM' for a month box; empty without a value.
  QString valueText() const;

  // The text shown is no date: typed, and the editing has not ended yet. A screen whose
  // checks name a message for a wrong date shows it then. Once refused, the box shows its
  // date again and nothing is wrong any more.
  bool inputRefused() const;

  // The texts a box shows: "yyyy/MM/dd" or "yyyy/MM".
  QString displayText(const QDate& date) const;
  // The date a typed text means (a month keeps the box's day), or an invalid date.
  QDate readText(const QString& text) const;

  // The text shown (what is typed, while it is typed).
  QString text() const;
  QLineEdit* lineEdit() const { return m_text; }
  QCheckBox* checkBox() const { return m_check; }
  // The calendar the drop-down button opens (made on first use) and the pop-up holding it.
  QCalendarWidget* calendarWidget();
  QWidget* calendarPopup() const { return m_popup; }
  void showCalendar();

 signals:
  // Every change of the value, made by the user or by code.
  void dateChanged(const QDate& date);
  // The user changed the date or the check box.
  void changed();
  // A text that is no date, or a date outside the range, was refused: the box kept its value.
  void refused();
  // A paste or drop the box cannot hold was refused whole: the box kept its text.
  void pasteRefused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class DateBoxText;
  void takeUserDate(const QDate& date);
  void textTyped();
  void finishEditing();
  void stepPart(int part, int steps);
  void showValue();
  void updateEnabled();

  Unit m_unit;
  QDate m_date;
  bool m_optional = false;
  // While the user types: the value before, which a refused text brings back.
  bool m_editing = false;
  QDate m_beforeEdit;
  QCheckBox* m_check;
  QLineEdit* m_text;
  QWidget* m_popup = nullptr;
  QCalendarWidget* m_calendar = nullptr;
};
