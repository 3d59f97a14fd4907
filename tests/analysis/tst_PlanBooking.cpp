/*
 * Tests of the plan booking call PNX_AZPlanBook, which writes a planned visit into a staff
 * member's day in T_DR. The cases cover a plain booking, refusals, one booking per plan cell,
 * records changed after the plan was read, a booker and the entry editor writing the same days at
 * once, and release of the staff lock in T_HAITA. The helpers turn T_DR rows and lock rows into
 * strings, so a test can snapshot them before the call and compare them after. Most tests script
 * the messages they expect on the presenter, then check the returned result, the rows, the log
 * lines and the locks, and finally that no unexpected message was shown.
 */
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <optional>
#include <thread>

#include "PlanFixture.h"
#include "analysis/PlanBooking.h"
#include "core/Exclusive.h"
#include "schedule/EntryStore.h"

using namespace planfix;

namespace {

// Every column of a staff member's day, one text per row in DRSEQ order.
QStringList fullDay(Db& db, int tnno, const QString& drymd) {
  QStringList rows;
  QSqlQuery q = db.exec("SELECT * FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ", {tnno, drymd});
  while (q.next()) {
    QStringList cols;
    // Every column from SELECT * is written as name=value, so a change to any field shows in a
    // comparison; NULL is written as <null> so it stays distinct from an empty string.
    for (int i = 0; i < q.record().count(); ++i)
      cols << q.record().fieldName(i) + u'=' + (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    rows << cols.join(u'|');
  }
  return rows;
}

QStringList locks(Db& db) {
  QStringList out;
  // Each lock row becomes "holder/staff/screen" in a fixed order, so two snapshots compare equal
  // whatever order the rows were inserted in; an empty list means no lock rows at all.
  QSqlQuery q = db.exec("SELECT EXTNNO, WRTNNO, DISPNO FROM T_HAITA ORDER BY EXTNNO, WRTNNO, DISPNO");
  while (q.next()) out << QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
  return out;
}

// The first day not numbered 1..n without a flag left, or empty.
QString badDay(Db& db) {
  // Per staff member and day: COUNT(SEQFLG) counts only non-null flags, so 0 means every flag is
  // NULL. Rows numbered 1,2,3 pass (min 1, max 3, count 3); rows numbered 1,2,4 fail because max 4
  // differs from count 3, and "2/20261215" is returned.
  QSqlQuery q = db.exec("SELECT TNNO, DRYMD, COUNT(*), MIN(DRSEQ), MAX(DRSEQ), COUNT(SEQFLG) FROM T_DR GROUP BY TNNO, DRYMD");
  while (q.next()) {
    const int n = q.value(2).toInt();
    if (q.value(3).toInt() != 1 || q.value(4).toInt() != n || q.value(5).toInt() != 0)
      return q.value(0).toString() + u'/' + q.value(1).toString();
  }
  return {};
}

// The tests book on this day as their present; refusals_data expects the day before it to be
// refused as PastDay.
const QString kToday = QStringLiteral("20261214");

// A line of the plan as the plan read it: the staff member's, deal's and customer's names as
// stored now.
PlanKey lineOf(Db& db, int tnno, int csno, int akno) {
  // Callers build the key before any other connection changes the records, so it holds the names
  // as the plan read them. If the customer row is missing, csName and csDeleted keep their
  // defaults.
  PlanKey key;
  key.tnno = tnno;
  key.tnName = db.scalar("SELECT TNNAME FROM M_TN WHERE TNNO = ?", {tnno}).toString();
  key.csno = csno;
  key.akno = akno;
  QSqlQuery cs = db.exec("SELECT CSNAME, DEL_FLG FROM M_CS WHERE CSNO = ?", {csno});
  if (cs.next()) {
    key.csName = cs.value(0).toString();
    key.csDeleted = cs.value(1).toInt() != 0;
  }
  key.akName = db.scalar("SELECT AKNAME FROM M_AK WHERE AKNO = ?", {akno}).toString();
  return key;
}

// Taro's 9:00 and 13:00 entries; booksAFreeDay expects a booked visit without a time to go in
// front of them and push them to DRSEQ 2 and 3.
void twoEntriesToday(Db& db) {
  put(db, {.drymd = kToday, .drseq = 1, .start = "0900", .end = "1000", .csno = 2});
  put(db, {.drymd = kToday, .drseq = 2, .start = "1300", .end = "1400", .csno = 2});
}

// State for one thread: done counts the actions that succeeded, and error holds an exception's
// text or the message that ended the run, staying empty when everything ran.
struct Worker {
  int login = kAdmin;
  bool admin = true;
  bool booking = false;  // books planned visits; else saves entries as the entry editor does
  QStringList days;
  int actions = 0;
  int done = 0;
  QString error;
};

// The configuration and directory are taken by value, so each thread opens its own connection and
// context; the Worker is written only by this thread, and the caller reads it after join.
void runWorker(DbConfig cfg, QString dir, Worker& w) {
  RecordingRunControl run;
  ScriptedPresenter presenter(&run);
  // Any message is accepted without a script, so neither thread stops at a message it did not
  // expect.
  presenter.allowAny();
  FixedClock clock;
  ScriptedDialogRunner dialogs;
  RunContext ctx(dir, presenter, run, clock, dialogs);
  try {
    ctx.connection = std::make_unique<Db>(cfg);
    ctx.connection->open();
    ctx.login.tnno = w.login;
    ctx.login.admin = w.admin;
    ctx.login.tnName = QStringLiteral("管理者");
    EntryStore store(ctx);
    for (int i = 0; i < w.actions; ++i) {
      // Actions cycle over the days: action i works on days[i % days.size()].
      const QString day = w.days.at(i % w.days.size());
      if (w.booking) {
        // A cell takes one booking: each action books another deal's cell.
        const int akno = 10 + i / int(w.days.size());
        // With three days, actions 0..2 book deal 10 on each day, 3..5 book deal 11, and so on up
        // to action 11 with deal 13: twelve distinct cells, each meant to be booked once.
        if (PNX_AZPlanBook(ctx, lineOf(*ctx.connection, kTaro, 1, akno), QDate::fromString(day, "yyyyMMdd")) == PlanBookingResult::Booked) ++w.done;
      } else {
        EntryInput in;
        in.tnno = kTaro;
        in.drymd = day;
        // The start hour cycles from 0900 (i = 0) to 1600 (i = 7) and back to 0900 at i = 8,
        // zero-padded to four digits.
        in.startTime = QStringLiteral("%1").arg(900 + (i % 8) * 100, 4, 10, QChar(u'0'));
        in.dvctno = 1;
        in.dvno = 2;
        in.notes = QStringLiteral("editor-%1").arg(i);
        try {
          store.save(in);
          ++w.done;
        } catch (const StoreRefusal&) {
        }
      }
    }
    // A run that ended without throwing still counts as a failure, and the last message shown is
    // kept as the reason.
    if (run.ended()) w.error = QStringLiteral("the run ended: ") + presenter.shown.last().text;
  } catch (const std::exception& e) {
    w.error = QString::fromUtf8(e.what());
  }
}

}  // namespace

class tst_PlanBooking : public QObject {
  Q_OBJECT
 private slots:
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void booksAFreeDay();
  void refusals_data();
  void refusals();
  void oneBookingPerCell_data();
  void oneBookingPerCell();
  void bookingFindsItsLineAgain_data();
  void bookingFindsItsLineAgain();
  void bookingAndEditorOnOneDay_data() { TestProgram::addModeRows(); }
  void bookingAndEditorOnOneDay();
  void everyWayOutReleasesTheLock_data();
  void everyWayOutReleasesTheLock();
  void lockIsFreeWhileAMessageWaits_data();
  void lockIsFreeWhileAMessageWaits();
};

void tst_PlanBooking::booksAFreeDay() {
  Env env;
  // The login's name has a single quote and non-ASCII text, and the NOTES comparison below shows
  // it stored whole.
  env.db->execute("UPDATE M_TN SET TNNAME = ? WHERE TNNO = 1", {QStringLiteral("管理 O'Brien")});
  env.p.loginAs(kAdmin);
  twoEntriesToday(*env.db);
  env.p.presenter.expect("予約を追加しました。");
  QCOMPARE(PNX_AZPlanBook(env.ctx(), lineOf(*env.db, kTaro, 1, 1), QDate(2026, 12, 14)), PlanBookingResult::Booked);
  QCOMPARE(env.p.presenter.shown[0].style, 64);
  QCOMPARE(env.p.presenter.shown[0].title, "確認");
  const QStringList day = fullDay(*env.db, kTaro, kToday);
  // The booked visit plus the two earlier entries.
  QCOMPARE(day.size(), 3);
  // Without a time the visit is the day's first entry.
  QCOMPARE(day[0],
           "TNNO=2|DRYMD=20261214|DRSEQ=1|DRSTARTTIME=<null>|DRENDTIME=<null>|DRMOVETIME_B=<null>|DRMOVETIME_A=<null>|"
           "CSNO=1|DVCTNO=0|DVNO=0|AKNO=1|CSTNSEQ1=<null>|CSTNSEQ2=<null>|CSTNNAME1=<null>|CSTNNAME2=<null>|"
           "CONTENTS=<null>|NOTES=【営業予定】管理 O'Brien|SEQFLG=<null>");
  QVERIFY(day[1].contains("DRSEQ=2|DRSTARTTIME=0900"));
  QVERIFY(day[2].contains("DRSEQ=3|DRSTARTTIME=1300"));
  // Exactly one add line, carrying the day, staff, customer and deal numbers of the booking.
  QCOMPARE(env.p.logLines().filter("【追加】年月日 : 20261214 担当者No : 2 顧客番号 : 1 案件No : 1").size(), 1);
  // The booking took the staff lock and left no lock row behind.
  QCOMPARE(locks(*env.db), QStringList());
  QVERIFY(env.p.presenter.unexpected.isEmpty());
}

void tst_PlanBooking::refusals_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("drymd");
  QTest::addColumn<int>("result");
  QTest::addColumn<QString>("message");
  // kind picks the setup: "" adds nothing, "user" logs in as a non-administrator, "locked" adds
  // another user's lock, and "fault" makes the insert fail. An empty message means nothing may be
  // shown.
  QTest::newRow("yesterday") << "" << "20261213" << int(PlanBookingResult::PastDay) << "過去日には予約できません。";
  QTest::newRow("no administrator") << "user" << kToday << int(PlanBookingResult::NotAllowed) << "";
  QTest::newRow("locked by another") << "locked" << kToday << int(PlanBookingResult::Refused)
                                     << "他のユーザが当画面を編集中です。";
  QTest::newRow("fault in the store") << "fault" << kToday << int(PlanBookingResult::Failed)
                                      << "予期しないエラーが発生しました。(frmAZPlan_UpdateData)";
}

