#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Reads the CSV files that CsvFile writes and that people make by hand: code page 932, lines
// ended by CR LF, a lone LF or a lone CR. A field that starts with a double quote runs to the
// quote that closes it; inside it a doubled quote stands for one, and commas and line breaks
// are part of the value. Empty lines are skipped.

struct CsvRecord {
  int line = 0;       // the file's line number (from 1) where the record starts
  QString text;       // the record as it stands in the file, quotes kept, without its line end
  QStringList fields;
};

class CsvReadError : public std::runtime_error {
 public:
  enum class Reason { CannotOpen, NotCp932, OpenQuote };
  CsvReadError(Reason reason, int line, const QString& text)
      : std::runtime_error(text.toStdString()), reason(reason), line(line) {}
  Reason reason;
  int line;  // 0 for CannotOpen
};

// The records of the file. Throws CsvReadError: the file cannot be read, a line holds bytes
// that are no character of the code page, or a quoted field is not closed before the end.
QList<CsvRecord> PNX_ReadCsvFile(const QString& path);
// The same for bytes in memory.
QList<CsvRecord> PNX_ParseCsv(const QByteArray& bytes);
