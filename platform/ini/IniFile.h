#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A read-only INI file as the desktop platform reads profile strings: sections and keys
// compared without regard to case, the first occurrence of a key wins, values trimmed and
// freed of one pair of enclosing quotes, lines starting with ";" ignored. The file may be
// UTF-8 or CP932.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(const QString& path);

  bool exists() const { return m_exists; }
  // The value, or the default when the section or key is missing. At most 255 characters.
  QString value(const QString& section, const QString& key, const QString& def) const;
  // The line (from 1) the value of the key stands on; 0 when it is missing.
  int line(const QString& section, const QString& key) const;
  // Lines that are neither blank, a comment, a [section] nor key=value: "line n: text".
  QStringList malformedLines() const { return m_malformed; }

 private:
  struct Entry {
    QString section;
    QString key;
    QString value;
    int line = 0;
  };
  QList<Entry> m_entries;
  QStringList m_malformed;
  bool m_exists = false;
};
