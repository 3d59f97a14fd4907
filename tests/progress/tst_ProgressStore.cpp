/*
 * Tests ProgressStore on a database filled by the progress fixture: entering a day's actuals,
 * rolling dated actuals up into month rows, and loading and saving a fiscal year's targets. It
 * also tests the refusals when another connection changed the rows after they were read. Every
 * write takes back what was read beforehand (dayActuals, or the TargetPrints filled by
 * loadTargets), and otherConnection plays the other user. The helpers read T_PROGRESS month rows
 * and T_PROGRESS_J dated rows back as text through PNX_ProgressAmountText, so the expected values
 * read like the screen's figures. Failures are injected through beforeStep at named steps, to show
 * that a failed write leaves every row as it was.
 */
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

#include "ProgressFixture.h"
#include "TestProgram.h"
#include "core/Codes.h"
#include "core/RowFingerprint.h"
#include "core/RunContext.h"
#include "progress/ProgressCalc.h"
#include "progress/ProgressStore.h"

using namespace progressfixture;

namespace {

// Amounts are scaled integers: 300 * k is 300, and the raw 12345 of the "a fraction kept" row
// reads back as 1.2345.
constexpr qint64 k = kCurrencyScale;

// A month row as "M_URIAGE|J_URIAGE|M_ARARI|J_ARARI" ("-" for Null), or "none".
QString monthRow(Db& db, int tnno, const QString& ym) {
  // The four columns are cast to text before PNX_CCurSafe, and each Null shows as "-". A missing
  // row gives "none", so an absent month and a month of Nulls ("-|-|-|-") can be told apart.
  QSqlQuery q = db.exec("SELECT CAST(M_URIAGE AS VARCHAR(40)), CAST(J_URIAGE AS VARCHAR(40)), CAST(M_ARARI AS VARCHAR(40)), "
                        "CAST(J_ARARI AS VARCHAR(40)) FROM T_PROGRESS WHERE TNNO = ? AND YM = ?",
                        {tnno, ym});
  if (!q.next()) return QStringLiteral("none");
  QStringList out;
  for (int i = 0; i < 4; ++i) out << (q.value(i).isNull() ? QStringLiteral("-") : PNX_ProgressAmountText(PNX_CCurSafe(q.value(i))));
  return out.join(u'|');
}

QString datedRow(Db& db, int tnno, const QString& ymd) {
  QSqlQuery q = db.execExact("SELECT JISSEKI_U, JISSEKI_A FROM T_PROGRESS_J WHERE TNNO = ? AND YMD = ?", {tnno, ymd});
  if (!q.next()) return QStringLiteral("none");
  return PNX_ProgressAmountText(PNX_CCurSafe(q.value(0))) + u'|' + PNX_ProgressAmountText(PNX_CCurSafe(q.value(1)));
}

int monthRows(Db& db, int tnno, const QString& year) {
  // Counts the month rows whose YM begins with the given year text, i.e. the months of one
  // calendar year.
  return db.scalar("SELECT COUNT(*) FROM T_PROGRESS WHERE TNNO = ? AND YM STARTING WITH ?", {tnno, year}).toInt();
}

}  // namespace

class tst_ProgressStore : public QObject {
  Q_OBJECT
 private slots:
  void entry_data();
  void entry();
  void failureBeforeTheResumLeavesAllAsItWas();
  void valuesAsShown_data();
  void valuesAsShown();
  void twoUsersEnterOneMonthsFirstActuals_data() { TestProgram::addModeRows(); }
  void twoUsersEnterOneMonthsFirstActuals();
  void rollUp_data();
  void rollUp();
  void rollUpRight_data();
  void rollUpRight();
  void failureInTheRollUpsUpdatesLeavesTheInsertsOut();
  void targetsOfAFiscalYear_data();
  void targetsOfAFiscalYear();
  void targetsSave();
  void failureAtTheSeventhMonthWritesNothing();
  void staleTargetsAreRefused_data();
  void staleTargetsAreRefused();
  void staleActualsAreRefused_data();
  void staleActualsAreRefused();
  void actualsOfAStaffMemberGoneAreRefused_data();
  void actualsOfAStaffMemberGoneAreRefused();
};

