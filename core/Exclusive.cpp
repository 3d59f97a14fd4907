#include "core/Exclusive.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include "core/AdminRight.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/StoreRefusal.h"
#include "platform/db/Db.h"
#include "platform/db/DbConnectionLost.h"
#include "platform/run/MessagePresenter.h"

const char* const kOtherUserEditingText = "他のユーザが当画面を編集中です。";

namespace {

const int kQuestion = MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2;  // 292

// A writer that met a concurrent change of the same rows tries again on a fresh snapshot.
constexpr int kConflictRetries = 5;

// A screen as the lock messages name it: its name, else its number.
QString screenText(int dispno) {
  const QString name = PNX_ExclusiveLockedScreen(dispno);
  return name.isEmpty() ? QStringLiteral("画面番号%1").arg(dispno) : name;
}

// The warnings name the screens the locks are on, so that a user logged in twice knows where.
QString screensLine(const QList<int>& screens) {
  QStringList names;
  for (int dispno : screens)
    if (!names.contains(screenText(dispno))) names.append(screenText(dispno));
  return names.isEmpty() ? QString() : QStringLiteral("\r\n（排他中の画面：") + names.join(u'、') + QStringLiteral("）");
}

QString holderWarning(const QString& userId, const QList<int>& screens) {
  return QStringLiteral("ログインユーザ【") + userId + QStringLiteral("】は他画面を排他しています。") + screensLine(screens);
}

// The user's own locks whose run has ended (killed, or its connection lost): nobody is using
// them, and the user is not led to think that someone else logged in with his ID.
QString endedRunWarning(const QString& userId, const QList<int>& screens) {
  return QStringLiteral("ログインユーザ【") + userId +
         QStringLiteral("】で以前に起動し、すでに終了したプログラムの排他が残っています。") + screensLine(screens);
}

// Each run's connection carries its session, set before the run takes any lock: another run
// tells a lock of a live run from one an ended run left behind by the connections there are.
void markSession(Db& db, qint64 session) {
  // The engine sets it as the row is fetched.
  db.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'PNX_SESSION', ?) FROM RDB$DATABASE"),
            {QString::number(session)});
}

QSet<qint64> liveSessions(Db& db) {
  QSet<qint64> live;
  QSqlQuery q = db.exec(QStringLiteral("SELECT MON$VARIABLE_VALUE FROM MON$CONTEXT_VARIABLES "
                                       "WHERE MON$ATTACHMENT_ID IS NOT NULL AND MON$VARIABLE_NAME = 'PNX_SESSION'"));
  while (q.next()) live.insert(q.value(0).toString().toLongLong());
  return live;
}

// A holder of locks: a user's run, told apart from the same user's other runs by its session.
struct Holder {
  int tnno = 0;
  qint64 session = 0;
  bool operator==(const Holder&) const = default;
};

QList<int> screensOf(Db& db, const Holder& holder) {
  QList<int> screens;
  QSqlQuery q = db.exec(QStringLiteral("SELECT DISPNO FROM T_HAITA WHERE EXTNNO=? AND EXSESSION=? ORDER BY DISPNO"),
                        {holder.tnno, holder.session});
  while (q.next()) screens.append(q.value(0).toInt());
  return screens;
}

bool askForce(RunContext& ctx, const QString& warning) {
  PNX_MsgBox(ctx, warning, MsgStyle::Warning, QStringLiteral("警告"));
  return PNX_MsgBox(ctx, QStringLiteral("強制的に排他解除しますか？"), kQuestion, QStringLiteral("質問")) ==
         MsgAnswer::Yes;
}

QString userIdOf(Db& db, int tnno) {
  return db.scalar(QStringLiteral("SELECT USERID FROM M_TN WHERE TNNO=?"), {tnno}).toString();
}

// Runs one delete in a transaction of its own; a concurrent change of the same rows (another
// user forcing them free) is retried, since the rows to delete are then gone or still there.
int deleteLocks(Db& db, const QString& sql, const QVariantList& params) {
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction t(db);
      const int n = db.execute(sql, params);
      t.commit();
      return n;
    } catch (const DbError& e) {
      if (!e.isLockConflict() || attempt >= kConflictRetries) throw;
    }
  }
}

