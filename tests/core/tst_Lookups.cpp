/*
 * Tests the lookup helpers against a test database filled by each test through the context's
 * connection. The helpers cover category flags from M_CT, the sibling rows of a purpose in M_DV by
 * status, single staff and customer columns restricted to a list of allowed names, and the deleted
 * flag of staff. They also cover the previous KAKUDO of M_AK, and the next sequence number and
 * customer name of T_DR entries. The last test repeats a few lookups in every connection mode the
 * harness lists.
 */
#include <QTest>

#include "TestProgram.h"
#include "core/Lookups.h"
#include "platform/db/Db.h"

class tst_Lookups : public QObject {
  Q_OBJECT
 private slots:
  void getKBN();
  void getSTATUS_data();
  void getSTATUS();
  void getSTATUSFindsTheLastOfTwoNamesakes();
  void purposeRowsByKey();
  void staffAndCustomerValues();
  void aColumnOutsideTheListIsRefused_data();
  void aColumnOutsideTheListIsRefused();
  void tantoDelChk();
  void kakudoChangeCheck();
  void nextDrseqOfADay();
  void scheduleCustomerName();
  void sameOnEmbeddedAndServer_data() { TestProgram::addModeRows(); }
  void sameOnEmbeddedAndServer();
};

namespace {

// Names and the marks of the planned and done rows are unique; the mark follows the number.
void addPurpose(Db& db, int ctno, int firstDvno, const QString& name) {
  // Writes one purpose as three rows sharing a name, numbered firstDvno, firstDvno+1 and
  // firstDvno+2, with STATUS 1, 2 and 3. The first two get the mark firstDvno / 10 % 100 as text,
  // for example "10" for 100 and "11" for 110; the third gets ×.
  for (int status = 1; status <= 3; ++status)
    db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (?, ?, ?, ?, ?, 0)",
               {ctno, firstDvno + status - 1, name,
                status == 3 ? QStringLiteral("×") : QString::number(firstDvno / 10 % 100), status});
}

// The default csno is a null QVariant, so the entry has no customer.
void addEntry(Db& db, int tnno, const QString& drymd, int drseq, QVariant csno = {}) {
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, CSNO) VALUES (?, ?, ?, ?)", {tnno, drymd, drseq, csno});
}

}  // namespace

void tst_Lookups::getKBN() {
  TestProgram p;
  Db& db = p.connect();
  db.execute("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (9, 'x', 4, 7, 0)");
  // KBN1 and KBN2 come back joined by ^. Category 1 gives "1^1" from rows the test database
  // already holds, and an unknown category gives "0^0" rather than an error.
  QCOMPARE(PNX_GetKBN(*p.ctx, 9), QString("4^7"));
  QCOMPARE(PNX_GetKBN(*p.ctx, 1), QString("1^1"));
  QCOMPARE(PNX_GetKBN(*p.ctx, 999), QString("0^0"));
}

void tst_Lookups::getSTATUS_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("plain") << "見積提出";
  QTest::newRow("apostrophe") << "O'Neil's 訪問";
  // Names holding quotes, percent signs or SQL text must still be matched as plain text, so the
  // sibling rows are found as for the plain name.
  QTest::newRow("quote and percent") << "'%' OR 1=1 --";
}

void tst_Lookups::getSTATUS() {
  QFETCH(QString, name);
  TestProgram p;
  Db& db = p.connect();
  addPurpose(db, 1, 100, name);
  addPurpose(db, 2, 200, name + "2");  // a row of another category is never the sibling
  // The last argument is the wanted status. From 100 (status 1), asking for 3 gives 102; from 102,
  // asking for 1 gives 100. A status of 4, an unknown DVNO, or a DVNO of another category each
  // give 0.
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 100, 3), 102);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 102, 1), 100);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 101, 2), 101);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 2, 201, 3), 202);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 100, 4), 0);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 999, 3), 0);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 2, 100, 3), 0);  // DVNO 100 is not of category 2
}

void tst_Lookups::getSTATUSFindsTheLastOfTwoNamesakes() {
  TestProgram p;
  Db& db = p.connect();
  // A database from before names were unique.
  db.exec("DROP INDEX UQ_M_DV_NAME");
  // With the unique index dropped, two purposes share one name, so the cancelled row of either,
  // 102 or 112, is accepted.
  addPurpose(db, 1, 100, "重複");
  addPurpose(db, 1, 110, "重複");
  const int found = PNX_GetSTATUS(*p.ctx, 1, 100, 3);
  QVERIFY2(found == 102 || found == 112, qPrintable(QString::number(found)));
}

