#pragma once

#include <QList>
#include <QString>

#include "core/Codes.h"
#include "core/CsvFile.h"

// The list CSV file: a list grid (the customer list, the deal list, the analysis list) as the
// screen shows it, one line per grid row from the column headings on, written by core/CsvFile.h.

// The title of a list in the save dialog's messages and its default file name: 顧客一覧,
// 案件一覧, 分析一覧; empty for None.
QString PNX_CSVOutTitle(CSVOutKind kind);

// One cell of a grid row, in column order.
struct ListCsvCell {
  enum Kind { Text, Number };
  QString value;  // a number cell's unformatted value; any other cell's text as the list holds it
  Kind kind = Text;
  bool hidden = false;  // the cell's column is hidden
};

// The fields of one line: a hidden column gives nothing, a number bare, any other value in
// double quotes. Every shown value but one of the last column is followed by a comma, so a
// hidden last column leaves the line ending in a comma.
QList<CsvField> PNX_ListCsvFields(const QList<ListCsvCell>& cells);