void tst_PlanBooking::refusals() {
  QFETCH(QString, kind);
  QFETCH(QString, drymd);
  QFETCH(int, result);
  QFETCH(QString, message);
  Env env(kind == "user" ? kHanako : kAdmin);
  twoEntriesToday(*env.db);
  // A row on the day before as well, so that the past-day case compares a day that is not empty.
  put(*env.db, {.drymd = "20261213", .start = "0900", .end = "1000", .csno = 2});
  // A lock on staff 2 held by user 3, so the booking finds the staff member already locked.
  if (kind == "locked") env.db->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (3, 2, 31)");
  if (kind == "fault") {
    env.db->execute("CREATE EXCEPTION PNX_TEST_FAULT 'injected fault'");
    // The trigger fails only inserts whose notes begin with the booking's prefix, so the entries
    // set up by the test are written normally.
    env.db->execute(
        "CREATE TRIGGER T_DR_TEST_FAULT FOR T_DR BEFORE INSERT AS BEGIN "
        "IF (NEW.NOTES STARTING WITH '【営業予定】') THEN EXCEPTION PNX_TEST_FAULT; END");
  }
  const QStringList before = fullDay(*env.db, kTaro, drymd);
  const QStringList locksBefore = locks(*env.db);
  if (!message.isEmpty()) env.p.presenter.expect(message);
  QCOMPARE(int(PNX_AZPlanBook(env.ctx(), lineOf(*env.db, kTaro, 1, 1), QDate::fromString(drymd, "yyyyMMdd"))), result);
  QCOMPARE(env.p.presenter.shown.size(), message.isEmpty() ? 0 : 1);
  // Whatever the refusal, the day's rows and the locks are exactly as they were before the call.
  QCOMPARE(fullDay(*env.db, kTaro, drymd), before);
  QCOMPARE(locks(*env.db), locksBefore);
  QCOMPARE(env.p.logLines().filter("【追加】").size(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
}

// Two administrators show one plan with 12/16 of 太郎's line 基幹システム更改 / 株式会社エービーシー
// empty. What the day holds by the time the second one double-clicks it decides: an entry
// of that line (the other's booking, or any entry of the deal and customer) takes the cell,
// and the booking adds nothing; an entry of another line leaves it free.
void tst_PlanBooking::oneBookingPerCell_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  // For a "tnno/csno/akno" value the row is split into staff, customer and deal numbers and put as
  // an entry from 9:00 to 10:00.
  QTest::addColumn<QString>("first");  // what is on 12/16 first: "booked" by the other administrator, or "tnno/csno/akno"
  QTest::addColumn<int>("result");
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    const int again = int(PlanBookingResult::AlreadyBooked);
    const int booked = int(PlanBookingResult::Booked);
    *row("the other administrator booked it") << mode << "booked" << again;
    *row("an entry of the deal and customer") << mode << "2/1/1" << again;
    *row("another customer of the deal") << mode << "2/2/1" << booked;
    *row("another deal of the customer") << mode << "2/1/2" << booked;
    *row("another staff member's line") << mode << "3/1/1" << booked;
  }
}