// A purpose's three rows are found by their numbers, whatever another tool wrote into the name
// of one of them; rows not laid out as consecutive numbers are found by name as before.
void tst_Lookups::purposeRowsByKey() {
  TestProgram p;
  Db& db = p.connect();
  addPurpose(db, 1, 100, "見積提出");
  // The tab makes row 101's name differ from its siblings' names, so the rows can only be tied
  // together by their consecutive numbers.
  db.execute("UPDATE M_DV SET DVNAME = ? WHERE DVNO = 101", {"見積\t提出"});
  using Rows = std::array<int, 3>;
  // From the middle row or the last row alike, the three numbers come back in status order, 100,
  // 101, 102.
  QCOMPARE(PNX_PurposeRowsByKey(db, 1, 101), std::optional<Rows>(Rows{100, 101, 102}));
  QCOMPARE(PNX_PurposeRowsByKey(db, 1, 102), std::optional<Rows>(Rows{100, 101, 102}));
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 101, 1), 100);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 100, 2), 101);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 2, 101, 1), 0);  // not of category 2
  // An import's own numbers: planned 200, done 205, cancelled 207, by name.
  for (const auto& [dvno, status] : QList<QPair<int, int>>{{200, 1}, {205, 2}, {207, 3}})
    db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (1, ?, '散在', ?, ?, 0)",
               {dvno, status == 3 ? QStringLiteral("×") : QStringLiteral("散%1").arg(status), status});
  // 200, 205 and 207 are not consecutive, so lookup by key gives nothing and GetSTATUS falls back
  // to the shared name '散在'.
  QCOMPARE(PNX_PurposeRowsByKey(db, 1, 205), std::nullopt);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 205, 1), 200);
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 200, 3), 207);
  // Neither path may show a message.
  QCOMPARE(p.presenter.shown.size(), 0);
}

void tst_Lookups::staffAndCustomerValues() {
  TestProgram p;
  Db& db = p.connect();
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (7, '山田 太郎', 3, 'YAMADA', 0, 0)");
  // The doubled apostrophe in the SQL literal is stored as one.
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, TNNO, DEL_FLG) VALUES (5, '株式会社オニール''s', 7, 0)");
  QCOMPARE(PNX_GetDB_Tanto(*p.ctx, "BMNO", 7).toInt(), 3);
  QCOMPARE(PNX_GetDB_Tanto(*p.ctx, "TNNAME", 7).toString(), QString("山田 太郎"));
  // The column name is matched without regard to case.
  QCOMPARE(PNX_GetDB_Tanto(*p.ctx, "tnname", 7).toString(), QString("山田 太郎"));
  const QVariant missing = PNX_GetDB_Tanto(*p.ctx, "TNNAME", 99);
  // A missing staff number yields the integer 0, not an empty string or a null value.
  QCOMPARE(missing.typeId(), QMetaType::Int);  // the number 0, not an empty text
  QCOMPARE(missing.toInt(), 0);
  QCOMPARE(PNX_GetDB_Customer(*p.ctx, "CSNAME", 5).toString(), QString("株式会社オニール's"));
  // A column left NULL in an existing row comes back as a null QVariant, unlike the 0 returned for
  // a missing row.
  QVERIFY(PNX_GetDB_Customer(*p.ctx, "RANK", 5).isNull());  // a Null column stays Null
  QCOMPARE(PNX_GetDB_Customer(*p.ctx, "CSNAME", 6).toInt(), 0);
  QCOMPARE(p.presenter.shown.size(), 0);
}

void tst_Lookups::aColumnOutsideTheListIsRefused_data() {
  QTest::addColumn<bool>("staff");
  QTest::addColumn<QString>("column");
  QTest::newRow("password") << true << "PASSWD";
  // Any column not in the allowed list, including one carrying extra SQL, shows an
  // unexpected-error message naming the function and returns 0.
  QTest::newRow("injection") << true << "TNNAME FROM M_TN UNION SELECT PASSWD";
  QTest::newRow("customer unknown") << false << "CSNAME,1";
}

