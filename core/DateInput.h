#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

// Stored dates are yyyymmdd, months yyyymm and times HHMM; screens show YYYY/MM/DD, YYYY/MM
// and HH:MM. The conversions give an empty text for anything that is not a real date or time.

// "20240229" -> "2024/02/29".
QString PNX_YMDStringToDateString(const QString& s);
// "202404" -> "2024/04/01", or "2024/04" with bYMOnly.
QString PNX_YMStringToYMDString(const QString& s, bool bYMOnly);
// "0905" -> "09:05".
QString PNX_HMStringToTimeString(const QString& s);
// "9:37" -> "0937" ("12:34:56" -> "123456"); with bRound10 the minutes are cut down to the
// ten below ("0930"), as schedule times are whole tens of minutes.
QString PNX_TimeStringToHMString(const QString& s, bool bRound10);

// Whether a typed character may go into a numeric field holding text: digits, one ".",
// control keys (backspace among them) and DEL (127); never signs, letters or double-byte
// characters.
bool PNX_IsNumInput(int keyAscii, const QString& text);
// Drops every key and typed text on a line edit that PNX_IsNumInput refuses (install once,
// e.g. on the rate and postal-code fields).
void PNX_InstallNumInputFilter(QLineEdit* edit);

// Selects the whole text, so that typing replaces the value.
void PNX_TextSelectAll(QLineEdit* txt);
// The same once the focus event that called it has finished (a click would otherwise put
// the cursor back), for line edits and the time boxes (spin boxes / masked line edits).
void PNX_SelectAllLate(QWidget* ctl);
// Makes a line edit select its whole text whenever it receives the focus.
void PNX_InstallSelectAllOnFocus(QLineEdit* txt);
