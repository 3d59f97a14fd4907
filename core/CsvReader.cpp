#include "core/CsvReader.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// The physical lines of the bytes, each decoded alone so that a bad byte names its line.
// CP932's trail bytes never take the values of CR, LF, comma or quote, so cutting the bytes
// first cannot split a character.
QStringList decodeLines(const QByteArray& bytes) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  auto take = [&](qsizetype end) {
    QStringDecoder decoder("CP932", QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
    if (decoder.hasError())
      throw CsvReadError(CsvReadError::Reason::NotCp932, int(lines.size()) + 1,
                         QStringLiteral("%1行目にShift_JISでない文字があります。").arg(lines.size() + 1));
    lines.append(text);
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c == '\n' || c == '\r') {
      take(i);
      if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) take(n);
  return lines;
}

// The fields of a record's text. False when a quoted field is still open at its end (the
// caller appends the next line and parses again).
bool parseRecord(const QString& text, QStringList& fields) {
  fields.clear();
  QString field;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (true) {
    field.clear();
    if (i < n && text[i] == u'"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field += text[i++];
      }
      if (!closed) return false;
      // Anything after the closing quote up to the comma belongs to the value.
      while (i < n && text[i] != u',') field += text[i++];
    } else {
      while (i < n && text[i] != u',') field += text[i++];
    }
    fields.append(field);
    if (i >= n) return true;
    ++i;  // the comma
  }
}

}  // namespace

QList<CsvRecord> PNX_ParseCsv(const QByteArray& bytes) {
  const QStringList lines = decodeLines(bytes);
  QList<CsvRecord> records;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    CsvRecord r;
    r.line = int(i) + 1;
    r.text = lines[i];
    while (!parseRecord(r.text, r.fields)) {
      if (++i >= lines.size())
        throw CsvReadError(CsvReadError::Reason::OpenQuote, r.line,
                           QStringLiteral("%1行目の引用符が閉じられていません。").arg(r.line));
      r.text += QStringLiteral("\r\n") + lines[i];
    }
    records.append(std::move(r));
  }
  return records;
}

QList<CsvRecord> PNX_ReadCsvFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw CsvReadError(CsvReadError::Reason::CannotOpen, 0, f.errorString());
  return PNX_ParseCsv(f.readAll());
}
