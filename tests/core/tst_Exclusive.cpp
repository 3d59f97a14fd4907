#include <QMutex>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>
#include <barrier>
#include <memory>

#include "TestProgram.h"
#include "core/Exclusive.h"
#include "core/MsgBox.h"
#include "core/StoreRefusal.h"
#include "db/Schema.h"
#include "platform/db/DbConnectionLost.h"
#include "platform/run/MessagePresenter.h"

namespace {

// Staff members of the tests: 1 is the template's administrator ADMIN (user A).
void addStaff(Db& db) {
  const struct {
    int tnno;
    const char* name;
    const char* id;
  } staff[] = {{2, "佐藤", "SATO"}, {3, "鈴木", "SUZUKI"}, {4, "高橋", "TAKAHASI"}};
  for (const auto& s : staff)
    db.execute("INSERT INTO M_TN(TNNO,TNNAME,BMNO,USERID,ADMIN_FLG,DEL_FLG) VALUES(?,?,1,?,0,0)",
               {s.tnno, QString::fromUtf8(s.name), QString::fromLatin1(s.id)});
}

using OtherUser = OtherRun;

int userNo(const QString& s) {
  if (s == "A") return 1;
  if (s == "B") return 2;
  return s.toInt();
}

// "A,-1,200": holder, locked staff member, screen.
QStringList lockRows(Db& db) {
  QStringList out;
  QSqlQuery q = db.exec("SELECT EXTNNO, WRTNNO, DISPNO FROM T_HAITA ORDER BY EXTNNO, DISPNO, WRTNNO");
  const QHash<int, QString> names{{1, "A"}, {2, "B"}};
  while (q.next()) {
    const int ext = q.value(0).toInt(), wrt = q.value(1).toInt();
    out << QString("%1,%2,%3")
               .arg(names.value(ext, QString::number(ext)), names.value(wrt, QString::number(wrt)))
               .arg(q.value(2).toInt());
  }
  return out;
}

void insertRows(Db& db, const QStringList& rows) {
  for (const QString& r : rows) {
    const QStringList f = r.split(',');
    db.execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(?,?,?)", {userNo(f[0]), userNo(f[1]), f[2].toInt()});
  }
}

void addModeColumn() {
  QTest::addColumn<TestProgram::Mode>("mode");
}

// A write of user A as every store makes it: the lock check first, then a holiday row, in one
// transaction. False when the check refused it; `refusal` then holds its message.
bool writeHoliday(RunContext& ctx, const QString& name, QString* refusal = nullptr) {
  Db& db = ctx.db();
  try {
    Transaction t(db);
    PNX_ExclusiveConfirm(db, ctx.heldLocks);
    db.execute("INSERT INTO M_HL(HLNO,HLYMD,HLNAME) VALUES(90,'20270101',?)", {name});
    t.commit();
    return true;
  } catch (const StoreRefusal& r) {
    if (refusal) *refusal = r.message();
    return false;
  }
}

QString holidayName(Db& db) {
  return db.scalar("SELECT HLNAME FROM M_HL WHERE HLNO=90").toString();
}

}  // namespace

class tst_Exclusive : public QObject {
  Q_OBJECT
 private slots:
  void takeLock_data();
  void takeLock();
  void holderWarningNamesTheScreens_data();
  void holderWarningNamesTheScreens();
  void locksOfThisRun_data();
  void locksOfThisRun();
  void twoUsersOnScheduleEditor_data() { TestProgram::addModeRows(); }
  void twoUsersOnScheduleEditor();
  void simultaneousTakersEndWithOneHolder_data();
  void simultaneousTakersEndWithOneHolder();
  void databaseRefusesSecondHolder();
  void checkAndCancel();
  void managementMenuLockNeedsAdministrator();
  void guardReleasesItsLock();
  void lockListRows();
  void writeConfirmsItsLock_data();
  void writeConfirmsItsLock();
  void forcedReleaseWaitsForAConfirmedWrite_data() { TestProgram::addModeRows(); }
  void forcedReleaseWaitsForAConfirmedWrite();
  void guardOnEveryWayOut_data();
  void guardOnEveryWayOut();
  void runEndReleasesTheRunsLocks_data() { TestProgram::addModeRows(); }
  void runEndReleasesTheRunsLocks();
  void twoLoginsOfOneUser_data() { TestProgram::addModeRows(); }
  void twoLoginsOfOneUser();
  void lostConnectionLeavesALeftover_data();
  void lostConnectionLeavesALeftover();
  void writeReleasesTheLockAsItEnds_data();
  void writeReleasesTheLockAsItEnds();
  void locksFromBeforeTheUpgrade();
};

