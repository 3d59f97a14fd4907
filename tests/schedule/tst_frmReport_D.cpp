/*
 * Drives the department day view (frmReport_D) through its widgets and checks what its
 * DayGridModel holds: one row per staff member, a name column, a hidden staff-number column and
 * one column per ten-minute slot starting at kFirstSlotCol. Each test builds a Screen, which seeds
 * the fixture database with fillDepartmentDay before the form exists, so the form's first fill
 * sees those entries. open() must run before w or model() is used. Dialogs opened by double-clicks
 * or printing are caught by the fixture's dialog expectations, which hand each shown dialog to a
 * lambda. Printing goes through a form registered as frmPRReport, which cleanup unregisters after
 * every test.
 */
#include <QCalendarWidget>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "DateTyping.h"
#include "ReportFixture.h"
#include "schedule/DayGrid.h"
#include "schedule/DayGridModel.h"
#include "schedule/frmReport_D.h"
#include "schedule/frmReport_List.h"
#include "schedule/frmSchedule.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/FormRegistry.h"

using namespace report_fixture;

// The report output screen as the day view sees it: what it was handed.
class FakeReportOutput : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int REPORTNO MEMBER reportNo)
  Q_PROPERTY(QDate SelectDate MEMBER selectDate)
  Q_PROPERTY(int BumonNo MEMBER bumonNo)
  Q_PROPERTY(int TantoNo MEMBER tantoNo)
 public:
  // Each field starts at -1, or an invalid date, so a test can tell a property the day view never
  // set from one it set to 0. The Q_PROPERTY declarations bind these members to the names
  // REPORTNO, SelectDate, BumonNo and TantoNo, so setting those properties by name writes straight
  // into them.
  int reportNo = -1;
  QDate selectDate;
  int bumonNo = -1;
  int tantoNo = -1;
};

namespace {

// Slot indices count ten-minute steps from midnight: 58 × 10 = 580 minutes is 09:40 and 64 × 10 =
// 640 is 10:40. The 09:40 slot falls inside the 09:35 to 10:05 entry on the second staff row.
constexpr int kSlot0940 = 58;
constexpr int kSlot1040 = 64;

// Slots follow the fixed leading columns, so slot 0 is column kFirstSlotCol and slot 143, the
// day's last ten minutes, is kFirstSlotCol + 143.
int slotCol(int slot) { return DayGridModel::kFirstSlotCol + slot; }

// Collects the name column from top to bottom, so a test can compare the whole staff order at
// once.
QStringList names(const DayGridModel* m) {
  QStringList out;
  for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, DayGridModel::kNameCol), Qt::DisplayRole).toString();
  return out;
}

// Reads the background colour the model reports for a slot, so tests can check slot kinds without
// painting anything.
QColor back(const DayGridModel* m, int row, int slot) {
  return m->data(m->index(row, slotCol(slot)), Qt::BackgroundRole).value<QColor>();
}

// A day of several staff members with an activity of each kind.
void fillDepartmentDay(Db& db) {
  // The administrator gets a done meeting and a planned visit with 30 minutes of travel on each
  // side. moveB and moveA colour travel slots before and after the entry's own span, which is why
  // slotColours finds travel at 13:00, ahead of a 13:30 start.
  put(db, {.tnno = kAdmin, .drseq = 1, .start = "0900", .end = "1000", .dvctno = 2, .dvno = kKaigiDone,
           .contents = "部内会議"});
  put(db, {.tnno = kAdmin, .drseq = 2, .start = "1330", .end = "1700", .moveB = 30, .moveA = 30, .csno = 1,
           .dvno = kShodanPlan, .contents = "新製品説明"});
  // The second staff member has one activity of each kind through the day, including the 09:35
  // visit that the 09:40 checks read.
  put(db, {.tnno = kOwner, .drseq = 1, .start = "0830", .end = "0900", .dvctno = 3, .dvno = kIdoDone});
  put(db, {.tnno = kOwner, .drseq = 2, .start = "0935", .end = "1005", .moveB = 20, .csno = 1});
  put(db, {.tnno = kOwner, .drseq = 3, .start = "1300", .end = "1500", .moveA = 30, .csno = 2, .contents = "定期訪問"});
  put(db, {.tnno = kOwner, .drseq = 4, .start = "1600", .end = "1730", .dvctno = 2, .dvno = kKaigiDone});
  // Leave fills the third row's working day. kRetired also has an entry, so a deleted member with
  // work on the day must still get no row.
  put(db, {.tnno = kOther, .drseq = 1, .start = "0900", .end = "1800", .dvctno = 4, .dvno = kKyukaDone});
  put(db, {.tnno = kRetired, .drseq = 1, .start = "0900", .end = "1000", .csno = 1});
}

