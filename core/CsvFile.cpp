/*
 * Turns values into CSV fields and lines, and writes them through an OutputSaveFile that is only
 * put in place by commit. A CsvFile is used as open, then writeLine any number of times, then
 * commit, and each step throws rather than returning a failure. The free functions check the
 * target, make its folder and tell the user why a write failed.
 */
#include "core/CsvFile.h"

#include <QDir>
#include <QFileInfo>

#include "core/Log.h"
#include "core/MsgBox.h"
#include "platform/text/Cp932.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool needsQuotes(const QString& value) {
  for (const QChar c : value) {
    if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') return true;
  }
  return false;
}

QList<CsvField> fieldsOf(const QStringList& values, bool alwaysQuote) {
  QList<CsvField> fields;
  fields.reserve(values.size());
  for (const QString& v : values) fields.append({v, alwaysQuote});
  return fields;
}

}  // namespace

QString PNX_CsvField(const QString& value, bool alwaysQuote) {
  // A bare value is returned as it is, so a plain "abc" stays abc.
  if (!alwaysQuote && !needsQuotes(value)) return value;
  QString v = value;
  // Inner quotes are doubled inside the surrounding quotes: a"b becomes "a""b".
  return u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString PNX_CsvLine(const QList<CsvField>& fields) {
  QString line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) line += u',';
    line += PNX_CsvField(fields[i].value, fields[i].alwaysQuote);
  }
  return line + kCrLf;
}

QString PNX_CsvLine(const QStringList& values, bool alwaysQuote) { return PNX_CsvLine(fieldsOf(values, alwaysQuote)); }

bool PNX_CsvTargetReplaceable(RunContext& ctx, const OutputTarget& path) { return PNX_OutputFileAllowed(ctx, path); }

bool PNX_CsvFolderMade(RunContext& ctx, const OutputTarget& path) {
  const QString folder = PNX_OutputFolder(path);
  // An empty folder means the path has none to make, so it passes without a check.
  return folder.isEmpty() || PNX_FolderExists(folder) || PNX_CreateFolder(ctx, folder);
}

void PNX_CsvWriteFailed(RunContext& ctx, const OutputTarget& path) {
  const QFileInfo folder(PNX_OutputFolder(path));
  QString reason;
  // The reasons are tried in this order, so a full disk is only suggested when the name, the
  // folder and the right to write all look fine.
  if (PNX_OutputNameTooLong(path.landing()))
    reason = QStringLiteral("ファイル名が長すぎます。");
  else if (!folder.exists() || !folder.isDir())
    reason = QStringLiteral("保存先のフォルダが見つかりません。");
  else if (!folder.isWritable())
    reason = QStringLiteral("保存先のフォルダに書き込む権限がありません。");
  else
    reason = QStringLiteral("ディスクの空き容量が不足している可能性があります。");
  PNX_MsgBox(ctx,
             QStringLiteral("CSVファイルを保存できませんでした。") + kCrLf + reason + kCrLf + QStringLiteral("【") +
                 QDir::toNativeSeparators(path.chosen()) + QStringLiteral("】"),
             48, QStringLiteral("警告"));
}

CsvFile::CsvFile(const OutputTarget& path, Unencodable unencodable) : m_path(path), m_unencodable(unencodable) {}

CsvFile::~CsvFile() = default;

void CsvFile::open() {
  m_file = std::make_unique<OutputSaveFile>(m_path);
  if (!m_file->open()) {
    const QString error = m_file->errorString();
    // The half-made file is dropped before the throw, so isOpen() stays false and write() refuses
    // further lines.
    m_file.reset();
    throw CsvWriteError(error);
  }
  // Each open starts the line count again from zero.
  m_lines = 0;
}

bool CsvFile::isOpen() const { return m_file != nullptr; }

void CsvFile::write(const QString& line) {
  if (!m_file) throw CsvWriteError(QStringLiteral("CSV file not open"));
  // A line counts only once its encoded bytes were accepted.
  if (!m_file->write(Cp932::encode(line))) throw CsvWriteError(m_file->errorString());
  ++m_lines;
}

void CsvFile::writeLine(const QList<CsvField>& fields) {
  // Every field is checked before anything is written, so a refused line leaves no part of itself
  // in the file.
  if (m_unencodable == Unencodable::Refuse) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
      const QString bad = Cp932::firstUnencodable(fields[i].value);
      if (!bad.isEmpty()) throw CsvUnencodable(int(i), bad);
    }
  }
  write(PNX_CsvLine(fields));
}

void CsvFile::writeLine(const QStringList& values, bool alwaysQuote) { writeLine(fieldsOf(values, alwaysQuote)); }

void CsvFile::commit() {
  if (!m_file) throw CsvWriteError(QStringLiteral("CSV file not open"));
  // Moved out first, so that after commit, whether it worked or not, the object is closed and a
  // second commit throws "not open".
  const std::unique_ptr<OutputSaveFile> file = std::move(m_file);
  if (!file->commit()) throw CsvWriteError(file->errorString());
}

bool PNX_CsvTargetAllowed(RunContext& ctx, const OutputTarget& path) {
  return PNX_OutputFileAllowed(ctx, path, MissingFolder::Made);
}