// User B's locks are in the table (left there through B's own connection); user A (ADMIN,
// staff 1) takes a lock and answers the messages as scripted.
void tst_Exclusive::takeLock_data() {
  addModeColumn();
  QTest::addColumn<QStringList>("held");
  QTest::addColumn<QString>("wrtnno");
  QTest::addColumn<int>("dispno");
  QTest::addColumn<QStringList>("script");  // "text|answer", 0 = the default button
  QTest::addColumn<bool>("taken");
  QTest::addColumn<QStringList>("after");

  // The user's own rows here are left by runs that have ended.
  const QString ownWarning = "ログインユーザ【ADMIN】で以前に起動し、すでに終了したプログラムの排他が残っています。|0";
  const QString otherWarning = "ログインユーザ【SATO】は他画面を排他しています。|0";
  const QString forceNo = "強制的に排他解除しますか？|0";  // Enter: No is the default
  const QString forceYes = "強制的に排他解除しますか？|6";
  const QString editing = "他のユーザが当画面を編集中です。|0";

  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("own stale lock, No takes nothing")
        << mode << QStringList{"A,A,102"} << "A" << 102 << QStringList{ownWarning, forceNo} << false
        << QStringList{"A,A,102"};
    *row("own stale lock, Yes removes it") << mode << QStringList{"A,0,3"} << "A" << 102
                                           << QStringList{ownWarning, forceYes} << true << QStringList{"A,A,102"};
    *row("record lock held by another") << mode << QStringList{"B,0,3"} << "0" << 3 << QStringList{editing} << false
                                        << QStringList{"B,0,3"};
    *row("record lock of another staff member") << mode << QStringList{"B,B,31"} << "A" << 31 << QStringList{}
                                                << true << QStringList{"A,A,31", "B,B,31"};
    *row("two users on screen 102") << mode << QStringList{"B,B,102"} << "A" << 102 << QStringList{} << true
                                    << QStringList{"A,A,102", "B,B,102"};
    *row("management menu forced") << mode << QStringList{"B,-1,200", "B,B,102"} << "-1" << 200
                                   << QStringList{otherWarning, forceYes} << true << QStringList{"A,-1,200"};
    *row("management menu declined") << mode << QStringList{"B,-1,200", "B,B,102"} << "-1" << 200
                                     << QStringList{otherWarning, forceNo} << false
                                     << QStringList{"B,B,102", "B,-1,200"};
    *row("whole screen meets a record lock") << mode << QStringList{"B,0,4"} << "-1" << 4
                                             << QStringList{otherWarning, forceYes} << true
                                             << QStringList{"A,-1,4"};
    *row("own lock and another's whole screen")
        << mode << QStringList{"A,A,102", "B,-1,200"} << "-1" << 200
        << QStringList{ownWarning, forceYes, otherWarning, forceYes} << true << QStringList{"A,-1,200"};
  }
}

void tst_Exclusive::takeLock() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QStringList, held);
  QFETCH(QString, wrtnno);
  QFETCH(int, dispno);
  QFETCH(QStringList, script);
  QFETCH(bool, taken);
  QFETCH(QStringList, after);

  TestProgram p(true, mode);
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(1);
  OtherUser b(p, 2);
  insertRows(*b.ctx.connection, held);

  for (const QString& s : script) p.presenter.expect(s.section('|', 0, 0), s.section('|', 1).toInt());
  QCOMPARE(PNX_Exclusive(*p.ctx, userNo(wrtnno), dispno), taken);
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  for (const auto& m : p.presenter.shown)
    QCOMPARE(m.style, m.text.contains("？") ? 292 : 48);

  QStringList expected = after;
  std::sort(expected.begin(), expected.end());
  QStringList actual = lockRows(*b.ctx.connection);  // what the other user sees
  std::sort(actual.begin(), actual.end());
  QCOMPARE(actual, expected);
  QVERIFY(b.presenter.shown.isEmpty());
}

void tst_Exclusive::holderWarningNamesTheScreens_data() {
  QTest::addColumn<QStringList>("live");  // A's locks taken by a second login of A, still running
  QTest::addColumn<QStringList>("held");  // rows left by runs that have ended, or B's
  QTest::addColumn<QString>("wrtnno");
  QTest::addColumn<int>("dispno");
  QTest::addColumn<QString>("warning");
  const QString ended = "ログインユーザ【ADMIN】で以前に起動し、すでに終了したプログラムの排他が残っています。";
  QTest::newRow("the same user logged in twice")
      << QStringList{"A,-1,200"} << QStringList{} << "-1" << 200
      << "ログインユーザ【ADMIN】は他画面を排他しています。\r\n（排他中の画面：管理メニュー）";
  QTest::newRow("own leftovers on two screens")
      << QStringList{} << QStringList{"A,0,3", "A,A,102"} << "A" << 31
      << ended + "\r\n（排他中の画面：顧客一覧、スケジュール詳細）";
  QTest::newRow("a live login and an ended run's leftover")
      << QStringList{"A,-1,200"} << QStringList{"A,0,3"} << "A" << 31
      << "ログインユーザ【ADMIN】は他画面を排他しています。\r\n（排他中の画面：管理メニュー）\r\n" + ended +
             "\r\n（排他中の画面：顧客一覧）";
  QTest::newRow("another administrator's screens")
      << QStringList{} << QStringList{"B,-1,200", "B,B,102"} << "-1" << 200
      << "ログインユーザ【SATO】は他画面を排他しています。\r\n（排他中の画面：スケジュール詳細、管理メニュー）";
  QTest::newRow("a screen without a name") << QStringList{} << QStringList{"A,0,77"} << "A" << 31
                                           << ended + "\r\n（排他中の画面：画面番号77）";
}