// Owns the fixture environment and the form under test. The environment is built first so that the
// form, created later in open(), reads the login, the reference mode and the seeded day from it.
struct Screen {
  Env env;
  std::unique_ptr<frmReport_D> w;
  // referMode 1 lists the chosen department. referMode 0 limits the view to the logged-in user and
  // replaces the department list with a read-only text, as referenceModeZeroShowsOnlyTheUser
  // shows.
  explicit Screen(int login = kAdmin, int referMode = 1) : env(login) {
    env.ctx().referMode = referMode;
    fillDepartmentDay(*env.db);
  }
  // Creating the form fills the grid. The fixed size keeps the slots that tests click inside the
  // viewport, and processing events lets work queued after showing finish before any check.
  void open() {
    w = std::make_unique<frmReport_D>(env.ctx());
    w->resize(1240, 420);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCoreApplication::processEvents();
  }
  DayGridModel* model() const { return w->spdList->dayModel(); }
  // Clicks the centre of a slot's cell so the grid's own mouse handling runs. If the slot is
  // scrolled out of view, the test fails instead of clicking blind.
  void dblClickSlot(int row, int slot) {
    DayGrid* g = w->spdList;
    const QRect r = g->visualRect(model()->index(row, slotCol(slot)));
    QVERIFY2(g->viewport()->rect().contains(r.center()), "the slot is not on screen");
    // A real double-click: the first click, then the second press that the system reports as a
    // double-click (QTest sends only the latter).
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
  }
};

}  // namespace

class tst_frmReport_D : public QObject {
  Q_OBJECT
 private slots:
  // Gives Qt a runtime directory under the temp folder before each test starts.
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  // Removes the print form registration after every test, so a failing printHandsOverTheDay cannot
  // leave the fake report screen in place for later tests.
  void cleanup() { PNX_UnregisterForm(QStringLiteral("frmPRReport")); }
  void fillsTheDepartment();
  void slotColours();
  void scrolledTo0800AfterEachFill();
  void dayButtonsKeepToTheRangeOfDates_data();
  void dayButtonsKeepToTheRangeOfDates();
  void filtersEmptyTheGrid();
  void referenceModeZeroShowsOnlyTheUser();
  void doubleClickOnSlotOpensThatEntry();
  void doubleClickOnNameOpensDayList();
  void printHandsOverTheDay();
  void layoutFileSetsTheGrid_data();
  void layoutFileSetsTheGrid();
  void typedDatePartsTake();
  void barTextFollowsTheFont();
  void screenshot();
};

void tst_frmReport_D::fillsTheDepartment() {
  Screen s;
  s.open();
  // The login's department is preselected, so the first fill happens without a search.
  QCOMPARE(s.w->cmbBumon->currentData().toInt(), 1);
  // The date picker's calendar speaks Japanese even under the C locale of the tests.
  QCOMPARE(s.w->dtpYMD->calendarWidget()->locale().monthName(12), QStringLiteral("12月"));
  // Department 1 in staff order, the deleted member left out.
  QCOMPARE(names(s.model()), QStringList({"管理者", "営業 太郎", "営業 花子"}));
  QCOMPARE(s.model()->data(s.model()->index(1, DayGridModel::kTnnoCol), Qt::DisplayRole).toString(), "2");
  QCOMPARE(s.model()->data(s.model()->index(1, slotCol(kSlot0940)), Qt::DisplayRole).toString(), "ABC");
  QCOMPARE(s.model()->data(s.model()->index(1, slotCol(kSlot0940)), Qt::ToolTipRole).toString(), "ABC");
  // The vertical header repeats the names; it is what doubleClickOnNameOpensDayList double-clicks.
  QCOMPARE(s.w->spdList->verticalHeader()->model()->headerData(1, Qt::Vertical).toString(), "営業 太郎");
  // Exactly one LOAD line is written while the form is open, then one UNLOAD line once it closes.
  QVERIFY(s.env.p.logLines().filter("日報画面 LOAD").size() == 1);
  s.w->close();
  QVERIFY(s.env.p.logLines().filter("日報画面 UNLOAD").size() == 1);
}

