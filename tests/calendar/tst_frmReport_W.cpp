#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "CalendarFixture.h"
#include "calendar/CalendarScreens.h"
#include "calendar/WeekBlock.h"
#include "calendar/frmReport_W.h"
#include "schedule/ScheduleScreens.h"
#include "schedule/clsReportMenu.h"
#include "schedule/frmSchedule.h"
#include "shell/DateBox.h"

using namespace calfix;

// The weekly view on the fixture: department 1 with live staff 1, 2, 3, 5, 12, 30 (added out
// of order) and the deleted 8; the week of the clock's Monday 2026-12-14.
class tst_frmReport_W : public QObject {
  Q_OBJECT
 private slots:
  // Runs once: the program's look and the calendar screens serve every test.
  void initTestCase();
  void init();
  void cleanup();

  void blocksOfADepartmentInStaffOrder();
  void oneStaffMemberLeavesOneBlock();
  void rebuildReusesBlocksAndLeavesNoStrayWidget();
  void weekendListAndHolidays();
  void movingByWeeks();
  void noDepartmentShowsNothing();
  void doubleClickOpensTheBlocksEntry_data();
  void doubleClickOpensTheBlocksEntry();
  void popupEnabling_data();
  void popupEnabling();
  void commandsOfABlock();
  void deleteRefusedOnHolidayLine();
  void historyNeedsACustomer();
  void dayCopyOfAnEmptyDayEmptiesTheClipboard();
  void customerPickerTakesTheWeeklyLock();
  void printHandsOverTheWeek();
  void dateDoubleClickOpensTheBlocksDayList();
  void theEntryEditorOnABlock();

 private:
  frmReport_W* open(int login = kAdmin, int tanto = 0);
  DayList* list(int k) { return m_view->findChild<DayList*>(QStringLiteral("lvwSchedule%1").arg(k)); }
  QStringList log();
  std::unique_ptr<TestProgram> p;
  std::shared_ptr<StandInPickers> m_pickers;
  std::unique_ptr<frmReport_W> m_view;
};

void tst_frmReport_W::initTestCase() {
  programLook();
  registerCalendarScreens();
}

void tst_frmReport_W::init() {
  for (const char* name : {"frmSchedule", "frmSLHistory", "frmReport_List", "frmPRReport"})
    registerStandIn(QLatin1String(name));
  m_pickers = std::make_shared<StandInPickers>();
  // The pickers must be installed before a view is opened, because the customer command goes
  // through them.
  PNX_SetEntryPickers(m_pickers);
  p = std::make_unique<TestProgram>();
  addRows(p->connect());
}

// The view is reset first, while the program context it was built on still exists.
void tst_frmReport_W::cleanup() {
  m_view.reset();
  PNX_SetEntryPickers(nullptr);
  m_pickers.reset();
  p.reset();
}

// A tanto of 0 means the whole department, giving one block per live staff member; any other
// number gives that one member's block.
frmReport_W* tst_frmReport_W::open(int login, int tanto) {
  p->loginAs(login);
  p->ctx->login.searchTnno = tanto;
  // Colours are loaded before the view is built; weekendListAndHolidays compares a line colour
  // with ctx->colors.
  PNX_LoadColors(*p->ctx);
  m_view = std::make_unique<frmReport_W>(*p->ctx);
  m_view->resize(1000, 760);
  m_view->show();
  return m_view.get();
}

// Drops the first nine characters of every log line, so tests compare only the text after them.
QStringList tst_frmReport_W::log() {
  QStringList out;
  for (const QString& l : p->logLines()) out << l.mid(9);
  return out;
}

// Gives "tnno:name" per block in block order, for example "3:" followed by block 3's label text.
static QStringList blockNames(frmReport_W* w) {
  QStringList names;
  for (WeekBlock* b : w->blocks()) names << QStringLiteral("%1:%2").arg(b->tnno()).arg(b->lblName->text());
  return names;
}