// The holder's warning names the screens the locks are on, so that a user logged in twice, or
// kept out by another, knows where; the user's own locks that an ended run left are told apart
// from those of a login still running, so that nobody thinks another uses his ID.
void tst_Exclusive::holderWarningNamesTheScreens() {
  QFETCH(QStringList, live);
  QFETCH(QStringList, held);
  QFETCH(QString, wrtnno);
  QFETCH(int, dispno);
  QFETCH(QString, warning);
  TestProgram p;
  addStaff(p.connect());
  p.loginAs(1);
  OtherUser b(p, 2);
  OtherRun second(p, 1);
  second.ctx.login.admin = true;
  for (const QString& l : live) {
    const QStringList f = l.split(',');
    QVERIFY(PNX_Exclusive(second.ctx, userNo(f[1]), f[2].toInt()));
  }
  insertRows(*b.ctx.connection, held);
  p.presenter.expect(warning).expect("強制的に排他解除しますか？", MsgAnswer::No);
  QVERIFY(!PNX_Exclusive(*p.ctx, userNo(wrtnno), dispno));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.first().text, warning);
}

// User A's run takes locks through PNX_Exclusive ("taken"); rows of A that another run left
// ("stale", written through B's connection) stay leftovers. A then takes one more lock.
void tst_Exclusive::locksOfThisRun_data() {
  addModeColumn();
  QTest::addColumn<QStringList>("taken");
  QTest::addColumn<QStringList>("stale");
  QTest::addColumn<int>("dispno");
  QTest::addColumn<QStringList>("script");
  QTest::addColumn<bool>("granted");
  QTest::addColumn<QStringList>("after");

  const QString ownWarning = "ログインユーザ【ADMIN】で以前に起動し、すでに終了したプログラムの排他が残っています。|0";
  const QString forceNo = "強制的に排他解除しますか？|0";
  const QString forceYes = "強制的に排他解除しますか？|6";
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    // The calendar's new entry: the view's lock, then the entry editor's save and the customer editor.
    *row("road of screens asks nothing") << mode << QStringList{"1", "102"} << QStringList{} << 3 << QStringList{}
                                         << true << QStringList{"A,0,3", "A,A,1", "A,A,102"};
    *row("leftover beside the road, Yes removes only it")
        << mode << QStringList{"1"} << QStringList{"A,A,31"} << 102 << QStringList{ownWarning, forceYes} << true
        << QStringList{"A,A,1", "A,A,102"};
    *row("leftover beside the road, No") << mode << QStringList{"1"} << QStringList{"A,A,31"} << 102
                                         << QStringList{ownWarning, forceNo} << false
                                         << QStringList{"A,A,1", "A,A,31"};
    *row("a lock the run holds is granted again")
        << mode << QStringList{"1"} << QStringList{} << 1 << QStringList{} << true << QStringList{"A,A,1"};
  }
}

void tst_Exclusive::locksOfThisRun() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QStringList, taken);
  QFETCH(QStringList, stale);
  QFETCH(int, dispno);
  QFETCH(QStringList, script);
  QFETCH(bool, granted);
  QFETCH(QStringList, after);

  TestProgram p(true, mode);
  addStaff(p.connect());
  p.loginAs(1);
  OtherUser b(p, 2);
  for (const QString& d : taken) QVERIFY(PNX_Exclusive(*p.ctx, d.toInt() == 3 ? 0 : 1, d.toInt()));
  QVERIFY(p.presenter.shown.isEmpty());
  insertRows(*b.ctx.connection, stale);

  for (const QString& s : script) p.presenter.expect(s.section('|', 0, 0), s.section('|', 1).toInt());
  QCOMPARE(PNX_Exclusive(*p.ctx, dispno == 3 ? 0 : 1, dispno), granted);
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  QStringList actual = lockRows(*b.ctx.connection);
  std::sort(actual.begin(), actual.end());
  QCOMPARE(actual, after);

  // Released, a lock of this run is forgotten: the same row left by another run is a leftover.
  PNX_ExclusiveCancel(*p.ctx, 1);
  insertRows(*b.ctx.connection, {"A,A,1"});
  p.presenter.expect("ログインユーザ【ADMIN】で以前に起動し、すでに終了したプログラムの排他が残っています。");
  p.presenter.expect("強制的に排他解除しますか？", MsgAnswer::No);
  QVERIFY(!PNX_Exclusive(*p.ctx, 1, 5));
  QCOMPARE(p.presenter.pending(), 0);
}

void tst_Exclusive::twoUsersOnScheduleEditor() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  addStaff(p.connect());
  p.loginAs(1);
  OtherUser b(p, 2);

  QVERIFY(PNX_Exclusive(*p.ctx, 1, DispNo::ScheduleEntry));
  QVERIFY(PNX_Exclusive(b.ctx, 2, DispNo::ScheduleEntry));
  QVERIFY(p.presenter.shown.isEmpty());
  QVERIFY(b.presenter.shown.isEmpty());
  QCOMPARE(lockRows(p.ctx->db()), (QStringList{"A,A,102", "B,B,102"}));

  PNX_ExclusiveCancel(*p.ctx, DispNo::ScheduleEntry);
  QCOMPARE(lockRows(b.ctx.db()), QStringList{"B,B,102"});
  PNX_ExclusiveCancel(b.ctx, DispNo::ScheduleEntry);
  QVERIFY(lockRows(p.ctx->db()).isEmpty());
}

void tst_Exclusive::simultaneousTakersEndWithOneHolder_data() {
  addModeColumn();
  QTest::addColumn<int>("wrtnno");
  QTest::addColumn<int>("dispno");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": record lock").constData()) << mode << 0 << DispNo::Customer;
    QTest::newRow((name + ": whole screen").constData()) << mode << kWholeScreen << DispNo::ManageMenu;
  }
}