void tst_frmReport_D::slotColours() {
  Screen s;
  s.open();
  const ColorTable& c = s.env.ctx().colors;
  const DayGridModel* m = s.model();
  QCOMPARE(back(m, 0, 54), c.color(ColorTable::DRIN));       // 09:00 meeting, done
  QCOMPARE(back(m, 0, 78), c.color(ColorTable::DRMOVE));     // 13:00 travel before the planned visit
  QCOMPARE(back(m, 0, 81), c.color(ColorTable::DRPLAN));     // 13:30 planned visit
  QCOMPARE(back(m, 1, 51), c.color(ColorTable::DRMOVE));     // 08:30 travel activity
  QCOMPARE(back(m, 1, kSlot0940), c.color(ColorTable::DROUT));
  QCOMPARE(back(m, 2, 60), c.color(ColorTable::DRHOLIDAY));  // leave, done
  QCOMPARE(back(m, 1, 0), c.color(ColorTable::GRID02));      // an empty slot keeps its row colour
  QCOMPARE(back(m, 0, 0), c.color(ColorTable::GRID01));
  // Besides its colour, each slot exposes its kind and the sequence number of its entry, which
  // ties the 09:40 cell back to the entry with drseq 2.
  QCOMPARE(m->data(m->index(1, slotCol(51)), DayGridModel::SlotCodeRole).toInt(), int(SlotMove));
  QCOMPARE(m->data(m->index(1, slotCol(kSlot0940)), DayGridModel::SlotCodeRole).toInt(), int(SlotOut));
  QCOMPARE(m->data(m->index(1, slotCol(kSlot0940)), DayGridModel::SlotSeqRole).toInt(), 2);
  QVERIFY(m->data(m->index(1, slotCol(0)), DayGridModel::SlotCodeRole).toInt() == SlotNone);
}

void tst_frmReport_D::scrolledTo0800AfterEachFill() {
  Screen s;
  s.open();
  // Slot 48 is 08:00. Every fill, whether from opening, the next and back buttons or RefreshData,
  // scrolls the grid back there, which is why each step first scrolls to 0.
  QCOMPARE(s.w->spdList->firstVisibleSlot(), 48);
  s.w->spdList->horizontalScrollBar()->setValue(0);
  QCOMPARE(s.w->spdList->firstVisibleSlot(), 0);
  QTest::mouseClick(s.w->cmdNext, Qt::LeftButton);
  QCOMPARE(s.w->dtpYMD->date(), QDate(2026, 12, 15));
  QCOMPARE(s.w->spdList->firstVisibleSlot(), 48);
  QCOMPARE(s.model()->staffRow(1).slotRow[kSlot0940].isEmpty(), true);  // the next day is empty
  s.w->spdList->horizontalScrollBar()->setValue(0);
  QTest::mouseClick(s.w->cmdBack, Qt::LeftButton);
  QTest::mouseClick(s.w->cmdBack, Qt::LeftButton);
  // Two steps back from the following day land one day before the starting day.
  QCOMPARE(s.w->dtpYMD->date(), QDate(2026, 12, 13));
  QCOMPARE(s.w->spdList->firstVisibleSlot(), 48);
  s.w->spdList->horizontalScrollBar()->setValue(0);
  s.w->RefreshData();
  QCOMPARE(s.w->spdList->firstVisibleSlot(), 48);
}

