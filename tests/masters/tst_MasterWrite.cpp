/*
 * Two administrators, A on the program's own context and B through OtherRun, write master records
 * to one database, and the test checks that A's stale or unlocked writes are refused with nothing
 * written. masterCases gives each record kind a set of closures over its store. read takes the
 * record as A's editor holds it, save passes that RecordAsRead back through RecordEdit, and change
 * and remove are B's own writes, each of which reads afresh. writeAfterTheMenuLockWasForced has A
 * take the management-menu lock and B force it free. It then expects StoreRefusal, unchanged
 * tables and B's lock row in T_HAITA. staleSaveIsRefused has B change or delete the record after A
 * read it. It then expects RecordChangedRefusal, an unchanged table and a successful save after a
 * fresh read.
 */
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>

#include "MasterFixture.h"
#include "core/Exclusive.h"
#include "masters/CategoryStore.h"
#include "masters/DepartmentStore.h"
#include "masters/HolidayStore.h"
#include "masters/OfficeStore.h"
#include "masters/PurposeStore.h"
#include "masters/StaffStore.h"
#include "masters/TemplateStore.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/EntryStore.h"

using namespace mfix;

namespace {

// Inserted in both tests as an administrator with user ID SATO, which is the name the forced-lock
// refusal is expected to show.
constexpr int kSato = 7;  // a second administrator

// Everything the master writes below could change, as one text.
QString masterTables(Db& db) {
  // Each query folds one table into a single text ordered by its key. Only holidays, departments,
  // offices and categories are covered, which are the tables the forced-lock writes touch.
  QStringList parts;
  for (const char* sql : {"SELECT LIST(HLNO || ':' || HLYMD || ':' || HLNAME, ',') FROM (SELECT * FROM M_HL ORDER BY HLNO)",
                          "SELECT LIST(BMNO || ':' || BSNO || ':' || BMNAME || ':' || DEL_FLG, ',') FROM "
                          "(SELECT * FROM M_BM ORDER BY BMNO)",
                          "SELECT LIST(BSNO || ':' || BSNAME || ':' || DEL_FLG, ',') FROM (SELECT * FROM M_BS ORDER BY BSNO)",
                          "SELECT LIST(CTNO || ':' || CTNAME || ':' || DEL_FLG, ',') FROM (SELECT * FROM M_CT ORDER BY CTNO)"})
    parts << db.scalar(sql).toString();
  return parts.join(u'\n');
}

}  // namespace

// One master record as an editor reads and saves it, and what another administrator does to it.
struct MasterCase {
  // staleSaveIsRefused dumps only this table, so the case's writes must land in it.
  const char* table;
  std::function<RecordAsRead(RunContext&)> read;
  std::function<void(RunContext&, const RecordAsRead&)> save;    // this editor's own change
  std::function<void(RunContext&)> change;                        // another's save of the record
  std::function<void(RunContext&)> remove;                        // another's delete
};