// Four users, each on a thread and a connection of their own, take the same lock at the same
// moment, many times over: every round ends with exactly one holder and one success.
void tst_Exclusive::simultaneousTakersEndWithOneHolder() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(int, wrtnno);
  QFETCH(int, dispno);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addStaff(db);

  constexpr int kUsers = 4;
  constexpr int kRounds = 15;
  std::barrier sync(kUsers + 1);
  std::atomic<int> winners{0};
  std::atomic<int> failures{0};
  QStringList errors;
  QMutex errorsLock;

  QList<QThread*> threads;
  for (int user = 1; user <= kUsers; ++user) {
    threads << QThread::create([&, user] {
      RecordingRunControl run;
      ScriptedPresenter presenter(&run);
      presenter.allowAny();  // losers see the refusal and decline the force question
      FixedClock clock;
      ScriptedDialogRunner dialogs;
      RunContext ctx(p.dir(), presenter, run, clock, dialogs);
      ctx.ini.database = p.ctx->ini.database;
      ctx.ini.logLevel = 0;
      ctx.connection = std::make_unique<Db>(ctx.ini.database);
      ctx.connection->open();
      ctx.login.tnno = user;
      ctx.login.admin = true;
      ctx.login.userId = QString("USER%1").arg(user);
      for (int round = 0; round < kRounds; ++round) {
        sync.arrive_and_wait();  // start together
        if (PNX_Exclusive(ctx, wrtnno, dispno)) ++winners;
        sync.arrive_and_wait();  // done
        sync.arrive_and_wait();  // the table is cleared
      }
      for (const auto& m : presenter.shown)
        if (m.style == 16) {
          ++failures;
          QMutexLocker l(&errorsLock);
          errors << m.text;
        }
      ctx.connection->close();
    });
    threads.last()->start();
  }
  int badRounds = 0;
  for (int round = 0; round < kRounds; ++round) {
    sync.arrive_and_wait();
    sync.arrive_and_wait();
    const int rows = db.scalar("SELECT COUNT(*) FROM T_HAITA").toInt();
    if (rows != 1 || winners != 1) {
      ++badRounds;
      qWarning("round %d: %d rows, %d winners", round, rows, winners.load());
    }
    winners = 0;
    db.execute("DELETE FROM T_HAITA");
    sync.arrive_and_wait();
  }
  for (QThread* t : threads) {
    t->wait();
    delete t;
  }
  QVERIFY2(failures == 0, qPrintable(errors.join('\n')));
  QCOMPARE(badRounds, 0);
}

// The key itself refuses a second holder, whatever path a row comes in by.
void tst_Exclusive::databaseRefusesSecondHolder() {
  TestProgram p;
  Db& db = p.connect();
  auto other = p.otherConnection();
  db.execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(1,-1,200)");
  try {
    other->execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(2,-1,200)");
    QFAIL("a second holder of the management menu's lock was accepted");
  } catch (const DbError& e) {
    QVERIFY2(e.isKeyViolation(), qPrintable(e.message()));
  }
}

void tst_Exclusive::checkAndCancel() {
  TestProgram p;
  addStaff(p.connect());
  p.loginAs(1);
  QString userId = "unchanged";
  QVERIFY(!PNX_ExclusiveCheck(*p.ctx, DispNo::Customer, userId));
  QCOMPARE(userId, QString("unchanged"));

  // Only the caller's own lock: still a lock of the screen.
  QVERIFY(PNX_Exclusive(*p.ctx, 0, DispNo::Customer));
  QVERIFY(PNX_ExclusiveCheck(*p.ctx, DispNo::Customer, userId));
  QCOMPARE(userId, QString("ADMIN"));  // no staff member locked: the holder

  insertRows(p.ctx->db(), {"3,B,31"});
  QVERIFY(PNX_ExclusiveCheck(*p.ctx, DispNo::SalesPlan, userId));
  QCOMPARE(userId, QString("SATO"));  // the locked staff member, not the holder

  // Cancel removes only the login user's locks of that screen.
  insertRows(p.ctx->db(), {"A,A,102"});  // a stale second row of the same user
  PNX_ExclusiveCancel(*p.ctx, DispNo::Customer);
  QCOMPARE(lockRows(p.ctx->db()), (QStringList{"A,A,102", "3,B,31"}));
  QVERIFY(p.presenter.shown.isEmpty());
}

void tst_Exclusive::managementMenuLockNeedsAdministrator() {
  TestProgram p;
  addStaff(p.connect());
  p.loginAs(2);
  p.presenter.expect("管理者権限がないため実行できません。");
  QVERIFY(!PNX_Exclusive(*p.ctx, kWholeScreen, DispNo::ManageMenu));
  QVERIFY(lockRows(p.ctx->db()).isEmpty());
  QVERIFY(PNX_Exclusive(*p.ctx, 2, DispNo::ScheduleEntry));  // other screens are for everyone
}

void tst_Exclusive::guardReleasesItsLock() {
  TestProgram p;
  p.connect();
  p.loginAs(1);
  {
    ExclusiveLock lock(*p.ctx, 0, DispNo::Deal);
    QVERIFY(lock);
    QCOMPARE(lockRows(p.ctx->db()), QStringList{"A,0,4"});
  }
  QVERIFY(lockRows(p.ctx->db()).isEmpty());

  // A refused guard releases nothing of the holder's.
  addStaff(p.ctx->db());
  insertRows(p.ctx->db(), {"B,0,4"});
  p.presenter.expect("他のユーザが当画面を編集中です。");
  {
    ExclusiveLock lock(*p.ctx, 0, DispNo::Deal);
    QVERIFY(!lock.taken());
  }
  QCOMPARE(lockRows(p.ctx->db()), QStringList{"B,0,4"});
}