// In the department layout each block has six lists: Monday to Friday, then one shared
// Saturday/Sunday list. So list k is block (k-1)/6+1, day (k-1)%6+1: list 13 is block 3's Monday,
// and list 27 is block 5's Wednesday.
void tst_frmReport_W::blocksOfADepartmentInStaffOrder() {
  open();
  QVERIFY(m_view->detailVisible());
  QCOMPARE(blockNames(m_view.get()),
           (QStringList{"1:管理者", "2:営業 太郎", "3:営業 花子", "5:佐藤 次郎", "12:鈴木 一郎", "30:高橋 三郎"}));
  // The controls carry the numbers of their block.
  QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("lblName3"))->text(), QStringLiteral("営業 花子"));
  // Date labels run seven per block, so lblDate15 is block 3's Monday (2×7+1) and lblDate21 is its
  // Sunday. Weekday cells run six per block, so lblWeekDay18 is block 3's shared weekend cell.
  QCOMPARE(m_view->findChild<DateLabel*>(QStringLiteral("lblDate15"))->tag(), QStringLiteral("20261214"));
  QCOMPARE(m_view->findChild<DateLabel*>(QStringLiteral("lblDate21"))->text(), QStringLiteral(" 12月 20日"));
  QCOMPARE(m_view->findChild<PanelCell*>(QStringLiteral("lblWeekDay18"))->text(), QStringLiteral("土／日"));
  QCOMPARE(list(13)->texts().mid(0, 2), (QStringList{QStringLiteral("09:00～10:00"), QStringLiteral("東京精機株式会社")}));
  // An entry line's sub-items are staff number, date and sequence: staff 3, 2026-12-14, entry 1.
  QCOMPARE(list(13)->lines().first().subItems, (QStringList{"3", "20261214", "1"}));
  QCOMPARE(list(7)->texts().first(), QStringLiteral("09:00～10:30 ABC商事"));
  QCOMPARE(list(27)->texts().first(), QStringLiteral("10:00～11:30 ABC商事"));
  // Only six blocks exist, so no name label carries the number 7.
  QVERIFY(!m_view->findChild<QLabel*>(QStringLiteral("lblName7")));
  // Every list, even an empty day's, ends with the "新規追加" line.
  for (DayList* l : m_view->findChildren<DayList*>()) QCOMPARE(l->lines().last().text, QStringLiteral("新規追加"));
  // Six blocks of six lists each.
  QCOMPARE(m_view->findChildren<DayList*>().size(), 36);
  QVERIFY(log().contains(QStringLiteral("週報画面 LOAD")));
}

void tst_frmReport_W::oneStaffMemberLeavesOneBlock() {
  // With a single staff member, numbering restarts at block 1: list 3 is that block's Wednesday,
  // and list 7 does not exist.
  open(kAdmin, 12);
  QCOMPARE(m_view->cmbTanto->currentText(), QStringLiteral("鈴木 一郎"));
  QCOMPARE(blockNames(m_view.get()), QStringList{"12:鈴木 一郎"});
  QCOMPARE(list(3)->texts().first(), QStringLiteral("10:00～11:30 ABC商事"));
  QVERIFY(!list(7));
  // Another department: its one live staff member.
  PNX_ComboBoxSelect(m_view->cmbBumon, 2);
  // Changing the department hides the detail until cmdSearch rebuilds it.
  QVERIFY(!m_view->detailVisible());
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QCOMPARE(blockNames(m_view.get()), QStringList{"40:田中 五郎"});
}

// Narrowing the search to one member keeps the first block object and retargets it. The other five
// are destroyed, and their numbered widgets go with them.
void tst_frmReport_W::rebuildReusesBlocksAndLeavesNoStrayWidget() {
  open();
  QPointer<WeekBlock> first = m_view->blocks()[0];
  QPointer<WeekBlock> second = m_view->blocks()[1];
  QPointer<WeekBlock> last = m_view->blocks()[5];
  PNX_ComboBoxSelect(m_view->cmbTanto, kHanako);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  // Pending deferred deletions are flushed so that the QPointer checks and child counts below see
  // only live widgets.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(m_view->blocks().size(), 1);
  QCOMPARE(m_view->blocks()[0], first.data());
  QVERIFY(!second);
  QVERIFY(!last);
  QCOMPARE(m_view->findChildren<WeekBlock*>().size(), 1);
  QCOMPARE(m_view->findChildren<DayList*>().size(), 6);
  // One block leaves six lists and seven date labels.
  QCOMPARE(m_view->findChildren<DateLabel*>().size(), 7);
  QVERIFY(!m_view->findChild<QWidget*>(QStringLiteral("lblName2")));
  QCOMPARE(first->tnno(), kHanako);
  // Back to the whole department: block 1 stays, the others come anew.
  PNX_ComboSelect(m_view->cmbTanto, 0);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  // Widening again reuses block 1 and builds five new blocks, so the counts return to 36 lists, 36
  // weekday cells and 42 date labels.
  QCOMPARE(m_view->blocks().size(), 6);
  QCOMPARE(m_view->blocks()[0], first.data());
  QCOMPARE(m_view->findChildren<DayList*>().size(), 36);
  QCOMPARE(m_view->findChildren<PanelCell*>(QRegularExpression(QStringLiteral("^lblWeekDay\\d+$"))).size(), 36);
  QCOMPARE(m_view->findChildren<DateLabel*>(QRegularExpression(QStringLiteral("^lblDate\\d+$"))).size(), 42);
}

