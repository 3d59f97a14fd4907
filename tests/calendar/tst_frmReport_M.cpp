#include <QCalendarWidget>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QLineEdit>
#include <QTest>

#include "CalendarFixture.h"
#include "DateTyping.h"
#include "calendar/CalendarData.h"
#include "calendar/CalendarScreens.h"
#include "calendar/frmReport_M.h"
#include "platform/text/TypedDate.h"
#include "schedule/ScheduleScreens.h"
#include "schedule/clsReportMenu.h"
#include "schedule/frmSchedule.h"

using namespace calfix;

// The monthly view on the fixture: four weeks of one staff member from the clock's Monday
// (2026-12-14), a holiday on a weekday (Friday 2027-01-01) and one on a Saturday (2026-12-26).
class tst_frmReport_M : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void fourWeeksOfOneStaffMember();
  void typedDatePartsTake();
  void typedWholeDateSearchesItsWeek_data();
  void typedWholeDateSearchesItsWeek();
  void holidaysAndWeekendHeaders();
  void entryLinesInTheirColours();
  void customerByShortNameElseName_data();
  void customerByShortNameElseName();
  void listsOfAWeekShareTheirHeight();
  void movingByWeeks();
  void weeksKeepToTheRangeOfDates_data();
  void weeksKeepToTheRangeOfDates();
  void daysPastTheRangeOfferNoCommand_data();
  void daysPastTheRangeOfferNoCommand();
  void storedEntryPastTheRangeOpensAndDeletes();
  void searchAndHiddenGrid();
  void doubleClickOpensTheEditor_data();
  void doubleClickOpensTheEditor();
  void editorOfAnotherStaffMemberIsReadOnly_data();
  void editorOfAnotherStaffMemberIsReadOnly();
  void popupFollowsTheEditRight_data();
  void popupFollowsTheEditRight();
  void deleteEntry();
  void deleteRefusedOnHolidayHeaderAndNewLine_data();
  void deleteRefusedOnHolidayHeaderAndNewLine();
  void deleteDay();
  void dayChangedByAnotherUserIsReadAgain_data();
  void dayChangedByAnotherUserIsReadAgain();
  void copyAndPasteEntry();
  void cutAndPasteEntry();
  void pasteOnTheWeekendNewLine_data();
  void pasteOnTheWeekendNewLine();
  void copyCutAndPasteDay();
  void pasteOfTheOtherKindSaysWhy_data();
  void pasteOfTheOtherKindSaysWhy();
  void dayCopyOfAnEmptyDayDoesNothing();
  void historyOfAnEntry_data();
  void historyOfAnEntry();
  void customerPicker();
  void dateDoubleClickOpensTheDayList();
  void printHandsOverThePickersDate();
  void commandsOfScreensNotYetThere();
  void refreshAfterAnEditorSave();
  void theEntryEditorOnANewLineAndAnEntry();
  void theEntryEditorReadOnlyForAnotherStaffMember();

 private:
  frmReport_M* open(int login = kTaro);
  DayList* list(int i) { return m_view->lvwSchedule[i]; }
  QStringList log();
  std::unique_ptr<TestProgram> p;
  std::shared_ptr<StandInPickers> m_pickers;
  std::unique_ptr<frmReport_M> m_view;
};

void tst_frmReport_M::initTestCase() {
  programLook();
  registerCalendarScreens();
}

void tst_frmReport_M::init() {
  for (const char* name : {"frmSchedule", "frmSLHistory", "frmReport_List", "frmPRReport"})
    registerStandIn(QLatin1String(name));
  m_pickers = std::make_shared<StandInPickers>();
  PNX_SetEntryPickers(m_pickers);
  p = std::make_unique<TestProgram>();
  addRows(p->connect());
}

void tst_frmReport_M::cleanup() {
  m_view.reset();
  PNX_SetEntryPickers(nullptr);
  m_pickers.reset();
  p.reset();
}

frmReport_M* tst_frmReport_M::open(int login) {
  p->loginAs(login);
  PNX_LoadColors(*p->ctx);
  m_view = std::make_unique<frmReport_M>(*p->ctx);
  m_view->resize(1000, 700);
  m_view->show();
  return m_view.get();
}

QStringList tst_frmReport_M::log() {
  QStringList out;
  for (const QString& l : p->logLines()) out << l.mid(9);
  return out;
}

void tst_frmReport_M::fourWeeksOfOneStaffMember() {
  open();
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 14));
  QCOMPARE(m_view->dtpYMD->date(), QDate(2026, 12, 14));
  QCOMPARE(m_view->cmbBumon->currentText(), QStringLiteral("営業部"));
  QCOMPARE(m_view->cmbTanto->currentText(), QStringLiteral("営業 太郎"));
  // The date picker's calendar speaks Japanese even under the C locale of the tests.
  QCOMPARE(m_view->dtpYMD->calendarWidget()->locale().monthName(12), QStringLiteral("12月"));
  QCOMPARE(m_view->dtpYMD->calendarWidget()->locale().dayName(6, QLocale::ShortFormat), QStringLiteral("土"));
  QVERIFY(m_view->filled());
  QVERIFY(m_view->detailVisible());
  // Labels follow the real dates across the year end.
  QCOMPARE(m_view->lblDate[0]->text(), QStringLiteral(" 12月 14日"));
  QCOMPARE(m_view->lblDate[0]->tag(), QStringLiteral("20261214"));
  QCOMPARE(m_view->lblDate[19]->text(), QStringLiteral(" 1月 2日"));
  QCOMPARE(m_view->lblDate[27]->tag(), QStringLiteral("20270110"));
  QCOMPARE(m_view->lblMonday[5]->text(), QStringLiteral("土／日"));
  // The shared list carries its Saturday; every list ends with "新規追加" without keys.
  QCOMPARE(list(5)->tag(), QStringLiteral("2026/12/19"));
  QCOMPARE(list(23)->tag(), QStringLiteral("2027/01/09"));
  for (DayList* l : m_view->lvwSchedule) {
    QVERIFY(l->count() >= 1);
    QCOMPARE(l->lines().last().text, QStringLiteral("新規追加"));
    QVERIFY(!l->lines().last().hasKeys());
    QCOMPARE(l->lines().last().color, p->ctx->colors.value(ColorTable::LVNEW));
  }
  // Monday: two entries; a day without entries holds only "新規追加".
  QCOMPARE(list(0)->texts(),
           (QStringList{QStringLiteral("09:00～10:30 ABC商事"), QStringLiteral("13:00～15:00 会議"), QStringLiteral("新規追加")}));
  QCOMPARE(list(0)->lines()[1].subItems, (QStringList{"2", "20261214", "2"}));
  QCOMPARE(list(6)->texts(), QStringList{QStringLiteral("新規追加")});
  // Only the staff member shown: staff member 3's Monday entry is not there.
  QVERIFY(!list(0)->texts().join(u'|').contains(QStringLiteral("東京精機")));
  QVERIFY(log().contains(QStringLiteral("月報画面 LOAD")));
}