const QMap<QString, MasterCase>& masterCases() {
  // Every change closure reads the record afresh before saving. Except for the holiday, it keeps
  // the name A read and alters another column: the department moves to kOsaka, and the staff
  // member moves to kEigyo. The expected refusal therefore cannot rest on the name alone.
  static const QMap<QString, MasterCase> cases{
      {"department",
       {"M_BM", [](RunContext& c) { return DepartmentStore(c).asRead(kSomu, "総務部"); },
        [](RunContext& c, const RecordAsRead& r) { DepartmentStore(c).update(kSomu, DepartmentStore::columns(kHonsha, "総務課"), RecordEdit(r)); },
        [](RunContext& c) { DepartmentStore s(c); s.update(kSomu, DepartmentStore::columns(kOsaka, "総務部"), RecordEdit(s.asRead(kSomu, "総務部"))); },
        [](RunContext& c) { DepartmentStore(c).remove(kSomu); }}},
      {"office",
       {"M_BS", [](RunContext& c) { return OfficeStore(c).asRead(kOsaka, "大阪"); },
        [](RunContext& c, const RecordAsRead& r) { OfficeStore(c).update(kOsaka, OfficeStore::columns("大阪支社", 1), RecordEdit(r)); },
        [](RunContext& c) { OfficeStore s(c); s.update(kOsaka, OfficeStore::columns("大阪", 4), RecordEdit(s.asRead(kOsaka, "大阪"))); },
        [](RunContext& c) { OfficeStore(c).remove(kOsaka); }}},
      {"staff",
       {"M_TN", [](RunContext& c) { return StaffStore(c).asRead(91, "鈴木"); },
        [](RunContext& c, const RecordAsRead& r) { StaffStore(c).update(91, {"鈴木一郎", kSomu, "SUZUKI", false}, {}, RecordEdit(r)); },
        [](RunContext& c) { StaffStore s(c); s.update(91, {"鈴木", kEigyo, "SUZUKI", false}, {}, RecordEdit(s.asRead(91, "鈴木"))); },
        [](RunContext& c) { StaffStore(c).remove(91); }}},
      {"holiday",
       {"M_HL", [](RunContext& c) { return HolidayStore(c).asRead(91, "成人の日"); },
        [](RunContext& c, const RecordAsRead& r) { HolidayStore(c).update(91, "20270111", HolidayStore::columns("20270111", "成人式"), RecordEdit(r)); },
        [](RunContext& c) {
          HolidayStore s(c);
          // A holiday is addressed by its number and date together, so update and remove both pass
          // 91 and "20270111".
          s.update(91, "20270111", HolidayStore::columns("20270111", "成人の日（祝）"), RecordEdit(s.asRead(91, "成人の日")));
        },
        [](RunContext& c) { HolidayStore(c).remove(91, "20270111"); }}},
      {"category",
       {"M_CT", [](RunContext& c) { return CategoryStore(c).asRead(91, "外回り"); },
        [](RunContext& c, const RecordAsRead& r) { CategoryStore(c).update(91, CategoryStore::columns("外回り中", 1, 1), RecordEdit(r)); },
        [](RunContext& c) { CategoryStore s(c); s.update(91, CategoryStore::columns("外回り", 2, 1), RecordEdit(s.asRead(91, "外回り"))); },
        [](RunContext& c) { CategoryStore(c).remove(91); }}},
      {"purpose",
       {"M_DV", [](RunContext& c) { return PurposeStore(c).asRead(91, {901, 902, 903}, "巡回点検"); },
        [](RunContext& c, const RecordAsRead& r) { PurposeStore(c).update({901, 902, 903}, 91, PurposeStore::columns(91, "巡回", "巡"), RecordEdit(r)); },
        [](RunContext& c) {
          PurposeStore s(c);
          // The purpose record spans the three M_DV rows 901 to 903 under category 91 and is read
          // and written as one.
          s.update({901, 902, 903}, 91, PurposeStore::columns(91, "巡回点検", "点"), RecordEdit(s.asRead(91, {901, 902, 903}, "巡回点検")));
        },
        [](RunContext& c) { PurposeStore(c).remove({901, 902, 903}, 91); }}},
      {"template",
       {"M_FT", [](RunContext& c) { return TemplateStore(c).asRead(91, "巡回報告"); },
        [](RunContext& c, const RecordAsRead& r) { TemplateStore(c).update(91, TemplateStore::columns("巡回報告書", "本文"), RecordEdit(r)); },
        [](RunContext& c) { TemplateStore s(c); s.update(91, TemplateStore::columns("巡回報告", "別の本文"), RecordEdit(s.asRead(91, "巡回報告"))); },
        [](RunContext& c) { TemplateStore(c).remove(91); }}},
      {"assignment",
       {"T_FTDV", [](RunContext& c) { return TemplateStore(c).assignmentsAsRead(); },
        [](RunContext& c, const RecordAsRead& r) { TemplateStore(c).saveAssignments({{91, 902, 91}, {91, 901, 91}}, r); },
        [](RunContext& c) { TemplateStore s(c); s.saveAssignments({{91, 902, 0}}, s.assignmentsAsRead()); }, nullptr}},
  };
  return cases;
}

// Two administrators on one database: A works in the management menu, B forces A's lock of
// it free. Every master write of A is refused from then on, and writes nothing.
class tst_MasterWrite : public QObject {
  Q_OBJECT
 private slots:
  void writeAfterTheMenuLockWasForced_data();
  void writeAfterTheMenuLockWasForced();
  void staleSaveIsRefused_data();
  void staleSaveIsRefused();
};

void tst_MasterWrite::writeAfterTheMenuLockWasForced_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("write");
  QTest::addColumn<bool>("forced");
  QTest::addColumn<int>("forcer");  // who forces it: SATO, or ADMIN logged in elsewhere
  for (const auto& [name, mode] : TestProgram::modes()) {
    // Prefixes the mode's name to each row title. newRow returns a reference, which the lambda
    // hands back as a pointer, so each call is dereferenced before streaming.
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("holiday update, lock still held") << mode << "holiday update" << false << kSato;
    *row("holiday update") << mode << "holiday update" << true << kSato;
    *row("holiday add") << mode << "holiday add" << true << kSato;
    *row("holiday delete") << mode << "holiday delete" << true << kSato;
    *row("department add") << mode << "department add" << true << kSato;
    *row("office update") << mode << "office update" << true << kSato;
    *row("category delete") << mode << "category delete" << true << kSato;
    *row("office update, the same user elsewhere") << mode << "office update" << true << 1;
    *row("holiday add, the same user elsewhere") << mode << "holiday add" << true << 1;
  }
}

