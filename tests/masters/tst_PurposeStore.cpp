#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

#include "ClassificationFixture.h"
#include "core/Lookups.h"
#include "db/Schema.h"
#include "masters/CategoryStore.h"
#include "masters/MasterWrite.h"
#include "masters/PurposeStore.h"
#include "schedule/EntryStore.h"

using namespace cfix;

// The purpose and category writes without a window: the three rows of a purpose made, moved
// and flagged together, what refers to a purpose moving with it, the database's own keys on
// names and marks, and two workstations at once.
class tst_PurposeStore : public QObject {
  Q_OBJECT
 private slots:
  void addingGivesThreeRowsAboveEveryNumber();
  void writesNeedTheAdministratorFlag_data();
  void writesNeedTheAdministratorFlag();
  void movingTakesTheReferencesAlong();
  void aFailureLeavesEverythingAsItWas_data();
  void aFailureLeavesEverythingAsItWas();
  void upgradeRefusesDuplicates();
  void twoWorkstationsAddingOnePurpose_data() { TestProgram::addModeRows(); }
  void twoWorkstationsAddingOnePurpose();
};

void tst_PurposeStore::addingGivesThreeRowsAboveEveryNumber() {
  auto p = classification();
  Db& db = p->ctx->db();
  PurposeStore store(*p->ctx);
  QCOMPARE(store.insert(kShanai, " 研修 ", " 研"), 13);
  QCOMPARE(purposeRows(db).mid(12),
           (QStringList{"2|13|研修|研|1|0", "2|14|研修|研|2|0", "2|15|研修|×|3|0"}));
  store.remove({13, 14, 15}, kShanai);
  QCOMPARE(purposeRows(db).mid(12),
           (QStringList{"2|13|研修|研|1|1", "2|14|研修|研|2|1", "2|15|研修|×|3|1"}));
  // A deleted purpose keeps its numbers, its name and its mark.
  QCOMPARE(store.insert(kHomon, "見積", "見"), 16);
  QVERIFY_THROWS_EXCEPTION(StoreRefusal, store.insert(kHomon, "研修", "新"));
  QVERIFY_THROWS_EXCEPTION(StoreRefusal, store.insert(kHomon, "新規", "研"));
  // An update keeps leading blanks and revives.
  store.update({13, 14, 15}, kShanai, PurposeStore::columns(kShanai, " 研修会", "研 "), RecordEdit(store.asRead(kShanai, {13, 14, 15}, "研修")));
  QCOMPARE(purposeRows(db).mid(12, 3),
           (QStringList{"2|13| 研修会|研|1|0", "2|14| 研修会|研|2|0", "2|15| 研修会|×|3|0"}));
  QCOMPARE(store.rowNumbers(kShanai, 14), (QList<int>{13, 14, 15}));
}

void tst_PurposeStore::writesNeedTheAdministratorFlag_data() {
  QTest::addColumn<QString>("write");
  QTest::newRow("purpose insert") << "insert";
  QTest::newRow("purpose update") << "update";
  QTest::newRow("purpose delete") << "delete";
  QTest::newRow("category insert") << "ctinsert";
  QTest::newRow("category update") << "ctupdate";
  QTest::newRow("category delete") << "ctdelete";
}

void tst_PurposeStore::writesNeedTheAdministratorFlag() {
  QFETCH(QString, write);
  auto p = classification();
  Db& db = p->ctx->db();
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (2, '山田', 1, 'YAMADA', 0, 0)");
  p->loginAs(2);
  const QStringList before = purposeRows(db);
  const QString categories = db.scalar("SELECT LIST(CTNO || CTNAME || KBN1 || DEL_FLG) FROM M_CT").toString();
  try {
    PurposeStore purposes(*p->ctx);
    CategoryStore cats(*p->ctx);
    if (write == "insert") purposes.insert(kHomon, "見積", "見");
    if (write == "update") purposes.update({1, 2, 3}, kHomon, PurposeStore::columns(kShanai, "商談", "商"), RecordEdit(purposes.asRead(kHomon, {1, 2, 3}, "商談")));
    if (write == "delete") purposes.remove({1, 2, 3}, kHomon);
    if (write == "ctinsert") cats.insert("移動", 3, 1);
    if (write == "ctupdate") cats.update(kHomon, CategoryStore::columns("外出", 1, 1), RecordEdit(cats.asRead(kHomon, "訪問")));
    if (write == "ctdelete") cats.remove(kHomon);
    QFAIL("the write went through");
  } catch (const StoreRefusal& r) {
    QCOMPARE(r.message(), QString("管理者権限がないため実行できません。"));
  }
  QCOMPARE(purposeRows(db), before);
  QCOMPARE(db.scalar("SELECT LIST(CTNO || CTNAME || KBN1 || DEL_FLG) FROM M_CT").toString(), categories);
  QCOMPARE(shodanReferences(db), QString("1,1,1|1|1"));
}