void tst_frmReport_M::typedDatePartsTake() {
  open();
  typeIntoDatePart(m_view->dtpYMD, QStringLiteral("20"), QStringLiteral("2025"));
  typeIntoDatePart(m_view->dtpYMD, QStringLiteral("2025/1"), QStringLiteral("06"));
  typeIntoDatePart(m_view->dtpYMD, QStringLiteral("2025/06/1"), QStringLiteral("03"));
  QCOMPARE(m_view->dtpYMD->date(), QDate(2025, 6, 3));
}

void tst_frmReport_M::typedWholeDateSearchesItsWeek_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QDate>("week");
  QTest::newRow("digits") << "20250107" << QDate(2025, 1, 7) << QDate(2025, 1, 6);
  QTest::newRow("slashes") << "2025/01/07" << QDate(2025, 1, 7) << QDate(2025, 1, 6);
  QTest::newRow("short parts") << "2025/1/7" << QDate(2025, 1, 7) << QDate(2025, 1, 6);
  // Not a date: nothing else is made of it; the week shown stays.
  QTest::newRow("no date") << "2025/13/07" << QDate(2026, 12, 14) << QDate(2026, 12, 14);
  // Its weeks would run into the year 10000: refused as well.
  QTest::newRow("after the range") << "9999/12/27" << QDate(2026, 12, 14) << QDate(2026, 12, 14);
  QTest::newRow("last day of the range") << "9998/12/31" << QDate(9998, 12, 31) << QDate(9998, 12, 28);
}

// The date typed whole into 年月日, then Enter and 検索, as a user does it.
void tst_frmReport_M::typedWholeDateSearchesItsWeek() {
  QFETCH(QString, typed);
  QFETCH(QDate, date);
  QFETCH(QDate, week);
  open();
  QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
  m_view->cmdSearch->setFocus();
  m_view->dtpYMD->setFocus(Qt::TabFocusReason);
  QTRY_COMPARE(m_view->dtpYMD->lineEdit()->selectedText(), QStringLiteral("2026/12/14"));
  QTest::keyClicks(m_view->dtpYMD, typed);
  QTest::keyClick(m_view->dtpYMD, Qt::Key_Return);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QCOMPARE(m_view->dtpYMD->date(), date);
  QCOMPARE(m_view->dtpYMD->text(), date.toString(QStringLiteral("yyyy/MM/dd")));
  QCOMPARE(m_view->weekStart(), week);
  QVERIFY(m_view->detailVisible());
}

void tst_frmReport_M::holidaysAndWeekendHeaders() {
  open();
  const int hl = p->ctx->colors.value(ColorTable::LVHL);
  const int hdate = p->ctx->colors.value(ColorTable::LVHLDATE);
  // Friday 2027-01-01: the holiday first, then the day's entry.
  DayList* friday = list(6 * 2 + 4);
  QCOMPARE(friday->texts(),
           (QStringList{QStringLiteral("【元日】"), QStringLiteral("10:00～11:00 会議"), QStringLiteral("新規追加")}));
  QCOMPARE(friday->lines()[0].color, hl);
  QCOMPARE(friday->lines()[0].subItems, (QStringList{"2", "20270101", "0"}));
  // Saturday 12/26 is a holiday, Sunday 12/27 has an entry: the holiday with its day, then
  // only Sunday's header.
  DayList* weekend2 = list(6 * 1 + 5);
  QCOMPARE(weekend2->texts(), (QStringList{QStringLiteral("26【会社休日】"), QStringLiteral("12/27"),
                                           QStringLiteral("10:00～11:00 会議"), QStringLiteral("新規追加")}));
  QCOMPARE(weekend2->lines()[0].color, hl);
  QCOMPARE(weekend2->lines()[1].color, hdate);
  QCOMPARE(weekend2->lines()[1].subItems, (QStringList{"2", "20261227", "0"}));
  // Entries on both days: each day's entries under its own header.
  DayList* weekend1 = list(5);
  QCOMPARE(weekend1->texts(),
           (QStringList{QStringLiteral("12/19"), QStringLiteral("10:00～12:00"), QStringLiteral("東京精機株式会社"), QStringLiteral("12/20"),
                        QStringLiteral("13:00～14:00 会議"), QStringLiteral("15:00～16:00 ABC商事"), QStringLiteral("新規追加")}));
  // A holiday date that is not eight digits, or outside the weeks, shows nowhere.
  for (DayList* l : m_view->lvwSchedule) {
    QVERIFY(!l->texts().join(u'|').contains(QStringLiteral("壊れた日付")));
    QVERIFY(!l->texts().join(u'|').contains(QStringLiteral("範囲外")));
  }
}

void tst_frmReport_M::entryLinesInTheirColours() {
  open();
  const ColorTable& c = p->ctx->colors;
  auto colorOf = [&](int l, int row) { return list(l)->lines()[row].color; };
  QCOMPARE(colorOf(0, 0), c.value(ColorTable::LVNORMAL));   // done visit
  QCOMPARE(colorOf(0, 1), c.value(ColorTable::LVLOCAL));    // in-house
  // A planned visit whose text is too long for one line: two lines with the same colour and keys.
  QCOMPARE(list(1)->texts().mid(0, 2), (QStringList{QStringLiteral("10:00～11:00"), QStringLiteral("東京精機株式会社")}));
  QCOMPARE(colorOf(1, 0), c.value(ColorTable::LVPLAN));
  QCOMPARE(colorOf(1, 1), c.value(ColorTable::LVPLAN));
  QCOMPARE(list(1)->lines()[1].subItems, list(1)->lines()[0].subItems);
  QCOMPARE(colorOf(1, 2), c.value(ColorTable::LVPLAN));     // no time
  QCOMPARE(list(1)->texts()[2], QStringLiteral(" 見積提出"));
  QCOMPARE(colorOf(2, 0), c.value(ColorTable::LVHL));       // leave
  QCOMPARE(colorOf(3, 0), c.value(ColorTable::LVNOVISIT));  // cancelled visit
  QCOMPARE(colorOf(3, 1), c.value(ColorTable::LVCANCEL));   // cancelled in-house
}

void tst_frmReport_M::customerByShortNameElseName_data() {
  QTest::addColumn<QVariant>("shortName");
  QTest::addColumn<QString>("shown");
  QTest::newRow("short name") << QVariant(QStringLiteral("山田")) << QStringLiteral("10:00～11:00 山田");
  QTest::newRow("none") << QVariant(QMetaType::fromType<QString>()) << QStringLiteral("10:00～11:00 山田製作所");
  // The CSV import stores an empty field as an empty text, not Null.
  QTest::newRow("empty, as imported") << QVariant(QString("")) << QStringLiteral("10:00～11:00 山田製作所");
  QTest::newRow("blanks") << QVariant(QStringLiteral("  ")) << QStringLiteral("10:00～11:00 山田製作所");
}

