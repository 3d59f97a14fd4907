#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

#include "core/OutputFile.h"
#include "platform/file/OutputSaveFile.h"

class RunContext;

// The CSV files the program writes (master data, list grids, the day report): code page 932
// without a byte-order mark, lines ended by CR LF. A value holding a comma, a double quote or a
// line break is put in double quotes with its quotes doubled; a plain value is written bare,
// unless its field asks to be quoted always (text cells of a list, the master files' texts).

struct CsvField {
  QString value;
  bool alwaysQuote = false;
};

// One field as it stands in the file.
QString PNX_CsvField(const QString& value, bool alwaysQuote = false);
// The fields joined by commas, CR LF at the end.
QString PNX_CsvLine(const QList<CsvField>& fields);
QString PNX_CsvLine(const QStringList& values, bool alwaysQuote = false);

// The file could not be written: the folder is gone or may not be written, the disk is full.
class CsvWriteError : public std::runtime_error {
 public:
  explicit CsvWriteError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A value holds a character that code page 932 cannot hold, in a file that must say exactly
// what it was given (the master-data files, which are imported again).
class CsvUnencodable : public std::runtime_error {
 public:
  CsvUnencodable(int field, const QString& character)
      : std::runtime_error("character not in code page 932"), field(field), character(character) {}
  int field;          // the value's position in its line, from 0
  QString character;  // the first such character
};

// Whether the file at path may be written now, its folder there: the check of every output
// file (core/OutputFile.h), the refusal naming the file. A path with no file passes.
bool PNX_CsvTargetReplaceable(RunContext& ctx, const OutputTarget& path);
// The check of a CSV file the user names, run before the question that asks to write it (and
// again by the write): the output check, the one missing folder that the writer makes allowed.
// The refusal is shown; false then.
bool PNX_CsvTargetAllowed(RunContext& ctx, const OutputTarget& path);

// Makes the one missing folder of the file `path` leads to (PNX_OutputFolder), as the CSV
// writers do before they write; true when it is there. A failure has been told.
bool PNX_CsvFolderMade(RunContext& ctx, const OutputTarget& path);

// Says that the CSV file could not be written, with the likely reason found on the disk now
// (the folder gone, no right to write there, else a full disk), as a warning naming the path.
void PNX_CsvWriteFailed(RunContext& ctx, const OutputTarget& path);

// Writes a CSV file aside and puts it in place only once it is whole, so a run that stops half
// way (an error, a full disk, nothing to write) leaves an existing file as it was; the file
// written is the one the target's name led to when it was checked (OutputSaveFile):
//
//   if (!PNX_CsvTargetReplaceable(ctx, target)) return false;
//   CsvFile csv(target);
//   csv.open();                                   // throws CsvWriteError
//   csv.writeLine({{name, true}, {QString::number(n)}});
//   csv.commit();                                 // throws CsvWriteError or OutputMoved;
//                                                 // nothing left aside
//
// Without commit() the aside file goes when the object does.
class CsvFile {
 public:
  // What a character that code page 932 cannot hold does: the lists and reports, read by
  // people, show it as '?'; a file that is read back refuses it (writeLine throws
  // CsvUnencodable before the line is written).
  enum class Unencodable { Substitute, Refuse };
  explicit CsvFile(const OutputTarget& path, Unencodable unencodable = Unencodable::Substitute);
  ~CsvFile();
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  void open();
  bool isOpen() const;
  void writeLine(const QList<CsvField>& fields);
  void writeLine(const QStringList& values, bool alwaysQuote = false);
  void commit();
  // Lines written so far.
  int lines() const { return m_lines; }

 private:
  void write(const QString& line);

  OutputTarget m_path;
  Unencodable m_unencodable;
  std::unique_ptr<OutputSaveFile> m_file;
  int m_lines = 0;
};