// Each row is checked on a fresh fixture. For example, "a fraction kept" adds 1.2345 to April's
// fixture sales of 512.5, giving 513.7345, and -0.5 to its gross profit of 71.5, giving 71. The
// month's J_ columns are the sum of its dated rows, while M_ targets stay as they were.
void tst_ProgressStore::entry_data() {
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QDate>("day");
  QTest::addColumn<qint64>("sales");
  QTest::addColumn<qint64>("gross");
  QTest::addColumn<QString>("dated");
  QTest::addColumn<QString>("month");  // M_URIAGE|J_URIAGE|M_ARARI|J_ARARI
  QTest::newRow("first of a month without a month row")
      << kHanako << QDate(2024, 6, 7) << 300 * k << 45 * k << "300|45" << "-|300|-|45";
  QTest::newRow("clearing a sales cell keeps the row as 0")
      << kTaro << QDate(2024, 4, 5) << qint64(0) << 49 * k << "0|49" << "1,000|112.5|300|71.5";
  QTest::newRow("both values written, targets kept")
      << kTaro << QDate(2024, 4, 1) << 100 * k << 80 * k << "100|80" << "1,000|512.5|300|131.5";
  QTest::newRow("a fraction kept") << kTaro << QDate(2024, 4, 12) << qint64(12345) << -5 * k / 10 << "1.2345|-0.5"
                                   << "1,000|513.7345|300|71";
}

void tst_ProgressStore::entry() {
  QFETCH(int, tnno);
  QFETCH(QDate, day);
  QFETCH(qint64, sales);
  QFETCH(qint64, gross);
  QFETCH(QString, dated);
  QFETCH(QString, month);
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  ProgressStore store(db);
  // Passes the figures just read back, so the write is never refused as stale here.
  store.enterActual(tnno, day, sales, gross, store.dayActuals(tnno, day));
  QCOMPARE(datedRow(db, tnno, day.toString("yyyyMMdd")), dated);
  QCOMPARE(monthRow(db, tnno, day.toString("yyyyMM")), month);
}

void tst_ProgressStore::valuesAsShown_data() {
  QTest::addColumn<QDate>("day");
  QTest::addColumn<qint64>("gross");      // typed; the sales are given back as shown
  QTest::addColumn<bool>("theirsFirst");  // another user types the day's sales meanwhile
  QTest::addColumn<bool>("written");
  QTest::addColumn<QString>("dated");
  QTest::newRow("both as shown") << QDate(2024, 4, 5) << 49 * k << false << false << "400|49";
  QTest::newRow("both as shown, the day changed since") << QDate(2024, 4, 5) << 49 * k << true << false << "500|49";
  QTest::newRow("gross profit typed") << QDate(2024, 4, 5) << 90 * k << false << true << "400|90";
  QTest::newRow("gross profit of a day without a row") << QDate(2024, 4, 12) << 90 * k << false << true << "0|90";
}

// The two values as the row's cells showed them, given back: nothing to write, so nothing is
// checked (a day changed since is no refusal) and nothing logged by the screen; a day without
// a row gets both values.
void tst_ProgressStore::valuesAsShown() {
  QFETCH(QDate, day);
  QFETCH(qint64, gross);
  QFETCH(bool, theirsFirst);
  QFETCH(bool, written);
  QFETCH(QString, dated);
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  ProgressStore store(db);
  const std::optional<ProgressStore::DayActuals> read = store.dayActuals(kTaro, day);
  // A day without a row reads as nullopt, and the values shown are then a default-constructed
  // DayActuals. The "0|90" row shows those sales come back as 0.
  const ProgressStore::DayActuals shown = read.value_or(ProgressStore::DayActuals{});
  if (theirsFirst) {
    std::unique_ptr<Db> other = p.otherConnection();
    ProgressStore theirs(*other);
    // The other user writes 500 sales for the day and keeps its gross profit.
    theirs.enterActual(kTaro, day, 500 * k, shown.grossProfit, theirs.dayActuals(kTaro, day));
  }
  // The return value reports whether anything was written. With both values as shown it is false
  // even though the day changed, and the other's 500 stays (row "500|49").
  QCOMPARE(store.enterActual(kTaro, day, shown.sales, gross, read, shown), written);
  QCOMPARE(datedRow(db, kTaro, day.toString("yyyyMMdd")), dated);
}

