/*
 * Tests EntryStore and the free functions PNX_DeleteData, PNX_DeleteData_Day, PNX_RenumberDR and
 * PNX_RunStoreAction against a database that TestProgram sets up and that addRows fills with
 * master rows. Each test builds a TestProgram, connects, fills the masters and logs in as one
 * user. It then writes through the store and checks the T_DR rows with the fixture helpers day,
 * fullDay and badDay. A refusal shows up in one of two ways: a direct call throws StoreRefusal,
 * while a call wrapped in PNX_RunStoreAction returns false and shows a message that the scripted
 * presenter was told to expect. The last test runs two users at once, each on its own thread and
 * connection.
 */
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <thread>

#include "EntryFixture.h"
#include "TestProgram.h"
#include "core/RunContext.h"
#include "schedule/DayReport.h"
#include "schedule/EntryStore.h"

using namespace fixture;

// The clock of TestProgram stands at 2026-12-14 10:00.
static const QString kToday = QStringLiteral("20261214");

// Each private slot is one test, and each matching _data slot supplies that test's rows;
// QTEST_MAIN at the end runs them all in declaration order.
class tst_EntryStore : public QObject {
  Q_OBJECT
 private slots:
  void statusRule_data();
  void statusRule();
  void renumbering_data();
  void renumbering();
  void updateMovesEntryAndReportsItsNewPlace();
  void updateFindsItsEntryAfterAnotherUsersRenumbering();
  void updateOfEntryChangedMeanwhileIsRefused();
  void saveFindsItsChoicesAgain_data();
  void saveFindsItsChoicesAgain();
  void columnsAreStoredAsTyped();
  void deleteCompactsInOrder_data();
  void deleteCompactsInOrder();
  void deleteOfDayTouchesOnlyThatDay();
  void deleteOfDayTakesTheDayItShowed_data();
  void deleteOfDayTakesTheDayItShowed();
  void deleteFromAListTakesTheEntryItShowed_data();
  void deleteFromAListTakesTheEntryItShowed();
  void writesNeedTheEditRight_data();
  void writesNeedTheEditRight();
  void writesOutsideTheRangeOfDatesAreRefused_data();
  void writesOutsideTheRangeOfDatesAreRefused();
  void renumberingRepairsLeftoverNumbers();
  void faultInsideRenumberingLeavesDayAsItWas_data();
  void faultInsideRenumberingLeavesDayAsItWas();
  void clashThatPersistsIsRefusedWithAMessage();
  // Adds one row per TestProgram mode, so the concurrent test runs once in each mode.
  void twoUsersSavingIntoOneDay_data() { TestProgram::addModeRows(); }
  void twoUsersSavingIntoOneDay();
};
// Each row gives the day, the cancelled flag and the category and purpose chosen, and then the
// DVCTNO and DVNO that T_DR must hold afterwards; a non-empty refused column is the exact
// StoreRefusal message, and then nothing is stored.
void tst_EntryStore::statusRule_data() {
  QTest::addColumn<QString>("drymd");
  QTest::addColumn<bool>("cancelled");
  QTest::addColumn<QVariant>("dvctno");
  QTest::addColumn<QVariant>("dvno");
  QTest::addColumn<QVariant>("storedDvctno");
  QTest::addColumn<QVariant>("storedDvno");  // invalid: Null
  QTest::addColumn<QString>("refused");      // the save's refusal; empty: stored
  // A default QVariant is invalid and stands for an unset choice on input and for Null in the
  // stored columns.
  const QVariant null;
  // For category 1 the stored DVNO follows the day and the flag: 1 for a day after kToday, 2 for
  // kToday or earlier, 3 when cancelled, whatever day it is.
  QTest::newRow("tomorrow planned") << "20261215" << false << QVariant(1) << QVariant(kShodanDone) << QVariant(1) << QVariant(1) << QString();
  QTest::newRow("today done") << kToday << false << QVariant(1) << QVariant(kShodanDone) << QVariant(1) << QVariant(2) << QString();
  QTest::newRow("past done") << "20261130" << false << QVariant(1) << QVariant(kShodanDone) << QVariant(1) << QVariant(2) << QString();
  QTest::newRow("cancelled future") << "20270105" << true << QVariant(1) << QVariant(kShodanDone) << QVariant(1) << QVariant(3) << QString();
  // Category 2 with kKaigiDone, cancelled, stores purpose 12, the cancelled row of that purpose.
  QTest::newRow("cancelled past") << "20261130" << true << QVariant(2) << QVariant(kKaigiDone) << QVariant(2) << QVariant(12) << QString();
  // For kPartialDone on a future day there is no planned row to map to, so the save is refused
  // with this message instead of storing a wrong purpose.
  QTest::newRow("no planned row") << "20261215" << false << QVariant(2) << QVariant(kPartialDone) << QVariant(2) << null
      << "目的内容「欠番」には予定の区分がないため、予定として登録できません。\r\n別の目的内容を選択してください。";
  QTest::newRow("partial purpose done") << kToday << false << QVariant(2) << QVariant(kPartialDone) << QVariant(2) << QVariant(30) << QString();
  // A zero category and purpose keep the category as 0 and store the purpose as Null.
  QTest::newRow("blank category") << kToday << false << QVariant(0) << QVariant(0) << QVariant(0) << null << QString();
  QTest::newRow("no purpose selected") << kToday << false << QVariant(1) << null << QVariant(1) << null << QString();
  QTest::newRow("no category selected") << kToday << false << null << null << null << null << QString();
  QTest::newRow("partial purpose cancelled") << "20261215" << true << QVariant(2) << QVariant(kPartialDone) << QVariant(2)
                                             << QVariant(31) << QString();
  // The status lives in the purpose's row: 取消 without a purpose would be lost.
  QTest::newRow("cancelled without a purpose") << kToday << true << QVariant(0) << QVariant(0) << null << null
                                               << "目的内容を選択してください。";
}

