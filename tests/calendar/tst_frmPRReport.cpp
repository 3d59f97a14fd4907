/*
 * Qt Test suite that drives the report output dialog (帳票印刷) against a TestProgram fixture: a
 * database, a logged-in context, a scripted message presenter and scripted dialog answers. init()
 * builds a fresh fixture for every slot and seeds staff, departments, customers and a deal.
 * cleanup() destroys the dialog first, then requires every expected message and dialog to have
 * been used and no unexpected message to have appeared. Each test opens the dialog through open(),
 * queues the answers it expects, clicks buttons, and then checks widget states, the log, the files
 * written and the messages shown. Some slots also save screenshots and PDFs under the test output
 * path, and render PDF pages with pdftoppm when it is installed.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "PdfTextCheck.h"
#include "ReportOutputFixture.h"
#include "TestProgram.h"
#include "calendar/CalendarScreens.h"
#include "calendar/FormCalls.h"
#include "calendar/frmPRReport.h"
#include "calendar/frmReport_M.h"
#include "calendar/frmReport_W.h"
#include "core/Colors.h"
#include "core/RunContext.h"
#include "platform/report/ReportPreview.h"
#include "schedule/ReportDPrint.h"
#include "schedule/ReportOutputCall.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"

using namespace rofix;

// The report output dialog: its choices, its refusals of 実行, the CSV file it names and writes,
// the prints it hands the work to, and the calendars that open it.
class tst_frmPRReport : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void loadsTheOpenersChoices_data();
  void loadsTheOpenersChoices();
  void reportAndOutputChoices();
  void referenceModeHoldsTheSelection();
  void refusals();
  void fileNameFollowsTheChoices_data();
  void fileNameFollowsTheChoices();
  void csvRun();
  void csvRunThatFindsNothingKeepsTheFile();
  void csvOldFileThatCannotBeReplaced_data();
  void csvOldFileThatCannotBeReplaced();
  void dailyPreviewOfADepartment();
  void weeklyPreview();
  void closingLogsTheUnload();
  void openedByTheCalendars();
  void dayReportListPrintsThroughTheSeam();

 private:
  std::unique_ptr<frmPRReport> open(int reportNo, const QDate& date, int bumonNo, int tantoNo);
  void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  void chooseFile(const QString& path);
  QStringList log() const;

  // Fixture of the running slot, rebuilt by init() and dropped at the end of cleanup().
  std::unique_ptr<TestProgram> m_p;
  // Dialog under test; cleanup() resets it before m_p, so it is gone before the context it was
  // built from.
  std::unique_ptr<frmPRReport> m_w;
};

namespace {

// A Monday; most slots open the dialog on it, which is why the proposed file names, SaveNames and
// CSV rows start with 20261214.
const QDate kDay(2026, 12, 14);

// A department day that looks like a real one: visits, meetings, notes of several lines.
void departmentDay(Db& db) {
  customer(db, 3, QStringLiteral("大和電機工業株式会社"));
  customer(db, 4, QStringLiteral("北斗物産株式会社"));
  deal(db, 9, QStringLiteral("生産管理システム導入"), QStringLiteral("20261221"));
  const QString d = QStringLiteral("20261214");
  entry(db, 2, d, 1, "0900", "0930", {}, {}, 2, kKaigiDone, 0, 0, {}, {}, "朝礼・営業会議");
  entry(db, 2, d, 2, "1000", "1130", 30, 20, 1, kShodanDone, 1, 7, "山田部長", "佐藤課長", {},
             "基幹システム更新の提案書を説明した。\r\n先方の反応は良好、来月の役員会で検討予定。\r\n見積の再提出を依頼された（保守費用を含めること）。\r\n次回は12/21に訪問予定。");
  entry(db, 2, d, 3, "1330", "1500", 30, 30, 1, kShodanDone, 3, 9, "高橋様", {}, {},
             "現行システムのヒアリング。生産計画の立案に時間がかかっている。");
  entry(db, 2, d, 4, "1600", "1700", {}, {}, 1, kShodanPlan, 4, 0, "鈴木様", {}, {}, "新製品カタログを持参する。");
  entry(db, 3, d, 1, "0930", "1200", 20, 20, 1, kShodanDone, 2, 0, "田村課長", {}, {}, "定期訪問。部品の納期について相談を受けた。");
  entry(db, 3, d, 2, "1300", "1400", {}, {}, 2, kKaigiDone, 0, 0, {}, {}, "見積作成");
  entry(db, 3, d, 3, "1500", "1530", 15, {}, 1, kShodanCancel, 1, 0, {}, {}, {}, "先方都合により中止。");
  entry(db, 5, d, 1, "1000", "1100", 30, 30, 1, kShodanDone, 4, 0, "鈴木様", {}, {}, "新規開拓。担当者と名刺交換。\r\n"
             // Lines of the full 92 bytes: one of wide letters and digits, one of 46 double-byte characters.
             "WMS-2000/WMS-3000 MODEL COMPARISON: WAREHOUSE MANAGEMENT SYSTEM WITH RFID (QUOTE NO.AB-2026)\r\n"
             "次回訪問時に既存倉庫管理システムとの連携方式と移行スケジュール案を提示し導入効果を説明する。");
}

}  // namespace

// Fixing the style and font keeps the saved screenshots and the report layout independent of the
// desktop defaults; the calendar screens are registered once for all slots.
void tst_frmPRReport::initTestCase() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  registerCalendarScreens();
}

void tst_frmPRReport::init() {
  m_p = std::make_unique<TestProgram>();
  Db& db = m_p->connect();
  m_p->loginAs(1);
  // referMode 1 leaves the department and staff lists enabled; referenceModeHoldsTheSelection sets
  // 0 to get the read-only text boxes instead.
  m_p->ctx->referMode = 1;
  m_p->ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), m_p->dir() + QStringLiteral("/xlt"));
  db.execute("UPDATE M_TN SET TNNAME = '管理 一郎' WHERE TNNO = 1");
  // Staff 2, 3 and 5 join department 1; staff 40 alone joins department 2, and department 3 gets
  // no staff, so the rows below can test a foreign staff member and an empty department.
  staff(db, 2, QStringLiteral("営業 太郎"), 1);
  staff(db, 3, QStringLiteral("営業 花子"), 1);
  staff(db, 5, QStringLiteral("佐藤 次郎"), 1);
  department(db, 2, QStringLiteral("営業二部"));
  staff(db, 40, QStringLiteral("田中 五郎"), 2);
  department(db, 3, QStringLiteral("総務部"));
  customer(db, 1, QStringLiteral("株式会社エービーシー"), QStringLiteral("ABC商事"));
  customer(db, 2, QStringLiteral("東京精機株式会社"));
  deal(db, 7, QStringLiteral("基幹システム更新"), QStringLiteral("20261220"));
}

void tst_frmPRReport::cleanup() {
  m_w.reset();
  // A message or dialog that was expected but never came fails the slot here, as does any message
  // nobody expected.
  QCOMPARE(m_p->presenter.pending(), 0);
  QCOMPARE(m_p->dialogs.pending(), 0);
  QVERIFY(m_p->presenter.unexpected.isEmpty());
  m_p.reset();
}

// The four properties are set before show(), and the dialog's load reflects them: its list
// choices, its report option and both dates, and the LOAD line written first to the log.
std::unique_ptr<frmPRReport> tst_frmPRReport::open(int reportNo, const QDate& date, int bumonNo, int tantoNo) {
  auto w = std::make_unique<frmPRReport>(*m_p->ctx);
  w->setProperty("REPORTNO", reportNo);
  w->setProperty("SelectDate", date);
  w->setProperty("BumonNo", bumonNo);
  w->setProperty("TantoNo", tantoNo);
  w->show();
  return w;
}

void tst_frmPRReport::chooseFile(const QString& path) {
  // The answer is queued before the click because the folder button opens the file dialog during
  // the click; an empty path plays a cancelled dialog.
  m_p->dialogs.answerFile(path);
  click(m_w->cmdFolder);
}

QStringList tst_frmPRReport::log() const {
  QStringList out;
  // Each log line loses its first nine characters, so the tests compare only the message text.
  for (const QString& l : m_p->logLines()) out << l.mid(9);
  return out;
}

void tst_frmPRReport::loadsTheOpenersChoices_data() {
  QTest::addColumn<int>("reportNo");
  QTest::addColumn<int>("bumonNo");
  QTest::addColumn<int>("tantoNo");
  QTest::addColumn<bool>("weekly");
  QTest::addColumn<QString>("bumon");
  QTest::addColumn<QString>("tanto");
  QTest::addColumn<int>("staffEntries");
  // Columns run: report number, department, staff member, whether the weekly option is chosen, the
  // department and staff texts shown, and the staff list size. Report 1 selects the weekly report
  // and any other number, such as 7, the daily one.
  QTest::newRow("daily of a staff member") << 0 << 1 << 3 << false << "営業部" << "営業 花子" << 5;
  QTest::newRow("weekly of a department") << 1 << 1 << 0 << true << "営業部" << "" << 5;
  QTest::newRow("other report number") << 7 << 2 << 40 << false << "営業二部" << "田中 五郎" << 2;
  // The staff list keeps one entry beyond its department's staff: a single entry when there is no
  // department or the department is unknown, and two for department 2's only member.
  QTest::newRow("no department") << 0 << 0 << 3 << false << "" << "" << 1;
  QTest::newRow("unknown department") << 0 << 99 << 0 << false << "" << "" << 1;
  // Staff 40 belongs to department 2, so under department 1 the staff choice stays blank.
  QTest::newRow("staff of another department") << 0 << 1 << 40 << false << "営業部" << "" << 5;
  QTest::newRow("department without staff") << 1 << 3 << 0 << true << "総務部" << "" << 1;
}

void tst_frmPRReport::loadsTheOpenersChoices() {
  QFETCH(int, reportNo);
  QFETCH(int, bumonNo);
  QFETCH(int, tantoNo);
  QFETCH(bool, weekly);
  QFETCH(QString, bumon);
  QFETCH(QString, tanto);
  QFETCH(int, staffEntries);
  m_w = open(reportNo, kDay, bumonNo, tantoNo);
  QCOMPARE(m_w->windowTitle(), QStringLiteral("帳票印刷"));
  // The weekly report hides the CSV option, and printing is the default in every row, so all CSV
  // controls, including the end date, start hidden.
  QCOMPARE(m_w->optReport_W->isChecked(), weekly);
  QCOMPARE(m_w->optReport_D->isChecked(), !weekly);
  QVERIFY(m_w->optPrint->isChecked());
  QCOMPARE(m_w->optCSV->isVisible(), !weekly);
  for (QWidget* csv : {static_cast<QWidget*>(m_w->lblFileName), static_cast<QWidget*>(m_w->cmdFolder),
                       static_cast<QWidget*>(m_w->lblMark), static_cast<QWidget*>(m_w->dtpTo)})
    QVERIFY(!csv->isVisible());
  QCOMPARE(m_w->dtpFrom->date(), kDay);
  QCOMPARE(m_w->dtpTo->date(), kDay);
  QCOMPARE(m_w->cmbBumon->currentText(), bumon);
  QCOMPARE(m_w->cmbTanto->currentText(), tanto);
  QCOMPARE(m_w->cmbTanto->count(), staffEntries);
  QVERIFY(!m_w->txtBumon->isVisible());
  QCOMPARE(log().first(), QStringLiteral("帳票印刷画面 LOAD"));
}

void tst_frmPRReport::reportAndOutputChoices() {
  m_w = open(0, kDay, 1, 0);
  // Returns -1 when the four CSV controls disagree, so a single comparison checks both that they
  // move together and whether they are shown.
  auto csvShown = [&] {
    const bool shown = m_w->lblFileName->isVisible();
    for (QWidget* w : {static_cast<QWidget*>(m_w->cmdFolder), static_cast<QWidget*>(m_w->lblMark),
                       static_cast<QWidget*>(m_w->dtpTo)})
      if (w->isVisible() != shown) return -1;
    return shown ? 1 : 0;
  };
  QCOMPARE(csvShown(), 0);
  click(m_w->optCSV);
  QCOMPARE(csvShown(), 1);
  m_w->grab().save(testOutputPath(QStringLiteral("frmPRReport_CSV.png")));
  // The weekly report falls back to the printer and takes the CSV option away.
  click(m_w->optReport_W);
  QVERIFY(m_w->optPrint->isChecked());
  QCOMPARE(csvShown(), 0);
  QVERIFY(!m_w->optCSV->isVisible());
  m_w->grab().save(testOutputPath(QStringLiteral("frmPRReport_weekly.png")));
  // The daily report brings the option back, unchosen.
  click(m_w->optReport_D);
  QVERIFY(m_w->optCSV->isVisible());
  QVERIFY(!m_w->optCSV->isChecked());
  QCOMPARE(csvShown(), 0);
  click(m_w->optCSV);
  // Going back to printing hides the CSV controls but keeps the CSV option itself visible, since
  // the daily report is still chosen.
  click(m_w->optPrint);
  QVERIFY(m_w->optCSV->isVisible());
  QCOMPARE(csvShown(), 0);
  m_w->grab().save(testOutputPath(QStringLiteral("frmPRReport.png")));
}

void tst_frmPRReport::referenceModeHoldsTheSelection() {
  // In reference mode the opener's department and staff member appear in text boxes, and both
  // lists are disabled so the selection cannot change.
  m_p->ctx->referMode = 0;
  m_w = open(0, kDay, 1, 2);
  QVERIFY(m_w->txtBumon->isVisible());
  QVERIFY(m_w->txtTanto->isVisible());
  QCOMPARE(m_w->txtBumon->text(), QStringLiteral("営業部"));
  QCOMPARE(m_w->txtTanto->text(), QStringLiteral("営業 太郎"));
  QVERIFY(!m_w->cmbBumon->isEnabled());
  QVERIFY(!m_w->cmbTanto->isEnabled());
}

// Checks the refusals of 実行 in the order the dialog makes them: department, file name, date order,
// then data. After each warning (style 48, 警告) focus goes to the control that needs fixing.
void tst_frmPRReport::refusals() {
  m_w = open(0, kDay, 0, 0);
  m_p->presenter.expect(QStringLiteral("部門を選択してください。"));
  click(m_w->cmdPrint);
  QCOMPARE(m_w->focusWidget(), m_w->cmbBumon);
  QCOMPARE(m_p->presenter.shown.last().style, 48);
  QCOMPARE(m_p->presenter.shown.last().title, QStringLiteral("警告"));

  PNX_ComboBoxSelect(m_w->cmbBumon, 1);
  click(m_w->optCSV);
  m_p->presenter.expect(QStringLiteral("ファイル名を指定してください。"));
  click(m_w->cmdPrint);
  QCOMPARE(m_w->focusWidget(), m_w->cmdFolder);

  chooseFile(m_p->path(QStringLiteral("日報.csv")));
  // A start one day after the end, which stays on kDay, is refused.
  m_w->dtpFrom->setDate(kDay.addDays(1));
  m_p->presenter.expect(QStringLiteral("開始日が終了日より前の日付です。"));
  click(m_w->cmdPrint);
  QCOMPARE(m_w->focusWidget(), m_w->dtpFrom);

  // One day is a valid range; with nothing in it the run stops before its question.
  m_w->dtpFrom->setDate(kDay);
  m_p->presenter.expect(QStringLiteral("CSVに出力する日報がありません。"));
  click(m_w->cmdPrint);

  // A department without staff has nobody to ask about.
  PNX_ComboBoxSelect(m_w->cmbBumon, 3);
  QCOMPARE(m_w->cmbTanto->count(), 1);
  m_p->presenter.expect(QStringLiteral("CSVに出力する日報がありません。"));
  click(m_w->cmdPrint);
  QVERIFY(!QFile::exists(m_p->path(QStringLiteral("日報.csv"))));
  QVERIFY(m_w->isVisible());
}

// The name the save dialog proposes is made of the choices; taken as it is, it follows every
// choice it is made from (department, staff member, both dates), while a name the user gave
// stays whatever is chosen after it. A January 2025 report is never written under a name of
// other dates.
void tst_frmPRReport::fileNameFollowsTheChoices_data() {
  // Each row gives the typed name, the changes made after choosing, and the name the label must
  // show.
  QTest::addColumn<QString>("given");  // the name typed in the save dialog; empty: the proposed one taken
  QTest::addColumn<QStringList>("changes");
  QTest::addColumn<QString>("name");  // the name shown afterwards
  const QString own = QStringLiteral("自分で付けた名前.csv");
  const QStringList all = {"department", "staff", "from", "to"};
  QTest::newRow("a name of the user's, every choice changed") << own << all << own;
  for (const QString& change : all)
    QTest::addRow("a name of the user's, %s changed", qPrintable(change)) << own << QStringList{change} << own;
  QTest::newRow("the proposed name, the department") << QString() << QStringList{"department"}
                                                     << "20261214-20261231_営業_二部_営業日報.csv";
  QTest::newRow("the proposed name, the staff member") << QString() << QStringList{"staff"}
                                                       << "20261214-20261231_営業部_佐藤 次郎_営業日報.csv";
  QTest::newRow("the proposed name, the start") << QString() << QStringList{"from"} << "20250106-20261231_営業部_営業日報.csv";
  // Only the end date moved, so the name reads 20261214-20250131 even though the start now comes
  // after the end.
  QTest::newRow("the proposed name, the end") << QString() << QStringList{"to"} << "20261214-20250131_営業部_営業日報.csv";
  QTest::newRow("the proposed name, the staff member and then both dates")
      << QString() << QStringList{"staff", "from", "to"} << "20250106-20250131_営業部_佐藤 次郎_営業日報.csv";
}

void tst_frmPRReport::fileNameFollowsTheChoices() {
  QFETCH(QString, given);
  QFETCH(QStringList, changes);
  QFETCH(QString, name);
  // The slash makes the department name a test of path separators in the proposed file name.
  m_p->ctx->db().execute("UPDATE M_BM SET BMNAME = '営業/二部' WHERE BMNO = 2");
  m_w = open(0, kDay, 1, 0);
  click(m_w->optCSV);
  m_w->dtpTo->setDate(QDate(2026, 12, 31));
  // Choosing CSV and moving the end date write no file name until the save dialog has been
  // answered.
  QCOMPARE(m_w->lblFileName->text(), QString());
  // The save dialog proposes the name of the choices in the run's current folder (the user's
  // documents after login).
  const QString documents = m_p->path(QStringLiteral("書類"));
  QDir().mkpath(documents);
  m_p->ctx->currentFolder = documents;
  const QString folder = m_p->path(QStringLiteral("出力"));
  QDir().mkpath(folder);
  const QString proposed = QStringLiteral("20261214-20261231_営業部_営業日報.csv");
  chooseFile(folder + u'/' + (given.isEmpty() ? proposed : given));
  // The first proposal sits in the run's current folder, while the folder of the answer is
  // remembered for later.
  QCOMPARE(m_p->dialogs.lastProposed, documents + u'/' + proposed);
  QCOMPARE(m_w->rememberedFolder(), folder);

  // Each change as the user makes it: a department or staff member picked from its list, a
  // date typed into its box. The department's name holds no path separator in the file name.
  for (const QString& change : changes) {
    if (change == "department") PNX_ComboBoxSelect(m_w->cmbBumon, 2);
    if (change == "staff") PNX_ComboBoxSelect(m_w->cmbTanto, 5);
    // Department and staff changes go through the lists; date changes are typed into the box.
    DateBox* box = change == "from" ? m_w->dtpFrom : change == "to" ? m_w->dtpTo : nullptr;
    if (box) {
      box->setFocus();
      // The text is selected first so the typing replaces the old date; Tab then moves focus away
      // so the edit is committed.
      box->lineEdit()->selectAll();
      QTest::keyClicks(box, change == "from" ? "2025/01/06" : "2025/01/31");
      QTest::keyClick(box, Qt::Key_Tab);
    }
  }
  QCOMPARE(m_w->lblFileName->text(), folder + u'/' + name);
  // A cancelled save dialog changes nothing; the next one proposes the path shown.
  chooseFile(QString());
  QCOMPARE(m_p->dialogs.lastProposed, folder + u'/' + name);
  QCOMPARE(m_w->lblFileName->text(), folder + u'/' + name);
  QCOMPARE(m_w->rememberedFolder(), folder);
}

void tst_frmPRReport::csvRun() {
  departmentDay(m_p->ctx->db());
  // Staff 2 on 20261215, inside the range only once the end date moves to the 15th.
  entry(m_p->ctx->db(), 2, "20261215", 1, "0900", "1000", {}, {}, 1, kShodanDone, 1);
  m_w = open(0, kDay, 1, 0);
  click(m_w->optCSV);
  m_w->dtpTo->setDate(kDay.addDays(1));
  const QString path = m_p->path(QStringLiteral("日報.csv"));
  chooseFile(path);

  // No: nothing is written.
  m_p->presenter.expect(QStringLiteral("【日報】を【") + path + QStringLiteral("】にCSV出力します。\r\nよろしいですか？"),
                        MsgAnswer::No);
  click(m_w->cmdPrint);
  QCOMPARE(m_p->presenter.shown.last().style, 36);
  QCOMPARE(m_p->presenter.shown.last().title, QStringLiteral("質問"));
  QVERIFY(!QFile::exists(path));

  // Answered Yes this time; the completion notice that follows has style 64 and title 確認.
  m_p->presenter.expect(QStringLiteral("CSV出力します。"), MsgAnswer::Yes);
  m_p->presenter.expect(QStringLiteral("【日報】を【") + path + QStringLiteral("】にCSV出力しました。"));
  click(m_w->cmdPrint);
  QCOMPARE(m_p->presenter.shown.last().style, 64);
  QCOMPARE(m_p->presenter.shown.last().title, QStringLiteral("確認"));
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  // The file is read as CP932 and split on quote, CRLF, quote. Every field is quoted, so only
  // record boundaries split, while the line breaks inside notes such as staff 5's stay within
  // their record.
  QStringDecoder decode("CP932");
  const QString text = decode(f.readAll());
  const QStringList lines = text.split(QStringLiteral("\"\r\n\""));
  // Header and nine entries: staff in list order, each by day and sequence.
  QCOMPARE(lines.size(), 10);
  QVERIFY(lines[1].startsWith(QStringLiteral("20261214\",\"営業 太郎\",\"09:00\"")));
  QVERIFY(lines[5].startsWith(QStringLiteral("20261215\",\"営業 太郎\"")));
  QVERIFY(lines[6].startsWith(QStringLiteral("20261214\",\"営業 花子\"")));
  QVERIFY(lines[9].startsWith(QStringLiteral("20261214\",\"佐藤 次郎\"")));
  f.close();

  // One staff member only, into the file the user named.
  PNX_ComboBoxSelect(m_w->cmbTanto, 3);
  const QString one = m_w->lblFileName->text();
  // A name the user gave survives a change of staff member, so this run overwrites the same file.
  QCOMPARE(one, path);
  m_p->presenter.expect(QStringLiteral("CSV出力します。"), MsgAnswer::Yes);
  m_p->presenter.expect(QStringLiteral("CSV出力しました。"));
  click(m_w->cmdPrint);
  QFile g(one);
  QVERIFY(g.open(QIODevice::ReadOnly));
  // A header plus staff 3's three single-line entries give four CRLFs.
  QCOMPARE(g.readAll().count("\r\n"), 4);
  QVERIFY(m_w->isVisible());
}

void tst_frmPRReport::csvRunThatFindsNothingKeepsTheFile() {
  // No entries are seeded, so staff 2 has nothing on kDay.
  m_w = open(0, kDay, 1, 2);
  click(m_w->optCSV);
  const QString path = m_p->path(QStringLiteral("日報.csv"));
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // The old file's replace question comes while the file is being chosen and is answered Yes. The
  // empty run afterwards still leaves the file's bytes unchanged.
  m_p->presenter.expect(QStringLiteral("】\r\n置き換えますか？"), MsgAnswer::Yes);
  chooseFile(path);
  m_p->presenter.expect(QStringLiteral("CSVに出力する日報がありません。"));
  click(m_w->cmdPrint);
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("old"));
}

// A file that may not be written or replaced is refused when it is chosen, before the
// question about replacing it, and again at 印刷 before its question (it may have become so
// since), never after はい: the warning comes alone, naming the file, and the file stays as it
// was.
void tst_frmPRReport::csvOldFileThatCannotBeReplaced_data() {
  QTest::addColumn<QString>("target");  // {dir}: the program folder
  QTest::addColumn<bool>("sinceChosen");  // made read-only after it was chosen
  QTest::addColumn<QString>("warning");
  const QString readOnly = QStringLiteral("次のファイルには保存できません。\r\n【{dir}/日報.csv】\r\n読み取り専用か、書き込む権限のないファイルです。");
  QTest::newRow("a read-only file") << "{dir}/日報.csv" << false << readOnly;
  QTest::newRow("a file made read-only since") << "{dir}/日報.csv" << true << readOnly;
  QTest::newRow("the database") << "{dir}/PNX_MORVA.fdb" << false
                                << "次のファイルには保存できません。\r\n【{dir}/PNX_MORVA.fdb】\r\nデータベースファイルです。";
  QTest::newRow("a folder") << "{dir}/フォルダ.csv" << false
                            << "次のファイルには保存できません。\r\n【{dir}/フォルダ.csv】\r\n同じ名前のフォルダがあります。";
}

void tst_frmPRReport::csvOldFileThatCannotBeReplaced() {
  QFETCH(QString, target);
  QFETCH(bool, sinceChosen);
  QFETCH(QString, warning);
  departmentDay(m_p->ctx->db());
  m_w = open(0, kDay, 1, 0);
  click(m_w->optCSV);
  const QString old = m_p->path(QStringLiteral("日報.csv"));
  {
    QFile f(old);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // A file made read-only in advance is refused as soon as it is chosen; otherwise it is made
  // read-only only after choosing it.
  if (!sinceChosen) QFile::setPermissions(old, QFileDevice::ReadOwner);
  // The folder named フォルダ.csv serves the folder row; it is made in every row but only chosen in
  // that one.
  QVERIFY(QDir().mkpath(m_p->path(QStringLiteral("フォルダ.csv"))));
  const QString path = QString(target).replace(QStringLiteral("{dir}"), m_p->dir());
  // The size is recorded so that the database row can prove nothing was written into the database
  // file.
  const qint64 databaseSize = QFileInfo(m_p->databaseFile()).size();
  const QString refusal = QString(warning).replace(QStringLiteral("{dir}"), m_p->dir());
  if (sinceChosen) {
    // While the file is still writable, choosing it raises the existing-file question, which is
    // answered Yes.
    m_p->presenter.expect(QStringLiteral("次のファイルは既に存在します。"), MsgAnswer::Yes);
    chooseFile(path);
    QCOMPARE(m_w->lblFileName->text(), path);
    QFile::setPermissions(old, QFileDevice::ReadOwner);
    m_p->presenter.expect(refusal);
    // The refusal comes at 印刷, before any question is asked and without the empty-data message.
    click(m_w->cmdPrint);  // and no "CSVに出力する日報がありません。" after it
  } else {
    // The dialog opens again on the name; closed, the file box stays empty.
    m_p->presenter.expect(refusal);
    chooseFile(path);
    QCOMPARE(m_p->dialogs.lastProposed, path);
    QCOMPARE(m_w->lblFileName->text(), QString());
  }
  QCOMPARE(m_p->presenter.pending(), 0);
  // No message across the whole slot announces a CSV run, and in the rows refused at choosing no
  // replace question appears either.
  for (const auto& shown : m_p->presenter.shown) {
    QVERIFY2(!shown.text.contains(QStringLiteral("CSV出力します。")), qPrintable(shown.text));
    if (!sinceChosen) QVERIFY2(!shown.text.contains(QStringLiteral("置き換えますか")), qPrintable(shown.text));
  }
  QCOMPARE(m_p->presenter.shown.last().text, refusal);
  QCOMPARE(m_p->presenter.shown.last().style, 48);
  QVERIFY(!m_w->CSVWarned);
  // Write permission is given back before the old content is read and compared.
  QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QFile f(old);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("old"));
  QVERIFY(QFileInfo(m_p->path(QStringLiteral("フォルダ.csv"))).isDir());
  QCOMPARE(QFileInfo(m_p->databaseFile()).size(), databaseSize);
  // The database still answers a query with staff rows after the refusal.
  QVERIFY(m_p->ctx->db().scalar(QStringLiteral("SELECT COUNT(*) FROM M_TN")).toInt() > 0);
}

// The daily report of a department of several staff members, as the user sees it: the preview
// window, its PDF and the PDF's first page as a picture.
void tst_frmPRReport::dailyPreviewOfADepartment() {
  departmentDay(m_p->ctx->db());
  m_w = open(0, kDay, 1, 0);
  const QString pdf = testOutputPath(QStringLiteral("ReportD.pdf"));
  QFile::remove(pdf);
  int pages = 0;
  // The preview opens modally inside the click, so this callback does the checking while the
  // dialog is open.
  m_p->dialogs.expectDialog([&](QDialog& d) {
    auto* preview = qobject_cast<ReportPreview*>(&d);
    QVERIFY(preview);
    QCOMPARE(d.windowTitle(), QStringLiteral("営業日報プレビュー"));
    pages = preview->pageCount();
    preview->setPage(2);
    // Lets page 2 be painted before the preview is grabbed.
    QApplication::processEvents();
    d.grab().save(testOutputPath(QStringLiteral("ReportD_preview.png")));
    // Queued before savePdf because saving asks for a path. The saved PDF's text is then compared
    // with the texts the renderer drew.
    m_p->dialogs.answerFile(pdf);
    m_p->presenter.expect(QStringLiteral("PDF形式で【%1】に保存しました。").arg(pdf));
    QVERIFY(preview->savePdf());
    const QString mismatch = pdfTextMismatch(pdf, drawnTexts(preview->renderer()));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  });
  click(m_w->cmdPrint);
  // One sheet of one page for each of the four live staff members.
  QCOMPARE(pages, 4);
  QVERIFY(QFile::exists(pdf));
  QCOMPARE(log().last(), QStringLiteral("営業日報帳票を出力しました。"));
  // A department run has no staff part in its name: date, department, report.
  QCOMPARE(m_w->frmPRReportXlsPR.Option().SaveName, QStringLiteral("20261214_営業部_営業日報"));
  QVERIFY(m_w->isVisible());
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  // The page pictures come last, so a missing pdftoppm skips only them after everything else has
  // been checked.
  if (pdftoppm.isEmpty()) QSKIP("pdftoppm is not installed");
  // The first page (a staff member without entries: 25 empty blocks and the totals) and the
  // second (a full day).
  for (const QString& page : {QStringLiteral("1"), QStringLiteral("2")}) {
    const QString png = testOutputPath(QStringLiteral("ReportD_page") + page);
    QCOMPARE(QProcess::execute(pdftoppm, {"-png", "-r", "110", "-f", page, "-l", page, "-singlefile", pdf, png}), 0);
    QVERIFY(QFile::exists(png + QStringLiteral(".png")));
  }
}

void tst_frmPRReport::weeklyPreview() {
  departmentDay(m_p->ctx->db());
  // A company holiday on Saturday the 19th and a meeting on Sunday the 20th give the weekly sheet
  // weekend content.
  holiday(m_p->ctx->db(), 1, "20261219", QStringLiteral("会社休日"));
  entry(m_p->ctx->db(), 2, "20261216", 1, "1000", "1200", {}, {}, 1, kShodanDone, 2);
  entry(m_p->ctx->db(), 2, "20261220", 1, "1300", "1500", {}, {}, 2, kKaigiDone, 0, 0, {}, {}, "展示会準備");
  // Opened on Thursday 17 December, yet the SaveName carries 20261214, the Monday of that week.
  m_w = open(1, QDate(2026, 12, 17), 1, 0);
  const QString pdf = testOutputPath(QStringLiteral("ReportW.pdf"));
  QFile::remove(pdf);
  int pages = 0;
  m_p->dialogs.expectDialog([&](QDialog& d) {
    auto* preview = qobject_cast<ReportPreview*>(&d);
    QVERIFY(preview);
    QCOMPARE(d.windowTitle(), QStringLiteral("週報プレビュー"));
    pages = preview->pageCount();
    preview->setPage(2);
    QApplication::processEvents();
    d.grab().save(testOutputPath(QStringLiteral("ReportW_preview.png")));
    m_p->dialogs.answerFile(pdf);
    m_p->presenter.expect(QStringLiteral("PDF形式で【%1】に保存しました。").arg(pdf));
    QVERIFY(preview->savePdf());
  });
  click(m_w->cmdPrint);
  QCOMPARE(pages, 4);
  QCOMPARE(m_w->frmPRReportXlsPR.Option().SaveName, QStringLiteral("20261214_営業部_週報"));
  QCOMPARE(log().last(), QStringLiteral("週報帳票を出力しました。"));
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) QSKIP("pdftoppm is not installed");
  const QString png = testOutputPath(QStringLiteral("ReportW_page2"));
  QCOMPARE(QProcess::execute(pdftoppm, {"-png", "-r", "90", "-f", "2", "-l", "2", "-singlefile", pdf, png}), 0);
}

void tst_frmPRReport::closingLogsTheUnload() {
  m_w = open(0, kDay, 1, 0);
  // The close button hides the dialog and logs UNLOAD; destroying the hidden dialog afterwards
  // adds no further line.
  click(m_w->cmdClose);
  QVERIFY(!m_w->isVisible());
  QCOMPARE(log(), (QStringList{"帳票印刷画面 LOAD", "帳票印刷画面 UNLOAD"}));
  m_w.reset();
  QCOMPARE(log().size(), 2);
  m_w = open(1, kDay, 1, 0);
  // Closing through the window logs UNLOAD too, so the log holds two LOAD and two UNLOAD lines.
  m_w->close();  // the close box
  QCOMPARE(log().last(), QStringLiteral("帳票印刷画面 UNLOAD"));
  QCOMPARE(log().size(), 4);
}

// The monthly and weekly views open the dialog modally with their own choices.
void tst_frmPRReport::openedByTheCalendars() {
  PNX_LoadColors(*m_p->ctx);
  struct Seen {
    bool weekly = false;
    QString bumon, tanto;
    QDate date;
  };
  auto expectReportOutput = [&](Seen& seen) {
    // The callback reads the choices the dialog opened with, then closes it so that the opener's
    // modal call returns.
    m_p->dialogs.expectDialog([&seen](QDialog& d) {
      auto* w = qobject_cast<frmPRReport*>(&d);
      QVERIFY(w);
      seen.weekly = w->optReport_W->isChecked();
      seen.bumon = w->cmbBumon->currentText();
      seen.tanto = w->cmbTanto->currentText();
      seen.date = w->dtpFrom->date();
      w->cmdClose->click();
    });
  };
  {
    auto month = std::make_unique<frmReport_M>(*m_p->ctx);
    month->show();
    // The month view's staff choice is passed on with its department, and the daily report is
    // chosen.
    PNX_ComboBoxSelect(month->cmbTanto, 3);
    Seen seen;
    expectReportOutput(seen);
    click(month->cmdPrint);
    QVERIFY(!seen.weekly);
    QCOMPARE(seen.bumon, QStringLiteral("営業部"));
    QCOMPARE(seen.tanto, QStringLiteral("営業 花子"));
  }
  {
    auto week = std::make_unique<frmReport_W>(*m_p->ctx);
    week->show();
    Seen seen;
    expectReportOutput(seen);
    click(week->cmdPrint);
    QVERIFY(seen.weekly);
    QCOMPARE(seen.bumon, QStringLiteral("営業部"));
    // The week view passes its own date, which becomes the dialog's start date.
    QCOMPARE(seen.date, week->dtpYMD->date());
  }
  {
    // The day view's call (through the schedule area's opener).
    Seen seen;
    expectReportOutput(seen);
    // Department 2 and staff 40 come through the schedule area's call with kDay.
    QVERIFY(PNX_ShowReportOutput(*m_p->ctx, nullptr, 0, kDay, 2, 40));
    QVERIFY(!seen.weekly);
    QCOMPARE(seen.bumon, QStringLiteral("営業二部"));
    QCOMPARE(seen.tanto, QStringLiteral("田中 五郎"));
    QCOMPARE(seen.date, kDay);
  }
  // One UNLOAD per opening: month view, week view and day view.
  QCOMPARE(log().count(QStringLiteral("帳票印刷画面 UNLOAD")), 3);
}

// The day-report list prints one staff member's day through the print registered at start.
void tst_frmPRReport::dayReportListPrintsThroughTheSeam() {
  departmentDay(m_p->ctx->db());
  QVERIFY(PNX_ReportDPrintAvailable());
  XlsReport xls(*m_p->ctx);
  int pages = 0;
  // The callback only counts the preview's pages.
  m_p->dialogs.expectDialog([&](QDialog& d) { pages = qobject_cast<ReportPreview*>(&d)->pageCount(); });
  // Staff 3 of department 1 on kDay: one page and one sheet, with the staff name in the SaveName.
  mdlPrint_ReportD(*m_p->ctx, kDay, 1, 3, xls);
  QCOMPARE(pages, 1);
  QCOMPARE(xls.book().book().sheets.size(), 1);
  QCOMPARE(xls.Option().SaveName, QStringLiteral("20261214_営業部_営業 花子_営業日報"));
}

// QTEST_MAIN supplies main() and the QApplication; the moc include is needed because the Q_OBJECT
// class is defined in this file.
QTEST_MAIN(tst_frmPRReport)
#include "tst_frmPRReport.moc"
