/*
 * Drives `StaffStore` directly, without a window, against a fresh staff organisation for each
 * test. Small helpers turn `M_TN` rows into comparable strings or into a `StaffInput` that saves a
 * row unchanged except for its administrator flag. The concurrency tests run two `Workstation`s on
 * their own threads, each with its own `Db` and `RunContext`. Each thread counts itself into a
 * shared atomic and spins until both are ready, so the two writes start together. Exactly one
 * write must succeed and the other must be refused with a message. The last test finds the schema
 * upgrade step that adds the case-insensitive user ID index and checks its data refusal.
 */
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

#include "StaffFixture.h"
#include "db/Schema.h"
#include "masters/MasterWrite.h"
#include "masters/StaffStore.h"
#include "schedule/EntryStore.h"

using namespace mfix;
using namespace sfix;

// The staff writes without a window: the right, the last administrator, the user ID unique in
// any case under two workstations at once, and the upgrade that makes it so.
class tst_StaffStore : public QObject {
  Q_OBJECT
 private slots:
  void writesNeedTheAdministratorFlag_data();
  void writesNeedTheAdministratorFlag();
  void lastAdministrator_data();
  void lastAdministrator();
  void administratorsDemotingEachOther_data() { TestProgram::addModeRows(); }
  void administratorsDemotingEachOther();
  void twoWorkstationsAddingOneUserId_data() { TestProgram::addModeRows(); }
  void twoWorkstationsAddingOneUserId();
  void upgradeRefusesUserIdsDifferingInCase();
};

namespace {

// Gives one `TNNO:` entry per staff row holding ADMIN_FLG then DEL_FLG, so a live administrator 1
// reads "1:10". The subquery orders the rows by `TNNO` so the list can be compared before and
// after a write.
QString adminsAndDeleted(Db& db) {
  return db.scalar("SELECT LIST(TNNO || ':' || ADMIN_FLG || DEL_FLG) FROM (SELECT TNNO, ADMIN_FLG, DEL_FLG "
                   "FROM M_TN ORDER BY TNNO)")
      .toString();
}

// Copies the stored name, department and ID of a row and sets only the admin flag, so an update
// changes nothing but that flag. A missing row gives a default-constructed input.
StaffInput inputOf(Db& db, int tnno, bool admin) {
  QSqlQuery q = db.exec("SELECT TNNAME, BMNO, USERID FROM M_TN WHERE TNNO = ?", {tnno});
  if (!q.next()) return {};
  return {q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), admin};
}

// One workstation: its own connection and run context on a thread of its own, logged in as
// an administrator.
struct Workstation {
  // Counts writes that went through, while `refusals` collects `StoreRefusal` messages.
  int done = 0;
  QStringList refusals;
  // Holds any other exception, because an exception escaping a `std::thread` would terminate the
  // whole test run.
  QString error;
};

// Every object the write touches is made on the calling thread, including a new connection from
// the shared config, so no connection is used by two threads.
template <typename F>
void asWorkstation(const DbConfig& cfg, const QString& dir, int tnno, Workstation& w, F work) {
  RecordingRunControl run;
  ScriptedPresenter presenter(&run);
  presenter.allowAny();
  FixedClock clock;
  ScriptedDialogRunner dialogs;
  RunContext ctx(dir, presenter, run, clock, dialogs);
  try {
    ctx.connection = std::make_unique<Db>(cfg);
    ctx.connection->open();
    ctx.login.tnno = tnno;
    ctx.login.admin = true;
    work(ctx, w);
  } catch (const std::exception& e) {
    w.error = QString::fromUtf8(e.what());
  }
}

}  // namespace

void tst_StaffStore::writesNeedTheAdministratorFlag_data() {
  QTest::addColumn<QString>("write");
  QTest::newRow("insert") << "insert";
  QTest::newRow("update") << "update";
  QTest::newRow("delete") << "delete";
}