// Single-block layout, so list 6 is kTaro's shared weekend list. A holiday is inserted on Sunday
// 2027-01-03 and an entry on Saturday 2027-01-02.
void tst_frmReport_W::weekendListAndHolidays() {
  // A Sunday holiday in a week whose Saturday has an entry.
  p->ctx->db().execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (5, '20270103', '振替休日')");
  entry(p->ctx->db(), kTaro, "20270102", 1, "0900", "1000", 2, kKaigiDone);
  open(kAdmin, kTaro);
  QCOMPARE(list(6)->tag(), QStringLiteral("2026/12/19"));
  // The weekend list holds Saturday's date header and entries, then Sunday's header and entries,
  // then the "新規追加" line.
  QCOMPARE(list(6)->texts(),
           (QStringList{QStringLiteral("12/19"), QStringLiteral("10:00～12:00"), QStringLiteral("東京精機株式会社"), QStringLiteral("12/20"),
                        QStringLiteral("13:00～14:00 会議"), QStringLiteral("15:00～16:00 ABC商事"), QStringLiteral("新規追加")}));
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  // The Saturday holiday with its day, then Sunday's header and entry.
  QCOMPARE(list(6)->texts(), (QStringList{QStringLiteral("26【会社休日】"), QStringLiteral("12/27"),
                                          QStringLiteral("10:00～11:00 会議"), QStringLiteral("新規追加")}));
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  // Two weeks on, Friday 2027-01-01 is a holiday: its holiday line comes first and takes the LVHL
  // colour.
  QCOMPARE(list(5)->texts(), (QStringList{QStringLiteral("【元日】"), QStringLiteral("10:00～11:00 会議"), QStringLiteral("新規追加")}));
  QCOMPARE(list(5)->lines().first().color, p->ctx->colors.value(ColorTable::LVHL));
  // The Sunday holiday lands in the shared list, before Saturday's header and entries.
  QCOMPARE(list(6)->texts(), (QStringList{QStringLiteral("03【振替休日】"), QStringLiteral("01/02"),
                                          QStringLiteral("09:00～10:00 会議"), QStringLiteral("新規追加")}));
  // The holiday line carries staff 2, the holiday's date and sequence 0.
  QCOMPARE(list(6)->lines().first().subItems, (QStringList{"2", "20270103", "0"}));
  // A block whose fullest day holds at most four lines gets four lines' height.
  for (int k = 1; k <= 6; ++k) QCOMPARE(list(k)->height(), list(1)->heightFor(4));
}

// cmdBack and cmdNext move by seven days and keep the detail shown, and dtpYMD follows the week's
// Monday.
void tst_frmReport_W::movingByWeeks() {
  open();
  QTest::mouseClick(m_view->cmdBack, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 7));
  QCOMPARE(m_view->dtpYMD->date(), QDate(2026, 12, 7));
  QCOMPARE(m_view->blocks()[1]->lblDate[0]->tag(), QStringLiteral("20261207"));
  QVERIFY(m_view->detailVisible());
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 21));
  QCOMPARE(m_view->blocks().size(), 6);
  // A date in the middle of a week shows that week from its Monday.
  m_view->dtpYMD->setDate(QDate(2027, 1, 3));
  QVERIFY(!m_view->detailVisible());
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 28));
}

