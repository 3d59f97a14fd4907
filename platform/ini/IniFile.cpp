/*
 * Parses the whole file once, at construction, into an ordered list of entries and a list of
 * malformed lines. Lookups then scan that list from the top, so the first matching entry wins. A
 * file that cannot be opened leaves the object empty, with exists() false.
 */
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {
QString decodeText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  // Any invalid UTF-8 sequence makes the whole file decode as CP932.
  if (!utf8.hasError()) return text;
  QStringDecoder cp932("CP932");
  return cp932(bytes);
}
}  // namespace

IniFile::IniFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  m_exists = true;
  QByteArray bytes = f.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  const QStringList lines = decodeText(bytes).split(u'\n');
  QString section;
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      const int close = line.indexOf(u']');
      // "[]" and a "[" with no closing "]" fall through to the malformed list.
      if (close > 1) {
        section = line.mid(1, close - 1).trimmed();
        continue;
      }
    } else if (const int eq = line.indexOf(u'='); eq > 0) {
      QString value = line.mid(eq + 1).trimmed();
      // "'abc'" becomes abc, while mismatched quotes such as "abc' are kept as they are.
      if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
      // The value is cut to 255 characters after the quotes are removed; splitting on \n and
      // trimming also drops a trailing \r.
      m_entries.append({section, line.left(eq).trimmed(), value.left(255), i + 1});
      continue;
    }
    m_malformed.append(QStringLiteral("%1: %2").arg(i + 1).arg(line));
  }
}

QString IniFile::value(const QString& section, const QString& key, const QString& def) const {
  for (const Entry& e : m_entries) {
    if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
      return e.value;
  }
  return def;
}

int IniFile::line(const QString& section, const QString& key) const {
  for (const Entry& e : m_entries) {
    if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
      return e.line;
  }
  return 0;
}