std::function<void(const HeldLock&)>& takenHook() {
  static std::function<void(const HeldLock&)> hook;
  return hook;
}

struct Attempt {
  enum Kind { Taken, Blocked, Retry } kind = Retry;
  Holder holder;
};

// The user's lock rows that this run does not hold: a former run's leftovers (one killed, or
// ended by a lost connection), or the same user logged in elsewhere.
QList<HeldLock> ownLeftovers(Db& db, int me, const QSet<HeldLock>& held) {
  QList<HeldLock> rows;
  QSqlQuery q = db.exec(
      QStringLiteral("SELECT WRTNNO, DISPNO, EXSESSION FROM T_HAITA WHERE EXTNNO=? ORDER BY DISPNO, WRTNNO"), {me});
  while (q.next()) {
    const HeldLock l{me, q.value(0).toInt(), q.value(1).toInt(), q.value(2).toLongLong()};
    if (!held.contains(l)) rows.append(l);
  }
  return rows;
}

void deleteRows(Db& db, const QList<HeldLock>& rows) {
  for (const HeldLock& l : rows)
    db.execute(QStringLiteral("DELETE FROM T_HAITA WHERE EXTNNO=? AND WRTNNO=? AND DISPNO=? AND EXSESSION=?"),
               {l.extnno, l.wrtnno, l.dispno, l.session});
}

std::optional<Holder> holderOf(QSqlQuery& q) {
  if (!q.next()) return std::nullopt;
  return Holder{q.value(0).toInt(), q.value(1).toLongLong()};
}

// One try at taking the lock in one transaction: first removes the locks of the holders the
// user chose to force free, then inserts. The key (DISPNO, WRTNNO) refuses the insert while
// someone else holds the same lock, however close together two takers come.
Attempt tryTake(Db& db, const Holder& me, int wrtnno, int dispno, const QList<Holder>& forced) {
  Attempt result;
  std::optional<Holder> blocker;
  try {
    Transaction t(db);
    // Only the run that held the lock loses its locks: the same user's other logins keep theirs.
    for (const Holder& holder : forced)
      db.execute(QStringLiteral("DELETE FROM T_HAITA WHERE EXTNNO=? AND EXSESSION=?"), {holder.tnno, holder.session});
    if (wrtnno < 0) {
      // A whole-screen lock is also blocked by another run's record lock of the screen.
      QSqlQuery q = db.exec(QStringLiteral("SELECT FIRST 1 EXTNNO, EXSESSION FROM T_HAITA WHERE DISPNO=? "
                                           "AND NOT (EXTNNO=? AND EXSESSION=?) ORDER BY EXTNNO"),
                            {dispno, me.tnno, me.session});
      blocker = holderOf(q);
    }
    if (!blocker) {
      db.execute(QStringLiteral("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO,EXSESSION) VALUES(?,?,?,?)"),
                 {me.tnno, wrtnno, dispno, me.session});
      t.commit();
      result.kind = Attempt::Taken;
      return result;
    }
  } catch (const DbError& e) {
    if (!e.isKeyViolation() && !e.isLockConflict()) throw;
  }
  if (!blocker) {
    // Read the holder that refused us outside the failed transaction, so that a lock
    // committed after it began is seen.
    QSqlQuery q = db.exec(QStringLiteral("SELECT EXTNNO, EXSESSION FROM T_HAITA WHERE DISPNO=? AND WRTNNO=?"),
                          {dispno, wrtnno});
    blocker = holderOf(q);
  }
  if (!blocker) return result;  // released meanwhile: try again
  result.kind = Attempt::Blocked;
  result.holder = *blocker;
  return result;
}

