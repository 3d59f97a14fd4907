/*
 * Tests the department writes made without a window, each on a fresh organisation from
 * MasterFixture.h. The rights test logs in a staff member without the administrator flag and
 * expects every write, an office insert included, to be refused with one message while M_BM and
 * M_BS stay unchanged. The two concurrency tests run two workstations on threads of their own,
 * each with its own Db connection and run context built by asWorkstation. They check that new
 * numbers are unique and that one name in one office is stored once. The upgrade test finds the
 * schema step adding UQ_M_BM_NAME and runs its refusal check.
 */
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

#include "MasterFixture.h"
#include "db/Schema.h"
#include "masters/DepartmentStore.h"
#include "masters/MasterWrite.h"
#include "masters/OfficeStore.h"
#include "schedule/EntryStore.h"

using namespace mfix;

// The department writes without a window: the right, the unique name within an office, new
// numbers under two workstations at once.
class tst_DepartmentStore : public QObject {
  Q_OBJECT
 private slots:
  void writesNeedTheAdministratorFlag_data();
  void writesNeedTheAdministratorFlag();
  void numbersAreNeverReused();
  void upgradeRefusesDuplicateNames();
  void twoWorkstationsAdding_data() { TestProgram::addModeRows(); }
  void twoWorkstationsAdding();
  void twoWorkstationsAddingOneName_data() { TestProgram::addModeRows(); }
  void twoWorkstationsAddingOneName();
};

void tst_DepartmentStore::writesNeedTheAdministratorFlag_data() {
  QTest::addColumn<QString>("write");
  QTest::newRow("insert") << "insert";
  QTest::newRow("update") << "update";
  QTest::newRow("delete") << "delete";
  QTest::newRow("office insert") << "office";
}

void tst_DepartmentStore::writesNeedTheAdministratorFlag() {
  QFETCH(QString, write);
  auto p = organisation();
  Db& db = p->ctx->db();
  // Staff member 2 gets ADMIN_FLG 0, so loginAs(2) yields a login without the right; the QVERIFY
  // confirms this before any write.
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (2, '山田', 1, 'YAMADA', 0, 0)");
  p->loginAs(2);
  QVERIFY(!p->ctx->login.admin);
  const QString before = db.scalar("SELECT LIST(BMNO || BSNO || BMNAME || DEL_FLG) FROM M_BM").toString();
  DepartmentStore store(*p->ctx);
  try {
    if (write == "insert") store.insert(kHonsha, "新部");
    if (write == "update") store.update(kSomu, DepartmentStore::columns(kHonsha, "新部"), RecordEdit(store.asRead(kSomu, "総務部")));
    if (write == "delete") store.remove(kSomu);
    if (write == "office") OfficeStore(*p->ctx).insert("福岡", 4);
    // Reached only if no StoreRefusal was thrown; any other exception is not caught here and fails
    // the test.
    QFAIL("the write went through");
  } catch (const StoreRefusal& r) {
    QCOMPARE(r.message(), QString("管理者権限がないため実行できません。"));
  }
  QCOMPARE(db.scalar("SELECT LIST(BMNO || BSNO || BMNAME || DEL_FLG) FROM M_BM").toString(), before);
  // Three offices: 本社 from the template database plus 大阪 and 旧札幌, so the refused office insert
  // added none.
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_BS").toInt(), 3);
}

void tst_DepartmentStore::numbersAreNeverReused() {
  auto p = organisation();
  DepartmentStore store(*p->ctx);
  const int first = store.insert(kHonsha, "開発部");
  // The fixture holds departments 1 to 6, so the first new one is 7; after removing it the next is
  // 8, not 7 again, and with offices 1 to 3 present the new office is 4.
  QCOMPARE(first, 7);
  store.remove(first);
  QCOMPARE(store.insert(kHonsha, "開発二部"), 8);
  OfficeStore offices(*p->ctx);
  QCOMPARE(offices.insert("福岡", 10), 4);
}

void tst_DepartmentStore::upgradeRefusesDuplicateNames() {
  auto p = organisation();
  Db& db = p->ctx->db();
  const auto steps = Schema::upgradeSteps();
  auto it = std::find_if(steps.begin(), steps.end(),
                         [](const Schema::UpgradeStep& s) { return s.statements.join(' ').contains("UQ_M_BM_NAME"); });
  QVERIFY(it != steps.end());
  QVERIFY(it->refusal);
  // On the fixture database no office holds a name twice, so the check returns an empty string,
  // meaning no refusal.
  QCOMPARE(it->refusal(db), QString());
  // A database of the time before the key, holding a name twice in one office.
  db.exec("DROP INDEX UQ_M_BM_NAME");
  department(db, 7, kHonsha, "総務部");
  department(db, 8, kOsaka, "総務部");  // another office: no clash
  const QString why = it->refusal(db);
  QVERIFY2(why.contains("1 : 総務部"), qPrintable(why));
  QVERIFY2(!why.contains("2 : 総務部"), qPrintable(why));
}