// A visit names its customer by the short name, by the name when there is no short name.
void tst_frmReport_M::customerByShortNameElseName() {
  QFETCH(QVariant, shortName);
  QFETCH(QString, shown);
  Db& db = p->ctx->db();
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, DEL_FLG) VALUES (3, '山田製作所', ?, 0)", {shortName});
  entry(db, kTaro, "20261222", 1, "1000", "1100", 1, kShodanDone, 3);
  open();
  QCOMPARE(list(7)->texts().first(), shown);
}

void tst_frmReport_M::listsOfAWeekShareTheirHeight() {
  Db& db = p->connect();
  // Nine entries on Tuesday 12/22: ten lines with "新規追加".
  for (int i = 1; i <= 9; ++i) entry(db, kTaro, "20261222", i, QStringLiteral("%1").arg(800 + 100 * i, 4, 10, QChar(u'0')), "", 2, kKaigiDone);
  open();
  for (int c = 0; c < 6; ++c) QCOMPARE(list(6 + c)->height(), list(6)->heightFor(10));
  // A week whose fullest list holds three lines still shows four.
  for (int c = 0; c < 6; ++c) QCOMPARE(list(18 + c)->height(), list(18)->heightFor(4));
}

void tst_frmReport_M::movingByWeeks() {
  open();
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 21));
  QCOMPARE(m_view->dtpYMD->date(), QDate(2026, 12, 21));
  QCOMPARE(m_view->lblDate[0]->tag(), QStringLiteral("20261221"));
  QVERIFY(m_view->detailVisible());
  QVERIFY(m_view->cmdNext->isEnabled());
  QCOMPARE(list(6 * 0 + 5)->texts().first(), QStringLiteral("26【会社休日】"));
  QTest::mouseClick(m_view->cmdBack, Qt::LeftButton);
  QTest::mouseClick(m_view->cmdBack, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 7));
  QCOMPARE(m_view->dtpYMD->date(), QDate(2026, 12, 7));
  QCOMPARE(list(6 + 0)->texts().first(), QStringLiteral("09:00～10:30 ABC商事"));
  // A move refuses while the other button is off (a move in progress).
  m_view->cmdBack->setEnabled(false);
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 7));
}

void tst_frmReport_M::weeksKeepToTheRangeOfDates_data() {
  QTest::addColumn<QDate>("date");  // searched first
  QTest::addColumn<bool>("next");   // 次週, else 前週
  QTest::addColumn<QDate>("week");  // the first week shown afterwards
  QTest::newRow("next from the last week") << QDate(9998, 12, 31) << true << QDate(9998, 12, 28);
  QTest::newRow("next onto the last week") << QDate(9998, 12, 21) << true << QDate(9998, 12, 28);
  QTest::newRow("back from the first week") << QDate(1900, 1, 3) << false << QDate(1900, 1, 1);
  QTest::newRow("back onto the first week") << QDate(1900, 1, 8) << false << QDate(1900, 1, 1);
}

// The week moves stop at the ends of the range of dates; the weeks then shown stay in years of
// four digits, and an entry is added on their last day only when it lies in the range.
void tst_frmReport_M::weeksKeepToTheRangeOfDates() {
  QFETCH(QDate, date);
  QFETCH(bool, next);
  QFETCH(QDate, week);
  open();
  m_view->dtpYMD->setDate(date);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QTest::mouseClick(next ? m_view->cmdNext : m_view->cmdBack, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), week);
  QCOMPARE(m_view->lblDate[0]->tag(), week.toString("yyyyMMdd"));
  QVERIFY(m_view->detailVisible());
  QVERIFY(m_view->cmdNext->isEnabled() && m_view->cmdBack->isEnabled());
  DayList* lastSaturday = list(6 * frmReport_M::kWeeks - 1);
  const QDate lastDay = week.addDays(7 * frmReport_M::kWeeks - 2);
  if (PNX_DateInRange(lastDay)) {
    Opened o;
    expectOpened(*p, o);
    doubleClickLine(lastSaturday, rowOf(lastSaturday, QStringLiteral("新規追加")));
    QCOMPARE(p->dialogs.pending(), 0);
    QCOMPARE(o.props.value("DRYMD").toString(), lastDay.toString("yyyyMMdd"));
  } else {
    // Past the range the list draws no "新規追加" to click.
    QCOMPARE(rowOf(lastSaturday, QStringLiteral("新規追加")), -1);
  }
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(!p->run.ended());
}

// The weeks searched at 9998/12/31 run to 9999/01/24: the days past the range show, but offer
// no command (no "新規追加" line, the day's pop-up commands off); the range's last day does.
void tst_frmReport_M::daysPastTheRangeOfferNoCommand_data() {
  QTest::addColumn<int>("listIndex");   // Monday to Friday and the weekend of each week
  QTest::addColumn<int>("labelIndex");  // every day
  QTest::addColumn<QString>("drymd");
  QTest::newRow("9998/12/31, the last day") << 3 << 3 << "99981231";
  QTest::newRow("9999/01/01") << 4 << 4 << "99990101";
  QTest::newRow("9999/01/21") << 6 * 3 + 3 << 7 * 3 + 3 << "99990121";
  QTest::newRow("weekend 9999/01/23") << 6 * frmReport_M::kWeeks - 1 << 7 * frmReport_M::kWeeks - 2 << "99990123";
}

void tst_frmReport_M::daysPastTheRangeOfferNoCommand() {
  QFETCH(int, listIndex);
  QFETCH(int, labelIndex);
  QFETCH(QString, drymd);
  const bool inRange = drymd <= "99981231";
  open();
  m_view->dtpYMD->setDate(QDate(9998, 12, 31));
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), QDate(9998, 12, 28));
  QVERIFY(m_view->rights());
  DayList* day = list(listIndex);
  QCOMPARE(QString(day->tag()).remove(u'/'), drymd);
  const int newLine = rowOf(day, QStringLiteral("新規追加"));
  QCOMPARE(newLine >= 0, inRange);
  // A list without lines has nothing to click: its first line's place offers no menu.
  QTest::mouseClick(day, Qt::RightButton, {},
                    QPoint(10, day->contentsRect().top() + 1 + qMax(0, newLine) * day->lineHeight() + day->lineHeight() / 2));
  QCOMPARE(m_view->mnuPUSchedule->isVisible(), inRange);
  for (QAction* a : m_view->mnuPUSchedule->actions())
    if (inRange && !a->isSeparator() && a != m_view->mnuPUScheduleCS) QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
  m_view->mnuPUSchedule->hide();
  DateLabel* label = m_view->lblDate[labelIndex];
  QCOMPARE(label->tag(), drymd);
  QTest::mouseClick(label->strip(), Qt::RightButton, {}, label->rect().topLeft() + QPoint(5, 5));
  QVERIFY(m_view->mnuPUSchedule_Day->isVisible());
  for (QAction* a : m_view->mnuPUSchedule_Day->actions())
    if (!a->isSeparator()) QVERIFY2(a->isEnabled() == inRange, qPrintable(a->objectName()));
  m_view->mnuPUSchedule_Day->hide();
  // A double-click on 新規追加 opens the editor; a day past the range has none, and a
  // double-click there opens nothing.
  Opened o;
  if (inRange) expectOpened(*p, o);
  doubleClickLine(day, qMax(0, newLine));
  QCOMPARE(p->dialogs.pending(), 0);
  if (inRange) QCOMPARE(o.props.value("DRYMD").toString(), drymd);
  QVERIFY(p->presenter.unexpected.isEmpty());
}