void tst_EntryStore::statusRule() {
  QFETCH(QString, drymd);
  QFETCH(bool, cancelled);
  QFETCH(QVariant, dvctno);
  QFETCH(QVariant, dvno);
  QFETCH(QVariant, storedDvctno);
  QFETCH(QVariant, storedDvno);
  QFETCH(QString, refused);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  EntryInput in = entry(kOwner, drymd, "0900", 0, 0, cancelled);
  // An invalid QVariant becomes std::nullopt, so a missing choice reaches the store as an unset
  // optional and not as 0.
  in.dvctno = dvctno.isValid() ? std::optional<int>(dvctno.toInt()) : std::nullopt;
  in.dvno = dvno.isValid() ? std::optional<int>(dvno.toInt()) : std::nullopt;
  if (!refused.isEmpty()) {
    // The purpose the user chose would be lost: nothing is stored.
    try {
      EntryStore(*p.ctx).save(in);
      QFAIL("the save went through");
    } catch (const StoreRefusal& r) {
      QCOMPARE(r.message(), refused);
    }
    // A count of zero proves the refusal came before any insert.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR").toInt(), 0);
    return;
  }
  const SaveResult r = EntryStore(*p.ctx).save(in);
  // The first entry of an empty day gets DRSEQ 1 and is reported as inserted.
  QCOMPARE(r.drseq, 1);
  QVERIFY(r.inserted);
  QSqlQuery q = db.exec("SELECT DVCTNO, DVNO FROM T_DR WHERE TNNO = ? AND DRYMD = ?", {kOwner, drymd});
  QVERIFY(q.next());
  QCOMPARE(q.value(0).isNull(), !storedDvctno.isValid());
  if (storedDvctno.isValid()) QCOMPARE(q.value(0).toInt(), storedDvctno.toInt());
  QCOMPARE(q.value(1).isNull(), !storedDvno.isValid());
  if (storedDvno.isValid()) QCOMPARE(q.value(1).toInt(), storedDvno.toInt());
}

void tst_EntryStore::renumbering_data() {
  // Entries saved one after another, each "start" ("-" no time), "start!" cancelled,
  // "start/0" without category; the day afterwards as starts in DRSEQ order, and the new
  // place of the last saved entry.
  QTest::addColumn<QStringList>("saves");
  QTest::addColumn<QStringList>("order");
  QTest::addColumn<int>("lastPlace");
  QTest::newRow("first entry") << QStringList{"1000"} << QStringList{"1000"} << 1;
  // Cancelled entries sort before all others: 1300! comes first, then 0900 and 1000 by time, so
  // 1000, saved last, lands at place 3.
  QTest::newRow("cancelled first") << QStringList{"0900", "1300!", "1000"} << QStringList{"1300", "0900", "1000"} << 3;
  QTest::newRow("by start time") << QStringList{"1500", "0800", "1200"} << QStringList{"0800", "1200", "1500"} << 2;
  // An entry without a time comes first among the entries that are not cancelled: after the
  // cancelled 1100 and before 0900, at place 2.
  QTest::newRow("no time first of its group")
      << QStringList{"0900", "1100!", "-"} << QStringList{"1100", "-", "0900"} << 2;
  // An entry without a category sorts by time with the rest: 1000! first, then 0800 and 0900, so
  // 0800, saved last, is at place 2.
  QTest::newRow("no category sorts with the others")
      << QStringList{"1000!", "0900/0", "0800"} << QStringList{"1000", "0800", "0900"} << 2;
  // Cancelled entries sort by time among themselves, so 1000! goes before 1400! and the last save
  // is at place 1.
  QTest::newRow("two cancelled by time")
      << QStringList{"1400!", "0900", "1000!"} << QStringList{"1000", "1400", "0900"} << 1;
}

void tst_EntryStore::renumbering() {
  QFETCH(QStringList, saves);
  QFETCH(QStringList, order);
  QFETCH(int, lastPlace);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  EntryStore store(*p.ctx);
  SaveResult r;
  // The loop copies s by value because the markers are stripped from it below.
  for (QString s : saves) {
    const bool cancelled = s.endsWith(u'!');
    const bool noCategory = s.endsWith(QStringLiteral("/0"));
    // After stripping, s is the plain start, or "-", and it is also passed as the notes, which is
    // why the expected order lists the labels.
    s.remove(u'!').remove(QStringLiteral("/0"));
    // "-" becomes an empty start time, which is what the store treats as no time.
    EntryInput in = entry(kOwner, kToday, s == "-" ? QString() : s, noCategory ? 0 : 1, noCategory ? 0 : kShodanDone,
                          cancelled, s);
    r = store.save(in);
    // Calling badDay after every save means each intermediate state of the day must also be
    // consistent, not just the last one.
    QCOMPARE(badDay(db), QString());
  }
  QCOMPARE(r.drseq, lastPlace);
  // Every save here inserts, so the day's highest DRSEQ equals the number of saves.
  QCOMPARE(r.maxSeq, saves.size());
  QStringList got;
  // day returns "seq:start:notes"; section 2 keeps the notes, which hold the label given on input.
  for (const QString& row : day(db, kOwner, kToday)) got << row.section(u':', 2);
  QCOMPARE(got, order);
}

void tst_EntryStore::updateMovesEntryAndReportsItsNewPlace() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  EntryStore store(*p.ctx);
  for (const char* t : {"0900", "1000", "1500"}) store.save(entry(kOwner, kToday, t, 1, kShodanDone, false, t));
  EntryInput in = entry(kOwner, kToday, "0800", 1, kShodanDone, false, "moved");
  // The original is read at DRSEQ 3, the 1500 entry, so the save below is an update.
  in.original = store.read(kOwner, kToday, 3);
  QVERIFY(in.original);
  // Moving it to 0800 puts it at place 1 and shifts the other two down; maxSeq stays 3 because
  // nothing was added.
  const SaveResult r = store.save(in);
  QVERIFY(!r.inserted);
  QCOMPARE(r.drseq, 1);
  QCOMPARE(r.maxSeq, 3);
  QCOMPARE(day(db, kOwner, kToday), (QStringList{"1:0800:moved", "2:0900:0900", "3:1000:1000"}));
  // Cancelling it moves it to the front as well and stores the cancelled row.
  in.original = store.read(kOwner, kToday, 3);
  in.startTime = "1000";
  in.notes = "1000";
  in.cancelled = true;
  QCOMPARE(store.save(in).drseq, 1);
  // DVNO 3 is the cancelled row of category 1, as in statusRule.
  QCOMPARE(db.scalar("SELECT DVNO FROM T_DR WHERE TNNO = 2 AND DRSEQ = 1 AND DRYMD = ?", {kToday}).toInt(), 3);
}