void tst_MasterWrite::writeAfterTheMenuLockWasForced() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, write);
  QFETCH(bool, forced);
  QFETCH(int, forcer);
  auto p = organisation(mode);
  Db& db = p->ctx->db();
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (?, '佐藤', 1, 'SATO', 1, 0)",
             {kSato});
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20270101', '元日')");
  // B exists before A locks, so B's attempt below meets A's lock.
  OtherRun b(*p, forcer);

  // A opens the management menu and a holiday's editor.
  QVERIFY(PNX_Exclusive(*p->ctx, kWholeScreen, DispNo::ManageMenu));
  // Both reads are taken before B acts, so they are the stale versions A will save against.
  const RecordAsRead holidayRead = HolidayStore(*p->ctx).asRead(1, "元日");
  const RecordAsRead officeRead = OfficeStore(*p->ctx).asRead(kOsaka, "大阪支店");
  if (forced) {
    // B meets A's lock, forces it free and saves the same holiday.
    b.presenter.expect("ログインユーザ【ADMIN】は他画面を排他しています。").expect("強制的に排他解除しますか？", MsgAnswer::Yes);
    QVERIFY(PNX_Exclusive(b.ctx, kWholeScreen, DispNo::ManageMenu));
    HolidayStore(b.ctx).update(1, "20270101", HolidayStore::columns("20270101", "BBB"), RecordEdit(HolidayStore(b.ctx).asRead(1, "元日")));
  }
  // Taken through B's connection after B's save, so it already holds the name BBB, and any write
  // by A would show as a difference.
  const QString before = masterTables(*b.ctx.connection);

  // A, whose editor still shows the old name, saves.
  QString refusal;
  // Only the branch matching write runs. The first refusal thrown ends the block.
  try {
    if (write == "holiday update") HolidayStore(*p->ctx).update(1, "20270101", HolidayStore::columns("20270101", "AAA"), RecordEdit(holidayRead));
    if (write == "holiday add") HolidayStore(*p->ctx).insert("20270505", "こどもの日");
    if (write == "holiday delete") HolidayStore(*p->ctx).remove(1, "20270101");
    if (write == "department add") DepartmentStore(*p->ctx).insert(kHonsha, "新部");
    if (write == "office update") OfficeStore(*p->ctx).update(kOsaka, OfficeStore::columns("大阪支店", 1), RecordEdit(officeRead));
    if (write == "category delete") CategoryStore(*p->ctx).remove(1);
  } catch (const StoreRefusal& r) {
    refusal = r.message();
  }
  // The only unforced row is the holiday update, so A still holds the lock and its name AAA must
  // be stored.
  if (!forced) {
    QCOMPARE(refusal, QString());
    QCOMPARE(HolidayStore(*p->ctx).read(1, "20270101")->hlname, QString("AAA"));
    return;
  }
  // B holds the menu's lock now: the refusal says so.
  QCOMPARE(refusal, forcer == kSato ? QString("他のユーザが当画面を編集中です。\r\n管理メニューの排他は強制解除され、"
                                              "ログインユーザ【SATO】に移りました。")
                                    : QString("管理メニューの排他は強制解除され、別の場所でログインしている"
                                              "ログインユーザ【ADMIN】に移りました。"));
  QCOMPARE(masterTables(*b.ctx.connection), before);
  QCOMPARE(HolidayStore(b.ctx).read(1, "20270101")->hlname, QString("BBB"));
  // One row is expected, for example "7,-1,200" when SATO forced the lock. A second lock row would
  // lengthen the LIST text and fail the comparison.
  const QString held = QString("%1,-1,200").arg(forcer);
  const auto locks = [&] {
    return b.ctx.connection->scalar("SELECT LIST(EXTNNO || ',' || WRTNNO || ',' || DISPNO) FROM T_HAITA").toString();
  };
  QCOMPARE(locks(), held);
  // The refusal must leave no transaction open on A's connection.
  QVERIFY(!db.inTransaction());

  // A leaves the menu: B keeps the lock and goes on saving.
  PNX_ExclusiveCancel(*p->ctx, DispNo::ManageMenu);
  QCOMPARE(locks(), held);
  HolidayStore(b.ctx).insert("20270505", "こどもの日");
  QVERIFY(b.presenter.unexpected.isEmpty());
}

