#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QIODevice;

// Reads the CSV files that CsvFile writes and that people make by hand: code page 932, lines
// ended by CR LF, a lone LF or a lone CR. A field that starts with a double quote runs to the
// quote that closes it; inside it a doubled quote stands for one, and commas and line breaks
// (kept as the file has them) are part of the value. Empty lines are skipped. What the code
// page decodes to is already each code's one character (Cp932::fold leaves it as it is), so a
// value read is as a box would hold it.

struct CsvRecord {
  int line = 0;       // the file's line number (from 1) where the record starts
  QString text;       // the record as it stands in the file, quotes kept, without its line end
  QStringList fields;
  int lineCount = 1;  // the file's lines the record took: more than one when a quoted value
                      // runs on, or when a quote was left open
  bool textAfterQuote = false;  // a quoted value had more text after its closing quote
};

class CsvReadError : public std::runtime_error {
 public:
  enum class Reason { CannotOpen, NotCp932, OpenQuote };
  CsvReadError(Reason reason, int line, const QString& text)
      : std::runtime_error(text.toStdString()), reason(reason), line(line) {}
  Reason reason;
  int line;  // 0 for CannotOpen
};

// One record at a time, so that a file of any size is read in a little memory:
//
//   CsvReader reader(path);          // throws CsvReadError (CannotOpen)
//   CsvRecord r;
//   while (reader.next(r)) ...       // throws CsvReadError (NotCp932, OpenQuote)
class CsvReader {
 public:
  explicit CsvReader(const QString& path);
  // Reads an open device (bytes in memory, for one).
  explicit CsvReader(QIODevice& device);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next record; false at the end of the file.
  bool next(CsvRecord& record);
  // How far the reading has come, and the whole, in bytes (for a progress bar).
  qint64 bytesRead() const { return m_consumed; }
  qint64 size() const;

 private:
  bool nextLine(QString& text, QString& lineEnd);

  std::unique_ptr<QIODevice> m_own;
  QIODevice* m_device;
  QByteArray m_buffer;
  qsizetype m_at = 0;
  qint64 m_consumed = 0;
  bool m_atEnd = false;
  int m_lineNo = 0;
  QStringDecoder m_decoder;
};

// Every record of the file, or of bytes in memory. Throws CsvReadError: the file cannot be
// read, a line holds bytes that are no character of the code page, or a quoted field is not
// closed before the end.
QList<CsvRecord> PNX_ReadCsvFile(const QString& path);
QList<CsvRecord> PNX_ParseCsv(const QByteArray& bytes);
