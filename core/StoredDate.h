#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// A date ('yyyymmdd') or a month ('yyyymm') as a record stores it, read for a box or cell that
// shows it. A value it cannot show (no real day, a date outside PNX_DateInRange, no digits)
// is never dropped without a word: the editor collects it here and says so once when it opens.

// The day or month a stored text holds (a month as its first day); an invalid date when the
// text is empty, "0" (no value) or a value that cannot be shown.
QDate PNX_StoredDate(const QString& stored, bool month);
// Whether the text holds a value (neither empty nor "0") that no box can show.
bool PNX_StoredDateUnshowable(const QString& stored, bool month);

// The stored values an editor could not show as stored, by field: dates, texts that a one-line
// box shows otherwise than stored (shell/StoredTextBoxes), choices a list does not offer,
// codes shown as zeros. The save keeps each of them unless the user changes its box
// (core/RecordEdit.h); a changed box stores what it shows. The editor says so once, when it
// opens.
class UnshownValues {
 public:
  // Whose values they are: a record's as stored, or the defaults of the settings that a new
  // record takes (nothing is stored yet; a box left alone stores the default whole).
  enum class Origin { Stored, SettingDefaults };
  UnshownValues() = default;
  explicit UnshownValues(Origin origin) : m_origin(origin) {}
  // `stored` as the record holds it, `shown` as the box shows it (empty: a blank box).
  void add(const QString& field, const QString& stored, const QString& shown = {});
  bool isEmpty() const { return m_values.isEmpty(); }
  void clear() { m_values.clear(); }
  // One message naming each field, its stored value and what the box shows of it, and what
  // the save does with them.
  QString message() const;

 private:
  struct Value {
    QString field, stored, shown;
  };
  QList<Value> m_values;
  Origin m_origin = Origin::Stored;
};

// A record's deleted flag (DEL_FLG) as an editor shows it: 1 deleted (a save revives it,
// PNX_ReviveDeleted of core/RecordEdit.h), 0 live. Another value (another tool's) is no state
// an editor can show: it is added to `unshown` under 削除, the record shows as live, as every
// reader takes it (PNX_IsDeleted of core/DeletedFlag.h), and a save keeps the flag. Returns
// whether the record shows as deleted.
bool PNX_ShowStoredDeleted(int delFlg, UnshownValues& unshown);
