/*
 * Checks how a record read with RecordAsRead is confirmed or refused after another connection has
 * or has not touched it. It also checks that PNX_RowFingerprints keeps one fingerprint per value
 * of the first selected column, and that accessors on temporaries hand back their lists by value.
 * Each test builds its own TestProgram and database and seeds customers through the helper below
 * before reading, changing and checking.
 */
#include <QTest>

#include "TestProgram.h"
#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"
#include "platform/db/Db.h"

namespace {

// The first query selects the columns whose values the confirm cases change, the second only tests
// that the row exists, and the two words are the ones the refusal messages use.
const RecordKind kCustomer{"SELECT CSNAME, CSNAMER, TELNO, DEL_FLG FROM M_CS WHERE CSNO = ?",
                           "SELECT 1 FROM M_CS WHERE CSNO = ?", "顧客", "他のユーザまたはCSVの取込", true};

// TELNO and CSNAMER stay null here, so the "Null to an empty text" row starts from a null value.
void customer(Db& db, int csno, const QString& name) {
  db.execute("INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME, DEL_FLG) VALUES (?, 0, 0, ?, 0)", {csno, name});
}

}  // namespace

class tst_RowFingerprint : public QObject {
  Q_OBJECT
 private slots:
  void confirm_data();
  void confirm();
  void fingerprintsByTheFirstColumn();
  void temporaryGivesItsColumnsByValue();
};

// A record read, then changed or not by another connection, then confirmed.
void tst_RowFingerprint::confirm_data() {
  QTest::addColumn<int>("csno");           // the record read (9: none stored when read)
  QTest::addColumn<QString>("change");     // what the other connection does meanwhile
  QTest::addColumn<QString>("refusal");    // empty: confirmed
  const QString changed = "顧客「ABC商事」は、画面を開いた後に他のユーザまたはCSVの取込で更新されました。\r\n"
                          "保存を中止し、顧客情報を読み込み直します。内容を確認してから、もう一度更新してください。";
  const QString deleted =
      "顧客「ABC商事」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。\r\n保存を中止し、画面を閉じます。";
  QTest::newRow("nothing") << 1 << "" << "";
  QTest::newRow("another record changed") << 1 << "UPDATE M_CS SET TELNO = '1' WHERE CSNO = 2" << "";
  // Writing back the value already stored is not refused, so the comparison is on values rather
  // than on whether a write took place.
  QTest::newRow("written back as it was") << 1 << "UPDATE M_CS SET CSNAME = 'ABC商事' WHERE CSNO = 1" << "";
  QTest::newRow("a value changed") << 1 << "UPDATE M_CS SET TELNO = '03' WHERE CSNO = 1" << changed;
  // A null and an empty text count as different values.
  QTest::newRow("Null to an empty text") << 1 << "UPDATE M_CS SET CSNAMER = '' WHERE CSNO = 1" << changed;
  // DEL_FLG 1 gets the same deletion refusal as removing the row outright.
  QTest::newRow("flagged deleted") << 1 << "UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1" << deleted;
  QTest::newRow("removed") << 1 << "DELETE FROM M_CS WHERE CSNO = 1" << deleted;
  QTest::newRow("missing, still missing") << 9 << "" << "";
  // Customer 9 was absent when read and was read with an empty name, so the refusal names no
  // customer.
  QTest::newRow("missing, added since") << 9
                                        << "INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME) VALUES (9, 0, 0, 'x')"
                                        << "この顧客は、画面を開いた後に他のユーザまたはCSVの取込で更新されました。\r\n"
                                           "保存を中止し、顧客情報を読み込み直します。内容を確認してから、もう一度更新してください。";
}

void tst_RowFingerprint::confirm() {
  QFETCH(int, csno);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  TestProgram p;
  Db& db = p.connect();
  customer(db, 1, "ABC商事");
  customer(db, 2, "XYZ工業");
  // The read happens before the other connection acts, so the fingerprint reflects the seeded
  // rows; only customer 1 is given a name for the message.
  const RecordAsRead read = RecordAsRead::take(db, kCustomer, {csno}, csno == 1 ? "ABC商事" : "");
  // The change comes through a second connection, as another user's would.
  if (!change.isEmpty()) p.otherConnection()->execute(change);
  Transaction tx(db);
  try {
    read.confirm(db);
    // Reaching this line means confirm did not throw, which only the rows with an empty refusal
    // allow.
    QVERIFY2(refusal.isEmpty(), "confirmed a changed record");
  } catch (const RecordChangedRefusal& r) {
    QCOMPARE(r.message(), refusal);
    // deleted() must be true exactly for the rows whose message uses the deletion wording.
    QCOMPARE(r.deleted(), refusal.contains("削除"));
  }
}

// One fingerprint per key, over that key's rows: a change shows in its own key only.
void tst_RowFingerprint::fingerprintsByTheFirstColumn() {
  TestProgram p;
  Db& db = p.connect();
  // All three customers start with CSTKCD 0.
  for (int csno : {1, 2, 3}) customer(db, csno, QString("顧客%1").arg(csno));
  const QString sql = "SELECT CSTKCD, CSNAME FROM M_CS ORDER BY CSNO";
  // Customer 3 moves to CSTKCD 2, so key "0" covers customers 1 and 2, key "2" covers customer 3,
  // and two keys result.
  db.execute("UPDATE M_CS SET CSTKCD = 2 WHERE CSNO = 3");
  const QHash<QString, QByteArray> before = PNX_RowFingerprints(db, sql);
  QCOMPARE(before.size(), 2);
  // Renaming customer 3 must alter key "2" only, which the next two checks confirm.
  db.execute("UPDATE M_CS SET CSNAME = '変更' WHERE CSNO = 3");
  const QHash<QString, QByteArray> after = PNX_RowFingerprints(db, sql);
  QCOMPARE(after.value("0"), before.value("0"));
  QVERIFY(after.value("2") != before.value("2"));
  // No customer has CSNO 0, so an empty result must give the same fingerprint as a RowFingerprint
  // with nothing added.
  QCOMPARE(PNX_RowFingerprint(db, "SELECT CSNAME FROM M_CS WHERE CSNO = 0"), RowFingerprint().result());
}

// A loop over the columns of a record made for the loop reads what the record held, not a list
// the record freed before the loop began (the sanitizer build reads each value).
void tst_RowFingerprint::temporaryGivesItsColumnsByValue() {
  // A range-for keeps the range expression's result alive only if it is a value, so a reference
  // into make()'s temporary would dangle during the loop.
  static_assert(!std::is_reference_v<decltype(ColumnValues().columns())>);
  static_assert(!std::is_reference_v<decltype(RecordEdit().shown())>);
  static_assert(!std::is_reference_v<decltype(RecordAsRead().key())>);
  // TELNO holds a null QVariant, which toString turns into an empty text, hence "TELNO=". The
  // comparison also requires the columns in the order given.
  const auto make = [] { return ColumnValues{{"CSNAME", QString("ABC商事")}, {"TELNO", QVariant()}}; };
  QStringList seen;
  for (const auto& [column, value] : make().columns()) seen << QString("%1=%2").arg(column, value.toString());
  QCOMPARE(seen, QStringList({"CSNAME=ABC商事", "TELNO="}));
}

QTEST_MAIN(tst_RowFingerprint)
#include "tst_RowFingerprint.moc"