// Why a write's lock is no longer its run's: forced free by another administrator (or the same
// user's other login), who may hold it now.
QString lostLockText(Db& db, const HeldLock& lost) {
  QSqlQuery q = db.exec(QStringLiteral("SELECT FIRST 1 TN.USERID, HT.EXTNNO FROM T_HAITA HT "
                                       "LEFT JOIN M_TN TN ON TN.TNNO = HT.EXTNNO WHERE HT.DISPNO=? AND HT.WRTNNO=? "
                                       "AND NOT (HT.EXTNNO=? AND HT.EXSESSION=?) ORDER BY HT.EXTNNO"),
                        {lost.dispno, lost.wrtnno, lost.extnno, lost.session});
  if (q.next() && q.value(1).toInt() == lost.extnno)
    return screenText(lost.dispno) + QStringLiteral("の排他は強制解除され、別の場所でログインしているログインユーザ【") +
           q.value(0).toString() + QStringLiteral("】に移りました。");
  if (q.isValid())
    return QString::fromUtf8(kOtherUserEditingText) + QStringLiteral("\r\n") + screenText(lost.dispno) +
           QStringLiteral("の排他は強制解除され、ログインユーザ【") + q.value(0).toString() +
           QStringLiteral("】に移りました。");
  // The screen that took the lock is the one to open again (the menu, not the editor under it).
  return screenText(lost.dispno) + QStringLiteral("の排他が強制解除されたため、保存できません。\r\n") + screenText(lost.dispno) +
         QStringLiteral("を開き直してから、もう一度実行してください。");
}

}  // namespace