void tst_PlanBooking::oneBookingPerCell() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, first);
  QFETCH(int, result);
  Env env(kAdmin, mode);
  // A second run with its own context and connection; it is made administrator so that its own
  // booking is allowed.
  OtherRun other(env.p, kAdmin);
  other.ctx.login.admin = true;
  const QDate day(2026, 12, 16);
  if (first == "booked") {
    other.presenter.expect("予約を追加しました。");
    QCOMPARE(PNX_AZPlanBook(other.ctx, lineOf(*env.db, kTaro, 1, 1), day), PlanBookingResult::Booked);
  } else {
    const QStringList k = first.split(u'/');
    put(*other.ctx.connection, {.tnno = k[0].toInt(), .drymd = "20261216", .start = "0900", .end = "1000",
                                .csno = k[1].toInt(), .akno = k[2].toInt()});
  }
  const QStringList before = fullDay(*env.db, kTaro, "20261216");
  const int logged = env.p.logLines().filter("【追加】").size();
  // The second booking must report the cell as taken and book nothing, or book normally.
  if (result == int(PlanBookingResult::AlreadyBooked))
    env.p.presenter.expect("2026/12/16には、この顧客・案件の予定がすでに登録されています。\r\n"
                           "予約は追加せず、計画を読み込み直します。");
  else
    env.p.presenter.expect("予約を追加しました。");
  QCOMPARE(int(PNX_AZPlanBook(env.ctx(), lineOf(*env.db, kTaro, 1, 1), day)), result);
  QCOMPARE(env.p.presenter.pending(), 0);
  const QStringList after = fullDay(*env.db, kTaro, "20261216");
  if (result == int(PlanBookingResult::AlreadyBooked)) {
    // The already-booked message is shown with style 48, the same as the line-changed refusal.
    QCOMPARE(env.p.presenter.shown.last().style, 48);
    QCOMPARE(after, before);
    QCOMPARE(env.p.logLines().filter("【追加】").size(), logged);
  } else {
    QCOMPARE(after.size(), before.size() + 1);
  }
  // Every row leaves exactly one entry of Taro's line on 12/16. "2/1/1" puts one and the booking
  // adds none; "2/2/1" puts another customer's entry and the booking adds the one; "3/1/1" is
  // another staff member's row, so the count is the booking alone.
  QCOMPARE(env.db->scalar("SELECT COUNT(*) FROM T_DR WHERE TNNO = 2 AND DRYMD = '20261216' AND CSNO = 1 AND AKNO = 1").toInt(), 1);
  QCOMPARE(locks(*env.db), QStringList());
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QVERIFY(other.presenter.unexpected.isEmpty());
}

