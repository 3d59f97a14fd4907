/*
 * Exercises the target editor frmTarget as it is opened from the progress screen frmAZProgress,
 * checking its grid, its messages and what it writes to T_PROGRESS. init builds a fresh
 * TestProgram before every test function and data row, and cleanup tears it down. openScreen shows
 * the progress screen for a department and staff number. withEditor then clicks cmdTarget and runs
 * the test's checks inside the dialog while it is open. Expected messages are queued on
 * p->presenter before the click that should show them, and pending() of zero proves each one
 * appeared. Clashes with other users are staged through p->otherConnection(), and effects are read
 * back through p->ctx->db().
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "GridTyping.h"
#include "ProgressFixture.h"
#include "TestProgram.h"
#include "core/Colors.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "progress/frmAZProgress.h"
#include "progress/frmTarget.h"
#include "progress/ProgressStore.h"
#include "core/Codes.h"

using namespace progressfixture;

// Each slot ending in _data feeds rows to the slot of the same name without the suffix, and QTest
// runs that slot once per row.
class tst_frmTarget : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void opensOnTheShownMonthsFiscalYear_data();
  void opensOnTheShownMonthsFiscalYear();
  void yearBoxFollowsTheClock_data();
  void yearBoxFollowsTheClock();
  void staffWithoutRowsSavedUnchanged();
  void monthsLeftAsShownAreNotWritten();
  void allYears();
  void cellsAreReadBeforeAnythingIsWritten_data();
  void cellsAreReadBeforeAnythingIsWritten();
  void typedTargetsAreReadOrRefused_data();
  void typedTargetsAreReadOrRefused();
  void storedFiguresShowGrouped_data();
  void storedFiguresShowGrouped();
  void staffChangeAfterSearchRefusesTheSave();
  void screenRefreshesOnceAfterASave_data();
  void screenRefreshesOnceAfterASave();
  void actualsTypedMeanwhileAreReadAgain();
  void staffGoneMeanwhileIsReadAgain_data();
  void staffGoneMeanwhileIsReadAgain();

 private:
  frmAZProgress* openScreen(int bmno, int tnno);
  // Opens the editor from the screen; `work` runs on the open dialog.
  void withEditor(const std::function<void(frmTarget&)>& work);
  QStringList rowHeaders(frmTarget& d);
  // Owns the program, its context, database, clock and presenter; every other object here borrows
  // from it.
  std::unique_ptr<TestProgram> p;
  // Built on *p->ctx, so it must be destroyed before p.
  std::unique_ptr<frmAZProgress> m_view;
};

void tst_frmTarget::initTestCase() {
  // Style and font are fixed so that layout and the saved grabs do not depend on the host's
  // defaults.
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
}

void tst_frmTarget::init() {
  // A new program for each test function and row keeps database changes from leaking into the next
  // one.
  p = std::make_unique<TestProgram>();
  prepare(*p);
}

void tst_frmTarget::cleanup() {
  // The screen goes first because it holds a reference to p's context; reversing the two would
  // leave it pointing at a destroyed context.
  m_view.reset();
  p.reset();
}

frmAZProgress* tst_frmTarget::openScreen(int bmno, int tnno) {
  p->ctx->login.searchBmno = bmno;
  p->ctx->login.searchTnno = tnno;
  p->ctx->referMode = 1;
  PNX_LoadColors(*p->ctx);
  // Assigning replaces any screen opened earlier in the same test.
  m_view = std::make_unique<frmAZProgress>(*p->ctx);
  m_view->resize(1280, 760);
  m_view->show();
  return m_view.get();
}

void tst_frmTarget::withEditor(const std::function<void(frmTarget&)>& work) {
  bool ran = false;
  // The handler is registered before the click because the dialog runs modally inside click(). A
  // failing QVERIFY in here only returns from the lambda, leaving ran false, so QVERIFY(ran) below
  // still fails the test. reject() closes the dialog so that click() can return.
  p->dialogs.expectDialog([&](QDialog& d) {
    auto* editor = qobject_cast<frmTarget*>(&d);
    QVERIFY(editor);
    work(*editor);
    ran = true;
    d.reject();
  });
  m_view->cmdTarget->click();
  QVERIFY(ran);
}

QStringList tst_frmTarget::rowHeaders(frmTarget& d) {
  QStringList out;
  // Grid rows start at 1, and column 0 holds each row's month label, such as "2024年04月".
  for (int r = 1; r <= d.spdList->maxRows(); ++r) out << d.spdList->text(0, r);
  return out;
}

void tst_frmTarget::opensOnTheShownMonthsFiscalYear_data() {
  QTest::addColumn<int>("accountMonth");
  QTest::addColumn<QDate>("month");
  QTest::addColumn<QString>("year");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("last");
  // With a start month of 4, February 2009 lies in the fiscal year that began in April 2008, so
  // the year is 2008 and the rows run from 2008年04月 to 2009年03月. With a start month of 1 the same
  // date gives 2009.
  QTest::newRow("start month 4, February 2009") << 4 << QDate(2009, 2, 10) << "2008" << "2008年04月" << "2009年03月";
  QTest::newRow("start month 1, February 2009") << 1 << QDate(2009, 2, 10) << "2009" << "2009年01月" << "2009年12月";
  // A date in 1998 is earlier than any year the box offers, and the editor is then expected to
  // show 2004.
  QTest::newRow("before the box's first year") << 4 << QDate(1998, 6, 1) << "2004" << "2004年04月" << "2005年03月";
}

void tst_frmTarget::opensOnTheShownMonthsFiscalYear() {
  QFETCH(int, accountMonth);
  QFETCH(QDate, month);
  QFETCH(QString, year);
  QFETCH(QString, first);
  QFETCH(QString, last);
  p->ctx->db().execute("UPDATE M_BS SET ACCOUNTMONTH = ? WHERE BSNO = 1", {accountMonth});
  p->loginAs(1);
  frmAZProgress* w = openScreen(kDept1, kTaro);
  // The editor opens on the fiscal year that contains the progress screen's date, not the clock's
  // date.
  w->dtpYMD->setDate(month);
  withEditor([&](frmTarget& d) {
    QCOMPARE(d.windowTitle(), QStringLiteral("目標設定"));
    QCOMPARE(d.cmbYear->currentText(), year);
    QCOMPARE(d.cmbTanto->currentText(), QStringLiteral("営業 太郎"));
    const QStringList headers = rowHeaders(d);
    QCOMPARE(headers.size(), 12);
    QCOMPARE(headers.first(), first);
    QCOMPARE(headers.last(), last);
  });
  // The rejected dialog leaves its unload as the last log line.
  QVERIFY(p->logLines().last().endsWith(QStringLiteral("目標設定画面 UNLOAD")));
}

void tst_frmTarget::yearBoxFollowsTheClock_data() {
  QTest::addColumn<QDate>("today");
  QTest::addColumn<int>("firstYear");
  QTest::addColumn<int>("lastYear");
  // The expected bounds run from twenty years before the fiscal year, but no later than 2006, to
  // four years after it. For example, fiscal 2024 gives 2004 to 2028, and fiscal 2040 gives 2006
  // to 2044.
  QTest::newRow("fiscal 2026") << QDate(2026, 12, 14) << 2006 << 2030;
  QTest::newRow("fiscal 2024, before April") << QDate(2025, 3, 31) << 2004 << 2028;
  QTest::newRow("fiscal 2040") << QDate(2040, 4, 1) << 2006 << 2044;
}

void tst_frmTarget::yearBoxFollowsTheClock() {
  QFETCH(QDate, today);
  QFETCH(int, firstYear);
  QFETCH(int, lastYear);
  // The fixture's clock stands for today; here the editor is built directly, without the progress
  // screen.
  p->clock.current = QDateTime(today, QTime(9, 0));
  frmTarget d(*p->ctx);
  QCOMPARE(d.cmbYear->itemText(0).toInt(), firstYear);
  QCOMPARE(d.cmbYear->itemText(d.cmbYear->count() - 1).toInt(), lastYear);
  // The count check proves that the years run without gaps between the two ends.
  QCOMPARE(d.cmbYear->count(), lastYear - firstYear + 1);
}

// A staff member with no figures still gets twelve empty months. Saving reports success, and
// afterwards exactly twelve rows for fiscal 2025 hold all four figures as Null.
void tst_frmTarget::staffWithoutRowsSavedUnchanged() {
  openScreen(kDept2, kHanako);
  m_view->dtpYMD->setDate(QDate(2025, 6, 1));
  Db& db = p->ctx->db();
  withEditor([&](frmTarget& d) {
    QCOMPARE(d.spdList->maxRows(), 12);
    for (int r = 1; r <= 12; ++r)
      for (int c = 1; c <= 4; ++c) QCOMPARE(d.spdList->text(c, r), QString());
    // Writes a screenshot of the empty grid to the test output.
    QVERIFY(d.grab().save(testOutputPath(QStringLiteral("frmTarget.png"))));
    p->presenter.expect(QStringLiteral("2025年度の目標設定を更新しました。"));
    d.cmdUpdate->click();
    QCOMPARE(p->presenter.shown.last().style, 64);
    QCOMPARE(p->presenter.shown.last().title, QStringLiteral("確認"));
  });
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_PROGRESS WHERE TNNO = ? AND YM BETWEEN '202504' AND '202603' "
                     "AND M_URIAGE IS NULL AND J_URIAGE IS NULL AND M_ARARI IS NULL AND J_ARARI IS NULL",
                     {kHanako})
               .toInt(),
           12);
}

// A save writes only the figures the user changed: a month left as the grid showed it keeps
// its row untouched, and a changed month gets only the changed figure.
void tst_frmTarget::monthsLeftAsShownAreNotWritten() {
  openScreen(kDept1, kTaro);
  Db& db = p->ctx->db();
  // A row's record version changes on every write to it, so an unchanged value for May proves that
  // the save never touched that row.
  const auto version = [&](const char* ym) {
    return db.scalar("SELECT RDB$RECORD_VERSION FROM T_PROGRESS WHERE TNNO = ? AND YM = ?", {kTaro, QString::fromLatin1(ym)})
        .toLongLong();
  };
  const auto figures = [&](const char* ym) {
    QSqlQuery q = db.exec("SELECT CAST(M_URIAGE AS VARCHAR(40)), CAST(J_URIAGE AS VARCHAR(40)), CAST(M_ARARI AS VARCHAR(40)) "
                          "FROM T_PROGRESS WHERE TNNO = ? AND YM = ?",
                          {kTaro, QString::fromLatin1(ym)});
    return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()} : QStringList{};
  };
  const qint64 may = version("202405");
  const QStringList april = figures("202404");
  withEditor([&](frmTarget& d) {
    // Column 2 of row 1 is April's 現実績, stored as J_URIAGE.
    d.spdList->setText(2, 1, QStringLiteral("777"));
    p->presenter.expect(QStringLiteral("2024年度の目標設定を更新しました。"));
    d.cmdUpdate->click();
    QCOMPARE(p->presenter.pending(), 0);
  });
  QCOMPARE(version("202405"), may);
  // Figures come back at four decimal places, so 777 reads as "777.0000", while April's other
  // figures must stay as they were.
  QCOMPARE(figures("202404"), (QStringList{april[0], QStringLiteral("777.0000"), april[2]}));
}

void tst_frmTarget::allYears() {
  openScreen(kDept1, kTaro);
  withEditor([&](frmTarget& d) {
    d.chkYearAll->click();
    // Checking the all-years box empties the grid until 検索 is clicked.
    QCOMPARE(d.spdList->maxRows(), 0);
    d.cmdSearch->click();
    const QStringList headers = rowHeaders(d);
    // Twenty-five fiscal years of twelve months each, from April 2004 to March 2029.
    QCOMPARE(headers.size(), 25 * 12);
    QCOMPARE(headers.first(), QStringLiteral("2004年04月"));
    QCOMPARE(headers.last(), QStringLiteral("2029年03月"));
    // indexOf is 0-based and grid rows are 1-based, hence the +1. rowMonths() is indexed from 0
    // and holds yyyymm keys.
    const int april2024 = int(headers.indexOf(QStringLiteral("2024年04月"))) + 1;
    QCOMPARE(d.spdList->text(1, april2024), QStringLiteral("1,000"));
    QCOMPARE(d.rowMonths().at(april2024 - 1), QStringLiteral("202404"));
  });
}

void tst_frmTarget::cellsAreReadBeforeAnythingIsWritten_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("refused");
  QTest::addColumn<QString>("stored");  // M_URIAGE of 2024/06 afterwards ("-" for Null, "none")
  QTest::newRow("not a number") << "abc" << true << "none";
  // Thousands separators are dropped on save, so "1,250" is stored as 1250.0000. A cleared cell is
  // stored as Null.
  QTest::newRow("a number with separators") << "1,250" << false << "1250.0000";
  QTest::newRow("a fraction kept") << "-12.5" << false << "-12.5000";
  QTest::newRow("cleared") << "" << false << "-";
}

void tst_frmTarget::cellsAreReadBeforeAnythingIsWritten() {
  QFETCH(QString, typed);
  QFETCH(bool, refused);
  QFETCH(QString, stored);
  openScreen(kDept1, kTaro);
  Db& db = p->ctx->db();
  withEditor([&](frmTarget& d) {
    // Rows 1-12: April 2024 to March 2025; June is row 3. April's target is cleared as well.
    d.spdList->setText(1, 1, QString());
    d.spdList->setText(1, 3, typed);
    if (refused)
      p->presenter.expect(QStringLiteral("目標額には数値を入力してください。"));
    else
      p->presenter.expect(QStringLiteral("2024年度の目標設定を更新しました。"));
    d.cmdUpdate->click();
    QCOMPARE(p->presenter.pending(), 0);
    // On refusal the grid's active cell moves to the offending cell, column 1 of row 3.
    if (refused) {
      QCOMPARE(p->presenter.shown.last().style, 48);
      QCOMPARE(p->presenter.shown.last().title, QStringLiteral("警告"));
      QCOMPARE(d.spdList->activeCol(), 1);
      QCOMPARE(d.spdList->activeRow(), 3);
    }
  });
  QSqlQuery q = db.exec("SELECT CAST(M_URIAGE AS VARCHAR(40)) FROM T_PROGRESS WHERE TNNO = ? AND YM = '202406'", {kTaro});
  // "none" means that no June row exists at all.
  QCOMPARE(q.next() ? (q.value(0).isNull() ? QStringLiteral("-") : q.value(0).toString()) : QStringLiteral("none"), stored);
  const QVariant april = db.scalar("SELECT CAST(M_URIAGE AS VARCHAR(40)) FROM T_PROGRESS WHERE TNNO = ? AND YM = '202404'", {kTaro});
  // April was cleared in the same edit. When June is refused, April still holds 1000, which shows
  // that every cell is checked before any is written.
  QCOMPARE(april.isNull() ? QStringLiteral("-") : april.toString(), refused ? QStringLiteral("1000.0000") : QStringLiteral("-"));
}

// Targets typed as the user types them: full-width forms read as half-width; a figure the
// month and year sums cannot hold, or one with more places than the column keeps, is refused
// with a warning naming the column, and the cell keeps its value.
void tst_frmTarget::typedTargetsAreReadOrRefused_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");  // empty: taken
  QTest::addColumn<QString>("shown");    // the cell afterwards
  QTest::addColumn<QString>("stored");   // M_URIAGE of 2024/06 after 更新 ("-" for Null)
  const QString range = QStringLiteral("目標には-9,999,999,999～9,999,999,999の範囲の数値を入力してください。");
  // Full-width digits, comma and point are read as half-width; the cell then shows the grouped
  // form and the figure is stored at four decimal places.
  QTest::newRow("full-width") << "１，２５０．５" << "" << "1,250.5" << "1250.5000";
  QTest::newRow("the highest") << "9999999999" << "" << "9,999,999,999" << "9999999999.0000";
  QTest::newRow("the lowest") << "-9999999999" << "" << "-9,999,999,999" << "-9999999999.0000";
  QTest::newRow("four digits with a fraction") << "-1234.25" << "" << "-1,234.25" << "-1234.2500";
  QTest::newRow("three digits") << "999" << "" << "999" << "999.0000";
  // A refused entry leaves June's cell empty, as it was before, so the later save stores Null.
  QTest::newRow("17 digits") << "12345678901234567" << range << "" << "-";
  QTest::newRow("beyond what the sums hold") << "-10000000000" << range << "" << "-";
  QTest::newRow("fifth place") << "1.23456" << "目標には小数点以下4桁までの数値を入力してください。" << "" << "-";
  QTest::newRow("with a unit") << "200千円" << "目標には数値を入力してください。" << "" << "-";
}

void tst_frmTarget::typedTargetsAreReadOrRefused() {
  QFETCH(QString, typed);
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QFETCH(QString, stored);
  openScreen(kDept1, kTaro);
  withEditor([&](frmTarget& d) {
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    if (!message.isEmpty()) p->presenter.expect(message);
    // Typing goes through the grid's editing, so the check runs when the cell is left, before any
    // 更新. The other tests use setText, which defers the check to the save.
    typeIntoCell(d.spdList, 1, 3, typed);  // June 2024
    QCOMPARE(p->presenter.pending(), 0);
    // The cell shows the grouped form when the entry is taken, and keeps its earlier empty value
    // when it is refused.
    QCOMPARE(d.spdList->text(1, 3), shown);
    p->presenter.expect(QStringLiteral("2024年度の目標設定を更新しました。"));
    d.cmdUpdate->click();
    QCOMPARE(p->presenter.pending(), 0);
  });
  const QVariant june = p->ctx->db().scalar("SELECT CAST(M_URIAGE AS VARCHAR(40)) FROM T_PROGRESS WHERE TNNO = ? AND YM = '202406'", {kTaro});
  QCOMPARE(june.isNull() ? QStringLiteral("-") : june.toString(), stored);
}

// 目標, 現実績, 粗利目標 and 粗利現実績 show a stored figure as the progress screen and the deal
// editor show amounts, grouped by thousands at every size and sign, with the decimals stored;
// 更新 without a change stores every figure back as it was.
void tst_frmTarget::storedFiguresShowGrouped_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");
  QTest::newRow("the lowest") << "-9999999999" << "-9,999,999,999";
  QTest::newRow("the highest") << "9999999999" << "9,999,999,999";
  QTest::newRow("four digits, negative") << "-1234" << "-1,234";
  QTest::newRow("seven digits with decimals") << "1234567.125" << "1,234,567.125";
  QTest::newRow("a fraction below one") << "-0.5" << "-0.5";
  QTest::newRow("three digits") << "-999" << "-999";
  QTest::newRow("zero") << "0" << "0";
}

void tst_frmTarget::storedFiguresShowGrouped() {
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  Db& db = p->ctx->db();
  // June 2024, the editor's row 3, holds the figure in each of its four columns.
  db.execute("INSERT INTO T_PROGRESS (TNNO, YM, M_URIAGE, J_URIAGE, M_ARARI, J_ARARI) VALUES (?, '202406', "
             "CAST(? AS NUMERIC(18,4)), CAST(? AS NUMERIC(18,4)), CAST(? AS NUMERIC(18,4)), CAST(? AS NUMERIC(18,4)))",
             {kTaro, stored, stored, stored, stored});
  // Every June row is collected in order, so a duplicated or missing row would also change the
  // comparison.
  const auto june = [&] {
    QSqlQuery q = db.exec("SELECT CAST(M_URIAGE AS VARCHAR(40)), CAST(J_URIAGE AS VARCHAR(40)), CAST(M_ARARI AS VARCHAR(40)), "
                          "CAST(J_ARARI AS VARCHAR(40)) FROM T_PROGRESS WHERE TNNO = ? AND YM = '202406'",
                          {kTaro});
    QStringList out;
    while (q.next())
      for (int i = 0; i < 4; ++i) out << q.value(i).toString();
    return out;
  };
  const QStringList before = june();
  openScreen(kDept1, kTaro);
  withEditor([&](frmTarget& d) {
    QCOMPARE((QStringList{d.spdList->text(1, 3), d.spdList->text(2, 3), d.spdList->text(3, 3), d.spdList->text(4, 3)}),
             (QStringList{shown, shown, shown, shown}));
    // April's target from the fixture still shows as 1,000 next to the inserted month.
    QCOMPARE(d.spdList->text(1, 1), QStringLiteral("1,000"));
    // Only the lowest row saves a screenshot, which shows the widest grouped figure.
    if (stored == "-9999999999") QVERIFY(d.grab().save(testOutputPath(QStringLiteral("frmTarget-grouped.png"))));
    p->presenter.expect(QStringLiteral("2024年度の目標設定を更新しました。"));
    d.cmdUpdate->click();
    QCOMPARE(p->presenter.pending(), 0);
  });
  // Comparing the text casts before and after proves that the save wrote each figure back at the
  // same value and scale.
  QCOMPARE(june(), before);
}

void tst_frmTarget::staffChangeAfterSearchRefusesTheSave() {
  openScreen(kDept1, kTaro);
  withEditor([&](frmTarget& d) {
    // Choosing another staff member empties the grid, so 更新 has nothing to save until 検索 is run
    // again.
    PNX_ComboSelect(d.cmbTanto, 1);
    QCOMPARE(d.spdList->maxRows(), 0);
    p->presenter.expect(QStringLiteral("対象となる目標額を検索してください。"));
    d.cmdUpdate->click();
    QCOMPARE(p->presenter.pending(), 0);
  });
}

void tst_frmTarget::screenRefreshesOnceAfterASave_data() {
  QTest::addColumn<bool>("save");
  QTest::newRow("saved") << true;
  QTest::newRow("cancelled") << false;
}

void tst_frmTarget::screenRefreshesOnceAfterASave() {
  QFETCH(bool, save);
  frmAZProgress* w = openScreen(kDept1, kTaro);
  withEditor([&](frmTarget& d) {
    d.spdList->setText(1, 1, QStringLiteral("2000"));
    if (save) {
      p->presenter.expect(QStringLiteral("の目標設定を更新しました。"));
      d.cmdUpdate->click();
    } else {
      // Another user's change meanwhile: without a save the screen is not read again.
      p->ctx->db().execute("UPDATE T_PROGRESS SET M_URIAGE = 2000 WHERE TNNO = ? AND YM = '202404'", {kTaro});
    }
  });
  // In the cancelled row the database already holds 2000 as well, so the label still showing 1,000
  // proves that the screen is reread only after a save.
  QCOMPARE(w->lblUMTarget->text(), save ? QStringLiteral("2,000") : QStringLiteral("1,000"));
}

// The progress grid takes an April actual while the targets editor is open: the editor's save
// would put back the April actual it read (none instead of 550). Refused, naming April, nothing
// written; the grid shows the months as stored, and the next 更新 keeps both. A second 更新
// after a save is no clash with itself.
void tst_frmTarget::actualsTypedMeanwhileAreReadAgain() {
  openScreen(kDept1, kTaro);
  Db& db = p->ctx->db();
  const auto april = [&] {
    return db.scalar("SELECT CAST(J_URIAGE AS VARCHAR(40)) || '/' || CAST(M_URIAGE AS VARCHAR(40)) FROM T_PROGRESS "
                     "WHERE TNNO = ? AND YM = '202404'",
                     {kTaro})
        .toString();
  };
  withEditor([&](frmTarget& d) {
    QCOMPARE(d.spdList->text(2, 1), QString());
    d.spdList->setText(1, 2, QStringLiteral("250"));
    // A second connection stands for another user or the progress screen writing at the same time.
    std::unique_ptr<Db> other = p->otherConnection();
    ProgressStore theirs(*other);
    // Adds an actual for 26 April in currency units, passing that day's current actuals. This
    // brings April's J_URIAGE to the 550 that the grid shows after the reload.
    theirs.enterActual(kTaro, QDate(2024, 4, 26), 50 * kCurrencyScale, 5 * kCurrencyScale,
                       theirs.dayActuals(kTaro, QDate(2024, 4, 26)));
    // Captured after the other write, so the comparison after the refusal proves that the refused
    // save wrote nothing.
    const QString stored = april();
    p->presenter.expect(QStringLiteral("2024年04月の目標・実績は、画面を開いた後に他のユーザまたは進捗画面の実績入力で更新されました。\r\n"
                                       "保存を中止し、目標設定を読み込み直します。内容を確認してから、もう一度更新してください。"));
    d.cmdUpdate->click();
    QCOMPARE(p->presenter.pending(), 0);
    QCOMPARE(april(), stored);
    QCOMPARE(d.spdList->text(2, 1), QStringLiteral("550"));
    // The reload also drops the unsaved 250 typed for May, bringing back the stored 200.
    QCOMPARE(d.spdList->text(1, 2), QStringLiteral("200"));
    d.spdList->setText(1, 2, QStringLiteral("250"));
    p->presenter.expect(QStringLiteral("2024年度の目標設定を更新しました。"));
    // The first 更新 saves the retyped May target. The second follows at once and must not treat the
    // editor's own write as someone else's change.
    d.cmdUpdate->click();
    p->presenter.expect(QStringLiteral("2024年度の目標設定を更新しました。"));
    d.cmdUpdate->click();
    QCOMPARE(p->presenter.pending(), 0);
  });
  // April keeps the other user's 550 actual beside its 1000 target, and May holds the saved 250.
  QCOMPARE(april(), QStringLiteral("550.0000/1000.0000"));
  QCOMPARE(db.scalar("SELECT CAST(M_URIAGE AS VARCHAR(40)) FROM T_PROGRESS WHERE TNNO = ? AND YM = '202405'", {kTaro})
               .toString(),
           QStringLiteral("250.0000"));
}

void tst_frmTarget::staffGoneMeanwhileIsReadAgain_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("refusal");
  // Deleting marks the staff row with DEL_FLG, while the second row keeps the number and gives it
  // a different name; each has its own refusal text.
  QTest::newRow("deleted") << "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = ?"
                           << "担当者「営業 太郎」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。\r\n"
                              "保存を中止し、担当者を読み込み直します。";
  QTest::newRow("number now another's") << "UPDATE M_TN SET TNNAME = '営業 一郎' WHERE TNNO = ?"
                                        << "選択した担当者「営業 太郎」は、画面を開いた後に他のユーザまたはCSVの取込で"
                                           "削除または変更されました。";
}

// Another administrator deletes the staff member whose targets are open, or an import gives
// the number to another: the save writes nothing, and the staff list is read again with nobody
// chosen and the grid empty (its months were the other number's).
void tst_frmTarget::staffGoneMeanwhileIsReadAgain() {
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  openScreen(kDept1, kTaro);
  Db& db = p->ctx->db();
  const auto stored = [&] {
    // Joins every T_PROGRESS row in key order into one string, so a write to any row of any staff
    // member changes it.
    return db.scalar("SELECT LIST(TNNO || ':' || YM || ':' || COALESCE(CAST(M_URIAGE AS VARCHAR(40)), '-'), ',') "
                     "FROM (SELECT * FROM T_PROGRESS ORDER BY TNNO, YM)")
        .toString();
  };
  withEditor([&](frmTarget& d) {
    QCOMPARE(d.cmbTanto->currentText(), QString("営業 太郎"));
    d.spdList->setText(1, 2, QStringLiteral("250"));
    // The change goes through another connection, as it would from another administrator or an
    // import.
    p->otherConnection()->execute(change, {kTaro});
    const QString before = stored();
    p->presenter.expect(refusal);
    d.cmdUpdate->click();
    QCOMPARE(p->presenter.pending(), 0);
    // Only the expected refusal may appear, with no further message after it.
    QVERIFY(p->presenter.unexpected.isEmpty());
    QCOMPARE(stored(), before);
    // After the staff list is reread, the old name is gone, nobody is chosen, and the grid is
    // empty.
    QCOMPARE(d.cmbTanto->findText(QString("営業 太郎")), -1);
    QCOMPARE(d.cmbTanto->currentIndex(), 0);
    QCOMPARE(d.spdList->maxRows(), 0);
  });
}

// QTEST_MAIN creates the QApplication that the widgets need. The moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_frmTarget)
#include "tst_frmTarget.moc"
