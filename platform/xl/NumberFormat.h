#pragma once

#include <QString>
#include <QVariant>

// Shows a cell value as a spreadsheet program would under a number format code: General,
// digit placeholders (0 # ?), thousands separators, decimals, percent, literal texts, sections
// for negative numbers and zero, colour tags (ignored) and date and time codes (y m d h s,
// aaa for the Japanese weekday). Texts are shown as they are.
QString xlFormatValue(const QVariant& value, const QString& format);
