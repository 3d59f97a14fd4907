#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

#include "core/HeldLock.h"

class Db;
class RunContext;

// Edit locks: rows of T_HAITA naming the holder (EXTNNO), the staff member whose data is
// edited (WRTNNO: a staff number, 0 for none, -1 for the whole screen), the screen (DISPNO) and
// the session of the holder's run (EXSESSION, RunContext::session): a lock belongs to one run,
// so that two logins of one user ID never take, release or confirm each other's locks.
//
// A save takes its lock right before its write and releases it as soon as the write has ended,
// on every way out, before any message of the save waits for the user (a run killed at the
// message would leave the lock blocking everyone), through the guard below:
//
//   ExclusiveLock lock(ctx, 0, DispNo::Customer);
//   if (!lock) return;  // refused or declined: the messages are shown
//   ... the write, which confirms the lock inside its transaction (PNX_ExclusiveConfirm) ...
//   lock.release();     // then the messages
//
// A screen's own lock (the management menu's) is held while the screen is open.
// Take it outside a transaction of your own: taking and releasing each run their own.

// The screen numbers that locks and the output check use.
namespace DispNo {
constexpr int None = 0;  // the analysis list's output check: no lock uses it
constexpr int Month = 1;
constexpr int Week = 2;
constexpr int Customer = 3;
constexpr int Deal = 4;
constexpr int Day = 5;
constexpr int Staff = 21;
constexpr int Holiday = 22;
constexpr int CustomerContact = 23;
constexpr int Purpose = 24;
constexpr int Department = 25;
constexpr int Office = 26;
constexpr int Category = 27;
constexpr int SalesPlan = 31;
constexpr int Progress = 32;
constexpr int Statistics = 33;
constexpr int History = 101;
constexpr int ScheduleEntry = 102;
constexpr int ManageMenu = 200;
}  // namespace DispNo

// WRTNNO of a lock on a whole screen: any lock of that screen blocks it, and it may be forced.
constexpr int kWholeScreen = -1;

// Takes the lock (WRTNNO, DISPNO) for the login user's run. The user's own leftover locks
// (rows of the user that this run did not take: a former run's, killed or ended by a lost
// connection, or the same user's on another computer) are removed first, after a warning and a
// question; the warning tells a live run's locks from those an ended run left (each run's
// connection carries its session, which the database's monitoring lists while it is
// connected); the locks this run holds stay, so a road of screens may hold one lock per open
// screen (ctx.heldLocks), and a lock the run already holds is simply granted again. Another
// holder of a record lock refuses it ("他のユーザが当画面を編集中です。"); a whole-screen lock
// held by another may be forced free after a question, which removes every lock of the run
// that held it. The database's key refuses a second holder, so two users taking it at the same
// moment end with one holder. Returns true when the lock is held; false when it was refused or
// declined (the message is already shown). The management menu's lock (screen 200) is refused
// to users without the administrator flag.
bool PNX_Exclusive(RunContext& ctx, int wrtnno, int dispno);

// For tests: runs right after a lock was taken, with that lock: what another user does between
// the taking and the write. An empty function removes it.
void PNX_SetExclusiveTakenHook(std::function<void(const HeldLock&)> hook);

// Releases this run's locks of the screen; the same user's locks of another run stay.
void PNX_ExclusiveCancel(RunContext& ctx, int dispno);

// The warning of a lock another user holds; a write whose lock was taken over says so after it
// and names the new holder, and one whose lock was forced free and is held by nobody says that.
extern const char* const kOtherUserEditingText;  // "他のユーザが当画面を編集中です。"

// Confirms, inside the connection's open transaction, that each lock is still in T_HAITA and
// still its holder's run's, and keeps those rows from changing until the transaction ends: another
// user who forces them free meanwhile waits for the write and then takes the lock. A lock that
// is gone or changing hands refuses the write (StoreRefusal naming the screen and what became
// of its lock), so nothing of it may be committed. Every write made under an edit lock calls it first, with the
// locks of its run (RunContext::heldLocks): a run holds only the locks of the screens it is
// working in. No locks: nothing to confirm. Throws DbError on other failures.
void PNX_ExclusiveConfirm(Db& db, const QSet<HeldLock>& locks);

// Releases every lock this run holds, for the end of the run (RunContext::endAbruptly): a
// transaction still open on the connection is rolled back first, as the end would. Shows
// nothing; a lock it cannot remove stays behind as after a crash.
void PNX_ExclusiveReleaseAll(RunContext& ctx);

// Whether any lock of the screen exists (the caller's own included). `userId` becomes the user
// ID of the first lock's locked staff member, or of its holder when it names none.
bool PNX_ExclusiveCheck(RunContext& ctx, int dispno, QString& userId);

// The name the lock list shows for a screen number; empty for a number without one.
QString PNX_ExclusiveScreenName(int dispno);
// The name the lock messages give a screen: the list's name, or the screen's own where the
// list shows none; empty for a number that names no screen.
QString PNX_ExclusiveLockedScreen(int dispno);

// Takes a lock (PNX_Exclusive) and holds it for the lifetime of the object; releases it
// (PNX_ExclusiveCancel) when it goes out of scope, on every way out. A lock the run already
// held when the guard was made stays with its first taker. With the connection gone there is
// nothing left to release.
class ExclusiveLock {
 public:
  ExclusiveLock(RunContext& ctx, int wrtnno, int dispno);
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  bool taken() const { return m_taken; }
  explicit operator bool() const { return m_taken; }
  void release();
  // After a write under the lock failed with `failure`, before its message: releases the lock,
  // unless the connection is gone, when nothing can be released and the run ends with the
  // failure's own message.
  void releaseAfter(const std::exception& failure);

  // Runs a save's write (which confirms this lock) and releases the lock as soon as the write
  // has ended, returned or thrown, so that no message of the save waits with the lock held.
  template <typename Write>
  auto write(Write&& work) -> decltype(work()) {
    try {
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        release();
      } else {
        auto result = work();
        release();
        return result;
      }
    } catch (const std::exception& e) {
      releaseAfter(e);
      throw;
    }
  }

 private:
  RunContext& m_ctx;
  int m_dispno;
  bool m_heldBefore;
  bool m_taken;
};

// One row of the lock list.
struct LockRow {
  int extnno = 0;
  QString exName;  // the holder's name; empty when the staff member is unknown
  int wrtnno = 0;
  QString wrName;  // empty for 0 and -1
  int dispno = 0;
  qint64 session = 0;  // the holding run's session
};

// Every lock, ordered by holder and screen. Throws DbError.
QList<LockRow> PNX_ReadLocks(Db& db);
// Deletes one lock row; returns the number of rows removed. Throws DbError. With `session`,
// only the lock of that run: one taken again by another run since the list was read stays.
int PNX_DeleteLock(Db& db, int extnno, int wrtnno, int dispno, std::optional<qint64> session = std::nullopt);