void tst_ProgressStore::failureBeforeTheResumLeavesAllAsItWas() {
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  ProgressStore store(db);
  // The hook runs before each named step, and throwing at "resum" stops both writes after their
  // dated rows would be written.
  store.beforeStep = [](const QString& step) {
    if (step == "resum") throw DbError("injected");
  };
  QVERIFY_THROWS_EXCEPTION(DbError, store.enterActual(kTaro, QDate(2024, 4, 5), 1 * k, 2 * k, ProgressStore::DayActuals{400 * k, 49 * k}));
  QVERIFY_THROWS_EXCEPTION(DbError, store.enterActual(kHanako, QDate(2024, 6, 7), 1 * k, 2 * k, std::nullopt));
  QCOMPARE(datedRow(db, kTaro, "20240405"), QStringLiteral("400|49"));
  // The fixture's April month row has Null actuals, and it stays that way, so neither the dated
  // update nor the month's new total was kept. Hanako's new day and month row are both absent.
  QCOMPARE(monthRow(db, kTaro, "202404"), QStringLiteral("1,000|-|300|-"));
  QCOMPARE(datedRow(db, kHanako, "20240607"), QStringLiteral("none"));
  QCOMPARE(monthRow(db, kHanako, "202406"), QStringLiteral("none"));
}

void tst_ProgressStore::twoUsersEnterOneMonthsFirstActuals() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  std::unique_ptr<Db> other = p.otherConnection();
  // Each round a new month: both users write its first dated rows at once.
  for (int round = 0; round < 12; ++round) {
    const QDate month = QDate(2027, 1, 1).addMonths(round);
    // Reset every round. Each thread counts itself in and then spins until both are ready, so the
    // two writes start together.
    std::atomic<int> ready{0};
    QString errors;
    auto enter = [&](Db& c, int day, qint64 amount) {
      ProgressStore store(c);
      ++ready;
      while (ready < 2) std::this_thread::yield();
      try {
        // nullopt says no dated row was read, as when the day is entered for the first time; gross
        // profit is a tenth of the sales.
        store.enterActual(kTaro, QDate(month.year(), month.month(), day), amount, amount / 10, std::nullopt);
      } catch (const std::exception& e) {
        errors += QString::fromUtf8(e.what());
      }
    };
    std::thread t([&] { enter(*other, 8, 700 * k); });
    enter(db, 1, 300 * k);
    t.join();
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    // 300 + 700 sales and 30 + 70 gross: neither write was lost, whichever connection came second.
    QCOMPARE(monthRow(db, kTaro, month.toString("yyyyMM")), QStringLiteral("-|1,000|-|100"));
    // The month's kept sum holds both days: the later writer started over on the clash.
    QCOMPARE(db.scalar("SELECT CAST(JISSEKI_U AS VARCHAR(40)) || '|' || SUU FROM T_PROGRESS_JM WHERE TNNO = ? AND YM = ?",
                       {kTaro, month.toString("yyyyMM")})
                 .toString(),
             QStringLiteral("1000.0000|2"));
  }
}

void tst_ProgressStore::rollUp_data() {
  QTest::addColumn<int>("year");
  QTest::addColumn<QStringList>("before");  // months 'yyyymm' made first, with J_ 999
  QTest::addColumn<QStringList>("after");   // every month of the year: J_URIAGE|J_ARARI or none
  const QStringList zero12 = QStringList(12, QStringLiteral("0|0"));
  // The expected lists give J_URIAGE|J_ARARI for each month of the year in order, or "none" when
  // the month has no row.
  QTest::newRow("a year without rows gets twelve months") << 2023 << QStringList{}
                                                          << QStringList{"0|0", "0|0", "5,000|5,000", "100|30", "0|0", "0|0",
                                                                         "0|0", "0|0", "0|0", "0|0", "0|0", "0|0"};
  QStringList onlyMarch(12, QStringLiteral("none"));
  onlyMarch[2] = QStringLiteral("311|91");
  // Only months that already have a row are updated: March's 999 placeholders become its summed
  // actuals, the 11 and 1 of 31 March among them. The other eleven months stay absent.
  QTest::newRow("only March present, only March changes") << 2024 << QStringList{"202403"} << onlyMarch;
  // Rolls up January to December of 2010 whatever the fiscal start, giving twelve zero months.
  QTest::newRow("a calendar year whatever the fiscal start") << 2010 << QStringList{} << zero12;
}