// An entry stored on a day past the range (an old import's) shows, opens in the editor and is
// deleted; nothing new is offered on its day, and it is not copied, cut or moved.
void tst_frmReport_M::storedEntryPastTheRangeOpensAndDeletes() {
  Db& db = p->ctx->db();
  entry(db, kTaro, "99990101", 1, "0900", "1000", 2, 0, 0, QStringLiteral("旧データ"));
  open();
  m_view->dtpYMD->setDate(QDate(9998, 12, 31));
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  DayList* friday = list(4);
  QCOMPARE(friday->tag(), QStringLiteral("9999/01/01"));
  QCOMPARE(friday->texts(), QStringList{QStringLiteral("09:00～10:00 旧データ")});

  Opened o;
  expectOpened(*p, o);
  doubleClickLine(friday, 0);
  QCOMPARE(p->dialogs.pending(), 0);
  QCOMPARE(o.props.value("DRYMD").toString(), QStringLiteral("99990101"));
  QCOMPARE(o.props.value("SEQNo").toInt(), 1);

  QTest::mouseClick(friday, Qt::RightButton, {},
                    QPoint(10, friday->contentsRect().top() + 1 + friday->lineHeight() / 2));
  QVERIFY(m_view->mnuPUSchedule->isVisible());
  QStringList enabled;
  for (QAction* a : m_view->mnuPUSchedule->actions())
    if (!a->isSeparator() && a->isEnabled()) enabled << a->objectName();
  enabled.sort();
  QCOMPARE(enabled, (QStringList{"mnuPUScheduleDel", "mnuPUScheduleEdit", "mnuPUScheduleHistory"}));
  m_view->mnuPUSchedule->hide();

  p->presenter.expect(QStringLiteral("削除してよろしいですか？"), MsgAnswer::Yes);
  p->presenter.expect(QStringLiteral("スケジュールを削除しました。"));
  lineCommand(m_view.get(), friday, 0, "mnuPUScheduleDel");
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(day(db, kTaro, "99990101"), QStringList());
  QCOMPARE(friday->texts(), QStringList());
  QVERIFY(p->presenter.unexpected.isEmpty());
}

void tst_frmReport_M::searchAndHiddenGrid() {
  open();
  // A change of the date hides the grid until 検索 shows the week of that date.
  m_view->dtpYMD->setDate(QDate(2027, 1, 3));
  QVERIFY(!m_view->detailVisible());
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 14));
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 28));
  QVERIFY(m_view->detailVisible());
  // Another staff member: hidden until 検索, then that member's weeks.
  PNX_ComboBoxSelect(m_view->cmbTanto, kHanako);
  QVERIFY(!m_view->detailVisible());
  m_view->dtpYMD->setDate(QDate(2026, 12, 16));
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QCOMPARE(list(0)->texts().mid(0, 2), (QStringList{QStringLiteral("09:00～10:00"), QStringLiteral("東京精機株式会社")}));
  // The blank staff entry: 検索 and the moves change nothing and leave the grid hidden.
  PNX_ComboSelect(m_view->cmbTanto, 0);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QVERIFY(!m_view->detailVisible());
  QVERIFY(!m_view->filled());
  QTest::mouseClick(m_view->cmdNext, Qt::LeftButton);
  QCOMPARE(m_view->weekStart(), QDate(2026, 12, 14));
  QVERIFY(!m_view->detailVisible());
  // A new department refills the staff list.
  PNX_ComboBoxSelect(m_view->cmbBumon, 2);
  QCOMPARE(m_view->cmbTanto->count(), 2);
  QCOMPARE(m_view->cmbTanto->itemText(1), QStringLiteral("田中 五郎"));
}

void tst_frmReport_M::doubleClickOpensTheEditor_data() {
  QTest::addColumn<int>("listIndex");
  QTest::addColumn<QString>("lineText");
  QTest::addColumn<QString>("drymd");
  QTest::addColumn<int>("seq");
  QTest::newRow("entry line") << 0 << QStringLiteral("13:00～15:00 会議") << "20261214" << 2;
  QTest::newRow("new line: next number") << 0 << QStringLiteral("新規追加") << "20261214" << 3;
  QTest::newRow("new line of an empty day") << 6 << QStringLiteral("新規追加") << "20261221" << 0;
  QTest::newRow("holiday line: a blank entry") << 16 << QStringLiteral("【元日】") << "20270101" << 0;
  QTest::newRow("weekend header: a blank entry") << 5 << QStringLiteral("12/20") << "20261220" << 0;
  QTest::newRow("weekend new line after Sunday") << 5 << QStringLiteral("新規追加") << "20261220" << 3;
  QTest::newRow("weekend new line alone: Saturday") << 17 << QStringLiteral("新規追加") << "20270102" << 0;
  QTest::newRow("weekend new line after the Sunday entry") << 11 << QStringLiteral("新規追加") << "20261227" << 2;
}

void tst_frmReport_M::doubleClickOpensTheEditor() {
  QFETCH(int, listIndex);
  QFETCH(QString, lineText);
  QFETCH(QString, drymd);
  QFETCH(int, seq);
  open();
  Opened o;
  expectOpened(*p, o);
  doubleClickLine(list(listIndex), rowOf(list(listIndex), lineText));
  QCOMPARE(p->dialogs.pending(), 0);
  QCOMPARE(o.form, QStringLiteral("frmSchedule"));
  QCOMPARE(o.calls, QStringList{QStringLiteral("Initialize")});
  QCOMPARE(o.parentForm, m_view.get());
  QCOMPARE(o.props.value("TantoNo").toInt(), kTaro);
  QCOMPARE(o.props.value("BumonNo").toInt(), 1);
  QCOMPARE(o.props.value("DRYMD").toString(), drymd);
  QCOMPARE(o.props.value("SEQNo").toInt(), seq);
  QCOMPARE(o.props.value("StartDate").toDate(), QDate::fromString(drymd, "yyyyMMdd"));
  // The user's own entries: the editor keeps its own right.
  QVERIFY(!o.props.contains("UpdateFLG"));
}

