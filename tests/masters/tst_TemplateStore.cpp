#include <QTest>

#include "TemplateFixture.h"
#include "masters/HolidayStore.h"
#include "masters/TemplateStore.h"
#include "schedule/EntryStore.h"

using namespace mfix;
using namespace tfix;

// The template and holiday writes without a window: the assignment saved whole or not at all,
// the right, numbers.
class tst_TemplateStore : public QObject {
  Q_OBJECT
 private slots:
  void assignmentSaveIsAllOrNothing_data() { TestProgram::addModeRows(); }
  void assignmentSaveIsAllOrNothing();
  void writesNeedTheAdministratorFlag_data();
  void writesNeedTheAdministratorFlag();
  void numbers();
};

void tst_TemplateStore::assignmentSaveIsAllOrNothing() {
  QFETCH(TestProgram::Mode, mode);
  auto p = organisation(mode);
  Db& db = p->ctx->db();
  addTemplates(db);
  const QString before = assignments(db);
  // A real failure of the database after the old rows were deleted: a trigger that refuses one
  // template.
  db.execute("CREATE EXCEPTION E_REFUSED 'refused'");
  db.execute("CREATE TRIGGER T_FTDV_REFUSE FOR T_FTDV BEFORE INSERT AS BEGIN"
             " IF (NEW.FTNO = 2) THEN EXCEPTION E_REFUSED; END");
  TemplateStore store(*p->ctx);
  const RecordAsRead read = store.assignmentsAsRead();
  QVERIFY_THROWS_EXCEPTION(std::exception,
                           store.saveAssignments({{1, kShodan, kFtShodan}, {1, kDemo, kFtHokoku}, {2, kTenken, 4}}, read));
  QCOMPARE(assignments(db), before);
  db.execute("DROP TRIGGER T_FTDV_REFUSE");
  // Each purpose named takes its template (0: none); the deleted purpose 廃止, not named,
  // keeps its row.
  store.saveAssignments({{1, kShodan, kFtShodan}, {1, kDemo, kFtHokoku}, {1, kDemoUpper, 0}, {2, kTenken, kFtNone}},
                        read);
  QCOMPARE(assignments(db), QString("1:2:1/1:5:2/1:14:2/2:11:4"));
  // Another workstation reads the whole old or the whole new table, never a part.
  QCOMPARE(p->otherConnection()->scalar("SELECT COUNT(*) FROM T_FTDV").toInt(), 4);
}

void tst_TemplateStore::writesNeedTheAdministratorFlag_data() {
  QTest::addColumn<QString>("write");
  for (const char* w : {"template insert", "template update", "template delete", "assignment", "holiday insert",
                        "holiday update", "holiday delete"})
    QTest::newRow(w) << QString(w);
}

void tst_TemplateStore::writesNeedTheAdministratorFlag() {
  QFETCH(QString, write);
  auto p = organisation();
  Db& db = p->ctx->db();
  addTemplates(db);
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20260101', '元日')");
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (2, '山田', 1, 'YAMADA', 0, 0)");
  p->loginAs(2);
  auto snapshot = [&db] {
    return db.scalar("SELECT LIST(FTNO || FTNAME || DEL_FLG) FROM M_FT").toString() + assignments(db) +
           db.scalar("SELECT LIST(HLNO || HLYMD || HLNAME) FROM M_HL").toString();
  };
  const QString before = snapshot();
  TemplateStore templates(*p->ctx);
  HolidayStore holidays(*p->ctx);
  try {
    if (write == "template insert") templates.insert("新様式", "本文");
    if (write == "template update") templates.update(kFtHokoku, TemplateStore::columns("週報", ""), RecordEdit(templates.asRead(kFtHokoku, "")));
    if (write == "template delete") templates.remove(kFtHokoku);
    if (write == "assignment") templates.saveAssignments({{1, kShodan, 0}}, templates.assignmentsAsRead());
    if (write == "holiday insert") holidays.insert("20260102", "休業");
    if (write == "holiday update") holidays.update(1, "20260101", HolidayStore::columns("20260102", "休業"), RecordEdit(holidays.asRead(1, "")));
    if (write == "holiday delete") holidays.remove(1, "20260101");
    QFAIL("the write went through");
  } catch (const StoreRefusal& r) {
    QCOMPARE(r.message(), QString("管理者権限がないため実行できません。"));
  }
  QCOMPARE(snapshot(), before);
}

void tst_TemplateStore::numbers() {
  auto p = organisation();
  Db& db = p->ctx->db();
  addTemplates(db);
  // Templates: never reused, deleted ones counted.
  TemplateStore templates(*p->ctx);
  QCOMPARE(templates.insert("日報", ""), 5);
  templates.remove(5);
  QCOMPARE(templates.insert("週報", ""), 6);
  QVERIFY(db.scalar("SELECT FORMAT FROM M_FT WHERE FTNO = 6").isNull());
  // Holidays are removed for real: the highest number comes back.
  HolidayStore holidays(*p->ctx);
  QCOMPARE(holidays.insert("20260101", "元日"), 1);
  QCOMPARE(holidays.insert("20260102", "休業"), 2);
  holidays.remove(2, "20260102");
  QCOMPARE(holidays.insert("20260103", "休業"), 2);
  QCOMPARE(holidays.years(), QList<int>{2026});
}

QTEST_MAIN(tst_TemplateStore)
#include "tst_TemplateStore.moc"
