#pragma once

class QCalendarWidget;
class QWidget;

// The calendar that date boxes and day cells drop down: months and weekdays in Japanese
// whatever the system's locale, no week numbers, no day outside the range of dates, and the
// month arrows drawn from one pair of icons for the whole run. Qt keeps the pictures of every
// icon it painted in its pixmap cache, so the fresh arrows of each calendar left a little more
// behind every time one dropped down.
QCalendarWidget* newDateCalendar(QWidget* parent);