void tst_EntryStore::updateFindsItsEntryAfterAnotherUsersRenumbering() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  EntryStore store(*p.ctx);
  store.save(entry(kOwner, kToday, "0900", 1, kShodanDone, false, "a"));
  store.save(entry(kOwner, kToday, "1000", 1, kShodanDone, false, "b"));
  // The editor holds "b" at DRSEQ 2; meanwhile an administrator adds 08:00, and "b" moves to 3.
  EntryInput edit = entry(kOwner, kToday, "1000", 1, kShodanDone, false, "b changed");
  // The editor reads "b" at DRSEQ 2 before the administrator's save moves it.
  edit.original = store.read(kOwner, kToday, 2);
  p.loginAs(kAdmin);
  store.save(entry(kOwner, kToday, "0800", 1, kShodanDone, false, "admin"));
  p.loginAs(kOwner);
  // The store must find "b" at its new DRSEQ 3 instead of writing over "a", which now sits at 2.
  const SaveResult r = store.save(edit);
  QCOMPARE(r.drseq, 3);
  QCOMPARE(day(db, kOwner, kToday), (QStringList{"1:0800:admin", "2:0900:a", "3:1000:b changed"}));
}

void tst_EntryStore::updateOfEntryChangedMeanwhileIsRefused() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  EntryStore store(*p.ctx);
  store.save(entry(kOwner, kToday, "0900", 1, kShodanDone, false, "a"));
  EntryInput edit = entry(kOwner, kToday, "0930", 1, kShodanDone, false, "mine");
  edit.original = store.read(kOwner, kToday, 1);
  auto other = p.otherConnection();
  // The second connection changes NOTES, so the stored row no longer matches edit.original.
  other->execute("UPDATE T_DR SET NOTES = 'theirs' WHERE TNNO = 2");
  const QStringList before = fullDay(db, kOwner, kToday);
  // The presenter is told which message must be shown; the checks of pending and unexpected
  // messages in the other tests rely on this call.
  p.presenter.expect("他のユーザによって変更または削除されました");
  // PNX_RunStoreAction catches the refusal, shows it with style 48 and returns false.
  QVERIFY(!PNX_RunStoreAction(*p.ctx, "frmSchedule_UpdateData", [&] { store.save(edit); }));
  QCOMPARE(p.presenter.shown.last().style, 48);
  // Comparing fullDay to the state taken before the save proves that no column of the day changed.
  QCOMPARE(fullDay(db, kOwner, kToday), before);
  // A delete that expects the old content is refused the same way.
  const EntryRecord old = *edit.original;
  p.presenter.expect("他のユーザによって変更または削除されました");
  QVERIFY(!PNX_RunStoreAction(*p.ctx, "PNX_DeleteData", [&] { store.deleteEntry(kOwner, kToday, 1, &old); }));
  QCOMPARE(fullDay(db, kOwner, kToday), before);
}

// The editor shows 営業 太郎's new entry for 株式会社エービーシー, deal 基幹更改, 社内 / 会議;
// another user or an import changes one of them before 更新. A choice no longer there as read
// refuses the save, naming it, and nothing is stored.
void tst_EntryStore::saveFindsItsChoicesAgain_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QStringList>("change");  // statements of the other connection
  QTest::addColumn<bool>("purposeReadDeleted");
  QTest::addColumn<QString>("refusal");  // empty: saved
  // This full text is the refusal expected for every change that touches the chosen purpose 会議.
  const QString kaigi = "選択した目的「会議」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。";
  // The purpose is recreated under new numbers 40 to 42 with the same name; the save must refuse
  // because the numbers the editor holds no longer name it.
  const QStringList renumbered{"DELETE FROM M_DV WHERE DVNAME = '会議'",
                               "INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 40, '会議', '会', 1, 0)",
                               "INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 41, '会議', '会', 2, 0)",
                               "INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 42, '会議', '×', 3, 0)"};
  // The purpose's numbers are reused under another name, so the number alone would match while the
  // name no longer does.
  const QStringList takenOver{"DELETE FROM M_DV WHERE DVNAME = '会議'",
                              "INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 10, '打合せ', '打', 1, 0)",
                              "INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 11, '打合せ', '打', 2, 0)",
                              "INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 12, '打合せ', '×', 3, 0)"};
  // This is a soft delete through DEL_FLG. In the row where the purpose was already deleted when
  // the editor read it, the choice is marked as read deleted and a purpose that is still deleted
  // is accepted.
  const QString deletedPurpose = "UPDATE M_DV SET DEL_FLG = 1 WHERE DVNAME = '会議'";
  // Every change is run once per mode; rows with an empty refusal must save.
  for (const auto& [name, mode] : TestProgram::modes()) {
    // The mode name prefixes each row name so names stay unique across modes; the lambda returns a
    // pointer so each row can be fed with "*row(...) <<".
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("nothing changed") << mode << QStringList{} << false << "";
    *row("another purpose changed") << mode << QStringList{"DELETE FROM M_DV WHERE DVNAME = '事務'"} << false << "";
    *row("purpose renumbered by an import") << mode << renumbered << false << kaigi;
    *row("purpose's number now another's") << mode << takenOver << false << kaigi;
    *row("purpose gone") << mode << QStringList{"DELETE FROM M_DV WHERE DVNAME = '会議'"} << false << kaigi;
    *row("purpose deleted") << mode << QStringList{deletedPurpose} << false << kaigi;
    *row("purpose shown deleted, still so") << mode << QStringList{deletedPurpose} << true << "";
    *row("category deleted") << mode << QStringList{"UPDATE M_CT SET DEL_FLG = 1 WHERE CTNO = 2"} << false
                             << "選択した分類カテゴリ「社内」は、";
    *row("customer deleted") << mode << QStringList{"UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1"} << false
                             << "選択した顧客「株式会社エービーシー」は、";
    *row("customer gone") << mode << QStringList{"DELETE FROM M_CS WHERE CSNO = 1"} << false
                          << "選択した顧客「株式会社エービーシー」は、";
    *row("customer number now another's") << mode
                                          << QStringList{"DELETE FROM M_CS WHERE CSNO = 1",
                                                         "INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (1, '別会社', 0)"}
                                          << false << "選択した顧客「株式会社エービーシー」は、";
    *row("deal deleted") << mode << QStringList{"UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 1"} << false
                         << "選択した案件「基幹更改」は、";
    *row("staff member deleted") << mode << QStringList{"UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2"} << false
                                 << "選択した担当者「営業 太郎」は、";
  }
}

