#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/ChoiceAsRead.h"
#include "core/StoreRefusal.h"

class Db;
class RunContext;
class QSqlRecord;

// One schedule entry (a T_DR row) as stored; an empty optional is a Null column.
struct EntryRecord {
  int tnno = 0;
  QString drymd;  // 'yyyymmdd'
  int drseq = 0;
  std::optional<QString> startTime;  // 'HHMM'
  std::optional<QString> endTime;
  std::optional<int> moveB;  // travel minutes before and after
  std::optional<int> moveA;
  std::optional<int> csno;
  std::optional<int> dvctno;
  std::optional<int> dvno;
  std::optional<int> akno;
  std::optional<QString> cstnName1;
  std::optional<QString> cstnName2;
  std::optional<QString> contents;
  std::optional<QString> notes;
  // STATUS of the purpose row the entry refers to (1 planned, 2 done, 3 cancelled); 0 when
  // there is none. Read only; never written.
  int status = 0;

  // Whether every stored column but the key is the same: tells whether a row is still the
  // entry read earlier, wherever a renumbering has moved it since.
  bool sameContent(const EntryRecord& other) const;
  // Fills a record from a row that holds the T_DR columns (and STATUS when the row has it).
  static EntryRecord fromRecord(const QSqlRecord& row);
};

// What the entry editor hands to a save.
struct EntryInput {
  int tnno = 0;
  QString drymd;  // 'yyyymmdd'
  // The entry as the editor loaded it (EntryStore::read); none for a new entry. An update
  // finds its row by this content, so a renumbering by another user in between cannot turn
  // it into an update of another entry.
  std::optional<EntryRecord> original;
  // The editor's boxes as they showed `original` when it opened, before the user touched them
  // (their own `shown` empty): the update writes only the columns whose value the user changed
  // since, and a column left alone keeps its stored value exactly. None: every column is
  // written (a new entry, or a caller without boxes).
  std::shared_ptr<const EntryInput> shown;
  QString startTime;  // 'HHMM', minutes already cut to tens; empty for no valid time
  QString endTime;
  std::optional<int> moveB;  // none for the blank entry of the travel list
  std::optional<int> moveA;
  int csno = 0;  // below 1: none
  int akno = 0;
  std::optional<int> dvctno;  // key of the selected category entry; none when none is selected
  std::optional<int> dvno;    // DVNO (STATUS 2 row) of the selected purpose; none when none is selected
  bool cancelled = false;     // ChkStatus
  QString contents;           // empty unless chkContents is ticked
  QString notes;
  QString tanto1;
  QString tanto2;
  // The staff member, customer, deal, category and purpose as the editor showed them: the
  // save finds each again before it writes (core/ChoiceAsRead.h).
  QList<ChoiceAsRead> choices;
};

struct SaveResult {
  int drseq = 0;          // the entry's position in its day after the renumbering
  bool inserted = false;  // a new row was added
  int maxSeq = 0;         // the day's highest DRSEQ after the save (its number of entries)
};

// The entry a cut took is no longer where it was cut, or has changed since.
class CutSourceChanged : public StoreRefusal {
 public:
  using StoreRefusal::StoreRefusal;
};

// The entries of a day are no longer those its screen showed (another user added, changed or
// removed one): a delete or cut of the whole day is refused and the screen reads the day again.
class DayChangedRefusal : public StoreRefusal {
 public:
  using StoreRefusal::StoreRefusal;
};

// The messages of the refusals.
extern const char* const kNoEditRightText;
extern const char* const kDayBusyText;
extern const char* const kEntryChangedText;
extern const char* const kCutSourceChangedText;
extern const char* const kDayChangedText;
extern const char* const kCutDayChangedText;

// The refusal of an entry written on a day outside the range of dates (PNX_DateInRange),
// naming the day: "9999/01/21は、スケジュールを登録できる日付（1900/01/01～9998/12/31）の範囲外です。"
QString PNX_EntryDateOutOfRangeText(const QString& drymd);

// The status a stored entry takes: 3 when cancelled, else 1 when its day lies after today
// (compared as 'yyyymmdd' texts), else 2.
int PNX_EntryStatus(const QString& drymd, bool cancelled, const QDate& today);

// The purpose row a save of the editor's input stores: the chosen purpose's row of the entry's
// status (PNX_EntryStatus). A stored purpose the purpose box could not show, with the category,
// purpose and 取消 boxes as they opened, stays as stored (`asStored`); with 取消 changed it
// moves to its row of the new status. A change the rule cannot store is refused (StoreRefusal
// with the editor's warning, nothing written): a purpose without a row of the status, and a
// ticked 取消 without a purpose to carry it. The editor asks it before any question of its
// checks; the save asks it again inside its transaction.
struct EntryPurposeRow {
  std::optional<int> dvno;  // the row to store; none: Null
  bool asStored = false;    // the stored DVNO stays as it is
};
EntryPurposeRow PNX_EntryPurposeRow(RunContext& ctx, const EntryInput& in);

// Renumbers one staff member's day to 1..n, cancelled entries first, the others by start
// time (no time first), equal ones keeping their order; returns the new DRSEQ of the row
// that held trackedSeq (trackedSeq itself when it is 0 or names no row). Runs inside the
// connection's open transaction, or in one of its own when none is open; errors reach the
// caller.
int PNX_RenumberDR(Db& db, int tnno, const QString& drymd, int trackedSeq = 0);