// `kYamada` works without the administrator right. Each branch must throw before `QFAIL`, and
// every column of every row must stay as it was.
void tst_StaffStore::writesNeedTheAdministratorFlag() {
  QFETCH(QString, write);
  auto p = staffOrganisation();
  Db& db = p->ctx->db();
  p->loginAs(kYamada);
  const QString before = db.scalar("SELECT LIST(TNNO || TNNAME || USERID || ADMIN_FLG || DEL_FLG) FROM M_TN").toString();
  StaffStore store(*p->ctx);
  try {
    if (write == "insert") store.insert({"新人", kEigyo, "NEW", true}, "x");
    // Tries to set his own flag, so even self-promotion needs the right.
    if (write == "update") store.update(kYamada, inputOf(db, kYamada, true), std::nullopt, RecordEdit(store.asRead(kYamada, "")));
    if (write == "delete") store.remove(kSato);
    QFAIL("the write went through");
  } catch (const StoreRefusal& r) {
    QCOMPARE(r.message(), QString("管理者権限がないため実行できません。"));
  }
  QCOMPARE(db.scalar("SELECT LIST(TNNO || TNNAME || USERID || ADMIN_FLG || DEL_FLG) FROM M_TN").toString(), before);
}

void tst_StaffStore::lastAdministrator_data() {
  // Before the write: the staff numbers whose administrator flag is set (鈴木, 4, the deleted
  // administrator, always has it). The login user is the administrator 1, whatever his row
  // says now. Then the write (update: the flag cleared; delete) and the refusal, empty when
  // the write goes through.
  QTest::addColumn<QList<int>>("admins");
  QTest::addColumn<QString>("write");
  QTest::addColumn<int>("target");
  QTest::addColumn<QString>("refusal");
  const QString update = "管理者がいなくなるため更新できません。", remove = "管理者がいなくなるため削除できません。";
  QTest::newRow("the only one clears his own tick") << QList<int>{1} << "update" << 1 << update;
  QTest::newRow("the only one deletes himself") << QList<int>{1} << "delete" << 1 << remove;
  // Another user took the login user's flag meanwhile: only the deleted 鈴木 would remain.
  QTest::newRow("demoting the other, only a deleted one left") << QList<int>{kSato} << "update" << kSato << update;
  QTest::newRow("deleting the other, only a deleted one left") << QList<int>{kSato} << "delete" << kSato << remove;
  QTest::newRow("two live: one is demoted") << QList<int>{1, kSato} << "update" << kSato << QString();
  QTest::newRow("two live: one is deleted") << QList<int>{1, kSato} << "delete" << kSato << QString();
  QTest::newRow("two live: one clears his own tick") << QList<int>{1, kSato} << "update" << 1 << QString();
  QTest::newRow("a plain user saved without one") << QList<int>{kSato} << "update" << kYamada << QString();
}

// Clears every flag except `kSuzuki`'s, then sets exactly the listed ones, so each row starts from
// a known set of administrators.
void tst_StaffStore::lastAdministrator() {
  QFETCH(QList<int>, admins);
  QFETCH(QString, write);
  QFETCH(int, target);
  QFETCH(QString, refusal);
  auto p = staffOrganisation();
  Db& db = p->ctx->db();
  db.execute("UPDATE M_TN SET ADMIN_FLG = 0 WHERE TNNO <> ?", {kSuzuki});
  for (int tnno : admins) db.execute("UPDATE M_TN SET ADMIN_FLG = 1 WHERE TNNO = ?", {tnno});
  const QString before = adminsAndDeleted(db);
  StaffStore store(*p->ctx);
  QString refused;
  try {
    if (write == "update") store.update(target, inputOf(db, target, false), std::nullopt, RecordEdit(store.asRead(target, "")));
    if (write == "delete") store.remove(target);
  } catch (const StoreRefusal& r) {
    refused = r.message();
  }
  QCOMPARE(refused, refusal);
  if (!refusal.isEmpty()) QCOMPARE(adminsAndDeleted(db), before);
  else
    QCOMPARE(db.scalar("SELECT ADMIN_FLG * 10 + DEL_FLG FROM M_TN WHERE TNNO = ?", {target}).toInt(),
             write == "update" ? 0 : admins.contains(target) ? 11 : 1);
}