void tst_ProgressStore::rollUp() {
  QFETCH(int, year);
  QFETCH(QStringList, before);
  QFETCH(QStringList, after);
  TestProgram p;
  p.clock.current = QDateTime(QDate(2024, 4, 15), QTime(10, 0));
  Db& db = p.connect();
  addRows(db);
  actual(db, kTaro, "20240331", "11", "1");
  // Taro's month rows of the fixture go: the test lays its own.
  db.execute("DELETE FROM T_PROGRESS WHERE TNNO = ?", {kTaro});
  for (const QString& ym : before)
    db.execute("INSERT INTO T_PROGRESS (TNNO, YM, J_URIAGE, J_ARARI) VALUES (?, ?, 999, 999)", {kTaro, ym});
  p.loginAs(kTaro);
  // Taken through the context so the roll-up checks the right itself; logged in as Taro, this is
  // his own roll-up.
  ProgressStore(db).rollUp(*p.ctx, kTaro, year);
  QStringList got;
  for (int m = 1; m <= 12; ++m) {
    const QString row = monthRow(db, kTaro, QStringLiteral("%1%2").arg(year).arg(m, 2, 10, QLatin1Char('0')));
    // Keeps only the J_ columns (fields 1 and 3) of monthRow's text.
    got << (row == "none" ? row : row.section(u'|', 1, 1) + u'|' + row.section(u'|', 3, 3));
  }
  QCOMPARE(got, after);
}

void tst_ProgressStore::failureInTheRollUpsUpdatesLeavesTheInsertsOut() {
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  ProgressStore store(db);
  // Fails at the "updates" step of a roll-up over 2021, a year with no month rows.
  store.beforeStep = [](const QString& step) {
    if (step == "updates") throw DbError("injected");
  };
  // Reference mode 1 lets any login roll up another's actuals (see rollUpRight), so only the
  // injected failure can stop it.
  p.ctx->referMode = 1;
  QVERIFY_THROWS_EXCEPTION(DbError, store.rollUp(*p.ctx, kTaro, 2021));
  // The twelve months the roll-up would have inserted are absent, so the inserts were undone with
  // the failed updates.
  QCOMPARE(monthRows(db, kTaro, "2021"), 0);
}

// Whose actuals a user may roll up, checked by the roll-up itself: in reference mode 0 every
// user, an administrator too, is held to his own, as the progress screen holds him.
void tst_ProgressStore::rollUpRight_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<int>("login");
  QTest::addColumn<bool>("allowed");
  QTest::newRow("mode 0, own") << 0 << kTaro << true;
  QTest::newRow("mode 0, another's") << 0 << kHanako << false;
  QTest::newRow("mode 0, administrator for another") << 0 << 1 << false;
  QTest::newRow("mode 1, another's") << 1 << kHanako << true;
}

void tst_ProgressStore::rollUpRight() {
  QFETCH(int, referMode);
  QFETCH(int, login);
  QFETCH(bool, allowed);
  TestProgram p;
  prepare(p);
  p.loginAs(login);
  p.ctx->referMode = referMode;
  Db& db = p.ctx->db();
  const QString before = monthRow(db, kTaro, "202404");
  try {
    ProgressStore(db).rollUp(*p.ctx, kTaro, 2024);
    QVERIFY(allowed);
  } catch (const StoreRefusal& r) {
    QVERIFY(!allowed);
    QCOMPARE(r.message(), QString::fromUtf8(kNoRollUpRightText));
  }
  // An allowed roll-up writes April's summed actuals 512.5 and 71.5, and a refused one leaves the
  // row untouched.
  QCOMPARE(monthRow(db, kTaro, "202404"), allowed ? QStringLiteral("1,000|512.5|300|71.5") : before);
  // Either way 2024 still has exactly two month rows, so rolling up a year that has rows adds
  // none.
  QCOMPARE(monthRows(db, kTaro, "2024"), 2);
}

