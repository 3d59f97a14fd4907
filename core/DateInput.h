#pragma once

#include <QDate>
#include <QString>

#include "platform/text/TypedDate.h"

// Stored dates are yyyymmdd, months yyyymm and times HHMM; screens show YYYY/MM/DD, YYYY/MM
// and HH:MM. The conversions give an empty text for anything that is not a real date or time.

// "20240229" -> "2024/02/29".
QString PNX_YMDStringToDateString(const QString& s);
// "202404" -> "2024/04/01", or "2024/04" with bYMOnly.
QString PNX_YMStringToYMDString(const QString& s, bool bYMOnly);
// "0905" -> "09:05".
QString PNX_HMStringToTimeString(const QString& s);
// Whether a text is one or more of the digits 0-9 (and nothing else).
bool PNX_AllDigits(const QString& s);
// "9:37" -> "0937" ("12:34:56" -> "123456"); with bRound10 the minutes are cut down to the
// ten below ("0930"), as schedule times are whole tens of minutes.
QString PNX_TimeStringToHMString(const QString& s, bool bRound10);

// Whether a typed character may go into a numeric field holding text: digits, one ".",
// control keys (backspace among them) and DEL (127); never signs, letters or double-byte
// characters.
bool PNX_IsNumInput(int keyAscii, const QString& text);