// An administrator shows the plan with 太郎's line 基幹システム更改 / 株式会社エービーシー; another
// user or an import changes the line's records before the double-click on 12/16. The booking
// finds the staff member, customer and deal again as the plan read them, or refuses with a
// message naming the record and the booking's own action, and writes nothing: no visit tied to a record the plan no longer shows.
void tst_PlanBooking::bookingFindsItsLineAgain_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QStringList>("change");  // statements of the other connection
  QTest::addColumn<int>("csno");            // the line's customer
  QTest::addColumn<QString>("refusal");     // empty: booked
  const QString deal = "選択した案件「基幹システム更改」は、計画を表示した後に他のユーザまたはCSVの取込で削除または変更されました。";
  const QString customer = "選択した顧客「株式会社エービーシー」は、";
  const QString taro = "選択した担当者「営業 太郎」は、計画を表示した後に他のユーザまたはCSVの取込で削除または変更されました。";
  // Going through 99 lets deals 1 and 2 trade numbers without two rows holding one number at once.
  // The key's number 1 then names another deal, so the booking must refuse.
  const QStringList swapped{"UPDATE M_AK SET AKNO = 99 WHERE AKNO = 1", "UPDATE M_AK SET AKNO = 1 WHERE AKNO = 2",
                            "UPDATE M_AK SET AKNO = 2 WHERE AKNO = 99"};
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("nothing changed") << mode << QStringList{} << 1 << "";
    *row("deal deleted") << mode << QStringList{"UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 1"} << 1 << deal;
    *row("deal gone") << mode << QStringList{"DELETE FROM M_AK WHERE AKNO = 1"} << 1 << deal;
    *row("deal numbers swapped by an import") << mode << swapped << 1 << deal;
    *row("customer deleted") << mode << QStringList{"UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1"} << 1 << customer;
    *row("customer gone") << mode << QStringList{"DELETE FROM M_CS WHERE CSNO = 1"} << 1 << customer;
    *row("customer's number now another's")
        << mode << QStringList{"UPDATE M_CS SET CSNAME = 'XYZ工業' WHERE CSNO = 1"} << 1 << customer;
    // The staff member is named as the plan read it, as the deal and customer are.
    *row("staff member deleted") << mode << QStringList{"UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2"} << 1 << taro;
    *row("staff member gone") << mode << QStringList{"DELETE FROM M_TN WHERE TNNO = 2"} << 1 << taro;
    *row("staff number now another's") << mode << QStringList{"UPDATE M_TN SET TNNAME = '営業 次郎' WHERE TNNO = 2"} << 1
                                       << taro;
    // The plan keeps a deleted customer's lines: one read deleted books as shown.
    *row("customer read deleted, still so") << mode << QStringList{} << 3 << "";
  }
}