void tst_frmReport_M::editorOfAnotherStaffMemberIsReadOnly_data() {
  QTest::addColumn<int>("login");
  QTest::addColumn<bool>("update");
  QTest::newRow("without the administrator flag") << kHanako << false;
  QTest::newRow("administrator") << kAdmin << true;
}

void tst_frmReport_M::editorOfAnotherStaffMemberIsReadOnly() {
  QFETCH(int, login);
  QFETCH(bool, update);
  open(login);
  PNX_ComboBoxSelect(m_view->cmbTanto, kTaro);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  Opened o;
  expectOpened(*p, o);
  doubleClickLine(list(0), 0);
  QCOMPARE(o.props.value("TantoNo").toInt(), kTaro);
  QCOMPARE(o.props.value("SEQNo").toInt(), 1);
  QVERIFY(o.props.contains("UpdateFLG"));
  QCOMPARE(o.props.value("UpdateFLG").toBool(), update);
}

void tst_frmReport_M::popupFollowsTheEditRight_data() {
  QTest::addColumn<int>("login");
  QTest::addColumn<int>("shown");
  QTest::addColumn<bool>("rights");
  QTest::newRow("own entries") << kTaro << kTaro << true;
  QTest::newRow("another staff member") << kTaro << kHanako << false;
  QTest::newRow("administrator, another staff member") << kAdmin << kHanako << true;
}

void tst_frmReport_M::popupFollowsTheEditRight() {
  QFETCH(int, login);
  QFETCH(int, shown);
  QFETCH(bool, rights);
  open(login);
  PNX_ComboBoxSelect(m_view->cmbTanto, shown);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QCOMPARE(m_view->rights(), rights);
  for (const char* item : {"mnuPUScheduleCS", "mnuPUScheduleEdit", "mnuPUScheduleDel", "mnuPUScheduleCut",
                           "mnuPUScheduleCopy", "mnuPUSchedulePaste", "mnuPUScheduleDel_Day", "mnuPUScheduleCut_Day",
                           "mnuPUScheduleCopy_Day", "mnuPUSchedulePaste_Day"})
    QVERIFY2(m_view->findChild<QAction*>(QLatin1String(item))->isEnabled() == rights, item);
  QVERIFY(m_view->mnuPUScheduleHistory->isEnabled());
  QCOMPARE(m_view->mnuPUScheduleCS->text(), QStringLiteral("顧客(&K)"));
  if (!rights) {
    // The two pop-up menus as a user sees them on another staff member's weeks.
    for (QMenu* menu : {m_view->mnuPUSchedule, m_view->mnuPUSchedule_Day}) {
      menu->popup(m_view->mapToGlobal(QPoint(40, 40)));
      QCoreApplication::processEvents();
      QVERIFY(menu->grab().save(testOutputPath(menu->objectName() + QStringLiteral(".png"))));
      menu->hide();
    }
  }
}

void tst_frmReport_M::deleteEntry() {
  open();
  Db& db = p->ctx->db();
  // No keeps the entry.
  p->presenter.expect(QStringLiteral("削除してよろしいですか？"), MsgAnswer::No);
  lineCommand(m_view.get(), list(0), 0, "mnuPUScheduleDel");
  QCOMPARE(day(db, kTaro, "20261214").size(), 2);
  // Yes removes it, closes the gap and refills.
  p->presenter.expect(QStringLiteral("削除してよろしいですか？"), MsgAnswer::Yes);
  p->presenter.expect(QStringLiteral("スケジュールを削除しました。"));
  lineCommand(m_view.get(), list(0), 0, "mnuPUScheduleDel");
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(day(db, kTaro, "20261214"), QStringList{"1:1300"});
  QCOMPARE(list(0)->texts(), (QStringList{QStringLiteral("13:00～15:00 会議"), QStringLiteral("新規追加")}));
  QCOMPARE(p->presenter.shown.last().style, 64);
  QCOMPARE(p->presenter.shown.last().title, QStringLiteral("確認"));
  QVERIFY(log().contains(QStringLiteral("【削除:月報[削除]】担当者No : 2 年月日 : 20261214")));
}

void tst_frmReport_M::deleteRefusedOnHolidayHeaderAndNewLine_data() {
  QTest::addColumn<int>("listIndex");
  QTest::addColumn<QString>("lineText");
  QTest::newRow("holiday line") << 16 << QStringLiteral("【元日】");
  QTest::newRow("weekend holiday line") << 11 << QStringLiteral("26【会社休日】");
  QTest::newRow("date header") << 5 << QStringLiteral("12/19");
  QTest::newRow("new line") << 0 << QStringLiteral("新規追加");
}

void tst_frmReport_M::deleteRefusedOnHolidayHeaderAndNewLine() {
  QFETCH(int, listIndex);
  QFETCH(QString, lineText);
  open();
  const QStringList before = log();
  // No question, no message, no log line: nothing stands for an entry there.
  lineCommand(m_view.get(), list(listIndex), rowOf(list(listIndex), lineText), "mnuPUScheduleDel");
  QCOMPARE(p->presenter.shown.size(), 0);
  QCOMPARE(log(), before);
  QCOMPARE(p->ctx->db().scalar("SELECT COUNT(*) FROM T_DR").toInt(), 16);
}

void tst_frmReport_M::deleteDay() {
  open();
  Db& db = p->ctx->db();
  // A day without entries: not even the question.
  dayCommand(m_view.get(), m_view->lblDate[7], "mnuPUScheduleDel_Day");
  QCOMPARE(p->presenter.shown.size(), 0);
  p->presenter.expect(QStringLiteral("削除してよろしいですか？"), MsgAnswer::Yes);
  p->presenter.expect(QStringLiteral("スケジュールを削除しました。"));
  dayCommand(m_view.get(), m_view->lblDate[3], "mnuPUScheduleDel_Day");
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(day(db, kTaro, "20261217").isEmpty());
  QCOMPARE(list(3)->texts(), QStringList{QStringLiteral("新規追加")});
  QVERIFY(log().contains(QStringLiteral("【削除:月報[削除]】担当者No : 2 年月日 : 20261217")));
}

// YAMADA's view shows 12/17 with three entries; another user adds a fourth before the day's
// 削除 or 切り取り, or between the cut and its paste. Nothing the user never saw is deleted or
// moved: the command is refused, says so, and the view reads the day again.
void tst_frmReport_M::dayChangedByAnotherUserIsReadAgain_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("refusal");
  QTest::newRow("delete") << "mnuPUScheduleDel_Day" << QString::fromUtf8(kDayChangedText);
  QTest::newRow("cut") << "mnuPUScheduleCut_Day" << QString::fromUtf8(kDayChangedText);
  QTest::newRow("paste of a cut") << "mnuPUSchedulePaste_Day" << QString::fromUtf8(kCutDayChangedText);
}

