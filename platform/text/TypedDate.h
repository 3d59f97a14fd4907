#pragma once

#include <QDate>
#include <QString>

// A date or a month as a user types it into a date box or a date cell: "20250107", "2025/01/07"
// and "2025/1/7" (a hyphen for the slash, full-width digits and blanks around are taken too);
// a month "202501", "2025/01" or "2025/1", given as its first day. Anything else, or no real
// calendar day, gives an invalid date: a box never turns a text into some other date.
QDate PNX_TypedDate(const QString& text);
QDate PNX_TypedMonth(const QString& text);