void tst_PlanBooking::bookingFindsItsLineAgain() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QStringList, change);
  QFETCH(int, csno);
  QFETCH(QString, refusal);
  Env env(kAdmin, mode);
  // The key is read before the other connection's changes. For customer 3 it is read with its
  // deletion flag and nothing changes afterwards, so the booking goes through.
  const PlanKey line = lineOf(*env.db, kTaro, csno, 1);
  auto other = env.p.otherConnection();
  for (const QString& sql : change) other->execute(sql);
  const QStringList before = fullDay(*env.db, kTaro, "20261216");
  env.p.presenter.expect(refusal.isEmpty() ? QStringLiteral("予約を追加しました。") : refusal);
  const PlanBookingResult result = PNX_AZPlanBook(env.ctx(), line, QDate(2026, 12, 16));
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(locks(*env.db), QStringList());
  // A booked row leaves one entry of the line on that day.
  if (refusal.isEmpty()) {
    QCOMPARE(result, PlanBookingResult::Booked);
    QCOMPARE(env.db->scalar("SELECT COUNT(*) FROM T_DR WHERE TNNO = 2 AND DRYMD = '20261216' AND CSNO = ? AND AKNO = 1",
                            {csno}).toInt(), 1);
    return;
  }
  // Each refusal returns ChoiceChanged with style 48 and the booking's own wording, and writes
  // neither rows nor log lines.
  QCOMPARE(result, PlanBookingResult::ChoiceChanged);
  QCOMPARE(env.p.presenter.shown.last().style, 48);
  // The plan has no 更新 button: the message names the booking's own action.
  QVERIFY(env.p.presenter.shown.last().text.endsWith(
      "予約を中止し、計画を読み込み直します。内容を確認してから、予約する日をもう一度ダブルクリックしてください。"));
  QCOMPARE(fullDay(*env.db, kTaro, "20261216"), before);
  QCOMPARE(env.p.logLines().filter("【追加】").size(), 0);
}