void tst_frmReport_M::dayChangedByAnotherUserIsReadAgain() {
  QFETCH(QString, command);
  QFETCH(QString, refusal);
  open();
  Db& db = p->ctx->db();
  const QStringList shown = list(3)->texts();
  QCOMPARE(shown.size(), 4);
  if (command == "mnuPUSchedulePaste_Day") dayCommand(m_view.get(), m_view->lblDate[3], "mnuPUScheduleCut_Day");
  p->otherConnection()->execute(
      "INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO, CONTENTS) "
      "VALUES (2, '20261217', 4, '1800', '1900', 1, ?, '追加された予定')",
      {kShodanDone});
  const QStringList before = day(db, kTaro, "20261217");
  if (command == "mnuPUScheduleDel_Day") p->presenter.expect(QStringLiteral("削除してよろしいですか？"), MsgAnswer::Yes);
  p->presenter.expect(refusal);
  dayCommand(m_view.get(), m_view->lblDate[command == "mnuPUSchedulePaste_Day" ? 9 : 3], command.toLatin1().constData());
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  QCOMPARE(day(db, kTaro, "20261217"), before);
  QCOMPARE(day(db, kTaro, "20261223"), QStringList{});
  QCOMPARE(log().filter(QStringLiteral("【削除")).size() + log().filter(QStringLiteral("【追加")).size(), 0);
  // The view shows the day as it is now; nothing stays held to be pasted.
  QCOMPARE(list(3)->texts().mid(3), (QStringList{QStringLiteral("18:00～19:00"), QStringLiteral("追加された予定"),
                                                  QStringLiteral("新規追加")}));
  QVERIFY(!m_view->commands().clipboard() || !m_view->commands().clipboard()->dayHeld());
}

void tst_frmReport_M::copyAndPasteEntry() {
  open();
  Db& db = p->ctx->db();
  lineCommand(m_view.get(), list(0), 0, "mnuPUScheduleCopy");
  QVERIFY(p->presenter.shown.isEmpty());
  QVERIFY(m_view->commands().clipboard() && m_view->commands().clipboard()->entryHeld());
  // Paste on Tuesday's "新規追加" line: the day is renumbered by start time.
  p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
  lineCommand(m_view.get(), list(1), rowOf(list(1), QStringLiteral("新規追加")), "mnuPUSchedulePaste");
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(day(db, kTaro, "20261215"), (QStringList{"1:", "2:0900", "3:1000"}));
  QVERIFY(list(1)->texts().contains(QStringLiteral("09:00～10:30 ABC商事")));
  QVERIFY(log().contains(QStringLiteral("【追加:月報[貼り付け]】担当者No : 2 年月日 : 20261215")));
  // A copy pastes again, and the source stays.
  p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
  lineCommand(m_view.get(), list(7), 0, "mnuPUSchedulePaste");
  QCOMPARE(day(db, kTaro, "20261222"), QStringList{"1:0900"});
  QCOMPARE(day(db, kTaro, "20261214").size(), 2);
}

void tst_frmReport_M::cutAndPasteEntry() {
  open();
  Db& db = p->ctx->db();
  lineCommand(m_view.get(), list(0), 1, "mnuPUScheduleCut");
  // The source stays visible until it is pasted.
  QCOMPARE(list(0)->count(), 3);
  p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
  lineCommand(m_view.get(), list(4), 0, "mnuPUSchedulePaste");
  QCOMPARE(day(db, kTaro, "20261214"), QStringList{"1:0900"});
  QCOMPARE(day(db, kTaro, "20261218"), QStringList{"1:1300"});
  QCOMPARE(list(0)->count(), 2);
  QVERIFY(log().contains(QStringLiteral("【追加:月報[貼り付け]】担当者No : 2 年月日 : 20261218")));
}

void tst_frmReport_M::pasteOnTheWeekendNewLine_data() {
  QTest::addColumn<int>("listIndex");
  QTest::addColumn<QString>("target");
  QTest::newRow("entries on both days: Sunday") << 5 << "20261220";
  QTest::newRow("Saturday holiday, Sunday entries: Sunday") << 11 << "20261227";
  QTest::newRow("no entries: Saturday") << 17 << "20270102";
}

void tst_frmReport_M::pasteOnTheWeekendNewLine() {
  QFETCH(int, listIndex);
  QFETCH(QString, target);
  open();
  lineCommand(m_view.get(), list(0), 0, "mnuPUScheduleCopy");
  const int before = day(p->ctx->db(), kTaro, target).size();
  p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
  lineCommand(m_view.get(), list(listIndex), rowOf(list(listIndex), QStringLiteral("新規追加")), "mnuPUSchedulePaste");
  QCOMPARE(day(p->ctx->db(), kTaro, target).size(), before + 1);
  QVERIFY(log().contains(QStringLiteral("【追加:月報[貼り付け]】担当者No : 2 年月日 : ") + target));
}

void tst_frmReport_M::copyCutAndPasteDay() {
  open();
  Db& db = p->ctx->db();
  // Copy Monday's day onto Tuesday of the next week.
  dayCommand(m_view.get(), m_view->lblDate[0], "mnuPUScheduleCopy_Day");
  QVERIFY(p->presenter.shown.isEmpty());
  p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
  dayCommand(m_view.get(), m_view->lblDate[8], "mnuPUSchedulePaste_Day");
  QCOMPARE(day(db, kTaro, "20261222"), (QStringList{"1:0900", "2:1300"}));
  QCOMPARE(list(7)->count(), 3);
  QVERIFY(log().contains(QStringLiteral("【追加:月報[貼り付け]】担当者No : 2 年月日 : 20261222")));
  // Cut Sunday 12/20 and paste it on Wednesday 12/23: the source day is emptied.
  dayCommand(m_view.get(), m_view->lblDate[6], "mnuPUScheduleCut_Day");
  p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
  dayCommand(m_view.get(), m_view->lblDate[9], "mnuPUSchedulePaste_Day");
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(day(db, kTaro, "20261220").isEmpty());
  QCOMPARE(day(db, kTaro, "20261223"), (QStringList{"1:1300", "2:1500"}));
  // The weekend list lost Sunday's header.
  QCOMPARE(list(5)->texts(),
           (QStringList{QStringLiteral("12/19"), QStringLiteral("10:00～12:00"), QStringLiteral("東京精機株式会社"), QStringLiteral("新規追加")}));
}