void tst_EntryStore::saveFindsItsChoicesAgain() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QStringList, change);
  QFETCH(bool, purposeReadDeleted);
  QFETCH(QString, refusal);
  // Passing the mode makes this test run in each of TestProgram's modes, one per data row.
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  // Deal 1 belongs to staff 2 and customer 1, so all five choices refer to existing rows before
  // the change.
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (1, '基幹更改', 2, 1, 0)");
  // This runs before the editor reads, so the purpose is already deleted when it is read.
  if (purposeReadDeleted) db.execute("UPDATE M_DV SET DEL_FLG = 1 WHERE DVNAME = '会議'");
  // Logged in as administrator while saving for kOwner, so the edit right is not what decides the
  // result.
  p.loginAs(kAdmin);
  EntryInput in = entry(kOwner, kToday, "0900", 2, kKaigiDone);
  in.csno = 1;
  in.akno = 1;
  // Each choice holds its descriptor, its keys, the name shown and whether it was read as deleted;
  // the store checks each one again against the database at save time.
  in.choices = {{&kStaffChoice, {kOwner}, "営業 太郎", false},
                {&kCustomerChoice, {1}, "株式会社エービーシー", false},
                {&kDealChoice, {1}, "基幹更改", false},
                {&kCategoryChoice, {2}, "社内", false},
                {&kPurposeChoice, {2, kKaigiDone}, "会議", purposeReadDeleted}};
  auto other = p.otherConnection();
  for (const QString& sql : change) other->execute(sql);
  // Some refusal columns hold only the start of the message; the end is checked separately below.
  if (!refusal.isEmpty()) p.presenter.expect(refusal);
  const bool saved = PNX_RunStoreAction(*p.ctx, "frmSchedule_UpdateData", [&] { EntryStore(*p.ctx).save(in); });
  QCOMPARE(saved, refusal.isEmpty());
  // No expectation may be left unmet and no other message may have appeared.
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  QSqlQuery q = db.exec("SELECT DVCTNO, DVNO, CSNO, AKNO FROM T_DR WHERE TNNO = 2 AND DRYMD = ?", {kToday});
  if (!saved) {
    QCOMPARE(p.presenter.shown.last().style, 48);
    // Every choice refusal ends with the same request to choose again and then update.
    QVERIFY(p.presenter.shown.last().text.endsWith("選び直してから、もう一度更新してください。"));
    QVERIFY(!q.next());
    return;
  }
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 2);
  QCOMPARE(q.value(1).toInt(), kKaigiDone);
  QCOMPARE(q.value(2).toInt(), 1);
  QCOMPARE(q.value(3).toInt(), 1);
}

void tst_EntryStore::columnsAreStoredAsTyped() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  EntryStore store(*p.ctx);
  // The notes hold a quote, carets and CRLF to show that such characters round-trip unchanged.
  EntryInput in = entry(kOwner, kToday, "0900", 1, kShodanDone, false, "O'Brien ^ 様\r\n二行目 ^^");
  in.endTime = "1030";
  // moveB 0 reads back as 0, while akno 0 reads back as unset.
  in.moveB = 0;
  in.moveA = 990;
  in.csno = 1;
  in.akno = 0;
  in.contents = "it's ^";
  in.tanto1 = "山田";
  // A single space is stored as it is, not trimmed to Null.
  in.tanto2 = " ";
  store.save(in);
  const auto r = store.read(kOwner, kToday, 1);
  QVERIFY(r);
  QCOMPARE(*r->notes, in.notes);
  QCOMPARE(*r->contents, in.contents);
  QCOMPARE(*r->endTime, QString("1030"));
  QCOMPARE(*r->moveB, 0);
  QCOMPARE(*r->moveA, 990);
  QCOMPARE(*r->csno, 1);
  QVERIFY(!r->akno);
  QCOMPARE(*r->cstnName1, QString("山田"));
  QCOMPARE(*r->cstnName2, QString(" "));  // not empty: stored as typed
  // A done entry on kToday reads back with status 2.
  QCOMPARE(r->status, 2);
  // Empty values are Null.
  store.save(entry(kOwner, "20261215", QString(), 1, kShodanDone));
  const auto e = store.read(kOwner, "20261215", 1);
  QVERIFY(e && !e->startTime && !e->endTime && !e->moveB && !e->csno && !e->akno && !e->notes && !e->contents &&
          !e->cstnName1);
  // CSTNSEQ1 and SEQFLG are never written by a save.
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR WHERE CSTNSEQ1 IS NOT NULL OR SEQFLG IS NOT NULL").toInt(), 0);
}

void tst_EntryStore::deleteCompactsInOrder_data() {
  // The day's rows as DRSEQ=start, the DRSEQ to delete, the day afterwards; no re-sort.
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<int>("drseq");
  QTest::addColumn<QStringList>("after");
  // Deleting 2 from 1000, 0900, 0800 leaves 1:1000 and 2:0800; the survivors keep their order and
  // are not re-sorted by time.
  QTest::newRow("middle") << QStringList{"1=1000", "2=0900", "3=0800"} << 2 << QStringList{"1:1000", "2:0800"};
  // Rows 1, 3, 4 with 3 deleted become 1:0800 and 2:1000: the numbers close up with no gap left.
  QTest::newRow("gap closes") << QStringList{"1=0800", "3=0900", "4=1000"} << 3 << QStringList{"1:0800", "2:1000"};
  QTest::newRow("only entry") << QStringList{"1=0800"} << 1 << QStringList{};
  // Deleting a DRSEQ that is not there still compacts 1 and 3 to 1 and 2.
  QTest::newRow("missing number compacts")
      << QStringList{"1=0800", "3=0900"} << 2 << QStringList{"1:0800", "2:0900"};
  // With leftover negative numbers -2, -1 and 1, deleting -1 renumbers the survivors 0800 and 1000
  // as 1 and 2.
  QTest::newRow("leftover negatives") << QStringList{"-2=0800", "-1=0900", "1=1000"} << -1
                                      << QStringList{"1:0800", "2:1000"};
}