void tst_PlanBooking::bookingAndEditorOnOneDay() {
  QFETCH(TestProgram::Mode, mode);
  Env env(kAdmin, mode);
  // The deals the booker books, one a cell.
  for (int akno = 10; akno < 14; ++akno)
    env.db->execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (?, ?, 2, 1, 0)",
                    {akno, QStringLiteral("案件%1").arg(akno)});
  const QStringList days{"20261215", "20261216", "20261217"};
  Worker booker;
  booker.booking = true;
  booker.days = days;
  booker.actions = 12;
  Worker editor;
  editor.days = days;
  editor.actions = 24;
  // Both threads start on the same three days, each with its own connection built from the test's
  // database configuration.
  std::thread a(runWorker, env.ctx().ini.database, env.p.dir(), std::ref(booker));
  std::thread b(runWorker, env.ctx().ini.database, env.p.dir(), std::ref(editor));
  // Both threads are joined before any Worker field is read.
  a.join();
  b.join();
  QCOMPARE(booker.error, QString());
  QCOMPARE(editor.error, QString());
  // After interleaved writes, every day must still be numbered 1..n with no flag left over.
  QCOMPARE(badDay(*env.db), QString());
  // The editor's saves must never make a booking fail.
  QCOMPARE(booker.done, booker.actions);
  // The booker's rows are found by the notes built from the login name that runWorker sets.
  const int booked = env.db->scalar("SELECT COUNT(*) FROM T_DR WHERE TNNO = 2 AND NOTES = '【営業予定】管理者' AND DRYMD >= '20261215'").toInt();
  const int saved = env.db->scalar("SELECT COUNT(*) FROM T_DR WHERE TNNO = 2 AND NOTES LIKE 'editor-%'").toInt();
  QCOMPARE(booked, booker.done);
  QCOMPARE(saved, editor.done);
  QCOMPARE(locks(*env.db), QStringList());
  // The refused saves are only reported; their number is not checked.
  qInfo("%d visits booked, %d entries saved (%d refused)", booked, saved, editor.actions - editor.done);
}

// The booking's lock of the staff member goes on every way out, the unexpected error's end of
// the run included, by the moment the run ends; another user's lock and the user's own
// leftover stay. A lock taken away before the insert refuses the booking.
void tst_PlanBooking::everyWayOutReleasesTheLock_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QStringList>("before");  // lock rows "holder/staff/screen"
  QTest::addColumn<QStringList>("script");  // "text|answer"
  QTest::addColumn<int>("result");
  QTest::addColumn<QStringList>("after");
  // The prompt about the login's own leftover lock, answered with 0. In the "declined" row the
  // force-release question that follows gets 7, and the booking is refused with the leftover lock
  // still in place.
  const QString own = "ログインユーザ【ADMIN】で以前に起動し、すでに終了したプログラムの排他が残っています。|0";
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("booked") << mode << "" << QStringList{} << QStringList{"予約を追加しました。|0"} << int(PlanBookingResult::Booked)
                   << QStringList{};
    *row("refused") << mode << "" << QStringList{"3/2/31"} << QStringList{"他のユーザが当画面を編集中です。|0"}
                    << int(PlanBookingResult::Refused) << QStringList{"3/2/31"};
    *row("declined") << mode << "" << QStringList{"1/0/3"} << QStringList{own, "強制的に排他解除しますか？|7"}
                     << int(PlanBookingResult::Refused) << QStringList{"1/0/3"};
    *row("taken away") << mode << "taken away" << QStringList{} << QStringList{"営業計画の排他が強制解除されたため、保存できません。|0"}
                       << int(PlanBookingResult::Refused) << QStringList{};
    *row("failing insert") << mode << "fault" << QStringList{"3/3/31"}
                           << QStringList{"予期しないエラーが発生しました。(frmAZPlan_UpdateData)|0"}
                           << int(PlanBookingResult::Failed) << QStringList{"3/3/31"};
  }
}