bool PNX_Exclusive(RunContext& ctx, int wrtnno, int dispno) {
  // The management menu is for administrators: its lock is the first thing its opening takes.
  if (dispno == DispNo::ManageMenu && !PNX_AdminCheck(ctx)) return false;
  try {
    Db& db = ctx.db();
    const int me = ctx.login.tnno;
    const Holder thisRun{me, ctx.session};

    const HeldLock wanted{me, wrtnno, dispno, ctx.session};

    // Leftovers of the user's own: a run that ended abruptly, or the same user elsewhere. The
    // locks this run holds (one per open screen of a road such as the calendar's new entry)
    // are not leftovers.
    markSession(db, ctx.session);
    const QList<HeldLock> leftovers = ownLeftovers(db, me, ctx.heldLocks);
    if (!leftovers.isEmpty()) {
      const QSet<qint64> live = liveSessions(db);
      QList<int> liveScreens;
      QList<int> endedScreens;
      for (const HeldLock& l : leftovers) (live.contains(l.session) ? liveScreens : endedScreens).append(l.dispno);
      QStringList warning;
      if (!liveScreens.isEmpty()) warning << holderWarning(ctx.login.userId, liveScreens);
      if (!endedScreens.isEmpty()) warning << endedRunWarning(ctx.login.userId, endedScreens);
      if (!askForce(ctx, warning.join(QStringLiteral("\r\n")))) return false;
      for (int attempt = 1;; ++attempt) {
        try {
          Transaction t(db);
          deleteRows(db, leftovers);
          t.commit();
          break;
        } catch (const DbError& e) {
          if (!e.isLockConflict() || attempt >= kConflictRetries) throw;
        }
      }
    }

    QList<Holder> forced;
    int quietRetries = 0;
    for (;;) {
      const Attempt a = tryTake(db, thisRun, wrtnno, dispno, forced);
      if (a.kind == Attempt::Taken) {
        ctx.heldLocks.insert(wanted);
        if (takenHook()) takenHook()(wanted);
        return true;
      }
      // This run holds that very lock already (an outer screen of the same road).
      if (a.holder == thisRun && ctx.heldLocks.contains(wanted)) return true;
      // A holder the user chose to force free may still be in the middle of a write that
      // confirmed its lock: the delete waited for it; the user is not asked again.
      if (a.kind == Attempt::Retry || forced.contains(a.holder)) {
        if (++quietRetries > kConflictRetries * 4)
          throw DbError(QStringLiteral("T_HAITA: the lock kept changing hands while it was being taken"));
        continue;
      }
      // A record lock cannot be forced, unless it is the user's own from another computer.
      if (wrtnno >= 0 && a.holder.tnno != me) {
        PNX_MsgBox(ctx, QString::fromUtf8(kOtherUserEditingText), MsgStyle::Warning, QStringLiteral("警告"));
        return false;
      }
      const QString holderId = a.holder.tnno == me ? ctx.login.userId : userIdOf(db, a.holder.tnno);
      if (!askForce(ctx, holderWarning(holderId, screensOf(db, a.holder)))) return false;
      forced.append(a.holder);
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_Exclusive"), e);
    return false;
  }
}

void PNX_SetExclusiveTakenHook(std::function<void(const HeldLock&)> hook) { takenHook() = std::move(hook); }

void PNX_ExclusiveCancel(RunContext& ctx, int dispno) {
  const int me = ctx.login.tnno;
  ctx.heldLocks.removeIf([&](const HeldLock& l) { return l.extnno == me && l.dispno == dispno; });
  try {
    // This run's own: the same user's other login keeps the lock it may have forced over to it.
    deleteLocks(ctx.db(), QStringLiteral("DELETE FROM T_HAITA WHERE EXTNNO=? AND DISPNO=? AND EXSESSION=?"),
                {me, dispno, ctx.session});
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ExclusiveCancel"), e);
  }
}

void PNX_ExclusiveConfirm(Db& db, const QSet<HeldLock>& locks) {
  if (locks.isEmpty()) return;
  if (!db.inTransaction()) throw DbError(QStringLiteral("T_HAITA: a lock is confirmed inside the write's transaction"));
  // One order for every writer, so that two writes of one run never lock the rows crosswise.
  QList<HeldLock> ordered(locks.begin(), locks.end());
  std::sort(ordered.begin(), ordered.end(), [](const HeldLock& a, const HeldLock& b) {
    return std::tie(a.dispno, a.wrtnno, a.extnno) < std::tie(b.dispno, b.wrtnno, b.extnno);
  });
  for (const HeldLock& l : ordered) {
    // Touching the row makes it this transaction's until the end: a delete by another user
    // waits for it, and a delete that committed first makes the touch fail.
    int rows = 0;
    try {
      rows = db.execute(
          QStringLiteral("UPDATE T_HAITA SET EXTNNO=EXTNNO WHERE DISPNO=? AND WRTNNO=? AND EXTNNO=? AND EXSESSION=?"),
          {l.dispno, l.wrtnno, l.extnno, l.session});
    } catch (const DbError& e) {
      if (!e.isLockConflict()) throw;
    }
    if (rows != 1) throw StoreRefusal(lostLockText(db, l));
  }
}

void PNX_ExclusiveReleaseAll(RunContext& ctx) {
  const QSet<HeldLock> held = std::exchange(ctx.heldLocks, {});
  if (held.isEmpty() || !ctx.connection || !ctx.connection->isOpen()) return;
  try {
    Db& db = *ctx.connection;
    db.abandonTransaction();
    for (const HeldLock& l : held)
      deleteLocks(db, QStringLiteral("DELETE FROM T_HAITA WHERE EXTNNO=? AND WRTNNO=? AND DISPNO=? AND EXSESSION=?"),
                  {l.extnno, l.wrtnno, l.dispno, l.session});
  } catch (const std::exception&) {
    // The run ends either way; what stays is offered to the user's next lock as a leftover.
  }
}

bool PNX_ExclusiveCheck(RunContext& ctx, int dispno, QString& userId) {
  try {
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT TN.USERID, EX.USERID FROM T_HAITA HAITA "
                                               "LEFT JOIN M_TN TN ON TN.TNNO = HAITA.WRTNNO "
                                               "LEFT JOIN M_TN EX ON EX.TNNO = HAITA.EXTNNO "
                                               "WHERE HAITA.DISPNO=? ORDER BY HAITA.EXTNNO, HAITA.WRTNNO"),
                                {dispno});
    if (!q.next()) return false;
    userId = q.value(0).isNull() ? q.value(1).toString() : q.value(0).toString();
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ExclusiveCheck"), e);
    return false;
  }
}

