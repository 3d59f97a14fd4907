#pragma once

#include "platform/grid/CellFormat.h"
#include "platform/grid/DateTextEdit.h"

class QCalendarWidget;

// The editor of a date or month cell: the date as the cell shows it ("2026/12/14",
// "2026/12"), typed in that form or as digits alone. Emptied, it empties the cell, which a
// date picker cannot do. A day cell's editor offers a calendar from the button at its end.
// A paste it cannot take is refused whole and told (pasteRefused), as a date box does.
class CellDateEdit : public DateTextEdit {
  Q_OBJECT
 public:
  CellDateEdit(const CellFormat& format, QWidget* parent = nullptr);

  // Shows a stored value ("yyyyMMdd", or "yyyyMM" in a month cell); empty for none.
  void setStoredValue(const QVariant& value);
  // The calendar of a day cell; nullptr in a month cell or before it was first opened.
  QCalendarWidget* calendar() const { return m_calendar; }
  void showCalendar();
  // Room for a whole date in the cell's form, and for the calendar button.
  QSize sizeHint() const override;

 private:
  void takeCalendarDate(const QDate& date);

  CellFormat m_format;
  QCalendarWidget* m_calendar = nullptr;
};