// Selecting the first department entry (index 0) leaves one entry in cmbTanto; a search then shows
// no detail and raises no message.
void tst_frmReport_W::noDepartmentShowsNothing() {
  open();
  PNX_ComboSelect(m_view->cmbBumon, 0);
  QCOMPARE(m_view->cmbTanto->count(), 1);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QVERIFY(!m_view->detailVisible());
  QVERIFY(p->presenter.shown.isEmpty());
}

// The seq column is what the view hands to frmSchedule for each kind of line: the entry's own
// number for an entry, and 0 on an empty day or a date header. In the shared list, "新規追加" takes
// the date of the last day shown: Sunday when Sunday is present, otherwise Saturday.
void tst_frmReport_W::doubleClickOpensTheBlocksEntry_data() {
  QTest::addColumn<int>("listNo");
  QTest::addColumn<QString>("lineText");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QString>("drymd");
  QTest::addColumn<int>("seq");
  QTest::newRow("entry of block 3") << 13 << QStringLiteral("東京精機株式会社") << 3 << "20261214" << 1;
  QTest::newRow("new line of block 2, Monday") << 7 << QStringLiteral("新規追加") << 2 << "20261214" << 3;
  QTest::newRow("new line of block 5, Wednesday") << 27 << QStringLiteral("新規追加") << 12 << "20261216" << 2;
  QTest::newRow("new line of an empty day") << 20 << QStringLiteral("新規追加") << 5 << "20261215" << 0;
  QTest::newRow("shared list after Sunday") << 12 << QStringLiteral("新規追加") << 2 << "20261220" << 3;
  QTest::newRow("shared list alone: Saturday") << 18 << QStringLiteral("新規追加") << 3 << "20261219" << 0;
  QTest::newRow("date header: a blank entry") << 12 << QStringLiteral("12/19") << 2 << "20261219" << 0;
}

void tst_frmReport_W::doubleClickOpensTheBlocksEntry() {
  QFETCH(int, listNo);
  QFETCH(QString, lineText);
  QFETCH(int, tnno);
  QFETCH(QString, drymd);
  QFETCH(int, seq);
  open();
  Opened o;
  expectOpened(*p, o);
  doubleClickLine(list(listNo), rowOf(list(listNo), lineText));
  // No dialog may stay queued: each double-click opens exactly one form.
  QCOMPARE(p->dialogs.pending(), 0);
  QCOMPARE(o.form, QStringLiteral("frmSchedule"));
  QCOMPARE(o.parentForm, m_view.get());
  QCOMPARE(o.props.value("TantoNo").toInt(), tnno);
  QCOMPARE(o.props.value("BumonNo").toInt(), 1);
  QCOMPARE(o.props.value("DRYMD").toString(), drymd);
  QCOMPARE(o.props.value("SEQNo").toInt(), seq);
  QCOMPARE(o.calls, QStringList{QStringLiteral("Initialize")});
  // The administrator may edit every block.
  QCOMPARE(o.props.value("UpdateFLG", true).toBool(), true);
}

// Rights follow the login: an administrator always has them, and a user has them only when their
// own staff member is the one chosen.
void tst_frmReport_W::popupEnabling_data() {
  QTest::addColumn<int>("login");
  QTest::addColumn<int>("tanto");
  QTest::addColumn<bool>("rights");
  QTest::newRow("user, whole department (own block included)") << kTaro << 0 << false;
  QTest::newRow("user, own staff member chosen") << kTaro << kTaro << true;
  QTest::newRow("user, another staff member chosen") << kTaro << kHanako << false;
  QTest::newRow("administrator, whole department") << kAdmin << 0 << true;
}