void tst_Exclusive::lockListRows() {
  TestProgram p;
  Db& db = p.connect();
  addStaff(db);
  insertRows(db, {"B,-1,200", "A,A,102", "B,0,3", "A,B,31"});
  const QList<LockRow> rows = PNX_ReadLocks(db);
  QCOMPARE(rows.size(), 4);
  QCOMPARE(rows[0].extnno, 1);
  QCOMPARE(rows[0].dispno, 31);
  QCOMPARE(rows[0].wrName, QString("佐藤"));
  QCOMPARE(rows[2].dispno, 3);
  QCOMPARE(rows[2].exName, QString("佐藤"));
  QVERIFY(rows[2].wrName.isEmpty());
  QCOMPARE(rows[3].wrtnno, -1);
  QCOMPARE(PNX_ExclusiveScreenName(200), QString("管理メニュー"));
  QVERIFY(PNX_ExclusiveScreenName(102).isEmpty());

  QCOMPARE(PNX_DeleteLock(db, 2, -1, 200), 1);
  QCOMPARE(PNX_DeleteLock(db, 2, -1, 200), 0);
  QCOMPARE(lockRows(db), (QStringList{"A,B,31", "A,A,102", "B,0,3"}));
}

// User A takes a lock and, before A's write, user B does something to it on B's connection;
// A's write then checks the lock inside its transaction.
void tst_Exclusive::writeConfirmsItsLock_data() {
  addModeColumn();
  QTest::addColumn<int>("wrtnno");  // A's lock; no lock for -2
  QTest::addColumn<int>("dispno");
  QTest::addColumn<QString>("other");  // what B does
  QTest::addColumn<bool>("written");
  QTest::addColumn<QStringList>("after");
  QTest::addColumn<QString>("refusal");  // the write's message: what became of its lock
  const auto takenOver = [](const char* screen) {
    return QString::fromUtf8(kOtherUserEditingText) + "\r\n" + screen + "の排他は強制解除され、ログインユーザ【SATO】に移りました。";
  };
  const auto released = [](const char* screen) {
    return QString(screen) + "の排他が強制解除されたため、保存できません。\r\n" + QString(screen) + "を開き直してから、もう一度実行してください。";
  };
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("still its own") << mode << 0 << 3 << "" << true << QStringList{"A,0,3"} << "";
    *row("no lock") << mode << -2 << 0 << "" << true << QStringList{} << "";
    *row("forced free") << mode << -1 << 200 << "force" << false << QStringList{"B,-1,200"} << takenOver("管理メニュー");
    *row("forced free, the other has logged off")
        << mode << -1 << 200 << "force and leave" << false << QStringList{} << released("管理メニュー");
    *row("deleted in the lock list") << mode << 0 << 3 << "delete" << false << QStringList{} << released("顧客一覧");
    *row("taken over by another") << mode << 1 << 31 << "take over" << false << QStringList{"B,A,31"}
                                  << takenOver("営業計画");
    *row("another lock of the run gone") << mode << 0 << 3 << "delete other" << false << QStringList{"A,0,3"}
                                         << released("月報");
    *row("a screen the lock list does not name") << mode << 1 << DispNo::ScheduleEntry << "delete" << false
                                                 << QStringList{} << released("スケジュール詳細");
  }
}

void tst_Exclusive::writeConfirmsItsLock() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(int, wrtnno);
  QFETCH(int, dispno);
  QFETCH(QString, other);
  QFETCH(bool, written);
  QFETCH(QStringList, after);
  QFETCH(QString, refusal);

  TestProgram p(true, mode);
  addStaff(p.connect());
  p.loginAs(1);
  OtherUser b(p, 2);
  b.ctx.login.admin = true;
  if (wrtnno != -2) QVERIFY(PNX_Exclusive(*p.ctx, wrtnno, dispno));
  if (other == "delete other") QVERIFY(PNX_Exclusive(*p.ctx, 1, DispNo::Month));  // the calendar's, say

  Db& bdb = b.ctx.db();
  if (other.startsWith("force")) {
    b.presenter.expect("ログインユーザ【ADMIN】は他画面を排他しています。").expect("強制的に排他解除しますか？", MsgAnswer::Yes);
    QVERIFY(PNX_Exclusive(b.ctx, kWholeScreen, DispNo::ManageMenu));
    if (other == "force and leave") PNX_ExclusiveCancel(b.ctx, DispNo::ManageMenu);
  } else if (other == "delete") {
    QCOMPARE(PNX_DeleteLock(bdb, 1, wrtnno, dispno), 1);
  } else if (other == "take over") {
    QCOMPARE(PNX_DeleteLock(bdb, 1, wrtnno, dispno), 1);
    insertRows(bdb, {"B,A,31"});
  } else if (other == "delete other") {
    QCOMPARE(PNX_DeleteLock(bdb, 1, 1, DispNo::Month), 1);
  }

  QString message;
  QCOMPARE(writeHoliday(*p.ctx, "AAA", &message), written);
  QCOMPARE(message, refusal);
  QCOMPARE(holidayName(bdb), written ? QString("AAA") : QString());
  QCOMPARE(lockRows(bdb), after);
  QVERIFY(p.presenter.shown.isEmpty());
  QVERIFY(!p.ctx->db().inTransaction());
}

