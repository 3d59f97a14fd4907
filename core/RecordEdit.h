#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <utility>

#include "core/RowFingerprint.h"

class Db;

// The columns of one record as a save binds them, by name, in the order the save writes them.
// The names are the program's own (never typed or read from outside), so they may stand in
// the statement's text.
class ColumnValues {
 public:
  ColumnValues() = default;
  ColumnValues(std::initializer_list<std::pair<const char*, QVariant>> columns);

  ColumnValues& add(const char* column, const QVariant& value);
  // The value of a column, or an invalid one when the record has no such column.
  QVariant value(const char* column) const;
  bool contains(const char* column) const;
  bool isEmpty() const { return m_columns.isEmpty(); }
  qsizetype size() const { return m_columns.size(); }
  // A temporary gives its columns by value: a loop over `f().columns()` must not read a list
  // its record has freed.
  const QList<std::pair<const char*, QVariant>>& columns() const& { return m_columns; }
  QList<std::pair<const char*, QVariant>> columns() && { return std::move(m_columns); }

 private:
  QList<std::pair<const char*, QVariant>> m_columns;
};

// Whether two bound values store alike: a Null differs from every text, the empty one included
// (as the fingerprint of core/RowFingerprint.h tells them).
bool PNX_SameStoredValue(const QVariant& a, const QVariant& b);

// What a save writes of a record its editor read: only what the user changed. An editor takes
// the record as read (its fingerprint) and the columns as its boxes show them when they have
// been filled, before the user touches anything; its save gives the columns as the boxes show
// them then. A column whose value is still what the boxes showed keeps its stored value
// exactly, whatever the box could show of it (a combo that does not list it, a code shown as
// zeros, a text cut to one line); a column the user changed takes what its box shows.
//
//   open:  m_edit = RecordEdit(r->asRead, PNX_CustomerColumns(PNX_CustomerFromInput(input())));
//   save:  store.update(csno, PNX_CustomerColumns(record), m_edit);
//   store: m_edit.update(db, "M_CS", now, "DEL_FLG = 0", "CSNO = ?", {csno});
//
// A one-cell write of a list grid is the same with one column: the cell as the list showed it
// and as the user left it.
class RecordEdit {
 public:
  // No record read: a new record, whose save writes every column.
  RecordEdit() = default;
  RecordEdit(RecordAsRead asRead, ColumnValues shown) : m_asRead(std::move(asRead)), m_shown(std::move(shown)) {}
  // A record read whose boxes showed nothing: its save writes every column (a write of the
  // whole record, as a test or a tool makes it).
  explicit RecordEdit(RecordAsRead asRead) : m_asRead(std::move(asRead)) {}

  const RecordAsRead& asRead() const& { return m_asRead; }
  const ColumnValues& shown() const& { return m_shown; }
  RecordAsRead asRead() && { return std::move(m_asRead); }
  ColumnValues shown() && { return std::move(m_shown); }

  // The columns of `now` the user changed: those whose value differs from what the boxes
  // showed, and every column of a column set the boxes did not show (a new record).
  ColumnValues changed(const ColumnValues& now) const;
  bool changes(const ColumnValues& now, const char* column) const;
  // For a record written anew whole (a list's row renumbered): each column of `now` the user
  // changed, else its value in `stored`, the record as read.
  ColumnValues kept(const ColumnValues& now, const ColumnValues& stored) const;

  // Inside the caller's transaction: refuses (RecordChangedRefusal) unless the record is
  // stored as read, then sets the columns of `now` the user changed, and `alsoSet` (a fixed
  // assignment of the program's own, such as "DEL_FLG = 0"; may be empty), on the rows that
  // `where` (with `key` bound) selects. Returns the rows written; with nothing to set, none is
  // written and the rows `where` selects are counted.
  int update(Db& db, const char* table, const ColumnValues& now, const char* alsoSet, const char* where,
             const QVariantList& key) const;

 private:
  RecordAsRead m_asRead;
  ColumnValues m_shown;
};

// The assignment a save adds to bring a deleted record back: "DEL_FLG = 0" when the record
// `where` selects (with `key` bound) is stored deleted (PNX_IsDeleted of core/DeletedFlag.h),
// which its editor shows as deleted; nothing otherwise. A live record, and one whose flag its
// editor cannot show (another tool's value, named when the editor opened), keep their flag: a
// save of nothing writes nothing.
const char* PNX_ReviveDeleted(Db& db, const char* table, const char* where, const QVariantList& key);

// UPDATE table SET the columns of `set` [, alsoSet] WHERE where: the one statement every save
// of changed columns runs. Returns the rows written; with nothing to set, counts the rows.
// `placeholder` is each value's marker in the statement: a store whose columns must not pass
// through the driver's double gives its cast of "?".
int PNX_UpdateColumns(Db& db, const char* table, const ColumnValues& set, const char* alsoSet, const char* where,
                      const QVariantList& key, const QString& placeholder = QStringLiteral("?"));
