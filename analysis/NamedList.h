#pragma once

#include <QString>

class Db;

// The totalling patterns (T_TNDVNM) and the saved search conditions (T_AZC_SC) are per-user
// lists of named entries: a number per owner (the first free one), a name of at most 20
// characters unique per owner, at most 100 entries, and a display order DSPSEQ renumbered
// 0, 1, 2 ... after every change, new entries last. The routines below run inside the
// caller's transaction when one is open.

// Which of the two lists.
struct NamedListKind {
  const char* table;       // "T_TNDVNM"
  const char* number;      // its number column, "PSEQ"
  const char* name;        // its name column, "PNAME"
  int firstNumber;         // the lowest number an entry takes
  const char* noun;        // the list's word in messages, "集計パターン"
};

extern const NamedListKind kPatternList;    // T_TNDVNM, PSEQ from 0
extern const NamedListKind kConditionList;  // T_AZC_SC, SCID from 1

inline constexpr int kNamedListMaxName = 20;
inline constexpr int kNamedListMaxEntries = 100;

enum class SaveMode { Add = 0, Update = 1 };

// What a check before a save found; an empty message lets the save go on.
struct NameCheck {
  enum Fault { None, TooLong, TooMany, DefaultRenamed, Empty, Duplicate, DatesReversed };
  Fault fault = None;
  QString message;
  bool passed() const { return fault == None; }
};

class NamedList {
 public:
  NamedList(Db& db, const NamedListKind& kind) : m_db(db), m_kind(kind) {}

  int count(int owner);
  // The lowest number from the kind's first number upward that the owner does not use.
  int firstFreeNumber(int owner);
  // The display position a new entry takes: after the owner's last one.
  int nextPosition(int owner);
  // Whether another entry of the owner has this name, compared as the database compares
  // text (trailing blanks do not count); `except` is the number of the entry being saved
  // under it, or -1.
  bool nameExists(int owner, const QString& name, int except = -1);
  // Numbers the owner's entries 0, 1, 2 ... in their display order, each row addressed by
  // its key.
  void renumber(int owner);

  // The checks every named list makes, in their order: the length (the text as typed, blanks
  // counted), the number of entries (an add needs room for one more), an empty name.
  NameCheck checkLengthAndCount(int owner, SaveMode mode, const QString& name);
  NameCheck checkEmpty(const QString& name) const;
  // "同一…名があるため追加できません。" when another entry bears the name.
  NameCheck checkDuplicate(int owner, SaveMode mode, const QString& name, int except);

  // The message of a save that met another login of the same user writing the same list.
  QString clashText() const;
  QString noun() const { return QString::fromUtf8(m_kind.noun); }

 private:
  Db& m_db;
  const NamedListKind& m_kind;
};

// Text without the half-width blanks at its end, or at both ends.
QString PNX_RightTrim(const QString& text);
QString PNX_TrimBlanks(const QString& text);
