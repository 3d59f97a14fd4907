#include "core/CsvReader.h"

#include <QBuffer>
#include <QFile>

namespace {

constexpr qint64 kChunk = 256 * 1024;

// The fields of a record's text. False when a quoted field is still open at its end (the
// caller appends the next line and parses again).
bool parseRecord(QStringView text, QStringList& fields, bool& textAfterQuote) {
  fields.clear();
  textAfterQuote = false;
  QString field;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (true) {
    field.clear();
    if (i < n && text[i] == u'"') {
      ++i;
      while (true) {
        const qsizetype quote = text.indexOf(u'"', i);
        if (quote < 0) return false;
        field += text.sliced(i, quote - i);
        i = quote + 1;
        if (i < n && text[i] == u'"') {
          field += u'"';
          ++i;
          continue;
        }
        break;
      }
      // Anything after the closing quote up to the comma belongs to the value.
      qsizetype comma = text.indexOf(u',', i);
      if (comma < 0) comma = n;
      if (comma > i) {
        textAfterQuote = true;
        field += text.sliced(i, comma - i);
      }
      i = comma;
    } else {
      qsizetype comma = text.indexOf(u',', i);
      if (comma < 0) comma = n;
      field = text.sliced(i, comma - i).toString();
      i = comma;
    }
    fields.append(field);
    if (i >= n) return true;
    ++i;  // the comma
  }
}

}  // namespace

CsvReader::CsvReader(const QString& path)
    : m_own(std::make_unique<QFile>(path)),
      m_device(m_own.get()),
      m_decoder("CP932", QStringDecoder::Flag::Stateless) {
  if (!m_own->open(QIODevice::ReadOnly))
    throw CsvReadError(CsvReadError::Reason::CannotOpen, 0, m_own->errorString());
}

CsvReader::CsvReader(QIODevice& device) : m_device(&device), m_decoder("CP932", QStringDecoder::Flag::Stateless) {}

CsvReader::~CsvReader() = default;

qint64 CsvReader::size() const { return m_device->size(); }

// The next physical line, decoded, and the bytes that ended it (empty at the end of the file).
// CP932's trail bytes never take the values of CR or LF, so cutting the bytes first cannot
// split a character; each line is decoded alone so that a bad byte names its line.
bool CsvReader::nextLine(QString& text, QString& lineEnd) {
  qsizetype end = -1;
  while (true) {
    for (qsizetype i = m_at; i < m_buffer.size(); ++i) {
      const char c = m_buffer[i];
      if (c == '\n' || c == '\r') {
        end = i;
        break;
      }
    }
    // A CR as the buffer's last byte may be the first half of CR LF.
    const bool needMore = end < 0 || (m_buffer[end] == '\r' && end + 1 == m_buffer.size());
    if (!needMore || m_atEnd) break;
    m_buffer.remove(0, m_at);
    m_at = 0;
    end = -1;
    const QByteArray chunk = m_device->read(kChunk);
    if (chunk.isEmpty()) m_atEnd = true;
    m_buffer.append(chunk);
  }
  if (end < 0 && m_at >= m_buffer.size()) return false;
  const qsizetype stop = end < 0 ? m_buffer.size() : end;
  qsizetype next = stop;
  if (end >= 0) next += (m_buffer[end] == '\r' && end + 1 < m_buffer.size() && m_buffer[end + 1] == '\n') ? 2 : 1;
  ++m_lineNo;
  m_decoder.resetState();
  text = m_decoder.decode(QByteArrayView(m_buffer).sliced(m_at, stop - m_at));
  if (m_decoder.hasError())
    throw CsvReadError(CsvReadError::Reason::NotCp932, m_lineNo,
                       QStringLiteral("%1行目にShift_JISでない文字があります。").arg(m_lineNo));
  lineEnd = QString::fromLatin1(QByteArrayView(m_buffer).sliced(stop, next - stop));
  m_consumed += next - m_at;
  m_at = next;
  return true;
}

bool CsvReader::next(CsvRecord& r) {
  QString text;
  QString lineEnd;
  do {
    if (!nextLine(text, lineEnd)) return false;
  } while (text.isEmpty());
  r.line = m_lineNo;
  r.text = std::move(text);
  r.lineCount = 1;
  while (!parseRecord(r.text, r.fields, r.textAfterQuote)) {
    QString more;
    const QString brokenAt = lineEnd;
    if (brokenAt.isEmpty() || !nextLine(more, lineEnd))
      throw CsvReadError(CsvReadError::Reason::OpenQuote, r.line,
                         QStringLiteral("%1行目の引用符が閉じられていません。").arg(r.line));
    r.text += brokenAt + more;
    ++r.lineCount;
  }
  return true;
}

QList<CsvRecord> PNX_ReadCsvFile(const QString& path) {
  CsvReader reader(path);
  QList<CsvRecord> records;
  CsvRecord r;
  while (reader.next(r)) records.append(r);
  return records;
}

QList<CsvRecord> PNX_ParseCsv(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  CsvReader reader(buffer);
  QList<CsvRecord> records;
  CsvRecord r;
  while (reader.next(r)) records.append(r);
  return records;
}
