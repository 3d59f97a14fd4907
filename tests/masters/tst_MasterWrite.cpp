#include <QTest>

#include "MasterFixture.h"
#include "core/Exclusive.h"
#include "masters/CategoryStore.h"
#include "masters/DepartmentStore.h"
#include "masters/HolidayStore.h"
#include "masters/OfficeStore.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/EntryStore.h"

using namespace mfix;

namespace {

constexpr int kSato = 7;  // a second administrator

// Everything the master writes below could change, as one text.
QString masterTables(Db& db) {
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

// Two administrators on one database: A works in the management menu, B forces A's lock of
// it free. Every master write of A is refused from then on, and writes nothing.
class tst_MasterWrite : public QObject {
  Q_OBJECT
 private slots:
  void writeAfterTheMenuLockWasForced_data();
  void writeAfterTheMenuLockWasForced();
};

void tst_MasterWrite::writeAfterTheMenuLockWasForced_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("write");
  QTest::addColumn<bool>("forced");
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("holiday update, lock still held") << mode << "holiday update" << false;
    *row("holiday update") << mode << "holiday update" << true;
    *row("holiday add") << mode << "holiday add" << true;
    *row("holiday delete") << mode << "holiday delete" << true;
    *row("department add") << mode << "department add" << true;
    *row("office update") << mode << "office update" << true;
    *row("category delete") << mode << "category delete" << true;
  }
}

void tst_MasterWrite::writeAfterTheMenuLockWasForced() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, write);
  QFETCH(bool, forced);
  auto p = organisation(mode);
  Db& db = p->ctx->db();
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (?, '佐藤', 1, 'SATO', 1, 0)",
             {kSato});
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20270101', '元日')");
  OtherRun b(*p, kSato);

  // A opens the management menu and a holiday's editor.
  QVERIFY(PNX_Exclusive(*p->ctx, kWholeScreen, DispNo::ManageMenu));
  const RecordAsRead holidayRead = HolidayStore(*p->ctx).asRead(1, "20270101", "元日");
  const RecordAsRead officeRead = OfficeStore(*p->ctx).asRead(kOsaka, "大阪支店");
  if (forced) {
    // B meets A's lock, forces it free and saves the same holiday.
    b.presenter.expect("ログインユーザ【ADMIN】は他画面を排他しています。").expect("強制的に排他解除しますか？", MsgAnswer::Yes);
    QVERIFY(PNX_Exclusive(b.ctx, kWholeScreen, DispNo::ManageMenu));
    HolidayStore(b.ctx).update(1, "20270101", "20270101", "BBB", HolidayStore(b.ctx).asRead(1, "20270101", "元日"));
  }
  const QString before = masterTables(*b.ctx.connection);

  // A, whose editor still shows the old name, saves.
  QString refusal;
  try {
    if (write == "holiday update") HolidayStore(*p->ctx).update(1, "20270101", "20270101", "AAA", holidayRead);
    if (write == "holiday add") HolidayStore(*p->ctx).insert("20270505", "こどもの日");
    if (write == "holiday delete") HolidayStore(*p->ctx).remove(1, "20270101");
    if (write == "department add") DepartmentStore(*p->ctx).insert(kHonsha, "新部");
    if (write == "office update") OfficeStore(*p->ctx).update(kOsaka, "大阪支店", 1, officeRead);
    if (write == "category delete") CategoryStore(*p->ctx).remove(1);
  } catch (const StoreRefusal& r) {
    refusal = r.message();
  }
  if (!forced) {
    QCOMPARE(refusal, QString());
    QCOMPARE(HolidayStore(*p->ctx).read(1, "20270101")->hlname, QString("AAA"));
    return;
  }
  QCOMPARE(refusal, QString("他のユーザが当画面を編集中です。"));
  QCOMPARE(masterTables(*b.ctx.connection), before);
  QCOMPARE(HolidayStore(b.ctx).read(1, "20270101")->hlname, QString("BBB"));
  QCOMPARE(b.ctx.connection->scalar("SELECT LIST(EXTNNO || ',' || WRTNNO || ',' || DISPNO) FROM T_HAITA").toString(),
           QString("7,-1,200"));
  QVERIFY(!db.inTransaction());
}

QTEST_MAIN(tst_MasterWrite)
#include "tst_MasterWrite.moc"