// An entry pastes from a day list's menu and a day from a date label's. 貼り付け of the one
// while only the other is held writes nothing and says where that one pastes; what is held
// stays and pastes there. With nothing held, nothing happens, as before.
void tst_frmReport_M::pasteOfTheOtherKindSaysWhy_data() {
  QTest::addColumn<QString>("copy");   // what is copied first: "entry", "day", ""
  QTest::addColumn<QString>("paste");  // where 貼り付け is chosen: "label", "line"
  QTest::addColumn<QString>("said");   // empty: nothing
  QTest::newRow("an entry held, the date label's paste")
      << "entry" << "label" << "日付の貼り付けでは、コピーまたは切り取りした日のスケジュールを貼り付けます。";
  QTest::newRow("a day held, the day list's paste")
      << "day" << "line" << "スケジュールの一覧の貼り付けでは、コピーまたは切り取りした1件のスケジュールを貼り付けます。";
  QTest::newRow("nothing held, the date label's paste") << "" << "label" << "";
  QTest::newRow("nothing held, the day list's paste") << "" << "line" << "";
}

void tst_frmReport_M::pasteOfTheOtherKindSaysWhy() {
  QFETCH(QString, copy);
  QFETCH(QString, paste);
  QFETCH(QString, said);
  open();
  Db& db = p->ctx->db();
  if (copy == "entry") lineCommand(m_view.get(), list(0), 0, "mnuPUScheduleCopy");
  if (copy == "day") dayCommand(m_view.get(), m_view->lblDate[0], "mnuPUScheduleCopy_Day");
  if (!said.isEmpty()) p->presenter.expect(said);
  // Tuesday 12/22 of the next week (its day list and its date label), which holds nothing.
  if (paste == "label")
    dayCommand(m_view.get(), m_view->lblDate[8], "mnuPUSchedulePaste_Day");
  else
    lineCommand(m_view.get(), list(7), 0, "mnuPUSchedulePaste");
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  QCOMPARE(p->presenter.shown.size(), said.isEmpty() ? 0 : 1);
  if (!said.isEmpty()) {
    QCOMPARE(p->presenter.shown.last().style, 64);
    QVERIFY(p->presenter.shown.last().text.contains(paste == "label" ? "スケジュールの一覧を右クリック" : "日付を右クリック"));
  }
  QCOMPARE(day(db, kTaro, "20261222"), QStringList{});
  QCOMPARE(log().filter(QStringLiteral("【追加")).size(), 0);
  if (copy.isEmpty()) return;
  // What was held pastes where it belongs.
  p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
  if (copy == "entry")
    lineCommand(m_view.get(), list(7), 0, "mnuPUSchedulePaste");
  else
    dayCommand(m_view.get(), m_view->lblDate[8], "mnuPUSchedulePaste_Day");
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(day(db, kTaro, "20261222").size(), copy == "entry" ? 1 : 2);
}

void tst_frmReport_M::dayCopyOfAnEmptyDayDoesNothing() {
  open();
  dayCommand(m_view.get(), m_view->lblDate[0], "mnuPUScheduleCopy_Day");
  // The monthly view does not even hand an empty day to the clipboard: what it holds stays.
  dayCommand(m_view.get(), m_view->lblDate[7], "mnuPUScheduleCopy_Day");
  QVERIFY(m_view->commands().clipboard()->dayHeld());
  QCOMPARE(m_view->commands().clipboard()->dayDrymd(), QStringLiteral("20261214"));
  QVERIFY(p->presenter.shown.isEmpty());
}

void tst_frmReport_M::historyOfAnEntry_data() {
  QTest::addColumn<int>("listIndex");
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("csno");
  QTest::addColumn<int>("akno");
  QTest::newRow("customer") << 0 << 0 << 1 << 0;
  QTest::newRow("deal only") << 3 << 2 << 0 << 7;
  QTest::newRow("neither") << 0 << 1 << 0 << 0;
  QTest::newRow("holiday line") << 16 << 0 << 0 << 0;
  QTest::newRow("new line") << 0 << 2 << 0 << 0;
}

void tst_frmReport_M::historyOfAnEntry() {
  QFETCH(int, listIndex);
  QFETCH(int, row);
  QFETCH(int, csno);
  QFETCH(int, akno);
  // A user without the administrator flag looking at another staff member still has 履歴.
  open(kHanako);
  PNX_ComboBoxSelect(m_view->cmbTanto, kTaro);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  QVERIFY(!m_view->rights());
  Opened o;
  if (csno || akno)
    expectOpened(*p, o);
  else
    p->presenter.expect(QStringLiteral("履歴データはありません。"));
  lineCommand(m_view.get(), list(listIndex), row, "mnuPUScheduleHistory");
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  if (csno || akno) {
    QCOMPARE(o.form, QStringLiteral("frmSLHistory"));
    QCOMPARE(o.props.value("BMNO").toInt(), 1);
    QCOMPARE(o.props.value("TNNO").toInt(), kTaro);
    QCOMPARE(o.props.value("CSNO").toInt(), csno);
    QCOMPARE(o.props.value("AKNO").toInt(), akno);
    QCOMPARE(o.calls, QStringList{QStringLiteral("Initialize")});
  } else {
    QCOMPARE(p->presenter.shown.last().style, 64);
    QCOMPARE(p->presenter.shown.last().title, QStringLiteral("確認"));
  }
}

void tst_frmReport_M::customerPicker() {
  open();
  // Closed without a choice: nothing opens, no lock is left.
  lineCommand(m_view.get(), list(0), 0, "mnuPUScheduleCS");
  QCOMPARE(m_pickers->requests.size(), 1);
  const EntryPickRequest& r = m_pickers->requests.last();
  QCOMPARE(r.tantoNo, kTaro);
  QCOMPARE(r.drymd, QStringLiteral("20261214"));
  QCOMPARE(r.startDate, QDate(2026, 12, 14));
  QCOMPARE(r.bumonNo, 1);
  QCOMPARE(r.customerName, QStringLiteral("株式会社エービーシー"));
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(lockRows(p->ctx->db()).isEmpty());

  // On "新規追加" the name filter is empty, for the picker's own default. A chosen customer is
  // accepted under the view's lock (staff member, screen 1), held while the new entry is open.
  m_pickers->customer = EntryPick{2, QStringLiteral("東京精機株式会社")};
  Opened o;
  QStringList locksMeanwhile;
  expectOpened(*p, o, [&](QDialog&) { locksMeanwhile = lockRows(p->ctx->db()); });
  lineCommand(m_view.get(), list(6), 0, "mnuPUScheduleCS");
  QCOMPARE(m_pickers->requests.last().customerName, QString());
  QCOMPARE(m_pickers->requests.last().drymd, QStringLiteral("20261221"));
  QCOMPARE(m_pickers->accepted, QList<bool>{true});
  QCOMPARE(o.form, QStringLiteral("frmSchedule"));
  QCOMPARE(o.calls, QStringList{QStringLiteral("Initialize")});
  QCOMPARE(o.parentForm, m_view.get());
  QCOMPARE(o.props.value("TantoNo").toInt(), kTaro);
  QCOMPARE(o.props.value("DRYMD").toString(), QStringLiteral("20261221"));
  QCOMPARE(o.props.value("SEQNo").toInt(), 0);
  QCOMPARE(o.props.value("StartDate").toDate(), QDate(2026, 12, 21));
  QCOMPARE(o.props.value("CustomerNo").toInt(), 2);
  QVERIFY(!o.props.contains("UpdateFLG"));
  QCOMPARE(locksMeanwhile, QStringList{QStringLiteral("%1,%1,1").arg(kTaro)});
  QVERIFY(lockRows(p->ctx->db()).isEmpty());
}