void tst_ProgressStore::targetsOfAFiscalYear_data() {
  QTest::addColumn<int>("fiscalYear");
  QTest::addColumn<int>("accountMonth");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("last");
  QTest::addColumn<QString>("april");  // the 2024/04 month of the list, or "" when outside
  QTest::newRow("start month 4, fiscal 2024") << 2024 << 4 << "202404" << "202503" << "1,000|-|300|-";
  QTest::newRow("start month 1, fiscal 2024") << 2024 << 1 << "202401" << "202412" << "1,000|-|300|-";
  // Fiscal 2008 with start month 4 covers 200804 to 200903, so April 2024 is outside and the loop
  // below checks nothing.
  QTest::newRow("start month 4, fiscal 2008") << 2008 << 4 << "200804" << "200903" << "";
}

void tst_ProgressStore::targetsOfAFiscalYear() {
  QFETCH(int, fiscalYear);
  QFETCH(int, accountMonth);
  QFETCH(QString, first);
  QFETCH(QString, last);
  QFETCH(QString, april);
  TestProgram p;
  prepare(p);
  // Always twelve months from the start month: start month 4 gives 202404 to 202503, and start
  // month 1 gives the calendar year.
  const QList<ProgressStore::TargetMonth> months = ProgressStore(p.ctx->db()).loadTargets(kTaro, fiscalYear, accountMonth);
  QCOMPARE(months.size(), 12);
  QCOMPARE(months.first().ym, first);
  QCOMPARE(months.last().ym, last);
  for (const ProgressStore::TargetMonth& m : months) {
    if (m.ym != "202404") continue;
    const auto text = [](const std::optional<qint64>& v) { return v ? PNX_ProgressAmountText(*v) : QStringLiteral("-"); };
    QCOMPARE(QStringList({text(m.salesTarget), text(m.salesActual), text(m.grossTarget), text(m.grossActual)}).join(u'|'), april);
  }
}

void tst_ProgressStore::targetsSave() {
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  ProgressStore store(db);
  // A staff member without rows: twelve empty months, saved unchanged as twelve Null rows.
  ProgressStore::TargetPrints read;
  // Jiro has no rows, so all twelve months come back with every value empty, and read holds their
  // prints.
  QList<ProgressStore::TargetMonth> months = store.loadTargets(kJiro, 2025, 4, &read);
  for (const auto& m : months) QCOMPARE(m, (ProgressStore::TargetMonth{m.ym, {}, {}, {}, {}}));
  store.saveTargets(kJiro, months, read);
  // Saving unchanged still writes twelve rows of Nulls, 202504 to 202603, so April 2026 is the
  // first month with no row.
  QCOMPARE(monthRows(db, kJiro, "2025") + monthRows(db, kJiro, "2026"), 12);
  QCOMPARE(monthRow(db, kJiro, "202604"), QStringLiteral("none"));
  QCOMPARE(monthRow(db, kJiro, "202603"), QStringLiteral("-|-|-|-"));
  // Clearing a target stores Null; the others are written as given, fractions whole.
  months = store.loadTargets(kTaro, 2024, 4, &read);
  months[0].salesTarget.reset();
  // 12345678901234 * k + 5678 still fits in qint64 and survives the save and reload exactly,
  // including its four fractional digits.
  months[0].salesActual = 12345678901234 * k + 5678;
  months[1].grossTarget = -75 * k;
  store.saveTargets(kTaro, months, read);
  QCOMPARE(monthRow(db, kTaro, "202404"), QStringLiteral("-|12,345,678,901,234.5678|300|-"));
  QCOMPARE(monthRow(db, kTaro, "202405"), QStringLiteral("200|-|-75|-"));
  // Reloads the year to confirm that the large value written above comes back unchanged.
  QCOMPARE(store.loadTargets(kTaro, 2024, 4)[0].salesActual, std::optional<qint64>(12345678901234 * k + 5678));
}

