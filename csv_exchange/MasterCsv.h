#pragma once

#include <QList>
#include <QString>

#include "core/Codes.h"
#include "core/WorkProgress.h"
#include "platform/file/OutputTarget.h"
#include "platform/text/TypedNumber.h"

class RunContext;

// The master-data CSV files: one declarative table per kind drives both the export and the
// import (titles, quoted or bare, the stored column, the conversion, the column's length, and
// what the record's own editor further asks of a value).

enum class CsvConv {
  Number,        // required whole number
  NumberOrNull,  // whole number; an empty field is Null
  Amount,        // NUMERIC(18,4); an empty field is Null
  Text,          // as stored; an empty field is '' (not Null)
  Date,          // 'yyyymmdd', read as a date box reads it; required
  DateOrNull,    // the same; an empty field is Null, as the editors store no date
  MonthOrNull,   // 'yyyymm', read as a month box reads it; an empty field is Null
  Flag,          // DEL_FLG: "×" when deleted (PNX_IsDeleted), else empty; the import takes nothing else
  Rank,          // M_CS.RANK letters
  Likelihood,    // M_AK.KAKUDO letters
  Admin,         // ADMIN_FLG: 1 "○", else empty; the import takes nothing else
  KindWord,      // M_CT.KBN1 as a word; written only
  StatusWord,    // M_CT.KBN2 as a word; written only
  CustomerCode,  // CSTKCD and CSTKCDSUB as "00012-003"
  UserId,        // trimmed and upper-cased on the way in, as the staff editor stores it
  Password,      // the stored hash; a plain value, as the staff editor takes it, is hashed on the way in
  Name,          // a name joined from another table; written only
};

// A rule of the record's own editor that the import keeps to, beyond the conversion.
struct CsvRule {
  // Numbers: the lowest and highest value the editor gives; both 0 for any the column holds.
  qint64 low = 0;
  qint64 high = 0;
  // Texts: the form the editor takes (an empty text always passes), and what the refusal says
  // of a value of another form ("%1" the value).
  bool (*accepts)(const QString&) = nullptr;
  const char* refusal = nullptr;
  // Dates: a text besides the empty one that older data holds for "none", kept as it is.
  const char* none = nullptr;
  // Amounts: the places and range of the editor's cell; none for any the column holds.
  const NumberRule* number = nullptr;
};

struct CsvColumn {
  const char* title;
  bool quoted;
  CsvConv conv;
  const char* source;  // the export query's column
  const char* target;  // the column the import writes; nullptr when the import does not read it
  int length = 0;      // texts: the column's length in characters; numbers: 16 or 32 bits
  int table = 0;       // 1: the kind's second table (the estimate list of a deal)
  CsvRule rule = {};
};

struct CsvKindDef {
  CSVTableKind kind;
  const char* name;        // in the import's messages
  const char* tables[2];   // the table the import replaces, and a second one
  const char* select;      // the export query, every row in a fixed order
  QList<CsvColumn> columns;
  QList<int> keyFields;    // the line key's fields (kind 1 builds its own)
  int uniqueField = -1;    // a field that must differ on every kept line (the table's key)
};

const CsvKindDef& PNX_CsvKind(CSVTableKind kind);

// What the export and the import report while they run (the wizard's status bar).
using CsvProgress = WorkProgress;

// Writes the whole table kind into file (folder: the screen's folder; the folder made when it
// is missing is the one the file lands in). Every value is
// checked first by the rule its import applies (and for what code page 932 holds): a stored
// value the import would refuse stops the export with a message naming the table, the record,
// the field and the value, and no file is written, so that every file written imports back.
// True when the file is in place; false after a message (a refused value, target or folder, a
// write or database error).
bool PNX_CSVExport(RunContext& ctx, CSVTableKind kind, const OutputTarget& file, const QString& folder,
                   CsvProgress& progress);

// Replaces the table kind by the data lines of file, all or nothing. True when committed;
// false after a message naming the reason, or when the user stopped at the question about
// repeated lines.
bool PNX_CSVImport(RunContext& ctx, CSVTableKind kind, const QString& file, const QString& folder,
                   CsvProgress& progress);