void tst_frmReport_W::popupEnabling() {
  QFETCH(int, login);
  QFETCH(int, tanto);
  QFETCH(bool, rights);
  open(login, tanto);
  QCOMPARE(m_view->rights(), rights);
  for (QAction* a : m_view->mnuPUSchedule->actions() + m_view->mnuPUSchedule_Day->actions()) {
    if (a->isSeparator()) continue;
    // The history command stays enabled whatever the rights are; every other command follows
    // rights.
    QCOMPARE(a->isEnabled(), a == m_view->mnuPUScheduleHistory ? true : rights);
  }
  // One key per entry: 顧客 takes the monthly view's K, as コピー keeps C.
  QCOMPARE(m_view->mnuPUScheduleCS->text(), QStringLiteral("顧客(&K)"));
  for (QMenu* menu : {m_view->mnuPUSchedule, m_view->mnuPUSchedule_Day}) {
    QStringList keys;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) keys << a->text().section(u'&', 1).left(1);
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
  }
  // The screenshot is taken only for the administrator row.
  if (rights && login == kAdmin) {
    m_view->mnuPUSchedule->popup(m_view->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    QVERIFY(m_view->mnuPUSchedule->grab().save(testOutputPath(QStringLiteral("frmReport_W_mnuPUSchedule.png"))));
    m_view->mnuPUSchedule->hide();
  }
  // A user's own entry opens editable, another's read-only.
  if (login == kTaro && tanto == 0) {
    Opened own, other;
    expectOpened(*p, own);
    doubleClickLine(list(7), 0);
    expectOpened(*p, other);
    doubleClickLine(list(13), 0);
    QVERIFY(!own.props.contains("UpdateFLG"));
    QCOMPARE(other.props.value("UpdateFLG").toBool(), false);
  }
}

void tst_frmReport_W::commandsOfABlock() {
  open();
  Db& db = p->ctx->db();
  // Copy staff member 2's Monday entry, paste it on staff member 3's Tuesday.
  lineCommand(m_view.get(), list(7), 0, "mnuPUScheduleCopy");
  p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
  lineCommand(m_view.get(), list(14), 0, "mnuPUSchedulePaste");
  // day() returns "seq:start" per entry. The pasted entry becomes entry 1 at 09:00 on staff 3's
  // Tuesday (list 14 = block 3, day 2).
  QCOMPARE(day(db, kHanako, "20261215"), QStringList{"1:0900"});
  QCOMPARE(list(14)->texts().first(), QStringLiteral("09:00～10:30 ABC商事"));
  QVERIFY(log().contains(QStringLiteral("【追加:週報[貼り付け]】担当者No : 3 年月日 : 20261215")));
  // Cut block 3's Friday and paste the day on block 5's Thursday (staff member 12).
  dayCommand(m_view.get(), m_view->findChild<DateLabel*>(QStringLiteral("lblDate19")), "mnuPUScheduleCut_Day");
  p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
  dayCommand(m_view.get(), m_view->findChild<DateLabel*>(QStringLiteral("lblDate32")), "mnuPUSchedulePaste_Day");
  QVERIFY(day(db, kHanako, "20261218").isEmpty());
  QCOMPARE(day(db, 12, "20261217"), QStringList{"1:1300"});
  QVERIFY(log().contains(QStringLiteral("【追加:週報[貼り付け]】担当者No : 12 年月日 : 20261217")));
  // Delete an entry of block 2, then a day of block 2.
  p->presenter.expect(QStringLiteral("削除してよろしいですか？"), MsgAnswer::Yes);
  p->presenter.expect(QStringLiteral("スケジュールを削除しました。"));
  // Removing row 1 of staff 2's Monday leaves only entry 1 at 09:00.
  lineCommand(m_view.get(), list(7), 1, "mnuPUScheduleDel");
  QCOMPARE(day(db, kTaro, "20261214"), QStringList{"1:0900"});
  QVERIFY(log().contains(QStringLiteral("【削除:週報[削除]】担当者No : 2 年月日 : 20261214")));
  p->presenter.expect(QStringLiteral("削除してよろしいですか？"), MsgAnswer::Yes);
  p->presenter.expect(QStringLiteral("スケジュールを削除しました。"));
  // lblDate14 is block 2's Sunday, 2026-12-20.
  dayCommand(m_view.get(), m_view->findChild<DateLabel*>(QStringLiteral("lblDate14")), "mnuPUScheduleDel_Day");
  QVERIFY(day(db, kTaro, "20261220").isEmpty());
  QCOMPARE(p->presenter.pending(), 0);
  // After these edits the layout still has six blocks and a visible detail.
  QCOMPARE(m_view->blocks().size(), 6);
  QVERIFY(m_view->detailVisible());
}

