#pragma once

#include <QString>

#include "platform/xl/Workbook.h"

// Names and tables that the xlsx reader and writer share.

const char* xlLineName(XlLine line);
XlLine xlLineFromName(const QString& name);
const char* xlHAlignName(XlHAlign a);
XlHAlign xlHAlignFromName(const QString& name);
const char* xlVAlignName(XlVAlign a);
XlVAlign xlVAlignFromName(const QString& name);

// The number format of a built-in id, or an empty text when the id is not built in.
QString xlBuiltinFormat(int id);
// The built-in id of a format code, or -1.
int xlBuiltinFormatId(const QString& code);

// The legacy palette of indexed colours (64 and 65 are the automatic colours: 0).
XlColor xlIndexedColor(int index);
// A colour of the standard office theme, lightened or darkened by tint (-1 to 1).
XlColor xlThemeColor(int index, double tint);
XlColor xlApplyTint(XlColor c, double tint);