void tst_EntryStore::deleteCompactsInOrder() {
  QFETCH(QStringList, rows);
  QFETCH(int, drseq);
  QFETCH(QStringList, after);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  // rawRow writes a T_DR row with a given DRSEQ straight into the database, bypassing the store,
  // so gaps and negatives can be set up.
  for (const QString& r : rows) rawRow(db, kOwner, kToday, r.section(u'=', 0, 0).toInt(), r.section(u'=', 1), {});
  // A row on the next day proves that the delete and the compaction stay within kToday.
  rawRow(db, kOwner, "20261215", 1, "0700", "next day");
  QVERIFY(PNX_DeleteData(*p.ctx, kToday, drseq, kOwner));
  QStringList got;
  // Sections 0 to 1 keep "seq:start", which is all this data describes.
  for (const QString& row : day(db, kOwner, kToday)) got << row.section(u':', 0, 1);
  QCOMPARE(got, after);
  QCOMPARE(day(db, kOwner, "20261215"), QStringList{"1:0700:next day"});
  QCOMPARE(badDay(db), QString());
}

void tst_EntryStore::deleteOfDayTouchesOnlyThatDay() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  // The administrator deletes the owner's day, which the edit right allows.
  p.loginAs(kAdmin);
  for (int s = 1; s <= 3; ++s) rawRow(db, kOwner, kToday, s, "0900", {});
  rawRow(db, kOther, kToday, 1, "0900", "other staff");
  rawRow(db, kOwner, "20261215", 1, "0900", "other day");
  QVERIFY(PNX_DeleteData_Day(*p.ctx, kToday, kOwner));
  QCOMPARE(day(db, kOwner, kToday), QStringList{});
  // Only the other staff member's row and the next day's row remain.
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR").toInt(), 2);
  // Deleting a day with no entries still succeeds and changes nothing.
  QVERIFY(PNX_DeleteData_Day(*p.ctx, "20261216", kOwner));  // a day without entries
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR").toInt(), 2);
}

// 営業 太郎's 12/14 shows two entries; another user changes the day before 削除 → はい on its
// date label. The day goes only while it still shows what the view showed: else nothing is
// deleted and the user is told (the view then reads the day again).
void tst_EntryStore::deleteOfDayTakesTheDayItShowed_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QStringList>("meanwhile");  // statements of the other connection
  QTest::addColumn<bool>("deleted");
  // Rows are added per mode; only a change on another day leaves the delete allowed.
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("nothing") << mode << QStringList{} << true;
    *row("a third entry added") << mode
                                << QStringList{"INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DVCTNO, DVNO, NOTES) "
                                               "VALUES (2, '20261214', 3, '1500', 1, 2, 'third')"}
                                << false;
    *row("an entry removed") << mode << QStringList{"DELETE FROM T_DR WHERE TNNO = 2 AND DRYMD = '20261214' AND DRSEQ = 2"}
                             << false;
    *row("an entry's time changed") << mode
                                    << QStringList{"UPDATE T_DR SET DRSTARTTIME = '1100' WHERE TNNO = 2 AND DRSEQ = 1"}
                                    << false;
    *row("another day's entry added") << mode
                                      << QStringList{"INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DVCTNO, DVNO) "
                                                     "VALUES (2, '20261215', 1, '1500', 1, 2)"}
                                      << true;
  }
}

void tst_EntryStore::deleteOfDayTakesTheDayItShowed() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QStringList, meanwhile);
  QFETCH(bool, deleted);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  rawRow(db, kOwner, kToday, 1, "0900", "a");
  rawRow(db, kOwner, kToday, 2, "1000", "b");
  // dayLines captures the day as the view shows it; the delete compares the database against this
  // before it removes anything.
  const QList<QStringList> shown = dayLines(*p.ctx, kOwner, kToday);
  QCOMPARE(shown.size(), 2);
  auto other = p.otherConnection();
  for (const QString& sql : meanwhile) other->execute(sql);
  const QStringList before = fullDay(db, kOwner, kToday);
  if (!deleted) p.presenter.expect(QString::fromUtf8(kDayChangedText));
  // changed starts true so the test proves the call sets it false when the delete goes through.
  bool changed = true;
  // The return is true only when the day still matches shown, and changed reports the opposite.
  QCOMPARE(PNX_DeleteData_Day(*p.ctx, kToday, kOwner, shown, &changed), deleted);
  QCOMPARE(changed, !deleted);
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  // A refused delete leaves every column of the day as it was.
  QCOMPARE(fullDay(db, kOwner, kToday), deleted ? QStringList{} : before);
  if (!deleted) QCOMPARE(p.presenter.shown.last().style, 48);
}

void tst_EntryStore::deleteFromAListTakesTheEntryItShowed_data() {
  QTest::addColumn<QString>("meanwhile");  // what another user does after the list was filled
  QTest::addColumn<QStringList>("after");  // empty: the delete is refused
  QTest::newRow("nothing") << "" << QStringList{"1:0900:a"};
  QTest::newRow("an earlier entry added") << "add" << QStringList{"1:0800:new", "2:0900:a"};
  QTest::newRow("the shown entry changed") << "UPDATE T_DR SET DRSTARTTIME = '1100' WHERE TNNO = 2 AND DRSEQ = 2"
                                           << QStringList{};
  QTest::newRow("the shown entry deleted") << "DELETE FROM T_DR WHERE TNNO = 2 AND DRSEQ = 2" << QStringList{};
}