void tst_frmReport_D::dayButtonsKeepToTheRangeOfDates_data() {
  rangeStepColumns();
  // The rows use the picker's first and last allowed days: a step past either edge leaves the date
  // unchanged, and a step inward moves by one day.
  QTest::newRow("next from the last day") << QDate(9998, 12, 31) << true << QDate(9998, 12, 31);
  QTest::newRow("back from the first day") << QDate(1900, 1, 1) << false << QDate(1900, 1, 1);
  QTest::newRow("back from the last day") << QDate(9998, 12, 31) << false << QDate(9998, 12, 30);
}

void tst_frmReport_D::dayButtonsKeepToTheRangeOfDates() {
  Screen s;
  s.open();
  // The shared helper drives the picker and both day buttons with the current data row.
  rangeStep(s.w->dtpYMD, s.w->cmdNext, s.w->cmdBack);
}

void tst_frmReport_D::filtersEmptyTheGrid() {
  Screen s;
  s.open();
  QVERIFY(s.model()->rowCount() > 0);
  PNX_ComboSelect(s.w->cmbBumon, 0);  // the blank department
  // Changing the department empties the grid at once, and it stays empty until search is pressed.
  QCOMPARE(s.model()->rowCount(), 0);
  QTest::mouseClick(s.w->cmdSearch, Qt::LeftButton);
  // The blank department matches staff of every department, so a fourth member from outside
  // department 1 joins the list.
  QCOMPARE(names(s.model()), QStringList({"管理者", "営業 太郎", "営業 花子", "営業 次郎"}));
  // A date change empties the grid the same way. A search on a day without entries still lists all
  // four members, as empty rows.
  s.w->dtpYMD->setDate(QDate(2026, 12, 20));
  QCOMPARE(s.model()->rowCount(), 0);
  QTest::mouseClick(s.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(s.model()->rowCount(), 4);
}

void tst_frmReport_D::referenceModeZeroShowsOnlyTheUser() {
  // Logs in as kOwner with reference mode 0.
  Screen s(kOwner, 0);
  s.open();
  QCOMPARE(names(s.model()), QStringList({"営業 太郎"}));
  // In this mode the department shows as text and the list is disabled, so a search cannot widen
  // the view beyond the user.
  QVERIFY(s.w->txtBumon->isVisible());
  QCOMPARE(s.w->txtBumon->text(), "営業部");
  QVERIFY(!s.w->cmbBumon->isEnabled());
  QTest::mouseClick(s.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(names(s.model()), QStringList({"営業 太郎"}));
}

void tst_frmReport_D::doubleClickOnSlotOpensThatEntry() {
  Screen s(kOwner);
  // Two of kOwner's entries overlap from 10:30 to 11:00. The 10:40 slot lies in both, and the
  // editor must open the later one, sequence 6.
  put(*s.env.db, {.tnno = kOwner, .drymd = "20261214", .drseq = 5, .start = "1000", .end = "1100", .csno = 1});
  put(*s.env.db, {.tnno = kOwner, .drymd = "20261214", .drseq = 6, .start = "1030", .end = "1130", .csno = 2,
                  .contents = "後半"});
  s.open();
  // Counts the dialogs the lambdas received, so a click that opens nothing shows up as an
  // unchanged count.
  int opened = 0;
  s.env.p.dialogs.expectDialog([&](QDialog& d) {
    auto* editor = qobject_cast<frmSchedule*>(&d);
    QVERIFY(editor);
    QVERIFY(!QApplication::overrideCursor());  // the editor is not shown under the hourglass
    QCOMPARE(editor->SEQNo(), 6);  // 10:40 belongs to the later entry
    QCOMPARE(editor->TantoNo(), kOwner);
    QCOMPARE(editor->DRYMD(), kToday);
    QCOMPARE(editor->BumonNo(), 1);
    QCOMPARE(editor->StartDate(), QDate(2026, 12, 14));
    // UpdateFLG is true here because the entry belongs to the logged-in user, so it opens for
    // editing.
    QVERIFY(editor->UpdateFLG());
    QCOMPARE(editor->ParentForm(), static_cast<QObject*>(s.w.get()));
    ++opened;
    // What the editor does after a save: the day view fills again.
    QMetaObject::invokeMethod(editor->ParentForm(), "RefreshData");
  });
  s.dblClickSlot(1, kSlot1040);
  QCOMPARE(opened, 1);
  // No expected dialog is left unused.
  QCOMPARE(s.env.p.dialogs.pending(), 0);
  // The edited cell is active again after the refresh.
  QCOMPARE(s.w->spdList->currentIndex().row(), 1);
  QCOMPARE(s.w->spdList->currentIndex().column(), slotCol(kSlot1040));

  // Another staff member's entry opens read-only for a user without the administrator flag.
  s.env.p.dialogs.expectDialog([&](QDialog& d) {
    auto* editor = qobject_cast<frmSchedule*>(&d);
    QVERIFY(editor);
    QCOMPARE(editor->TantoNo(), kOther);
    QCOMPARE(editor->SEQNo(), 1);
    QVERIFY(!editor->UpdateFLG());
    ++opened;
  });
  // spdList_DblClick takes a 1-based column and row. slotCol(60) + 1 is slot 60 (10:00), and row 3
  // is the third staff row, where kOther's all-day leave sits.
  s.w->spdList_DblClick(slotCol(60) + 1, 3);
  QCOMPARE(opened, 2);

  // An empty slot opens nothing.
  s.dblClickSlot(1, 48);
  // Slot 48 (08:00) on the second row and slot 0 on row 2 (1-based) are both empty, so the count
  // and the number of shown dialogs both stay at two.
  s.w->spdList_DblClick(slotCol(0) + 1, 2);
  QCOMPARE(opened, 2);
  QCOMPARE(s.env.p.dialogs.dialogsShown.size(), 2);
}

void tst_frmReport_D::doubleClickOnNameOpensDayList() {
  Screen s;
  // This entry is on the following day and must not count: the list opens for the day shown and
  // reports kOwner's four done entries there.
  put(*s.env.db, {.tnno = kOwner, .drymd = "20261215", .drseq = 1, .start = "0900", .end = "1000", .csno = 1});
  s.open();
  int opened = 0;
  s.env.p.dialogs.expectDialog([&](QDialog& d) {
    auto* list = qobject_cast<frmReport_List*>(&d);
    QVERIFY(list);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(list->TNNO(), kOwner);
    QCOMPARE(list->YMD(), 20261214);
    QCOMPARE(list->windowTitle(), "営業日報一覧 - 【営業 太郎】");
    QCOMPARE(list->txtJisseki->text(), "4");
    ++opened;
  });
  QHeaderView* names = s.w->spdList->verticalHeader();
  // Aims at the middle of the second header section, kOwner's row, so the header's own
  // double-click handling runs.
  const QPoint at(names->width() / 2, names->sectionViewportPosition(1) + names->sectionSize(1) / 2);
  QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, at);
  QCOMPARE(opened, 1);
  // Nobody opens a list for a member without entries that day.
  PNX_ComboSelect(s.w->cmbBumon, 0);
  QTest::mouseClick(s.w->cmdSearch, Qt::LeftButton);
  s.w->spdList_DblClick(1, 4);  // 営業 次郎
  QCOMPARE(opened, 1);
  // pending() at zero means the one list expectation was used by the header double-click and
  // nothing else.
  QCOMPARE(s.env.p.dialogs.pending(), 0);
}

void tst_frmReport_D::printHandsOverTheDay() {
  FakeReportOutput* shown = nullptr;
  // Registering frmPRReport makes print open the fake, whose properties record what it was handed.
  // The loop runs both reference modes with this one registration.
  PNX_RegisterForm(QStringLiteral("frmPRReport"), [](RunContext&) { return new FakeReportOutput; });
  for (int mode : {1, 0}) {
    Screen s(kOwner, mode);
    s.open();
    QVERIFY(s.w->cmdPrint->isEnabled());
    s.env.p.dialogs.expectDialog([&](QDialog& d) {
      shown = qobject_cast<FakeReportOutput*>(&d);
      QVERIFY(shown);
      QVERIFY(!QApplication::overrideCursor());
      // Report number 0 and department 1 hold in both modes; only the staff number differs.
      QCOMPARE(shown->reportNo, 0);
      QCOMPARE(shown->selectDate, QDate(2026, 12, 14));
      QCOMPARE(shown->bumonNo, 1);
      // With the department list switched off (reference mode 0) the user is the staff member.
      QCOMPARE(shown->tantoNo, mode == 0 ? kOwner : 0);
    });
    QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(s.env.p.dialogs.pending(), 0);
    // Resets the pointer so the next mode's check cannot pass on the previous mode's dialog.
    shown = nullptr;
  }
  // With no frmPRReport form registered, the print button is disabled from the start.
  PNX_UnregisterForm(QStringLiteral("frmPRReport"));
  Screen without;
  without.open();
  QVERIFY(!without.w->cmdPrint->isEnabled());
}

void tst_frmReport_D::layoutFileSetsTheGrid_data() {
  QTest::addColumn<QString>("file");  // the layout file's content: "" the shipped one, "-" none
  QTest::addColumn<QString>("heading");
  QTest::addColumn<double>("nameChars");
  QTest::addColumn<double>("slotChars");
  // The shipped layout gives the name column 18 characters and each slot 2, measured in the width
  // of the digit zero.
  QTest::newRow("shipped") << QString() << "担当者名" << 18.0 << 2.0;
  // The edited layout lists one column for the names, one per slot (kDaySlots) and a hidden
  // staff-number column, matching the model's columns.
  QString edited = R"({ "version": 1, "columns": [ { "header": "氏名", "width": 24, "type": "text" })";
  for (int i = 0; i < kDaySlots; ++i) edited += R"(, { "header": "", "width": 3, "type": "text" })";
  edited += R"(, { "header": "No", "width": 8, "type": "text", "hidden": true } ], "rows": 0, "editable": false })";
  // Its widths, 24 and 3, differ from the shipped ones, so the test can tell which file was read.
  QTest::newRow("edited") << edited << "氏名" << 24.0 << 3.0;
}

// The day grid takes its layout file like every grid screen: the names' heading and width and
// the slots' width come from ssf/frmReport_D.json.
void tst_frmReport_D::layoutFileSetsTheGrid() {
  QFETCH(QString, file);
  QFETCH(QString, heading);
  QFETCH(double, nameChars);
  QFETCH(double, slotChars);
  Screen s;
  // The environment provides the shipped file. A data row with content overwrites it before open()
  // creates the form.
  const QString path = s.env.p.path(QStringLiteral("ssf/frmReport_D.json"));
  QVERIFY(QFileInfo::exists(path));
  if (!file.isEmpty()) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file.toUtf8());
  }
  s.open();
  DayGrid* g = s.w->spdList;
  // Widths are derived from the grid font's width of '0'. With an 8-pixel zero, the shipped names
  // take 18 × 8 = 144 pixels and each slot 2 × 8 = 16.
  const int charPx = g->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  QCOMPARE(g->nameHeading(), heading);
  QCOMPARE(g->nameWidth(), qRound(nameChars * charPx));
  QCOMPARE(g->slotWidth(), qRound(slotChars * charPx));
  // The first and the last slot both take the layout's width, and the staff-number column stays
  // hidden.
  QCOMPARE(g->columnWidth(slotCol(0)), g->slotWidth());
  QCOMPARE(g->columnWidth(slotCol(143)), g->slotWidth());
  QVERIFY(g->isColumnHidden(DayGridModel::kTnnoCol));
}