void tst_MasterWrite::staleSaveIsRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("record");
  QTest::addColumn<QString>("change");  // what the other administrator does: "changed", "deleted", "none"
  QTest::addColumn<QString>("refusal");
  // %1 is who made the change and %2 is the record word. A changed department expects
  // "部門「総務部」は、画面を開いた後に他のユーザまたはCSVの取込で更新されました。…".
  const QString changed = "は、画面を開いた後に%1で更新されました。\r\n保存を中止し、%2情報を読み込み直します。"
                          "内容を確認してから、もう一度更新してください。";
  const QString deleted = "は、画面を開いた後に%1で削除されました。\r\n保存を中止し、画面を閉じます。";
  const QString csv = "他のユーザまたはCSVの取込";
  // Templates and assignments name only another user, while the other records also name a CSV
  // import.
  const struct {
    const char* record;
    const char* name;
    const char* word;
    QString by;
  } records[] = {{"department", "部門「総務部」", "部門", csv},      {"office", "事業所「大阪」", "事業所", csv},
                 {"staff", "担当者「鈴木」", "担当者", csv},         {"holiday", "休日「成人の日」", "休日", csv},
                 {"category", "分類カテゴリ「外回り」", "分類カテゴリ", csv}, {"purpose", "分類「巡回点検」", "分類", csv},
                 {"template", "様式「巡回報告」", "様式", "他のユーザ"},   {"assignment", "この分類様式", "分類様式", "他のユーザ"}};
  for (const auto& [name, mode] : TestProgram::modes())
    for (const auto& r : records) {
      const QString head = QString::fromUtf8(r.name);
      QTest::newRow((name + ": " + r.record + " changed").constData())
          << mode << r.record << "changed" << head + changed.arg(r.by, QString::fromUtf8(r.word));
      if (QByteArray(r.record) != "assignment")
        QTest::newRow((name + ": " + r.record + " deleted").constData())
            << mode << r.record << "deleted" << head + deleted.arg(r.by);
      // The "none" rows expect an empty refusal, so the save must go through.
      if (QByteArray(r.record) == "department" || QByteArray(r.record) == "assignment")
        QTest::newRow((name + ": " + r.record + " untouched").constData()) << mode << r.record << "none" << "";
    }
}

// Two administrators have the same master record open; B saves or deletes it first. A's save
// of its own change must neither undo B's nor bring back what B deleted: refused, naming the
// record, nothing written. Read again, A's change goes in.
void tst_MasterWrite::staleSaveIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, record);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  auto p = organisation(mode);
  Db& db = p->ctx->db();
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (91, '鈴木', ?, 'SUZUKI', 0, 0)",
             {kSomu});
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (?, '佐藤', 1, 'SATO', 1, 0)",
             {kSato});
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (91, '20270111', '成人の日')");
  db.execute("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (91, '外回り', 1, 1, 0)");
  // Three purpose rows 901 to 903 have statuses 1 to 3, and status 3 carries the mark ×.
  for (int status = 1; status <= 3; ++status)
    db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (91, ?, '巡回点検', ?, ?, 0)",
               {900 + status, status == 3 ? "×" : "巡", status});
  db.execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (91, '巡回報告', '本文', 0)");
  // This is the single assignment the assignment case reads as A's starting point.
  db.execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (91, 902, 91)");
  const MasterCase& c = masterCases()[record];
  const RecordAsRead read = c.read(*p->ctx);

  OtherRun b(*p, kSato);
  if (change == "changed") c.change(b.ctx);
  if (change == "deleted") c.remove(b.ctx);
  // B saves an unrelated department. A's save, including an assignment save that touches T_FTDV
  // only, must not be refused merely because someone else wrote elsewhere.
  if (change == "none") DepartmentStore(b.ctx).update(kOsakaEigyo, DepartmentStore::columns(kOsaka, "大阪営業課"), RecordEdit(DepartmentStore(b.ctx).asRead(kOsakaEigyo, "")));
  const QString table = QString::fromLatin1(c.table);
  // Ordering by the first two columns keeps the dump stable, so two dumps compare equal only when
  // the rows are.
  const QString dump = QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table);
  const auto rows = [&] {
    QStringList out;
    QSqlQuery q = db.exec(dump);
    while (q.next()) {
      QStringList cells;
      for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
      out << cells.join(u'|');
    }
    return out;
  };
  // Taken after B's write, so an equal dump later means A wrote nothing.
  const QStringList before = rows();
  try {
    c.save(*p->ctx, read);
    QVERIFY2(refusal.isEmpty(), "the save went through");
  } catch (const RecordChangedRefusal& r) {
    QCOMPARE(r.message(), refusal);
    // deleted() tells a deletion apart from a change, matching the two message texts.
    QCOMPARE(r.deleted(), change == "deleted");
  }
  if (refusal.isEmpty()) {
    QVERIFY(rows() != before);
    return;
  }
  QCOMPARE(rows(), before);
  // After a deletion the refusal says the screen closes, so there is nothing to read again.
  if (change == "deleted") return;
  // A fresh read carries B's version, and A's own change then goes in.
  c.save(*p->ctx, c.read(*p->ctx));
  QVERIFY(rows() != before);
}

QTEST_MAIN(tst_MasterWrite)
#include "tst_MasterWrite.moc"