void tst_ProgressStore::failureAtTheSeventhMonthWritesNothing() {
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  ProgressStore store(db);
  ProgressStore::TargetPrints read;
  QList<ProgressStore::TargetMonth> months = store.loadTargets(kTaro, 2024, 4, &read);
  for (auto& m : months) m.salesTarget = 777 * k;
  // Throws before the seventh month of the twelve is written, after six have been.
  store.beforeStep = [](const QString& step) {
    if (step == "month 7") throw DbError("injected");
  };
  QVERIFY_THROWS_EXCEPTION(DbError, store.saveTargets(kTaro, months, read));
  QCOMPARE(monthRow(db, kTaro, "202404"), QStringLiteral("1,000|-|300|-"));
  // The row count is back at the fixture's three for 2024 and 2025, and April keeps its 1,000
  // target, so none of the first six writes was kept.
  QCOMPARE(monthRows(db, kTaro, "2024") + monthRows(db, kTaro, "2025"), 3);
}

void tst_ProgressStore::staleTargetsAreRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");  // what happens after this editor read fiscal 2024
  QTest::addColumn<QString>("months");  // the months the refusal names; empty: saved
  // Five changes per mode: three must be refused, naming the month, and two, an unchanged save and
  // another staff member's targets, must go through.
  for (const auto& [name, mode] : TestProgram::modes()) {
    const auto row = [&](const char* change, const char* months) {
      QTest::newRow((name + ": " + change).constData()) << mode << QString(change) << QString(months);
    };
    row("another user's April target", "2024年04月");
    row("an April actual typed on the progress grid", "2024年04月");
    row("a first June actual typed on the progress grid", "2024年06月");
    row("another user's save without a change", "");
    row("another staff member's targets", "");
  }
}

// Two targets editors (or a targets editor and the progress grid) on one staff member's year:
// this editor's May target must not put back the April target or the actuals it read before
// the other wrote them. Refused, naming the months, nothing written; read again, it saves.
void tst_ProgressStore::staleTargetsAreRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QString, months);
  TestProgram p(true, mode);
  prepare(p);
  Db& db = p.ctx->db();
  ProgressStore store(db);
  ProgressStore::TargetPrints read;
  QList<ProgressStore::TargetMonth> mine = store.loadTargets(kTaro, 2024, 4, &read);
  mine[1].salesTarget = 250 * k;

  std::unique_ptr<Db> other = p.otherConnection();
  ProgressStore theirs(*other);
  // Only the last change works on Hanako's year, which does not touch the prints this editor read
  // for Taro.
  const int whose = change == "another staff member's targets" ? kHanako : kTaro;
  ProgressStore::TargetPrints theirRead;
  QList<ProgressStore::TargetMonth> theirMonths = theirs.loadTargets(whose, 2024, 4, &theirRead);
  // Raises April's sales target to 1500, unless the other's save is to change nothing.
  if (change != "another user's save without a change") theirMonths[0].salesTarget = 1500 * k;
  // Target changes and the unchanged save go through saveTargets. The two actual cases write only
  // through enterActual.
  if (change.contains("target") || change.contains("without")) theirs.saveTargets(whose, theirMonths, theirRead);
  if (change.startsWith("an April actual"))
    theirs.enterActual(kTaro, QDate(2024, 4, 26), 50 * k, 5 * k, theirs.dayActuals(kTaro, QDate(2024, 4, 26)));
  // June has no month row before this, and the refusal still names 2024年06月, so months without a
  // row count among what the editor read.
  if (change.startsWith("a first June actual")) theirs.enterActual(kTaro, QDate(2024, 6, 7), 50 * k, 5 * k, std::nullopt);

  // Taken after the other's write, so the checks below show that the refused save changed nothing,
  // not even a new June row.
  const QString before = monthRow(db, kTaro, "202404") + monthRow(db, kTaro, "202405") + monthRow(db, kTaro, "202406");
  try {
    store.saveTargets(kTaro, mine, read);
    QVERIFY2(months.isEmpty(), "the save went through");
  } catch (const RecordChangedRefusal& r) {
    QCOMPARE(r.message(), months + "の目標・実績は、画面を開いた後に他のユーザまたは進捗画面の実績入力で更新されました。\r\n"
                                   "保存を中止し、目標設定を読み込み直します。内容を確認してから、もう一度更新してください。");
    // A stale refusal is not a deletion, unlike the one for a staff member who is gone.
    QVERIFY(!r.deleted());
  }
  if (months.isEmpty()) {
    // Accepted saves write May's 250 and keep its 60 gross target.
    QCOMPARE(monthRow(db, kTaro, "202405"), "250|-|60|-");
    return;
  }
  QCOMPARE(monthRow(db, kTaro, "202404") + monthRow(db, kTaro, "202405") + monthRow(db, kTaro, "202406"), before);
  // Read again, the May target goes in and what the other wrote stays.
  read.clear();
  mine = store.loadTargets(kTaro, 2024, 4, &read);
  mine[1].salesTarget = 250 * k;
  store.saveTargets(kTaro, mine, read);
  QCOMPARE(monthRow(db, kTaro, "202405"), "250|-|60|-");
  const QString april = monthRow(db, kTaro, "202404");
  if (change.contains("April target")) QCOMPARE(april, "1,500|-|300|-");
  if (change.startsWith("an April actual")) QCOMPARE(april, "1,000|550|300|74");
  if (change.startsWith("a first June actual")) QCOMPARE(monthRow(db, kTaro, "202406"), "-|50|-|5");
}