// Every part of the date takes typed digits, and the whole date shows beside the drop-down
// button.
void tst_frmReport_D::typedDatePartsTake() {
  Screen s;
  s.open();
  DateBox* box = s.w->dtpYMD;
  auto* text = box->findChild<QLineEdit*>();
  QVERIFY(text->width() >= text->fontMetrics().horizontalAdvance(QStringLiteral("2026/12/14")));
  // typeIntoDatePart receives the text before the part and the digits to type. The three calls
  // cover the year, the month and the day in turn, and the final date must reflect all three.
  typeIntoDatePart(box, QStringLiteral("20"), QStringLiteral("2025"));
  typeIntoDatePart(box, QStringLiteral("2025/1"), QStringLiteral("06"));
  typeIntoDatePart(box, QStringLiteral("2025/06/1"), QStringLiteral("03"));
  QCOMPARE(box->date(), QDate(2025, 6, 3));
}

// A bar's text is cut to the bar in the grid's font of the moment: a grid whose font grows
// after its first picture shows the same as one that had the larger font from the start.
void tst_frmReport_D::barTextFollowsTheFont() {
  QFont large = QApplication::font();
  // Doubles the application font so that the width of bar text changes visibly.
  large.setPointSizeF(large.pointSizeF() * 2);
  // Processes events before grabbing, so any relayout or repaint pending after a font change shows
  // in the picture.
  auto gridPicture = [](Screen& s) {
    QCoreApplication::processEvents();
    return s.w->spdList->grab().toImage();
  };
  Screen changed;
  changed.open();
  const QImage before = gridPicture(changed);
  changed.w->spdList->setFont(large);
  const QImage after = gridPicture(changed);

  Screen fresh;
  // This screen skips open() so the large font is set before the first show. The two pictures then
  // differ only in when the font was set.
  fresh.w = std::make_unique<frmReport_D>(fresh.env.ctx());
  fresh.w->spdList->setFont(large);
  fresh.w->resize(1240, 420);
  fresh.w->show();
  QVERIFY(QTest::qWaitForWindowExposed(fresh.w.get()));
  // Confirms the font change altered the picture at all; otherwise matching the fresh grid would
  // prove nothing.
  QVERIFY(after != before);
  QCOMPARE(after, gridPicture(fresh));
}