void tst_EntryStore::deleteFromAListTakesTheEntryItShowed() {
  QFETCH(QString, meanwhile);
  QFETCH(QStringList, after);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  rawRow(db, kOwner, kToday, 1, "0900", "a");
  rawRow(db, kOwner, kToday, 2, "1000", "b");
  // listLines gives the single line shown for DRSEQ 2, built from its start and purpose.
  const QStringList shown = listLines(*p.ctx, kOwner, kToday, 2);
  QCOMPARE(shown, QStringList{"10:00～ 商談"});
  // In the add case "b" moves to DRSEQ 3, yet deleting with DRSEQ 2 and the shown line removes
  // "b": the delete finds the entry by what was shown.
  if (meanwhile == "add") {
    // An administrator adds 08:00 from another screen: "b" moves to DRSEQ 3.
    p.loginAs(kAdmin);
    EntryStore(*p.ctx).save(entry(kOwner, kToday, "0800", 1, kShodanDone, false, "new"));
    p.loginAs(kOwner);
  } else if (!meanwhile.isEmpty()) {
    p.otherConnection()->execute(meanwhile);
  }
  const QStringList before = fullDay(db, kOwner, kToday);
  if (after.isEmpty()) p.presenter.expect("他のユーザによって変更または削除されました");
  // A change to the shown entry or its removal refuses the delete; an added entry does not.
  QCOMPARE(PNX_DeleteData(*p.ctx, kToday, 2, kOwner, shown), !after.isEmpty());
  if (after.isEmpty())
    QCOMPARE(fullDay(db, kOwner, kToday), before);
  else
    QCOMPARE(day(db, kOwner, kToday), after);
}

void tst_EntryStore::writesNeedTheEditRight_data() {
  QTest::addColumn<int>("login");
  QTest::addColumn<int>("staff");
  QTest::addColumn<bool>("allowed");
  QTest::newRow("own entries") << kOwner << kOwner << true;
  QTest::newRow("another's entries") << kOwner << kOther << false;
  // An administrator may write another staff member's entries.
  QTest::newRow("administrator") << kAdmin << kOther << true;
}

void tst_EntryStore::writesNeedTheEditRight() {
  QFETCH(int, login);
  QFETCH(int, staff);
  QFETCH(bool, allowed);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(login);
  rawRow(db, staff, kToday, 1, "0900", "a");
  rawRow(db, staff, kToday, 2, "1000", "b");
  EntryStore store(*p.ctx);
  QCOMPARE(store.canEdit(staff), allowed);
  const QStringList before = fullDay(db, staff, kToday);
  // Each write runs through PNX_RunStoreAction; a denied write must show the rights message with
  // style 48 and leave the day unchanged.
  const auto attempt = [&](const char* proc, const std::function<void()>& action) {
    if (!allowed) p.presenter.expect("権限がありません");
    QCOMPARE(PNX_RunStoreAction(*p.ctx, proc, action), allowed);
    if (!allowed) {
      QCOMPARE(p.presenter.shown.last().style, 48);
      QCOMPARE(fullDay(db, staff, kToday), before);
    }
  };
  attempt("save", [&] { store.save(entry(staff, kToday, "1100")); });
  EntryInput upd = entry(staff, kToday, "0930");
  upd.original = store.read(staff, kToday, 1);
  attempt("update", [&] { store.save(upd); });
  // This record has category and purpose 0 and goes through insert, not save.
  EntryRecord visit;
  visit.tnno = staff;
  visit.drymd = kToday;
  visit.notes = QStringLiteral("【営業予定】 次回訪問予定");
  visit.dvctno = 0;
  visit.dvno = 0;
  attempt("insert", [&] { store.insert(visit); });
  attempt("delete", [&] { store.deleteEntry(staff, kToday, 1); });
  if (!allowed) p.presenter.expect("権限がありません");
  // PNX_DeleteData and PNX_DeleteData_Day report a denial by their return value and show the
  // message themselves.
  QCOMPARE(PNX_DeleteData(*p.ctx, kToday, 1, staff), allowed);
  if (!allowed) p.presenter.expect("権限がありません");
  QCOMPARE(PNX_DeleteData_Day(*p.ctx, kToday, staff), allowed);
  // Whether the writes pass or not, the day's numbering must stay consistent.
  QCOMPARE(badDay(db), QString());
}

// A view's weeks run past 9998/12/31: whatever a screen offers, no write puts an entry on a day
// outside the range of dates, and a cut source stays where it was.
void tst_EntryStore::writesOutsideTheRangeOfDatesAreRefused_data() {
  QTest::addColumn<QString>("write");
  QTest::addColumn<QString>("target");
  const QStringList writes{"save", "insert", "paste entry", "paste cut entry", "paste day", "paste cut day"};
  // One target lies after 9998/12/31 and one before 1900/01/01, and each is tried with every kind
  // of write.
  for (const QString& target : {QStringLiteral("99990121"), QStringLiteral("18991231")})
    for (const QString& w : writes) QTest::newRow(qPrintable(w + u' ' + target)) << w << target;
  // The last allowed day must still take a save.
  QTest::newRow("save, the range's last day") << "save" << "99981231";
  QTest::newRow("paste day, the range's first day") << "paste day" << "19000101";
}

void tst_EntryStore::writesOutsideTheRangeOfDatesAreRefused() {
  QFETCH(QString, write);
  QFETCH(QString, target);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  rawRow(db, kOwner, kToday, 1, "0900", "a");
  EntryStore store(*p.ctx);
  // The yyyyMMdd strings have a fixed width, so comparing them as strings follows date order.
  const bool allowed = target >= "19000101" && target <= "99981231";
  const QStringList source = fullDay(db, kOwner, kToday);
  // The message shows the date as yyyy/MM/dd, e.g. 99990121 becomes 9999/01/21.
  const QString shown = target.left(4) + u'/' + target.mid(4, 2) + u'/' + target.mid(6, 2);
  if (!allowed) p.presenter.expect(shown + QStringLiteral("は、スケジュールを登録できる日付（1900/01/01～9998/12/31）の範囲外です。"));
  // The entry is read before the write; it is the source for both entry pastes.
  const std::optional<EntryRecord> held = store.read(kOwner, kToday, 1);
  QVERIFY(held);
  const bool written = PNX_RunStoreAction(*p.ctx, write, [&] {
    if (write == "save") store.save(entry(kOwner, target, "1100"));
    if (write == "insert") {
      EntryRecord visit;
      visit.tnno = kOwner;
      visit.drymd = target;
      visit.notes = QStringLiteral("【営業予定】 次回訪問予定");
      visit.dvctno = 0;
      visit.dvno = 0;
      store.insert(visit);
    }
    // pasteEntry copies the held entry, or moves it when the write is a cut, to the target day.
    if (write.startsWith("paste") && write.endsWith("entry")) store.pasteEntry(*held, write.contains("cut"), kOwner, target);
    // pasteDay copies or cuts all of kToday to the target day.
    if (write.endsWith("day")) store.pasteDay(kOwner, kToday, write.contains("cut"), kOwner, target);
  });
  QCOMPARE(written, allowed);
  if (allowed) {
    // Each allowed write brings exactly one entry to the target day, since the source day holds
    // one.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR WHERE DRYMD = ?", {target}).toInt(), 1);
    return;
  }
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.last().style, 48);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR WHERE DRYMD = ?", {target}).toInt(), 0);
  // For a refused cut the source day must still be there, unchanged.
  QCOMPARE(fullDay(db, kOwner, kToday), source);
}

