#pragma once

#include <QString>
#include <QtGlobal>

// Small routines of the estimates that touch neither the database nor the screen. Amounts are
// fixed point with four decimals (core/Codes.h kCurrencyScale), never double.

// An amount as a whole number without separators ("##0"), a half rounded away from zero
// ("1234.5" → "1235", "-2.5" → "-3"); empty when the text is not a number. Exact for any
// number of decimals.
QString mdlReport_ES_FormatAmount(const QString& text);

// The text with each of 27 characters that a file name or a printed title cannot carry
// (* ? \ / | < > : ; " [ ] blank, their full-width forms, “ ” 「 」 and the full-width blank)
// replaced by "-".
QString mdlReport_ES_CleanFileName(const QString& text);

// A fixed-point value (kCurrencyScale) rounded to `digits` decimals (negative: tens,
// hundreds, ...). Mode 0 a half away from zero, mode 1 away from zero, any other mode toward
// zero. Decimal, so 1.005 to 2 digits gives 1.01.
qint64 mdlReport_ES_Round(qint64 value, int digits, int mode);

// A fixed-point value in its shortest decimal form ("1234.5", "1235", "-0.25"), as amounts
// are written to the database and shown in the deal editor's estimate list.
QString PNX_CurrencyDecimalText(qint64 value);