// A's write has confirmed its lock and is still running when B forces the lock free: B's
// delete waits for A's commit, then B takes the lock after the one question it answered, and
// A's write stands.
void tst_Exclusive::forcedReleaseWaitsForAConfirmedWrite() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  addStaff(p.connect());
  p.loginAs(1);
  QVERIFY(PNX_Exclusive(*p.ctx, kWholeScreen, DispNo::ManageMenu));
  auto monitor = p.otherConnection();

  Db& db = p.ctx->db();
  auto t = std::make_unique<Transaction>(db);
  PNX_ExclusiveConfirm(db, p.ctx->heldLocks);
  db.execute("INSERT INTO M_HL(HLNO,HLYMD,HLNAME) VALUES(90,'20270101','AAA')");

  std::atomic<bool> answered{false}, done{false}, committing{false}, sawCommit{false}, taken{false};
  std::atomic<int> messages{0};
  QThread* other = QThread::create([&] {
    OtherRun b(p, 2);  // its connection belongs to this thread
    b.ctx.login.admin = true;
    b.presenter.expect("ログインユーザ【ADMIN】は他画面を排他しています。")
        .expect("強制的に排他解除しますか？", MsgAnswer::Yes, [&] { answered = true; });
    b.presenter.allowAny();  // a second question is counted below, and declined
    taken = PNX_Exclusive(b.ctx, kWholeScreen, DispNo::ManageMenu);
    sawCommit = committing.load();
    messages = int(b.presenter.shown.size());
    b.ctx.connection->close();
    done = true;
  });
  other->start();

  // B is inside its delete, held up by A's open write (or, wrongly, already through).
  const auto deleting = [&] {
    return monitor->scalar("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                           "AND MON$SQL_TEXT STARTING WITH 'DELETE FROM T_HAITA'")
               .toInt() > 0;
  };
  QTRY_VERIFY_WITH_TIMEOUT(answered && (done || deleting()), 60000);
  committing = true;
  t->commit();
  t.reset();
  QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
  other->wait();
  delete other;

  QVERIFY2(sawCommit, "the forced release went through while A's confirmed write was running");
  QVERIFY(taken);
  QCOMPARE(messages.load(), 2);
  QCOMPARE(holidayName(*monitor), QString("AAA"));
  QCOMPARE(lockRows(*monitor), QStringList{"B,-1,200"});
}

// Every way out of the operation that took a lock releases it, and nothing else.
void tst_Exclusive::guardOnEveryWayOut_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QStringList>("before");  // rows of another run
  QTest::addColumn<QStringList>("script");
  QTest::addColumn<bool>("taken");
  QTest::addColumn<QStringList>("atEnd");  // rows when the run ends (unexpected error only)
  QTest::addColumn<QStringList>("after");
  const QString ownWarning = "ログインユーザ【ADMIN】で以前に起動し、すでに終了したプログラムの排他が残っています。|0";
  QTest::newRow("normal") << "normal" << QStringList{} << QStringList{} << true << QStringList{} << QStringList{};
  QTest::newRow("refused") << "normal" << QStringList{"B,0,3"} << QStringList{"他のユーザが当画面を編集中です。|0"}
                           << false << QStringList{} << QStringList{"B,0,3"};
  QTest::newRow("declined") << "normal" << QStringList{"A,A,31"}
                            << QStringList{ownWarning, "強制的に排他解除しますか？|7"} << false << QStringList{}
                            << QStringList{"A,A,31"};
  QTest::newRow("thrown") << "throw" << QStringList{} << QStringList{} << true << QStringList{} << QStringList{};
  QTest::newRow("granted again") << "nested" << QStringList{} << QStringList{} << true << QStringList{}
                                 << QStringList{};
  QTest::newRow("unexpected error") << "unexpected" << QStringList{"B,B,102"}
                                    << QStringList{"予期しないエラーが発生しました。(test)|0"} << true
                                    << QStringList{"B,B,102"} << QStringList{"B,B,102"};
}

void tst_Exclusive::guardOnEveryWayOut() {
  QFETCH(QString, path);
  QFETCH(QStringList, before);
  QFETCH(QStringList, script);
  QFETCH(bool, taken);
  QFETCH(QStringList, atEnd);
  QFETCH(QStringList, after);

  TestProgram p;
  addStaff(p.connect());
  p.loginAs(1);
  p.ctx->ini.logLevel = 4;
  OtherUser b(p, 2);
  insertRows(b.ctx.db(), before);
  QStringList rowsAtEnd{"(the run did not end)"};
  p.run.atEnd = [&] { rowsAtEnd = lockRows(b.ctx.db()); };
  for (const QString& m : script) p.presenter.expect(m.section('|', 0, 0), m.section('|', 1).toInt());

  try {
    ExclusiveLock lock(*p.ctx, 0, DispNo::Customer);
    QCOMPARE(lock.taken(), taken);
    if (taken) QVERIFY(lockRows(b.ctx.db()).contains("A,0,3"));
    if (path == "throw") throw std::runtime_error("the write failed");
    if (path == "nested") {
      {
        ExclusiveLock again(*p.ctx, 0, DispNo::Customer);
        QVERIFY(again.taken());
      }
      QVERIFY2(lockRows(b.ctx.db()).contains("A,0,3"), "the inner guard released the outer one's lock");
    }
    if (path == "unexpected") {
      PNX_UnexpectedError(*p.ctx, "test", "the write failed");
      QVERIFY(p.run.endedAbruptly);
      QCOMPARE(rowsAtEnd, atEnd);
    }
  } catch (const std::runtime_error& e) {
    QCOMPARE(QString(e.what()), QString("the write failed"));
  }
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(lockRows(b.ctx.db()), after);
  QVERIFY(p.ctx->heldLocks.isEmpty());
}

