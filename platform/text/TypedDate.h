#pragma once

#include <QDate>
#include <QString>

// The dates a user can choose, in every date box, date cell, calendar and CSV file, and
// every date a screen's step (next day, week or month) reaches. From 1900: the era table
// names every year from there on. To 9998: the longest period a screen shows around its
// date (a fiscal year, the sales plan's month from the 21st, a month view's weeks) then
// still ends in a year of four digits, as a stored 'yyyymmdd' holds it.
QDate PNX_FirstDate();
QDate PNX_LastDate();
bool PNX_DateInRange(const QDate& date);

// A date or a month as a user types it into a date box or a date cell: "20250107", "2025/01/07"
// and "2025/1/7" (a hyphen for the slash, full-width digits and blanks around are taken too);
// a month "202501", "2025/01" or "2025/1", given as its first day. Anything else, no real
// calendar day, or a day outside the range above gives an invalid date: a box never turns a
// text into some other date.
QDate PNX_TypedDate(const QString& text);
QDate PNX_TypedMonth(const QString& text);

// The warning for a date or month that a box or cell cannot take, naming the field when there
// is one: "受注年月には正しい年月を入力してください。", "正しい日付を入力してください。".
QString PNX_DateRefusal(const QString& field, bool month);