QString PNX_ExclusiveScreenName(int dispno) {
  switch (dispno) {
    case DispNo::Month: return QStringLiteral("月報");
    case DispNo::Week: return QStringLiteral("週報");
    case DispNo::Customer: return QStringLiteral("顧客一覧");
    case DispNo::Deal: return QStringLiteral("案件一覧");
    case DispNo::Day: return QStringLiteral("日報");
    case DispNo::Staff: return QStringLiteral("担当者一覧");
    case DispNo::Holiday: return QStringLiteral("休日一覧");
    case DispNo::CustomerContact: return QStringLiteral("顧客担当者一覧");
    case DispNo::Purpose: return QStringLiteral("分類一覧");
    case DispNo::Department: return QStringLiteral("部門一覧");
    case DispNo::SalesPlan: return QStringLiteral("営業計画");
    case DispNo::Progress: return QStringLiteral("進捗");
    case DispNo::Statistics: return QStringLiteral("統計");
    case DispNo::History: return QStringLiteral("営業日報履歴");
    case DispNo::ManageMenu: return QStringLiteral("管理メニュー");
    default: return {};
  }
}

QString PNX_ExclusiveLockedScreen(int dispno) {
  switch (dispno) {
    case DispNo::Office: return QStringLiteral("事業所一覧");
    case DispNo::Category: return QStringLiteral("分類カテゴリ一覧");
    case DispNo::ScheduleEntry: return QStringLiteral("スケジュール詳細");
    default: return PNX_ExclusiveScreenName(dispno);
  }
}

ExclusiveLock::ExclusiveLock(RunContext& ctx, int wrtnno, int dispno)
    : m_ctx(ctx),
      m_dispno(dispno),
      m_heldBefore(ctx.heldLocks.contains(HeldLock{ctx.login.tnno, wrtnno, dispno, ctx.session})),
      m_taken(PNX_Exclusive(ctx, wrtnno, dispno)) {}

ExclusiveLock::~ExclusiveLock() {
  release();
}

void ExclusiveLock::release() {
  if (!m_taken) return;
  m_taken = false;
  if (m_heldBefore) return;
  if (!m_ctx.connection || !m_ctx.connection->isOpen()) {
    const int me = m_ctx.login.tnno;
    m_ctx.heldLocks.removeIf([&](const HeldLock& l) { return l.extnno == me && l.dispno == m_dispno; });
    return;
  }
  PNX_ExclusiveCancel(m_ctx, m_dispno);
}

void ExclusiveLock::releaseAfter(const std::exception& failure) {
  if (DbConnectionLost::isLost(failure)) {
    // What stays is offered to the user's next run as a leftover, as after a killed run.
    const int me = m_ctx.login.tnno;
    if (m_taken && !m_heldBefore)
      m_ctx.heldLocks.removeIf([&](const HeldLock& l) { return l.extnno == me && l.dispno == m_dispno; });
    m_taken = false;
    return;
  }
  release();
}

QList<LockRow> PNX_ReadLocks(Db& db) {
  QSqlQuery q = db.exec(QStringLiteral("SELECT HT.EXTNNO, TN1.TNNAME EXNAME, HT.WRTNNO, TN2.TNNAME WRNAME, HT.DISPNO, HT.EXSESSION "
                                       "FROM (T_HAITA AS HT LEFT JOIN M_TN AS TN1 ON HT.EXTNNO = TN1.TNNO) "
                                       "LEFT JOIN M_TN AS TN2 ON HT.WRTNNO = TN2.TNNO "
                                       "ORDER BY HT.EXTNNO, HT.DISPNO, HT.WRTNNO"));
  QList<LockRow> rows;
  while (q.next()) {
    LockRow r;
    r.extnno = q.value(0).toInt();
    r.exName = q.value(1).toString();
    r.wrtnno = q.value(2).toInt();
    r.wrName = q.value(3).toString();
    r.dispno = q.value(4).toInt();
    r.session = q.value(5).toLongLong();
    rows.append(r);
  }
  return rows;
}

int PNX_DeleteLock(Db& db, int extnno, int wrtnno, int dispno, std::optional<qint64> session) {
  if (session)
    return deleteLocks(db, QStringLiteral("DELETE FROM T_HAITA WHERE EXTNNO=? AND WRTNNO=? AND DISPNO=? AND EXSESSION=?"),
                       {extnno, wrtnno, dispno, *session});
  return deleteLocks(db, QStringLiteral("DELETE FROM T_HAITA WHERE EXTNNO=? AND WRTNNO=? AND DISPNO=?"),
                     {extnno, wrtnno, dispno});
}