// The unexpected error ends the run with no destructor run after it: the run's locks go
// first, with the write it was in the middle of rolled back, as the end would.
void tst_Exclusive::runEndReleasesTheRunsLocks() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  addStaff(p.connect());
  p.loginAs(1);
  p.ctx->ini.logLevel = 1;
  OtherUser b(p, 2);
  insertRows(b.ctx.db(), {"B,B,102"});
  QVERIFY(PNX_Exclusive(*p.ctx, kWholeScreen, DispNo::ManageMenu));
  QVERIFY(PNX_Exclusive(*p.ctx, 1, DispNo::Month));
  QStringList rowsAtEnd;
  QString holidayAtEnd = "(the run did not end)";
  p.run.atEnd = [&] {
    rowsAtEnd = lockRows(b.ctx.db());
    holidayAtEnd = holidayName(b.ctx.db());
  };

  Db& db = p.ctx->db();
  Transaction t(db);
  db.execute("INSERT INTO M_HL(HLNO,HLYMD,HLNAME) VALUES(90,'20270101','AAA')");
  p.presenter.expect("予期しないエラーが発生しました。(test)");
  PNX_UnexpectedError(*p.ctx, "test", "the disk is full");
  QCOMPARE(p.run.endStatus, 1);
  QCOMPARE(rowsAtEnd, QStringList{"B,B,102"});
  QCOMPARE(holidayAtEnd, QString());
  QVERIFY(p.ctx->heldLocks.isEmpty());
  QVERIFY(!db.inTransaction());
}

// ADMIN logged in twice. The second login takes the management menu over from the first (its
// lock is the first one's, so it is asked about as the user's own); from then on every write of
// the first login is refused, the first login's leaving the menu or ending releases nothing of
// the second, and the second's writes go on.
void tst_Exclusive::twoLoginsOfOneUser() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  addStaff(p.connect());
  p.loginAs(1);
  OtherRun second(p, 1);
  QVERIFY(p.ctx->session != second.ctx.session);
  QVERIFY(PNX_Exclusive(*p.ctx, kWholeScreen, DispNo::ManageMenu));

  second.presenter.expect("ログインユーザ【ADMIN】は他画面を排他しています。\r\n（排他中の画面：管理メニュー）")
      .expect("強制的に排他解除しますか？", MsgAnswer::Yes);
  QVERIFY(PNX_Exclusive(second.ctx, kWholeScreen, DispNo::ManageMenu));
  QCOMPARE(second.presenter.pending(), 0);

  QString refusal;
  QVERIFY(!writeHoliday(*p.ctx, "FIRST", &refusal));
  QCOMPARE(refusal, QString("管理メニューの排他は強制解除され、別の場所でログインしているログインユーザ【ADMIN】に移りました。"));
  QCOMPARE(holidayName(second.ctx.db()), QString());

  // The first login leaves the menu, then its run ends: the second login's lock stays.
  PNX_ExclusiveCancel(*p.ctx, DispNo::ManageMenu);
  PNX_ExclusiveReleaseAll(*p.ctx);
  QCOMPARE(lockRows(second.ctx.db()), QStringList{"A,-1,200"});
  QVERIFY(writeHoliday(second.ctx, "SECOND", &refusal));
  QCOMPARE(holidayName(p.ctx->db()), QString("SECOND"));
  QVERIFY(second.presenter.shown.size() == 2);

  // The other login's locks are the user's own from elsewhere, asked about before any lock.
  QVERIFY(PNX_Exclusive(second.ctx, 0, DispNo::Customer));
  p.presenter.expect("ログインユーザ【ADMIN】は他画面を排他しています。\r\n（排他中の画面：顧客一覧、管理メニュー）")
      .expect("強制的に排他解除しますか？", MsgAnswer::No);
  QVERIFY(!PNX_Exclusive(*p.ctx, 0, DispNo::Customer));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(lockRows(p.ctx->db()), (QStringList{"A,0,3", "A,-1,200"}));
}

void tst_Exclusive::lostConnectionLeavesALeftover_data() {
  addModeColumn();
  QTest::addColumn<int>("wrtnno");  // what the next run of the same user takes
  QTest::addColumn<int>("dispno");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": the management menu again").constData()) << mode << kWholeScreen << DispNo::ManageMenu;
    QTest::newRow((name + ": a customer save").constData()) << mode << 0 << DispNo::Customer;
  }
}