void tst_EntryStore::renumberingRepairsLeftoverNumbers() {
  // A day left by an interrupted renumbering of an older program: negative numbers, a flag,
  // and a 0 taken by a later insert.
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  rawRow(db, kOwner, kToday, -2, "1000", "b");
  rawRow(db, kOwner, kToday, -1, "0900", "a");
  rawRow(db, kOwner, kToday, 0, "0800", "new");
  rawRow(db, kOwner, kToday, 2, "1100", "c");
  // SEQFLG is set on one row to reproduce the flag the interrupted renumbering left.
  db.execute("UPDATE T_DR SET SEQFLG = 1 WHERE DRSEQ = -1");
  // The expected 3 is the place where "b", the row passed as -2, ends up; the rows are sorted by
  // start time and numbered from 1.
  QCOMPARE(PNX_RenumberDR(db, kOwner, kToday, -2), 3);
  QCOMPARE(day(db, kOwner, kToday), (QStringList{"1:0800:new", "2:0900:a", "3:1000:b", "4:1100:c"}));
  QCOMPARE(badDay(db), QString());
  // A save into such a day numbers above all of it.
  p.loginAs(kOwner);
  // On the next day the leftover -1 row becomes 1, and the new 1000 entry gets 2.
  rawRow(db, kOwner, "20261215", -1, "0900", "x");
  const SaveResult r = EntryStore(*p.ctx).save(entry(kOwner, "20261215", "1000", 1, kShodanDone, false, "y"));
  QCOMPARE(r.drseq, 2);
  QCOMPARE(day(db, kOwner, "20261215"), (QStringList{"1:0900:x", "2:1000:y"}));
}

void tst_EntryStore::faultInsideRenumberingLeavesDayAsItWas_data() {
  QTest::addColumn<QString>("action");
  QTest::newRow("new entry") << "insert";
  QTest::newRow("update") << "update";
  QTest::newRow("delete") << "delete";
  QTest::newRow("renumber alone") << "renumber";
}

void tst_EntryStore::faultInsideRenumberingLeavesDayAsItWas() {
  QFETCH(QString, action);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  EntryStore store(*p.ctx);
  // Saving 1000, 0900, 1100 out of order leaves them numbered by time as 0900, 1000, 1100.
  for (const char* t : {"1000", "0900", "1100"}) store.save(entry(kOwner, kToday, t, 1, kShodanDone, false, t));
  // The fault strikes when a row that has been moved out of the way is given its new number 2,
  // that is in the middle of the numbering.
  db.exec("CREATE EXCEPTION E_TEST_FAULT 'injected fault'");
  db.exec("CREATE TRIGGER T_DR_TEST_FAULT FOR T_DR BEFORE UPDATE AS BEGIN "
             "IF (OLD.DRSEQ < 0 AND NEW.DRSEQ = 2) THEN EXCEPTION E_TEST_FAULT; END");
  const QStringList before = fullDay(db, kOwner, kToday);
  if (action == "renumber") {
    // Called directly, the renumbering lets the database error escape as DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, PNX_RenumberDR(db, kOwner, kToday, 1));
  } else {
    // Inside PNX_RunStoreAction the error is shown as an unexpected error naming the action.
    p.presenter.expect("予期しないエラーが発生しました。(frmSchedule_UpdateData)");
    const bool ok = PNX_RunStoreAction(*p.ctx, "frmSchedule_UpdateData", [&] {
      if (action == "insert") {
        store.save(entry(kOwner, kToday, "0800", 1, kShodanDone, false, "new"));
      } else if (action == "update") {
        EntryInput in = entry(kOwner, kToday, "1200", 1, kShodanDone, false, "moved");
        in.original = store.read(kOwner, kToday, 1);
        store.save(in);
      } else {
        store.deleteEntry(kOwner, kToday, 1);
      }
    });
    QVERIFY(!ok);
    // The shown text must carry the database's own message.
    QVERIFY(p.presenter.shown.last().text.contains("injected fault"));
  }
  // No transaction may be left open, and the day must be back as it was: the partial renumbering
  // was rolled back.
  QVERIFY(!db.inTransaction());
  QCOMPARE(fullDay(db, kOwner, kToday), before);
}

void tst_EntryStore::clashThatPersistsIsRefusedWithAMessage() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  EntryStore store(*p.ctx);
  store.save(entry(kOwner, kToday, "0900", 1, kShodanDone, false, "a"));
  // Every renumbering now meets a duplicate key, as if another user's write always came first.
  db.exec("CREATE TRIGGER T_DR_TEST_CLASH FOR T_DR BEFORE UPDATE AS BEGIN "
          "IF (NEW.DRSEQ > 0 AND OLD.DRSEQ < 0) THEN INSERT INTO M_TN (TNNO, TNNAME, USERID) VALUES (1, 'x', 'x'); END");
  // The trigger inserts an existing TNNO into M_TN each time a row moves from negative to
  // positive, so each attempt meets a duplicate key.
  const QStringList before = fullDay(db, kOwner, kToday);
  // A clash that keeps coming back ends in this message instead of an unexpected error.
  p.presenter.expect("他のユーザが同じ日のスケジュールを更新しています。");
  QVERIFY(!PNX_RunStoreAction(*p.ctx, "frmSchedule_UpdateData",
                              [&] { store.save(entry(kOwner, kToday, "0800", 1, kShodanDone, false, "b")); }));
  QCOMPARE(p.presenter.shown.last().style, 48);
  // The refusal does not end the run.
  QVERIFY(!p.run.ended());
  QCOMPARE(fullDay(db, kOwner, kToday), before);
}