// Moves the entries of a purpose to the category it moved to: every entry that names one of
// the purpose's rows (`dvnos`) under `fromCtno` then names it under `toCtno`. The caller checks
// the right. Runs inside the connection's open transaction, or in one of its own when none is
// open; returns the number of entries moved.
int PNX_MovePurposeEntries(Db& db, int fromCtno, const QList<int>& dvnos, int toCtno);

// Every write to T_DR goes through here: the edit right is checked first (own entries, or
// the administrator flag), and each write is one transaction, retried when it clashes with
// another user's write to the same day. Errors are thrown: StoreRefusal for what the user is
// told, DbError and the like for the unexpected.
class EntryStore {
 public:
  explicit EntryStore(RunContext& ctx);

  // The login user may write this staff member's entries.
  bool canEdit(int tnno) const;

  std::optional<EntryRecord> read(int tnno, const QString& drymd, int drseq);
  // The day's entries in DRSEQ order, each with the STATUS of its purpose row.
  QList<EntryRecord> readDay(int tnno, const QString& drymd);
  // The day's highest DRSEQ, 0 for a day without entries.
  int maxSeq(int tnno, const QString& drymd);

  // Stores the editor's entry with the purpose row of its status and renumbers its day.
  // Refused (ChoiceChangedRefusal) when a choice is no longer as the editor read it.
  SaveResult save(const EntryInput& in);
  // Adds a row as given (planned visits of the deal editor and the sales plan) after the
  // day's last entry and renumbers the day; returns its DRSEQ after the renumbering. Inside
  // a transaction the caller has open it joins that transaction. `check` runs once the day is
  // locked, before the insert: it refuses (throws) what the day as stored now rules out.
  int insert(const EntryRecord& row, const std::function<void()>& check = {});
  // Removes one entry and closes the gap, keeping the day's order. With `expected` the row
  // is found by its content (refused when it has changed or gone); without, by its key.
  void deleteEntry(int tnno, const QString& drymd, int drseq, const EntryRecord* expected = nullptr);
  // Removes the entry whose DRSEQ `find` gives once the day is locked, and closes the gap;
  // refused when it gives none.
  void deleteEntryFound(int tnno, const QString& drymd, const std::function<std::optional<int>()>& find);
  // Removes every entry of the day. With `asShown`, asked once the day is locked, the day must
  // still be as its screen showed it: refused (DayChangedRefusal) when it says no.
  void deleteDay(int tnno, const QString& drymd, const std::function<bool()>& asShown = {});

  // Inserts a held entry into a day as the clipboard pastes it (the purpose row of the target
  // date's status) and renumbers that day; for a cut, first removes the source, which must
  // still hold what was cut, and closes the gap it leaves. `choices`: what the held entry
  // names as read at the copy or cut, found again first (ChoiceChangedRefusal, nothing written).
  void pasteEntry(const EntryRecord& held, bool cut, int tnno, const QString& drymd,
                  const QList<ChoiceAsRead>& choices = {});
  // Inserts the entries a day holds now into another day (cancelled ones stay cancelled) and
  // renumbers that day; for a cut the source day is emptied. Returns the number of entries
  // pasted (0: the source day has none, nothing written). A cut day onto itself writes nothing.
  // With `held`, the day's entries as the cut read them, a cut pastes only while the source
  // day still holds exactly those, and is refused (CutSourceChanged) otherwise.
  int pasteDay(int srcTnno, const QString& srcDrymd, bool cut, int tnno, const QString& drymd,
               const QList<EntryRecord>* held = nullptr);

  // The DRSEQ of the row of its day that still holds `expected`: its own key first, else
  // any row with the same content. None when it is gone or changed.
  std::optional<int> locate(const EntryRecord& expected);

 private:
  void requireRight(int tnno) const;
  // The row an input writes but its DVNO (PNX_EntryPurposeRow): texts of nothing as Null.
  EntryRecord rowOf(const EntryInput& in) const;
  // Runs work as one transaction; a clash with another user's transaction rolls back and
  // runs it again, and after a few tries is refused with kDayBusyText.
  void inTransaction(const std::function<void()>& work);
  // Locks every row of the days a write is about to change, days and rows in a fixed order,
  // before anything is written.
  void lockDays(QList<std::pair<int, QString>> days);
  int nextSeq(int tnno, const QString& drymd);
  void compactDay(int tnno, const QString& drymd);

  RunContext& m_ctx;
};

// Runs a store action the way the screens' procedures do: true when it went through; a
// refusal is shown as a warning, anything else as the unexpected-error message naming
// `procedure`.
bool PNX_RunStoreAction(RunContext& ctx, const QString& procedure, const std::function<void()>& action);

// How a save of a record its screen read came out: written; refused or failed (told as above);
// or refused because the record changed since (the warning names it, and the screen reads it
// again) or was deleted (its editor closes: saving would bring it back).
enum class SaveActionResult { Saved, Refused, RecordChanged, RecordDeleted };
SaveActionResult PNX_RunSaveAction(RunContext& ctx, const QString& procedure, const std::function<void()>& action);