// ADMIN's run in the management menu loses its connection (an administrator deletes its
// attachment): the run ends and cannot release its lock. ADMIN's next run meets that lock as
// it meets a killed run's: the question, and Yes takes the lock over; its writes then go.
void tst_Exclusive::lostConnectionLeavesALeftover() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(int, wrtnno);
  QFETCH(int, dispno);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addStaff(db);
  p.loginAs(1);
  QVERIFY(PNX_Exclusive(*p.ctx, kWholeScreen, DispNo::ManageMenu));

  auto admin = p.otherConnection();
  const QVariant attachment = db.scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
  QCOMPARE(admin->execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {attachment}), 1);
  p.presenter.expect("データベースとの接続が切断されました。");
  QString refusal;
  try {
    writeHoliday(*p.ctx, "LOST", &refusal);
    QFAIL("the write went through on a lost connection");
  } catch (const std::exception& e) {
    PNX_UnexpectedError(*p.ctx, "frmHLEdit_SetData_Update", e);
  }
  QVERIFY(p.run.endedAbruptly);
  QCOMPARE(lockRows(*admin), QStringList{"A,-1,200"});

  OtherRun next(p, 1);
  next.ctx.login.admin = true;
  // Its words say the lock is an ended run's: nobody else is using the user's ID.
  next.presenter.expect("ログインユーザ【ADMIN】で以前に起動し、すでに終了したプログラムの排他が残っています。\r\n"
                        "（排他中の画面：管理メニュー）")
      .expect("強制的に排他解除しますか？", MsgAnswer::Yes);
  QVERIFY(PNX_Exclusive(next.ctx, wrtnno, dispno));
  QCOMPARE(next.presenter.pending(), 0);
  QCOMPARE(lockRows(*admin), QStringList{QString("A,%1,%2").arg(wrtnno == 0 ? "0" : "-1").arg(dispno)});
  QVERIFY(writeHoliday(next.ctx, "NEXT", &refusal));
  QCOMPARE(holidayName(*admin), QString("NEXT"));
}

void tst_Exclusive::writeReleasesTheLockAsItEnds_data() {
  addModeColumn();
  QTest::addColumn<QString>("end");  // how the write ends
  QTest::addColumn<QStringList>("after");  // the lock rows once it has
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("written") << mode << "written" << QStringList{};
    *row("refused") << mode << "refused" << QStringList{};
    *row("failed") << mode << "failed" << QStringList{};
    // Nothing can be released without a connection: what stays is a leftover for the next run.
    *row("connection lost") << mode << "lost" << QStringList{"A,0,3"};
  }
}

// A save's write under ExclusiveLock::write: by the time the write has returned or thrown, and
// before the caller can show a message, the lock is released; the failure reaches the caller.
void tst_Exclusive::writeReleasesTheLockAsItEnds() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, end);
  QFETCH(QStringList, after);
  TestProgram p(true, mode);
  addStaff(p.connect());
  p.loginAs(1);
  auto other = p.otherConnection();
  ExclusiveLock lock(*p.ctx, 0, DispNo::Customer);
  QVERIFY(lock);
  QString caught;
  QStringList during;
  try {
    const int written = lock.write([&] {
      Db& db = p.ctx->db();
      Transaction t(db);
      PNX_ExclusiveConfirm(db, p.ctx->heldLocks);
      db.execute("INSERT INTO M_HL(HLNO,HLYMD,HLNAME) VALUES(90,'20270101','AAA')");
      during = lockRows(*other);
      if (end == "refused") throw StoreRefusal("refused");
      if (end == "failed") db.execute("INSERT INTO NO_SUCH_TABLE VALUES(1)");
      if (end == "lost") {
        const QVariant me = db.scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        other->execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {me});
        db.scalar("SELECT COUNT(*) FROM M_HL");
      }
      t.commit();
      return 1;
    });
    QCOMPARE(written, 1);
    caught = "written";
  } catch (const StoreRefusal&) {
    caught = "refused";
  } catch (const DbConnectionLost&) {
    caught = "lost";
  } catch (const DbError&) {
    caught = "failed";
  }
  QCOMPARE(caught, end);
  QCOMPARE(during, QStringList{"A,0,3"});
  QCOMPARE(lockRows(*other), after);
  QVERIFY(!lock.taken());
  QCOMPARE(holidayName(*other), end == "written" ? QString("AAA") : QString());
  QVERIFY(p.presenter.shown.isEmpty());
}

// Lock rows of a database from before the upgrade that names the holder's session: they stay,
// as locks of runs that have ended. The user's own is asked about as a leftover; another
// user's whole-screen lock is forced free as before.
void tst_Exclusive::locksFromBeforeTheUpgrade() {
  TestProgram p(false);
  p.makeFirstVersionDatabase([](Db& db) {
    db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (1, '本社', 4, 0)");
    db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (1, 1, '営業部', 0)");
    db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (1, '管理者', 1, 'ADMIN', 1, 0)");
    addStaff(db);
    insertRows(db, {"A,0,3", "B,-1,200", "B,B,102"});
  });
  Db& db = p.connect();
  Schema::upgrade(db);
  QCOMPARE(db.scalar("SELECT LIST(EXSESSION) FROM T_HAITA").toString(), QString("0,0,0"));
  p.loginAs(1);

  p.presenter.expect("ログインユーザ【ADMIN】で以前に起動し、すでに終了したプログラムの排他が残っています。\r\n（排他中の画面：顧客一覧）")
      .expect("強制的に排他解除しますか？", MsgAnswer::Yes)
      .expect("ログインユーザ【SATO】は他画面を排他しています。")
      .expect("強制的に排他解除しますか？", MsgAnswer::Yes);
  QVERIFY(PNX_Exclusive(*p.ctx, kWholeScreen, DispNo::ManageMenu));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(lockRows(db), QStringList{"A,-1,200"});
  QVERIFY(writeHoliday(*p.ctx, "AAA"));
}

QTEST_MAIN(tst_Exclusive)
#include "tst_Exclusive.moc"