namespace {

// One user's run of saves on its own connection and thread: new entries, and now and then a
// change of the start time of one of its own.
struct Worker {
  // The TNNO the worker logs in as.
  int login = 0;
  bool admin = false;
  QString prefix;
  int saves = 0;
  QMap<QString, QString> kept;  // notes -> start time of every entry it stored
  // Counts the saves the store refused; those notes never enter kept.
  int refused = 0;
  // Holds the text of any other exception, which stops the worker; the test expects this to stay
  // empty.
  QString error;
};

// Builds a RunContext of its own, with its own presenter, clock, dialogs and connection, so the
// two threads share only the database; all writes go to staff's entries.
void runWorker(const DbConfig& cfg, const QString& dir, const QStringList& days, int staff, Worker& w) {
  RecordingRunControl run;
  ScriptedPresenter presenter(&run);
  // Refusals are part of the test here, so the presenter accepts any message.
  presenter.allowAny();
  FixedClock clock;
  ScriptedDialogRunner dialogs;
  RunContext ctx(dir, presenter, run, clock, dialogs);
  try {
    ctx.connection = std::make_unique<Db>(cfg);
    ctx.connection->open();
    // The login decides the edit rights, while staff decides whose days are written.
    ctx.login.tnno = w.login;
    ctx.login.admin = w.admin;
    EntryStore store(ctx);
    auto* rnd = QRandomGenerator::global();
    for (int i = 0; i < w.saves; ++i) {
      // Each save picks one of the round's two days at random.
      const QString day = days.at(rnd->bounded(int(days.size())));
      // The hour runs from 08 to 17 and the minute in steps of 10; hour offset 1 and minute step 3
      // give "0930".
      const QString start = QStringLiteral("%1%2").arg(8 + rnd->bounded(10), 2, 10, QChar(u'0')).arg(rnd->bounded(6) * 10);
      try {
        // Every third save edits an entry that was kept before, once there is one.
        if (i % 3 == 2 && !w.kept.isEmpty()) {
          const QString notes = w.kept.keys().at(rnd->bounded(int(w.kept.size())));
          // The editor loads the entry (wherever the other user's saves have moved it) and saves.
          std::optional<EntryRecord> original;
          QString where;
          // Both days are searched by notes, because the other user's saves renumber the entries.
          for (const QString& d : days)
            for (const EntryRecord& r : store.readDay(staff, d))
              if (r.notes == notes) {
                original = r;
                where = d;
              }
          // An entry that was stored but cannot be found counts as an error, not as a refusal.
          if (!original) throw std::runtime_error(("lost entry " + notes).toStdString());
          // One edit in five also cancels the entry, which moves it within the day.
          EntryInput in = entry(staff, where, start, 1, kShodanDone, rnd->bounded(5) == 0, notes);
          in.original = original;
          store.save(in);
          // kept is only updated after save returns, so a refused edit keeps the old start time.
          w.kept[notes] = start;
        } else {
          const QString notes = QStringLiteral("%1-%2").arg(w.prefix).arg(i);
          // New entries use category 2 with kKaigiDone; one in six is cancelled.
          store.save(entry(staff, day, start, 2, kKaigiDone, rnd->bounded(6) == 0, notes));
          w.kept[notes] = start;
        }
      } catch (const StoreRefusal&) {
        ++w.refused;
      }
    }
  } catch (const std::exception& e) {
    w.error = QString::fromUtf8(e.what());
  }
}

}  // namespace

void tst_EntryStore::twoUsersSavingIntoOneDay() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  QMap<QString, QString> expected;  // notes -> start time of every entry stored so far
  // The owner and an administrator write the owner's two days at the same time, round after
  // round on other days.
  for (int round = 0; round < 4; ++round) {
    // Each round uses two fresh days, 13 and 14 in round 0, then 15 and 16, so earlier rounds do
    // not disturb the counts.
    const QDate first = QDate(2026, 12, 13 + 2 * round);
    const QStringList days{first.toString("yyyyMMdd"), first.addDays(1).toString("yyyyMMdd")};
    Worker owner;
    owner.login = kOwner;
    owner.prefix = QStringLiteral("owner%1").arg(round);
    owner.saves = 25;
    Worker admin;
    admin.login = kAdmin;
    admin.admin = true;
    admin.prefix = QStringLiteral("admin%1").arg(round);
    admin.saves = 25;
    // Both threads write kOwner's days, one logged in as the owner and one as the administrator.
    std::thread a(runWorker, p.ctx->ini.database, p.dir(), days, kOwner, std::ref(owner));
    std::thread b(runWorker, p.ctx->ini.database, p.dir(), days, kOwner, std::ref(admin));
    a.join();
    b.join();
    QCOMPARE(owner.error, QString());
    QCOMPARE(admin.error, QString());
    QCOMPARE(badDay(db), QString());
    // The expected map grows across rounds because the query below reads all of the owner's worker
    // rows.
    for (auto it = owner.kept.cbegin(); it != owner.kept.cend(); ++it) expected.insert(it.key(), it.value());
    for (auto it = admin.kept.cbegin(); it != admin.kept.cend(); ++it) expected.insert(it.key(), it.value());
    QMap<QString, QString> stored;
    // Worker notes have the form prefix-i, so the "-" pattern selects only the rows the workers
    // wrote.
    QSqlQuery q = db.exec("SELECT NOTES, DRSTARTTIME FROM T_DR WHERE TNNO = ? AND NOTES LIKE ?",
                          {kOwner, QStringLiteral("%-%")});
    int rows = 0;
    while (q.next()) {
      ++rows;
      stored.insert(q.value(0).toString(), q.value(1).toString());
    }
    // A count higher than the number of distinct notes would mean a row was stored twice.
    QCOMPARE(rows, int(stored.size()));  // nothing doubled
    QCOMPARE(stored, expected);           // nothing lost, every change kept
    qInfo("round %d: %d entries, %d + %d refused", round, int(stored.size()), owner.refused, admin.refused);
  }
}

// QTEST_MAIN provides main, and the moc include supplies the meta-object code for the Q_OBJECT
// class defined in this file.
QTEST_MAIN(tst_EntryStore)
#include "tst_EntryStore.moc"