void tst_PurposeStore::movingTakesTheReferencesAlong() {
  auto p = classification();
  Db& db = p->ctx->db();
  PurposeStore mover(*p->ctx);
  mover.update({1, 2, 3}, kHomon, PurposeStore::columns(kShanai, "商談", "商"), RecordEdit(mover.asRead(kHomon, {1, 2, 3}, "商談")));
  QCOMPARE(purposeRows(db).mid(0, 3), (QStringList{"2|1|商談|商|1|0", "2|2|商談|商|2|0", "2|3|商談|×|3|0"}));
  QCOMPARE(shodanReferences(db), QString("2,2,2|2|2"));
  // Nothing else moved: 会議's entry, template-less and pattern rows stay.
  QCOMPARE(db.scalar("SELECT DVCTNO FROM T_DR WHERE DVNO = 5").toInt(), kShanai);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_TNDVCR WHERE CTNO = 2").toInt(), 2);
  // The status lookup of the entry editor and the day lists finds the rows in their new place.
  QCOMPARE(PNX_GetSTATUS(*p->ctx, kShanai, 2, 1), 1);
  QCOMPARE(PNX_GetSTATUS(*p->ctx, kShanai, 1, 3), 3);
  QCOMPARE(PNX_GetSTATUS(*p->ctx, kHomon, 2, 1), 0);
  // The day's entries read their purpose's status through (DVCTNO, DVNO).
  QList<int> statuses;
  for (const EntryRecord& e : EntryStore(*p->ctx).readDay(1, kEntryDay)) statuses << e.status;
  QCOMPARE(statuses, (QList<int>{3, 1, 2, 2}));
}

void tst_PurposeStore::aFailureLeavesEverythingAsItWas_data() {
  QTest::addColumn<QString>("write");
  QTest::newRow("insert") << "insert";
  QTest::newRow("update") << "update";
  QTest::newRow("move") << "move";
  QTest::newRow("delete") << "delete";
}

void tst_PurposeStore::aFailureLeavesEverythingAsItWas() {
  QFETCH(QString, write);
  auto p = classification();
  Db& db = p->ctx->db();
  // The database refuses the cancelled row's write, after the first two and (for a move)
  // after the references have been written.
  db.exec("CREATE EXCEPTION E_INJECTED 'injected failure'");
  db.exec("CREATE TRIGGER T_M_DV_FAIL FOR M_DV BEFORE INSERT OR UPDATE AS BEGIN "
          "IF (NEW.STATUS = 3) THEN EXCEPTION E_INJECTED; END");
  const QStringList before = purposeRows(db);
  PurposeStore store(*p->ctx);
  try {
    if (write == "insert") store.insert(kHomon, "見積", "見");
    if (write == "update") store.update({1, 2, 3}, kHomon, PurposeStore::columns(kHomon, "商談会", "談"), RecordEdit(store.asRead(kHomon, {1, 2, 3}, "商談")));
    if (write == "move") store.update({1, 2, 3}, kHomon, PurposeStore::columns(kShanai, "商談", "商"), RecordEdit(store.asRead(kHomon, {1, 2, 3}, "商談")));
    if (write == "delete") store.remove({1, 2, 3}, kHomon);
    QFAIL("the write went through");
  } catch (const StoreRefusal&) {
    QFAIL("refused instead of failing");
  } catch (const std::exception& e) {
    QVERIFY2(QString::fromUtf8(e.what()).contains("injected failure"), e.what());
  }
  QVERIFY(!db.inTransaction());
  QCOMPARE(purposeRows(db), before);
  QCOMPARE(shodanReferences(db), QString("1,1,1|1|1"));
}