namespace {

// One workstation: its own connection and run context on a thread of its own.
struct Workstation {
  // Numbers the inserts returned, messages of refused inserts, and the text of any other
  // exception.
  QList<int> added;
  QStringList refusals;
  QString error;
};

// Logs in by setting the login fields directly on a new context sharing the program's database
// config; a std::exception is stored in w.error, since one escaping a std::thread would call
// std::terminate.
template <typename F>
void asWorkstation(const DbConfig& cfg, const QString& dir, Workstation& w, F work) {
  RecordingRunControl run;
  ScriptedPresenter presenter(&run);
  presenter.allowAny();
  FixedClock clock;
  ScriptedDialogRunner dialogs;
  RunContext ctx(dir, presenter, run, clock, dialogs);
  try {
    ctx.connection = std::make_unique<Db>(cfg);
    ctx.connection->open();
    ctx.login.tnno = kAdmin;
    ctx.login.admin = true;
    work(ctx, w);
  } catch (const std::exception& e) {
    w.error = QString::fromUtf8(e.what());
  }
}

}  // namespace

void tst_DepartmentStore::twoWorkstationsAdding() {
  QFETCH(TestProgram::Mode, mode);
  auto p = organisation(mode);
  // Names A0 to A39 and B0 to B39 never clash, so the only refusal allowed is the busy warning.
  constexpr int kEach = 40;
  Workstation a, b;
  auto work = [](const QString& prefix) {
    return [prefix](RunContext& ctx, Workstation& w) {
      DepartmentStore store(ctx);
      for (int i = 0; i < kEach; ++i) {
        try {
          w.added << store.insert(kHonsha, QStringLiteral("%1%2").arg(prefix).arg(i));
        } catch (const StoreRefusal& r) {
          w.refusals << r.message();
        }
      }
    };
  };
  std::thread ta([&] { asWorkstation(p->ctx->ini.database, p->dir(), a, work("A")); });
  std::thread tb([&] { asWorkstation(p->ctx->ini.database, p->dir(), b, work("B")); });
  ta.join();
  tb.join();
  QCOMPARE(a.error, QString());
  QCOMPARE(b.error, QString());
  // A clash that came back on the second try is a warning to try again, never a failure.
  for (const QString& r : a.refusals + b.refusals) QCOMPARE(r, QString::fromUtf8(kMasterBusyText));
  const QList<int> all = a.added + b.added;
  // A set the same size as the list means no number was handed out twice; the next check counts
  // every insert as either added or refused.
  QCOMPARE(QSet<int>(all.begin(), all.end()).size(), all.size());
  QCOMPARE(all.size() + a.refusals.size() + b.refusals.size(), 2 * kEach);
  Db& db = p->ctx->db();
  // Rows above 6 are exactly the new ones, since the fixture uses BMNO 1 to 6.
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_BM WHERE BMNO > 6").toInt(), all.size());
  for (int bmno : a.added)
    QVERIFY(db.scalar("SELECT BMNAME FROM M_BM WHERE BMNO = ?", {bmno}).toString().startsWith('A'));
}

void tst_DepartmentStore::twoWorkstationsAddingOneName() {
  QFETCH(TestProgram::Mode, mode);
  auto p = organisation(mode);
  for (int round = 0; round < 8; ++round) {
    const QString name = QStringLiteral("同時部%1").arg(round);
    Workstation a, b;
    // Each thread counts itself in and spins until both have arrived, so the two inserts of one
    // name start as close together as possible.
    std::atomic<int> ready{0};
    auto work = [&](RunContext& ctx, Workstation& w) {
      DepartmentStore store(ctx);
      ++ready;
      while (ready < 2) std::this_thread::yield();
      try {
        w.added << store.insert(kHonsha, name);
      } catch (const StoreRefusal& r) {
        w.refusals << r.message();
      }
    };
    std::thread ta([&] { asWorkstation(p->ctx->ini.database, p->dir(), a, work); });
    std::thread tb([&] { asWorkstation(p->ctx->ini.database, p->dir(), b, work); });
    ta.join();
    tb.join();
    QCOMPARE(a.error, QString());
    QCOMPARE(b.error, QString());
    // Exactly one insert wins and the other gets the duplicate-name refusal, in each of eight
    // rounds with a fresh name.
    QCOMPARE(a.added.size() + b.added.size(), 1);
    QCOMPARE(a.refusals + b.refusals, QStringList{"同一部門名があるため追加できません。"});
    QCOMPARE(p->ctx->db().scalar("SELECT COUNT(*) FROM M_BM WHERE BMNAME = ?", {name}).toInt(), 1);
  }
}

QTEST_MAIN(tst_DepartmentStore)
#include "tst_DepartmentStore.moc"
