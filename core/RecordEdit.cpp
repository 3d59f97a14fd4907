/*
 * Builds and runs UPDATEs that set only the columns an edit changed. ColumnValues is an ordered
 * list of column names and values, looked up by name. RecordEdit compares the values now given
 * with m_shown to pick the changed columns, and update sends those to PNX_UpdateColumns after
 * m_asRead.confirm(db). PNX_ReviveDeleted gives an extra assignment to pass as alsoSet.
 */
#include "core/RecordEdit.h"

#include <cstring>

#include "core/DeletedFlag.h"
#include "platform/db/Db.h"

ColumnValues::ColumnValues(std::initializer_list<std::pair<const char*, QVariant>> columns) : m_columns(columns) {}

ColumnValues& ColumnValues::add(const char* column, const QVariant& value) {
  m_columns.append({column, value});
  return *this;
}

// The first match wins, so a name added twice yields its earlier value; an absent name gives a
// null QVariant.
QVariant ColumnValues::value(const char* column) const {
  for (const auto& [name, value] : m_columns)
    if (std::strcmp(name, column) == 0) return value;
  return {};
}

bool ColumnValues::contains(const char* column) const {
  for (const auto& c : m_columns)
    if (std::strcmp(c.first, column) == 0) return true;
  return false;
}

// Two nulls are equal, and a null never equals a value; other values compare by text, so 1 and "1"
// are the same.
bool PNX_SameStoredValue(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return a.toString() == b.toString();
}

bool RecordEdit::changes(const ColumnValues& now, const char* column) const {
  // A column that was never shown counts as changed whenever it is given now.
  if (!m_shown.contains(column)) return now.contains(column);
  return !PNX_SameStoredValue(m_shown.value(column), now.value(column));
}

ColumnValues RecordEdit::changed(const ColumnValues& now) const {
  ColumnValues out;
  for (const auto& [column, value] : now.columns())
    if (changes(now, column)) out.add(column, value);
  return out;
}

ColumnValues RecordEdit::kept(const ColumnValues& now, const ColumnValues& stored) const {
  ColumnValues out;
  for (const auto& [column, value] : now.columns())
    out.add(column, changes(now, column) || !stored.contains(column) ? value : stored.value(column));
  return out;
}

int RecordEdit::update(Db& db, const char* table, const ColumnValues& now, const char* alsoSet, const char* where,
                       const QVariantList& key) const {
  m_asRead.confirm(db);
  return PNX_UpdateColumns(db, table, changed(now), alsoSet, where, key);
}

const char* PNX_ReviveDeleted(Db& db, const char* table, const char* where, const QVariantList& key) {
  const QVariant flag =
      db.scalar(QStringLiteral("SELECT DEL_FLG FROM %1 WHERE %2").arg(QLatin1String(table), QString::fromUtf8(where)), key);
  return PNX_IsDeleted(flag) ? "DEL_FLG = 0" : "";
}

int PNX_UpdateColumns(Db& db, const char* table, const ColumnValues& set, const char* alsoSet, const char* where,
                      const QVariantList& key, const QString& placeholder) {
  QStringList assignments;
  QVariantList params;
  for (const auto& [column, value] : set.columns()) {
    assignments << QLatin1String(column) + QStringLiteral(" = ") + placeholder;
    params << value;
  }
  if (alsoSet && *alsoSet) assignments << QString::fromUtf8(alsoSet);
  // With nothing to set, no UPDATE runs; the count of rows the key matches is returned instead.
  if (assignments.isEmpty())
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), QString::fromUtf8(where)),
                     key)
        .toInt();
  // The key's parameters follow the SET ones, in the placeholders' order.
  params += key;
  return db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(QLatin1String(table), assignments.join(QStringLiteral(", ")), QString::fromUtf8(where)),
                    params);
}