void tst_PlanBooking::everyWayOutReleasesTheLock() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, path);
  QFETCH(QStringList, before);
  QFETCH(QStringList, script);
  QFETCH(int, result);
  QFETCH(QStringList, after);
  Env env(kAdmin, mode);
  env.ctx().ini.logLevel = 4;
  auto other = env.p.otherConnection();
  for (const QString& l : before) {
    const QStringList f = l.split(u'/');
    // Lock rows are inserted through the other connection before the booking starts.
    other->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (?, ?, ?)", {f[0].toInt(), f[1].toInt(), f[2].toInt()});
  }
  if (path == "fault")
    env.db->execute("ALTER TABLE T_DR ADD CONSTRAINT CK_TEST_NOT_TODAY CHECK (DRYMD <> '20261214')");
  std::optional<LockTakenAway> takenAway;
  // In the "taken away" row the LockTakenAway object lives through the booking and is dropped once
  // the call returns.
  if (path == "taken away") takenAway.emplace(*other);
  // If the run never ends, this text stays, and the fault row's comparison with the expected locks
  // fails.
  QStringList locksAtEnd{"(the run did not end)"};
  // Captures the lock rows, through the other connection, at the moment the run ends.
  env.p.run.atEnd = [&] { locksAtEnd = locks(*other); };
  const QStringList day = fullDay(*other, kTaro, kToday);
  // Each script entry is split at '|' into the expected text and the answer given to it.
  for (const QString& m : script) env.p.presenter.expect(m.section('|', 0, 0), m.section('|', 1).toInt());

  QCOMPARE(int(PNX_AZPlanBook(env.ctx(), lineOf(*env.db, kTaro, 1, 1), QDate(2026, 12, 14))), result);
  takenAway.reset();
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  // The day gains a row only when the result is Booked.
  QCOMPARE(fullDay(*other, kTaro, kToday).size(), day.size() + (result == int(PlanBookingResult::Booked) ? 1 : 0));
  if (path == "fault") {
    QVERIFY(env.p.run.endedAbruptly);
    QCOMPARE(locksAtEnd, after);
  }
  // Other users' locks and the login's own leftover stay; only the booking's own lock is gone.
  QCOMPARE(locks(*other), after);
}

void tst_PlanBooking::lockIsFreeWhileAMessageWaits_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("message");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": booked").constData()) << mode << "" << "予約を追加しました。";
    QTest::newRow((name + ": already booked").constData()) << mode << "booked" << "の予定がすでに登録されています。";
    QTest::newRow((name + ": failing insert").constData())
        << mode << "fault" << "予期しないエラーが発生しました。(frmAZPlan_UpdateData)";
  }
}

// Whatever a booking says when its write has ended, the staff member's plan lock is free by
// then: another administrator's booking for 太郎 could go through while the message waits, and
// a run killed at it (or ended by the error) leaves no lock behind.
void tst_PlanBooking::lockIsFreeWhileAMessageWaits() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, path);
  QFETCH(QString, message);
  Env env(kAdmin, mode);
  env.ctx().ini.logLevel = 4;
  // A second, non-administrator run whose connection is used to set up rows and to watch the lock.
  OtherRun other(env.p, kHanako);
  if (path == "booked")
    put(*other.ctx.connection, {.tnno = kTaro, .drymd = kToday, .start = "0900", .end = "1000", .csno = 1, .akno = 1});
  if (path == "fault")
    env.db->execute("ALTER TABLE T_DR ADD CONSTRAINT CK_TEST_NOT_TODAY CHECK (DRYMD <> '20261214')");
  // Watches Taro's sales-plan lock through the other run while the expected message is shown; the
  // test passes only when heldAt comes back empty.
  LockFreeWhileShown lockFree(env.p, other, kTaro, DispNo::SalesPlan);
  lockFree.expect(message);
  // The result is not checked here; only the lock state while the message waits, and after it,
  // matters.
  PNX_AZPlanBook(env.ctx(), lineOf(*env.db, kTaro, 1, 1), QDate(2026, 12, 14));
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(lockFree.heldAt, QStringList());
  // No lock row at all after the call, on each path including the failing insert.
  QCOMPARE(locks(*other.ctx.connection), QStringList());
}

QTEST_MAIN(tst_PlanBooking)
#include "tst_PlanBooking.moc"