void tst_PurposeStore::upgradeRefusesDuplicates() {
  auto p = classification();
  Db& db = p->ctx->db();
  const auto steps = Schema::upgradeSteps();
  auto it = std::find_if(steps.begin(), steps.end(),
                         [](const Schema::UpgradeStep& s) { return s.statements.join(' ').contains("UQ_M_DV_NAME"); });
  QVERIFY(it != steps.end());
  QVERIFY(it->refusal);
  QCOMPARE(it->refusal(db), QString());
  // A database of the time before the keys: a second 会議 elsewhere, and 商 twice.
  db.exec("DROP INDEX UQ_M_DV_NAME");
  db.exec("DROP INDEX UQ_M_DV_MARK");
  purpose(db, kHomon, 20, "会議", "議");
  purpose(db, kShanai, 23, "打合せ", "商");
  const QString why = it->refusal(db);
  QVERIFY2(why.contains("1 : 会議, 2 : 会議"), qPrintable(why));
  QVERIFY2(why.contains("商 : 商談, 商 : 打合せ"), qPrintable(why));
  QVERIFY2(!why.contains("×"), qPrintable(why));  // the cancelled rows all share their mark
  // With the data mended the keys go on, and refuse what the editor would.
  db.execute("DELETE FROM M_DV WHERE DVNO >= 20");
  QCOMPARE(it->refusal(db), QString());
  for (const QString& sql : it->statements)
    if (sql.contains("M_DV")) db.exec(sql);
  QVERIFY_THROWS_EXCEPTION(DbError, purpose(db, kHomon, 30, "会議", "新"));
  QVERIFY_THROWS_EXCEPTION(DbError, purpose(db, kHomon, 30, "新規", "会"));
  purpose(db, kHomon, 30, "新規", "新");  // a third cancelled row marked ×
}

namespace {

// One workstation: its own connection and run context on a thread of its own.
struct Workstation {
  QList<int> added;
  QStringList refusals;
  QString error;
};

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
    ctx.login.tnno = mfix::kAdmin;
    ctx.login.admin = true;
    work(ctx, w);
  } catch (const std::exception& e) {
    w.error = QString::fromUtf8(e.what());
  }
}

}  // namespace

void tst_PurposeStore::twoWorkstationsAddingOnePurpose() {
  QFETCH(TestProgram::Mode, mode);
  auto p = classification(mode);
  for (int round = 0; round < 6; ++round) {
    // Names alike, marks apart: the name's key decides; and the reverse.
    const bool sameName = round % 2 == 0;
    Workstation a, b;
    std::atomic<int> ready{0};
    auto work = [&](const QString& side) {
      return [&, side](RunContext& ctx, Workstation& w) {
        PurposeStore store(ctx);
        ++ready;
        while (ready < 2) std::this_thread::yield();
        try {
          w.added << store.insert(kHomon, sameName ? QStringLiteral("同時%1").arg(round) : QStringLiteral("同時%1%2").arg(round).arg(side),
                                  sameName ? side + QString::number(round) : QStringLiteral("同%1").arg(round));
        } catch (const StoreRefusal& r) {
          w.refusals << r.message();
        }
      };
    };
    std::thread ta([&] { asWorkstation(p->ctx->ini.database, p->dir(), a, work("A")); });
    std::thread tb([&] { asWorkstation(p->ctx->ini.database, p->dir(), b, work("B")); });
    ta.join();
    tb.join();
    QCOMPARE(a.error, QString());
    QCOMPARE(b.error, QString());
    QCOMPARE(a.added.size() + b.added.size(), 1);
    QCOMPARE(a.refusals + b.refusals,
             QStringList{sameName ? QString("同一分類名があるため追加できません。")
                                  : QStringLiteral("分類記号【同%1】は使用中の為、登録できません。").arg(round)});
  }
  // Each saved purpose is three whole rows.
  Db& db = p->ctx->db();
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_DV WHERE DVNO > 12").toInt(), 18);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM (SELECT DVNAME FROM M_DV WHERE DVNO > 12 GROUP BY DVNAME "
                     "HAVING COUNT(*) = 3 AND MIN(STATUS) = 1 AND MAX(STATUS) = 3 AND MAX(DVNO) - MIN(DVNO) = 2)")
               .toInt(),
           6);
}

QTEST_MAIN(tst_PurposeStore)
#include "tst_PurposeStore.moc"
