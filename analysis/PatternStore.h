#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "analysis/NamedList.h"
#include "core/RowFingerprint.h"

class Db;
class RunContext;

// A totalling pattern (T_TNDVNM) sorts the live purposes into up to ten display items
// (T_TNDV, items 1 to 10) through its assignment rows (T_TNDVCR, item 0 for "not counted").
// Staff number 0 owns the common default, pattern 0; every user receives a copy of it, named
// "個人初期設定", on first opening the statistics screen.

inline constexpr int kCommonOwner = 0;
inline constexpr int kPatternItems = 10;
extern const char* const kPersonalDefaultName;  // "個人初期設定"
extern const char* const kNotAssignedText;      // "指定なし"

// An item as a pattern was loaded: its trimmed name and whether its DSP_FLG is 1.
struct PatternItem {
  int dspseq = 0;
  QString name;
  bool shown = false;
};

// A row of the editor's item grid as typed: the name and the shown cell's text ("1"/"0").
struct PatternItemInput {
  QString name;
  QString shown;
};

// A live purpose (its STATUS 2 row) and the item it counts under in the loaded pattern.
struct PurposeRow {
  int dvctno = 0;
  int dvno = 0;
  QString ctName;  // empty when the category is missing
  QString dvName;
  int dspseq = 0;  // 0: not counted
};

// A purpose and the item a save puts it under (0: not counted), with the name the editor
// showed it by: a purpose counted under an item is found again before the save writes.
struct PurposeAssignment {
  int dvctno = 0;
  int dvno = 0;
  int dspseq = 0;
  QString dvName{};
};

// The pattern as the editor showed it when it was read, before the user touched it: an update
// writes only the name, items and assignments the user changed since, and one left alone keeps
// its stored value (an item name over a line break, a purpose under a hidden item).
struct PatternShown {
  QString name;
  QList<PatternItemInput> items;
  QList<PurposeAssignment> assignment;
};

// A purpose moved to another category: every pattern's assignment row of its done row
// (`dvno`) under `fromCtno` then names it under `toCtno`, keeping its item. Runs inside the
// connection's open transaction (the purpose editor's); returns the number of rows moved.
int PNX_MovePurposePatternRows(Db& db, int fromCtno, int dvno, int toCtno);

// Reads and writes of the totalling patterns. Each action of the editor's buttons is one
// transaction, rolled back whole on any failure. Errors are thrown: StoreRefusal
// (schedule/EntryStore.h) for what the user is told (no right to the common default, a clash
// with another login of the same user), DbError for the unexpected.
class PatternStore {
 public:
  explicit PatternStore(RunContext& ctx);

  // Copies every pattern of the common default (items and assignment included) to a staff
  // member who has none, each named "個人初期設定"; true when it copied. Nothing happens when
  // the staff member has a pattern or the common default has none.
  bool copyCommonDefault(int tnno);

  // The items of a pattern by item number; a pattern without item rows shows those of the
  // common default.
  QMap<int, PatternItem> loadItems(int owner, int pseq);
  // Every live purpose with its item, ordered by category and number; a pattern without
  // assignment rows shows those of the common default's pattern of the same number.
  QList<PurposeRow> loadPurposes(int owner, int pseq);

  // The entries of the purpose grid's drop-down: "指定なし", then the shown items' names in
  // item order; `indexOfItem` receives each shown item's entry index. Each entry stands for
  // its position: a name that would read as 指定なし or as an earlier entry shows its item
  // number too, so two items named alike are two choices.
  static QStringList dropDownEntries(const QMap<int, PatternItem>& items, QMap<int, int>* indexOfItem = nullptr);
  // The item a drop-down entry stands for; 0 for "指定なし" or no entry.
  static int itemOfEntry(const QMap<int, PatternItem>& items, int entry);

  // The checks before a save, in their order, on the name as typed. `ownPatterns` is false
  // while the common default is edited; `openPseq` is the pattern the editor has open.
  NameCheck check(int owner, SaveMode mode, const QString& name, int openPseq, bool ownPatterns);

  // The pattern's own rows as stored now (name, items, assignment), named `name` in a refusal:
  // what update() and apply() confirm before they write.
  RecordAsRead asRead(int owner, int pseq, const QString& name);

  // 追加: a new pattern under the first free number, last in the owner's order; returns its number.
  // Refused (ChoiceChangedRefusal, nothing written) when a purpose counted under an item is gone,
  // deleted or renumbered since the editor read it; so for update.
  int add(int owner, const QString& name, const QList<PatternItemInput>& items,
          const QList<PurposeAssignment>& assignment);
  // 更新: name, items and assignment of an existing pattern, when its rows are still as
  // `asRead`: refused (RecordChangedRefusal) when another login or administrator, or a purpose
  // moved to another category, changed them since, or the pattern was deleted.
  // With `shown`, only what the user changed since is written.
  void update(int owner, int pseq, const QString& name, const QList<PatternItemInput>& items,
              const QList<PurposeAssignment>& assignment, const RecordAsRead& asRead,
              const PatternShown* shown = nullptr);
  // Apply: name and items only, confirmed the same way.
  void apply(int owner, int pseq, const QString& name, const QList<PatternItemInput>& items,
             const RecordAsRead& asRead, const PatternShown* shown = nullptr);
  // 削除: the pattern's rows of the three tables; the statistics screen's remembered pattern
  // falls back to 0 when it was this one. Refused like update when the rows are no longer as
  // `asRead` (an empty one confirms nothing).
  void remove(int owner, int pseq, const RecordAsRead& asRead = {});
  // Puts the items and assignment of the common default into a pattern; false, and nothing
  // changed, when the common default lacks any of its three kinds of rows. Refused like update
  // when the pattern is no longer as `asRead`.
  bool resetToCommon(int owner, int pseq, const RecordAsRead& asRead = {});

  // The steps of the actions, inside the caller's transaction.
  void writeHeader(int owner, int pseq, const QString& name, const PatternShown* shown = nullptr);
  void writeItems(int owner, int pseq, const QList<PatternItemInput>& items, const PatternShown* shown = nullptr);
  void writeAssignment(int owner, int pseq, const QList<PurposeAssignment>& assignment,
                       const PatternShown* shown = nullptr);
  void deleteRows(const char* table, int owner, int pseq);

  NamedList list();

 private:
  Db& db();
  // The common default belongs to the administrators.
  void requireRight(int owner) const;
  // Runs one action as one transaction; a clash with another login of the same user is
  // refused with the list's message.
  void inTransaction(int owner, const std::function<void()>& work);

  RunContext& m_ctx;
};