void tst_StaffStore::administratorsDemotingEachOther() {
  QFETCH(TestProgram::Mode, mode);
  auto p = staffOrganisation(mode);
  Db& db = p->ctx->db();
  for (int round = 0; round < 6; ++round) {
    // Restores both administrators at the start of each of the 6 rounds, because the previous
    // round left only one.
    db.execute("UPDATE M_TN SET ADMIN_FLG = 1 WHERE TNNO IN (1, ?)", {kSato});
    // Both inputs carry a cleared flag, so each workstation's update demotes the other.
    const StaffInput admin = inputOf(db, 1, false), sato = inputOf(db, kSato, false);
    Workstation a, b;
    std::atomic<int> ready{0};
    auto demote = [&ready](int other, const StaffInput& in) {
      return [&ready, other, in](RunContext& ctx, Workstation& w) {
        StaffStore store(ctx);
        // The row is read before the barrier, so both edits start from the state in which both
        // users are administrators. If both went through, no live administrator would remain.
        const RecordAsRead read = store.asRead(other, QString());
        ++ready;
        while (ready < 2) std::this_thread::yield();
        try {
          store.update(other, in, std::nullopt, RecordEdit(read));
          ++w.done;
        } catch (const StoreRefusal& r) {
          w.refusals << r.message();
        }
      };
    };
    std::thread ta([&] { asWorkstation(p->ctx->ini.database, p->dir(), 1, a, demote(kSato, sato)); });
    std::thread tb([&] { asWorkstation(p->ctx->ini.database, p->dir(), kSato, b, demote(1, admin)); });
    ta.join();
    tb.join();
    QCOMPARE(a.error, QString());
    QCOMPARE(b.error, QString());
    QCOMPARE(a.done + b.done, 1);
    QCOMPARE(a.refusals + b.refusals, QStringList{"管理者がいなくなるため更新できません。"});
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_TN WHERE ADMIN_FLG = 1 AND DEL_FLG = 0").toInt(), 1);
  }
}

void tst_StaffStore::twoWorkstationsAddingOneUserId() {
  QFETCH(TestProgram::Mode, mode);
  auto p = staffOrganisation(mode);
  for (int round = 0; round < 6; ++round) {
    // The ID is written in lower case, for example "dup2" in round 2; the refusal and the stored
    // row use "DUP2", so the store saves it in upper case.
    const QString id = QStringLiteral("dup%1").arg(round);
    Workstation a, b;
    std::atomic<int> ready{0};
    auto add = [&](const QString& name) {
      return [&, name](RunContext& ctx, Workstation& w) {
        StaffStore store(ctx);
        ++ready;
        while (ready < 2) std::this_thread::yield();
        try {
          store.insert({name, kEigyo, id, false}, QString());
          ++w.done;
        } catch (const StoreRefusal& r) {
          w.refusals << r.message();
        }
      };
    };
    // The IDs differ in case only; the names differ, so only the ID can refuse.
    std::thread ta([&] { asWorkstation(p->ctx->ini.database, p->dir(), 1, a, add(QStringLiteral("甲%1").arg(round))); });
    std::thread tb([&] { asWorkstation(p->ctx->ini.database, p->dir(), 1, b, add(QStringLiteral("乙%1").arg(round))); });
    ta.join();
    tb.join();
    QCOMPARE(a.error, QString());
    QCOMPARE(b.error, QString());
    QCOMPARE(a.done + b.done, 1);
    QCOMPARE(a.refusals + b.refusals, QStringList{"ユーザーID【" + id.toUpper() + "】は使用されています。"});
    QCOMPARE(p->ctx->db().scalar("SELECT COUNT(*) FROM M_TN WHERE USERID = ?", {id.toUpper()}).toInt(), 1);
  }
}

// Finds the step by the name of the index it creates. The refusal must be empty on current data,
// and it must list only the IDs that clash once case is ignored.
void tst_StaffStore::upgradeRefusesUserIdsDifferingInCase() {
  auto p = staffOrganisation();
  Db& db = p->ctx->db();
  const auto steps = Schema::upgradeSteps();
  auto it = std::find_if(steps.begin(), steps.end(), [](const Schema::UpgradeStep& s) {
    return s.statements.join(' ').contains("UQ_M_TN_USERID_UPPER");
  });
  QVERIFY(it != steps.end());
  QVERIFY(it->refusal);
  QCOMPARE(it->refusal(db), QString());
  // A database of the time before the index, where an older import wrote an ID in lower case.
  db.exec("DROP INDEX UQ_M_TN_USERID_UPPER");
  // Sets row 9 beside row 1's "ADMIN", so the two IDs are equal when case is ignored.
  staff(db, 9, "小林 七子", kEigyo, "admin", QVariant(QMetaType::fromType<QString>()), 0, 1);
  const QString why = it->refusal(db);
  QVERIFY2(why.contains("1 : ADMIN, 9 : admin"), qPrintable(why));
  QVERIFY2(!why.contains("YAMADA"), qPrintable(why));
}

QTEST_MAIN(tst_StaffStore)
#include "tst_StaffStore.moc"