void tst_frmReport_D::screenshot() {
  Screen s;
  Db& db = *s.env.db;
  // Customers 3 and 4 and staff numbers 10 to 14 in department 1 give the picture more rows and
  // kinds of bars.
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, DEL_FLG) VALUES (3, '株式会社山田製作所', '山田製作所', 0)");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, DEL_FLG) VALUES (4, '東西物産株式会社', '東西物産', 0)");
  const char* const staff[] = {"佐藤 一郎", "鈴木 花子", "高橋 健太", "田中 美咲", "伊藤 大輔"};
  for (int i = 0; i < 5; ++i)
    db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, 1, ?, NULL, 0, 0)",
               {10 + i, QString::fromUtf8(staff[i]), QStringLiteral("U%1").arg(i)});
  put(db, {.tnno = 10, .drseq = 1, .start = "0830", .end = "0930", .dvctno = 2, .dvno = kKaigiDone});
  put(db, {.tnno = 10, .drseq = 2, .start = "1000", .end = "1200", .moveB = 30, .moveA = 20, .csno = 3});
  put(db, {.tnno = 10, .drseq = 3, .start = "1400", .end = "1530", .moveB = 20, .csno = 4, .dvno = kShodanPlan});
  put(db, {.tnno = 11, .drseq = 1, .start = "0900", .end = "1800", .dvctno = 4, .dvno = kKyukaPlan});
  put(db, {.tnno = 12, .drseq = 1, .start = "0900", .end = "1030", .dvctno = 2, .dvno = kKaigiDone,
           .contents = "見積作成"});
  put(db, {.tnno = 12, .drseq = 2, .start = "1100", .end = "1230", .moveB = 40, .csno = 1, .contents = "納品立会い"});
  put(db, {.tnno = 12, .drseq = 3, .start = "1500", .end = "1700", .moveB = 30, .moveA = 30, .csno = 3});
  put(db, {.tnno = 13, .drseq = 1, .start = "1300", .end = "1430", .dvctno = 3, .dvno = kIdoDone});
  put(db, {.tnno = 13, .drseq = 2, .start = "1430", .end = "1600", .csno = 4, .contents = "契約締結"});
  put(db, {.tnno = 14, .drseq = 1, .start = "0830", .end = "1730", .dvctno = 2, .dvno = kKaigiDone,
           .contents = "社内研修"});
  s.open();
  // Selecting a cell before grabbing puts the current-cell highlight into the picture.
  s.w->spdList->setCurrentIndex(s.model()->index(1, slotCol(kSlot0940)));
  QCoreApplication::processEvents();
  // The test fails only if the picture cannot be written to the test output path.
  QVERIFY(s.w->grab().save(testOutputPath(QStringLiteral("frmReport_D.png"))));
}

QTEST_MAIN(tst_frmReport_D)
#include "tst_frmReport_D.moc"
