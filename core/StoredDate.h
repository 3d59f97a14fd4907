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

// The stored values an editor could not show, by field: dates, and texts that a one-line box
// shows otherwise than stored (shell/StoredTextBoxes).
class UnshownValues {
 public:
  // `clears`: the save stores Null in the field unless a value is chosen (an optional box);
  // otherwise it stores the date the box shows.
  void add(const QString& field, const QString& stored, bool clears = true);
  // A text the box shows as `shown` (a line break or a tab as a blank or dropped, a character
  // that code page 932 gives back as another as that one, cut to the box's length): the save
  // stores what the box shows.
  void addText(const QString& field, const QString& stored, const QString& shown);
  bool isEmpty() const { return m_values.isEmpty(); }
  void clear() { m_values.clear(); }
  // One message naming each field and its stored value, and what the save does with it.
  QString message() const;

 private:
  struct Value {
    QString field, stored;
    bool clears;
    bool text = false;
    QString shown;
  };
  QList<Value> m_values;
};