// The targets are Friday's holiday line and row 1 of the weekend list, which is the "12/27" date
// header that follows the Saturday holiday line. Neither asks for confirmation or logs a deletion.
void tst_frmReport_W::deleteRefusedOnHolidayLine() {
  open(kAdmin, kTaro);
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  lineCommand(m_view.get(), list(5), 0, "mnuPUScheduleDel");
  QTest::mouseClick(m_view->cmdBack, Qt::LeftButton);
  lineCommand(m_view.get(), list(6), 1, "mnuPUScheduleDel");
  QVERIFY(p->presenter.shown.isEmpty());
  QVERIFY(!log().join(u'|').contains(QStringLiteral("【削除:週報")));
}

void tst_frmReport_W::historyNeedsACustomer() {
  open(kAdmin, kTaro);
  // A deal without a customer: no history here.
  p->presenter.expect(QStringLiteral("履歴データはありません。"));
  // Row 2 of kTaro's Thursday has no customer, so only a message appears. Row 0 of Monday has
  // customer 1 and opens frmSLHistory.
  lineCommand(m_view.get(), list(4), 2, "mnuPUScheduleHistory");
  Opened o;
  expectOpened(*p, o);
  lineCommand(m_view.get(), list(1), 0, "mnuPUScheduleHistory");
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(o.form, QStringLiteral("frmSLHistory"));
  QCOMPARE(o.props.value("TNNO").toInt(), kTaro);
  QCOMPARE(o.props.value("CSNO").toInt(), 1);
  QCOMPARE(o.props.value("BMNO").toInt(), 1);
}

void tst_frmReport_W::dayCopyOfAnEmptyDayEmptiesTheClipboard() {
  open(kAdmin, kTaro);
  // lblDate1 is kTaro's Monday, which holds entries; lblDate5 is his Friday, which holds none.
  dayCommand(m_view.get(), m_view->findChild<DateLabel*>(QStringLiteral("lblDate1")), "mnuPUScheduleCopy_Day");
  QVERIFY(m_view->commands().clipboard()->dayHeld());
  // Unlike the monthly view, an empty day goes to the clipboard, which then holds no day.
  dayCommand(m_view.get(), m_view->findChild<DateLabel*>(QStringLiteral("lblDate5")), "mnuPUScheduleCopy_Day");
  QVERIFY(!m_view->commands().clipboard()->dayHeld());
}

// tries = 2 lets the picker be accepted twice. A lock row written through a second connection
// refuses both attempts, and each refusal shows the message once.
void tst_frmReport_W::customerPickerTakesTheWeeklyLock() {
  open();
  m_pickers->customer = EntryPick{1, QStringLiteral("株式会社エービーシー")};
  m_pickers->tries = 2;
  // Another user is on this staff member's week: the choice is refused and the picker stays
  // open; the second try is refused too, and nothing opens.
  auto other = p->otherConnection();
  other->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (?, ?, 2)", {kTaro, kHanako});
  p->presenter.expect(QStringLiteral("他のユーザが当画面を編集中です。"));
  p->presenter.expect(QStringLiteral("他のユーザが当画面を編集中です。"));
  lineCommand(m_view.get(), list(13), 0, "mnuPUScheduleCS");
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(m_pickers->accepted, (QList<bool>{false, false}));
  // The picker receives the line's staff member, department and current customer name.
  const EntryPickRequest& r = m_pickers->requests.last();
  QCOMPARE(r.tantoNo, kHanako);
  QCOMPARE(r.bumonNo, 1);
  QCOMPARE(r.customerName, QStringLiteral("東京精機株式会社"));
  QCOMPARE(p->dialogs.pending(), 0);

  // Once free, the weekly lock (screen 2) is held while the new entry is open.
  other->execute("DELETE FROM T_HAITA");
  m_pickers->accepted.clear();
  Opened o;
  QStringList locksMeanwhile;
  expectOpened(*p, o, [&](QDialog&) { locksMeanwhile = lockRows(p->ctx->db()); });
  lineCommand(m_view.get(), list(13), 0, "mnuPUScheduleCS");
  QCOMPARE(m_pickers->accepted, QList<bool>{true});
  QCOMPARE(o.form, QStringLiteral("frmSchedule"));
  QCOMPARE(o.props.value("TantoNo").toInt(), kHanako);
  QCOMPARE(o.props.value("CustomerNo").toInt(), 1);
  // While the editor is open, the lock row reads login, staff member and screen 2. It is gone once
  // the editor closes.
  QCOMPARE(locksMeanwhile, QStringList{QStringLiteral("%1,%2,2").arg(kAdmin).arg(kHanako)});
  QVERIFY(lockRows(p->ctx->db()).isEmpty());
}