void tst_ProgressStore::staleActualsAreRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");  // what another user does after this one read the day
  QTest::addColumn<QDate>("day");
  QTest::addColumn<QString>("named");   // the day the refusal names; empty: saved at once
  QTest::addColumn<QString>("dated");   // the day's row in the end
  QTest::addColumn<QString>("month");   // April 2024 in the end: M_URIAGE|J_URIAGE|M_ARARI|J_ARARI
  for (const auto& [name, mode] : TestProgram::modes()) {
    const auto row = [&](const char* change, int day, const char* named, const char* dated, const char* month) {
      QTest::newRow((name + ": " + change).constData())
          << mode << QString(change) << QDate(2024, 4, day) << QString(named) << QString(dated) << QString(month);
    };
    // Refused; after reading again: sales 512.5 − 400 + 500 = 612.5, and gross profit 71.5 − 49 +
    // 90 = 112.5.
    row("sales of the day typed", 5, "2024年04月05日", "500|90", "1,000|612.5|300|112.5");
    row("a first row of the day entered", 12, "2024年04月12日", "30|90", "1,000|542.5|300|161.5");
    row("the day's row deleted", 5, "2024年04月05日", "0|90", "1,000|112.5|300|112.5");
    // Writing the same figures leaves the day as this user read it, so the write is not refused.
    row("the same figures written again", 5, "", "400|90", "1,000|512.5|300|112.5");
    // Only the day being written is checked. April 1 going from 100/20 to 70/7 gives 512.5 − 30 =
    // 482.5, and gross profit 71.5 − 13 + 41 = 99.5.
    row("another day typed", 5, "", "400|90", "1,000|482.5|300|99.5");
  }
}