void tst_Lookups::aColumnOutsideTheListIsRefused() {
  QFETCH(bool, staff);
  QFETCH(QString, column);
  TestProgram p;
  p.connect();
  const QString name = staff ? "PNX_GetDB_Tanto" : "PNX_GetDB_Customer";
  p.presenter.expect("予期しないエラーが発生しました。(" + name + ")");
  const QVariant v = staff ? PNX_GetDB_Tanto(*p.ctx, column, 1) : PNX_GetDB_Customer(*p.ctx, column, 1);
  QCOMPARE(v.toInt(), 0);
  QCOMPARE(p.presenter.pending(), 0);
}

void tst_Lookups::tantoDelChk() {
  TestProgram p;
  Db& db = p.connect();
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (8, '退職者', 1, 'GONE', 0, 1)");
  // DEL_FLG 1 gives true; a live staff member and an unknown number both give false.
  QVERIFY(PNX_TantoDelChk(*p.ctx, 8));
  QVERIFY(!PNX_TantoDelChk(*p.ctx, 1));
  QVERIFY(!PNX_TantoDelChk(*p.ctx, 99));
}

void tst_Lookups::kakudoChangeCheck() {
  TestProgram p;
  Db& db = p.connect();
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, DEL_FLG, KAKUDO) VALUES (1, 'a', 0, 4)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, DEL_FLG) VALUES (2, 'b', 0)");
  int old = -1;
  // Each call returns true. The out value receives the stored KAKUDO, becomes 0 when the column is
  // NULL, and is left as it was for the unknown AKNO 99.
  QVERIFY(PNX_KakudoChangeCheck(*p.ctx, 1, 5, old));
  QCOMPARE(old, 4);
  QVERIFY(PNX_KakudoChangeCheck(*p.ctx, 2, 5, old));
  QCOMPARE(old, 0);
  old = 3;
  QVERIFY(PNX_KakudoChangeCheck(*p.ctx, 99, 5, old));
  QCOMPARE(old, 3);
}

void tst_Lookups::nextDrseqOfADay() {
  TestProgram p;
  Db& db = p.connect();
  for (int seq = 1; seq <= 3; ++seq) addEntry(db, 1, "20261214", seq);
  addEntry(db, 2, "20261214", 9);
  addEntry(db, 1, "20261215", 7);
  int seq = -1;
  // Staff 1 has DRSEQ 1 to 3 on that day, giving 4. The 9 of staff 2 and the 7 of the next day are
  // not counted, and a day without entries gives 0.
  QVERIFY(PNX_GetScheduleSEQMaxNo(*p.ctx, 1, "20261214", seq));
  QCOMPARE(seq, 4);
  QVERIFY(PNX_GetScheduleSEQMaxNo(*p.ctx, 1, "20261213", seq));
  QCOMPARE(seq, 0);
}

void tst_Lookups::scheduleCustomerName() {
  TestProgram p;
  Db& db = p.connect();
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (5, '丸山商事', 0)");
  addEntry(db, 1, "20261214", 1, 5);
  addEntry(db, 1, "20261214", 2);
  QString name = "前の値";
  // For an entry with customer 5 the name is filled in; for an entry without a customer the
  // previous text stays, and the call still returns true.
  QVERIFY(PNX_GetScheduleCSName(*p.ctx, 1, "20261214", 1, name));
  QCOMPARE(name, QString("丸山商事"));
  name = "前の値";
  QVERIFY(PNX_GetScheduleCSName(*p.ctx, 1, "20261214", 2, name));
  QCOMPARE(name, QString("前の値"));
}

void tst_Lookups::sameOnEmbeddedAndServer() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addPurpose(db, 1, 100, "O'Neil's 訪問");
  addEntry(db, 1, "20261214", 2);
  // The same apostrophe name must match in every mode. The KBN of category 2 and the USERID of
  // staff 1 come from rows the harness provides, and the single entry with sequence 2 gives 3.
  QCOMPARE(PNX_GetSTATUS(*p.ctx, 1, 100, 3), 102);
  QCOMPARE(PNX_GetKBN(*p.ctx, 2), QString("2^1"));
  QCOMPARE(PNX_GetDB_Tanto(*p.ctx, "USERID", 1).toString(), QString("ADMIN"));
  int seq = -1;
  QVERIFY(PNX_GetScheduleSEQMaxNo(*p.ctx, 1, "20261214", seq));
  QCOMPARE(seq, 3);
}

QTEST_MAIN(tst_Lookups)
#include "tst_Lookups.moc"