void tst_frmReport_W::printHandsOverTheWeek() {
  // After cmdNext, SelectDate is the shown week's Monday, 2026-12-21.
  open(kAdmin, kHanako);
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  Opened o;
  expectOpened(*p, o);
  QTest::mouseClick(m_view->cmdPrint, Qt::LeftButton);
  QCOMPARE(o.form, QStringLiteral("frmPRReport"));
  QCOMPARE(o.props.value("REPORTNO").toInt(), 1);
  QCOMPARE(o.props.value("SelectDate").toDate(), QDate(2026, 12, 21));
  QCOMPARE(o.props.value("BumonNo").toInt(), 1);
  QCOMPARE(o.props.value("TantoNo").toInt(), kHanako);
  // The picker changed without 検索: its date is handed over.
  m_view->dtpYMD->setDate(QDate(2027, 1, 7));
  PNX_ComboSelect(m_view->cmbTanto, 0);
  Opened n;
  expectOpened(*p, n);
  QTest::mouseClick(m_view->cmdPrint, Qt::LeftButton);
  QCOMPARE(n.props.value("SelectDate").toDate(), QDate(2027, 1, 7));
  QCOMPARE(n.props.value("TantoNo").toInt(), 0);
}

void tst_frmReport_W::dateDoubleClickOpensTheBlocksDayList() {
  open();
  // Block 3's Tuesday has no entries, so this double-click opens nothing; no opened-form
  // expectation is queued for it.
  doubleClickDay(m_view->findChild<DateLabel*>(QStringLiteral("lblDate16")));  // no entries
  Opened o;
  expectOpened(*p, o);
  // Block 3's Friday opens the day list with YMD as the integer 20261218.
  doubleClickDay(m_view->findChild<DateLabel*>(QStringLiteral("lblDate19")));
  QCOMPARE(p->dialogs.pending(), 0);
  QCOMPARE(o.form, QStringLiteral("frmReport_List"));
  QCOMPARE(o.props.value("TNNO").toInt(), kHanako);
  QCOMPARE(o.props.value("YMD").toInt(), 20261218);
}

void tst_frmReport_W::theEntryEditorOnABlock() {
  registerScheduleScreens();
  open();
  // "新規追加" of block 3's Tuesday: a blank entry of staff member 3, saved into that block.
  bool ran = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto* ed = qobject_cast<frmSchedule*>(&d);
    QVERIFY(ed);
    ran = true;
    QCOMPARE(ed->TantoNo(), kHanako);
    QCOMPARE(ed->BumonNo(), 1);
    QCOMPARE(ed->DRYMD(), QStringLiteral("20261215"));
    QCOMPARE(ed->SEQNo(), 0);
    QVERIFY(ed->UpdateFLG());
    ed->medStartTime->setText(QStringLiteral("10:00"));
    ed->medEndTime->setText(QStringLiteral("11:00"));
    PNX_ComboBoxSelect(ed->cmbCategory, 2);
    PNX_ComboBoxSelect(ed->cmbBunrui, kKaigiDone);
    p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
    // Update saves the entry and shows the message; Cancel then closes the editor.
    ed->cmdUpdate->click();
    ed->cmdCancel->click();
  });
  doubleClickLine(list(14), 0);
  QVERIFY(ran);
  QCOMPARE(p->presenter.pending(), 0);
  // The blank entry is saved as entry 1 at 10:00, and list 14 is refreshed in place without
  // rebuilding the blocks.
  QCOMPARE(day(p->ctx->db(), kHanako, "20261215"), QStringList{"1:1000"});
  QCOMPARE(list(14)->texts(), (QStringList{QStringLiteral("10:00～11:00 会議"), QStringLiteral("新規追加")}));
  QCOMPARE(m_view->blocks().size(), 6);
}

QTEST_MAIN(tst_frmReport_W)
#include "tst_frmReport_W.moc"