void tst_frmReport_M::dateDoubleClickOpensTheDayList() {
  open();
  // No entries that day: nothing opens.
  doubleClickDay(m_view->lblDate[7]);
  Opened o;
  expectOpened(*p, o);
  doubleClickDay(m_view->lblDate[1]);
  QCOMPARE(p->dialogs.pending(), 0);
  QCOMPARE(o.form, QStringLiteral("frmReport_List"));
  QCOMPARE(o.props.value("TNNO").toInt(), kTaro);
  QCOMPARE(o.props.value("YMD").toInt(), 20261215);
  QCOMPARE(o.calls, QStringList{QStringLiteral("Initialize")});
}

void tst_frmReport_M::printHandsOverThePickersDate() {
  open();
  // The picker changed without 検索: its date goes to the report screen.
  m_view->dtpYMD->setDate(QDate(2027, 1, 6));
  Opened o;
  expectOpened(*p, o);
  QTest::mouseClick(m_view->cmdPrint, Qt::LeftButton);
  QCOMPARE(o.form, QStringLiteral("frmPRReport"));
  QCOMPARE(o.calls, QStringList{QStringLiteral("Initialize")});
  QCOMPARE(o.props.value("REPORTNO").toInt(), 0);
  QCOMPARE(o.props.value("SelectDate").toDate(), QDate(2027, 1, 6));
  QCOMPARE(o.props.value("BumonNo").toInt(), 1);
  QCOMPARE(o.props.value("TantoNo").toInt(), kTaro);
  // No staff member selected: 0.
  PNX_ComboSelect(m_view->cmbTanto, 0);
  Opened n;
  expectOpened(*p, n);
  QTest::mouseClick(m_view->cmdPrint, Qt::LeftButton);
  QCOMPARE(n.props.value("TantoNo").toInt(), 0);
}

void tst_frmReport_M::commandsOfScreensNotYetThere() {
  // The customer picker and the report output come with other areas: until they are
  // registered, their commands are off instead of doing nothing.
  PNX_SetEntryPickers(nullptr);
  PNX_UnregisterForm(QStringLiteral("frmPRReport"));
  open();
  QVERIFY(m_view->rights());
  QVERIFY(!m_view->mnuPUScheduleCS->isEnabled());
  QVERIFY(m_view->mnuPUScheduleEdit->isEnabled());
  QVERIFY(!m_view->cmdPrint->isEnabled());
}

void tst_frmReport_M::refreshAfterAnEditorSave() {
  open();
  // The editor saves and calls its calling form's RefreshData by name.
  Opened o;
  expectOpened(*p, o, [this](QDialog& d) {
    entry(p->ctx->db(), kTaro, "20261221", 1, "1100", "1200", 2, kKaigiDone);
    QMetaObject::invokeMethod(d.property("ParentForm").value<QObject*>(), "RefreshData");
  });
  doubleClickLine(list(6), 0);
  QCOMPARE(list(6)->texts(), (QStringList{QStringLiteral("11:00～12:00 会議"), QStringLiteral("新規追加")}));
}

void tst_frmReport_M::theEntryEditorOnANewLineAndAnEntry() {
  registerScheduleScreens();
  open();
  // "新規追加" of Monday: a blank entry numbered after the day's last; saved, the view follows.
  bool ran = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto* ed = qobject_cast<frmSchedule*>(&d);
    QVERIFY(ed);
    ran = true;
    QCOMPARE(ed->TantoNo(), kTaro);
    QCOMPARE(ed->DRYMD(), QStringLiteral("20261214"));
    QCOMPARE(ed->SEQNo(), 3);
    QCOMPARE(ed->ParentForm(), m_view.get());
    QVERIFY(ed->UpdateFLG());
    QCOMPARE(ed->medStartTime->displayText(), QStringLiteral("__:__"));
    ed->medStartTime->setText(QStringLiteral("16:00"));
    ed->medEndTime->setText(QStringLiteral("17:00"));
    PNX_ComboBoxSelect(ed->cmbCategory, 2);
    PNX_ComboBoxSelect(ed->cmbBunrui, kKaigiDone);
    p->presenter.expect(QStringLiteral("スケジュールを登録しました。"));
    ed->cmdUpdate->click();
    QCOMPARE(p->presenter.pending(), 0);
    // The editor refreshed its calling calendar and stays open on the next blank entry.
    QCOMPARE(list(0)->texts(), (QStringList{QStringLiteral("09:00～10:30 ABC商事"), QStringLiteral("13:00～15:00 会議"),
                                            QStringLiteral("16:00～17:00 会議"), QStringLiteral("新規追加")}));
    ed->cmdCancel->click();
  });
  doubleClickLine(list(0), 2);
  QVERIFY(ran);
  QCOMPARE(day(p->ctx->db(), kTaro, "20261214"), (QStringList{"1:0900", "2:1300", "3:1600"}));
  // An entry line opens that entry.
  ran = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto* ed = qobject_cast<frmSchedule*>(&d);
    QVERIFY(ed);
    ran = true;
    QCOMPARE(ed->SEQNo(), 2);
    QCOMPARE(ed->medStartTime->displayText(), QStringLiteral("13:00"));
    QCOMPARE(ed->cmbCategory->currentText(), QStringLiteral("社内"));
    ed->cmdCancel->click();
  });
  doubleClickLine(list(0), 1);
  QVERIFY(ran);
}

void tst_frmReport_M::theEntryEditorReadOnlyForAnotherStaffMember() {
  registerScheduleScreens();
  open(kHanako);
  PNX_ComboBoxSelect(m_view->cmbTanto, kTaro);
  QTest::mouseClick(m_view->cmdSearch, Qt::LeftButton);
  bool ran = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto* ed = qobject_cast<frmSchedule*>(&d);
    QVERIFY(ed);
    ran = true;
    QCOMPARE(ed->SEQNo(), 1);
    QVERIFY(!ed->UpdateFLG());
    QVERIFY(!ed->cmdUpdate->isEnabled());
    ed->cmdCancel->click();
  });
  doubleClickLine(list(0), 0);
  QVERIFY(ran);
}

QTEST_MAIN(tst_frmReport_M)
#include "tst_frmReport_M.moc"