// Two progress screens on one staff member's month: this one types 90 into a day's gross
// profit and writes the sales back as it read them. When the other changed, added or deleted
// the day's row meanwhile, that would be lost without a word: refused, naming the staff member
// and the day, nothing written; read again, it goes in beside the other's figures.
void tst_ProgressStore::staleActualsAreRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QDate, day);
  QFETCH(QString, named);
  QFETCH(QString, dated);
  QFETCH(QString, month);
  TestProgram p(true, mode);
  prepare(p);
  Db& db = p.ctx->db();
  ProgressStore store(db);
  // nullopt when the day has no row. "A first row of the day entered" checks that this absence
  // counts as something that was read.
  std::optional<ProgressStore::DayActuals> read = store.dayActuals(kTaro, day);

  std::unique_ptr<Db> other = p.otherConnection();
  ProgressStore theirs(*other);
  const auto enter = [&](const QDate& d, qint64 sales, qint64 gross) {
    theirs.enterActual(kTaro, d, sales, gross, theirs.dayActuals(kTaro, d));
  };
  if (change == "sales of the day typed") enter(day, 500 * k, 49 * k);
  if (change == "a first row of the day entered") enter(day, 30 * k, 3 * k);
  if (change == "the day's row deleted")
    other->execute("DELETE FROM T_PROGRESS_J WHERE TNNO = ? AND YMD = ?", {kTaro, day.toString("yyyyMMdd")});
  if (change == "the same figures written again") enter(day, 400 * k, 49 * k);
  if (change == "another day typed") enter(QDate(2024, 4, 1), 70 * k, 7 * k);

  const QString ymd = day.toString("yyyyMMdd");
  const QString before = datedRow(db, kTaro, ymd) + ' ' + monthRow(db, kTaro, "202404");
  try {
    // The sales go back as read, 0 when there was no row, so only the gross profit is changed to
    // 90.
    store.enterActual(kTaro, day, read ? read->sales : 0, 90 * k, read);
    QVERIFY2(named.isEmpty(), "the stale figure was written");
  } catch (const RecordChangedRefusal& r) {
    QCOMPARE(r.message(), "担当者「営業 太郎」の" + named +
                              "の実績は、画面を開いた後に他のユーザで更新されました。\r\n"
                              "保存を中止し、実績を読み込み直します。内容を確認してから、もう一度更新してください。");
    QVERIFY(!r.deleted());
    // Both the dated row and the month row are as the other left them.
    QCOMPARE(datedRow(db, kTaro, ymd) + ' ' + monthRow(db, kTaro, "202404"), before);
    read = store.dayActuals(kTaro, day);
    // Reads again and retries; the end state below is the other's figures with this user's 90.
    store.enterActual(kTaro, day, read ? read->sales : 0, 90 * k, read);
  }
  QCOMPARE(datedRow(db, kTaro, ymd), dated);
  QCOMPARE(monthRow(db, kTaro, "202404"), month);
}

// The progress grid shows 営業 太郎's month; another user deletes him, or an import removes
// him, before a day's actual is typed: refused as the editors refuse a deleted record,
// nothing written.
void tst_ProgressStore::actualsOfAStaffMemberGoneAreRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("named");
  for (const auto& [name, mode] : TestProgram::modes()) {
    // Setting the delete flag keeps the row, and the message names the staff member.
    QTest::newRow((name + ": deleted").constData()) << mode << "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2" << "担当者「営業 太郎」";
    // Removing the row entirely gives the generic "この担当者" wording.
    QTest::newRow((name + ": removed").constData()) << mode << "DELETE FROM M_TN WHERE TNNO = 2" << "この担当者";
  }
}

void tst_ProgressStore::actualsOfAStaffMemberGoneAreRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QString, named);
  TestProgram p(true, mode);
  prepare(p);
  Db& db = p.ctx->db();
  ProgressStore store(db);
  const QDate day(2024, 4, 5);
  // The day is read while the staff member still exists.
  const std::optional<ProgressStore::DayActuals> read = store.dayActuals(kTaro, day);
  p.otherConnection()->execute(change);
  const QString before = datedRow(db, kTaro, "20240405") + ' ' + monthRow(db, kTaro, "202404");
  try {
    store.enterActual(kTaro, day, read ? read->sales : 0, 90 * k, read);
    QFAIL("the actual of a staff member gone was written");
  } catch (const RecordChangedRefusal& r) {
    QCOMPARE(r.message(), named + "は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。\r\n"
                                  "保存を中止し、表示を読み込み直します。");
    // Flagged as a deletion, unlike the stale refusals.
    QVERIFY(r.deleted());
  }
  // The day and its month are unchanged after the refusal.
  QCOMPARE(datedRow(db, kTaro, "20240405") + ' ' + monthRow(db, kTaro, "202404"), before);
}

QTEST_MAIN(tst_ProgressStore)
#include "tst_ProgressStore.moc"
