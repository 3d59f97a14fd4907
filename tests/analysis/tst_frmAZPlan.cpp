/*
 * Qt Test cases that drive the frmAZPlan plan screen against the fixture database, checking its
 * grid, legend, status bar, dialogs, messages and stored rows after each user action. Each test
 * builds a Screen, which sets the login and search filters on the context, registers a plain
 * dialog as "frmSchedule", opens the window at a fixed size and, when destroyed, checks that every
 * expected message and dialog was used up. The free helpers read the grid back as text rows, turn
 * dates into day columns and send mouse double-clicks to cell centres. FakePickers takes the place
 * of the deal and customer editors only in tests that install it with PNX_SetEntryPickers, so
 * those tests can script what the editors return and record which editor ran.
 */
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QPaintEvent>
#include <QTest>

#include "DateTyping.h"
#include "PlanFixture.h"
#include "analysis/frmAZPlan.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/grid/SpreadModel.h"
#include "platform/report/ReportPreview.h"
#include "schedule/EntryPickers.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/FormRegistry.h"

using namespace planfix;

namespace {

// The customers-and-deals editors as the plan sees them.
class FakePickers : public EntryPickers {
 public:
  // What editCustomer and editDeal hand back; both stay empty unless a test sets them, which the
  // screen sees as nothing saved.
  std::optional<EntryPick> savedCustomer, savedDeal;
  // Written through the out-pointer of each edit call, so a test can report a deletion; stays None
  // unless set.
  EntryEditOutcome outcome = EntryEditOutcome::None;
  // When false, offers() reports EditDeal as unavailable, which the "no editors yet" row uses to
  // check that the grid then calls no editor.
  bool editDealOffered = true;
  // Each edit call appends its request and the editor's name, in call order, so tests can check
  // which editor ran and with which ankenNo and customerNo.
  QList<EntryPickRequest> requests;
  QStringList calls;
  // Every function is offered except EditDeal, and that one only while editDealOffered is true.
  bool offers(Function f) const override { return f != EditDeal || editDealOffered; }
  // Both pick functions return an empty optional and record nothing.
  std::optional<EntryPick> pickCustomer(RunContext&, QWidget*, const EntryPickRequest&,
                                        const EntryPickAccept&) override {
    return {};
  }
  std::optional<EntryPick> pickDeal(RunContext&, QWidget*, const EntryPickRequest&) override { return {}; }
  // Records the call, writes the scripted outcome only when the caller passed an outcome pointer,
  // then returns savedCustomer.
  std::optional<EntryPick> editCustomer(RunContext&, QWidget*, const EntryPickRequest& r,
                                        EntryEditOutcome* o) override {
    requests << r;
    calls << "customer";
    if (o) *o = outcome;
    return savedCustomer;
  }
  std::optional<EntryPick> editDeal(RunContext&, QWidget*, const EntryPickRequest& r, EntryEditOutcome* o) override {
    requests << r;
    calls << "deal";
    if (o) *o = outcome;
    return savedDeal;
  }
};

// The grid's rows as "deal|customer|rank|marks of the days joined by ,".
QStringList gridRows(const SpreadGrid* g) {
  // Grid rows and columns are 1-based here. A 33-column grid gives 30 day fields joined by 29
  // commas, as in opensOnThePeriod.
  QStringList rows;
  for (int r = 1; r <= g->maxRows(); ++r) {
    QStringList days;
    for (int c = 4; c <= g->maxCols(); ++c) days << g->text(c, r);
    rows << QStringList({g->text(1, r), g->text(2, r), g->text(3, r), days.join(u',')}).join(u'|');
  }
  return rows;
}

QPoint cellCenter(SpreadGrid* g, int col, int row) {
  // The 1-based cell is turned into a 0-based model index. The scroll comes first because
  // visualRect of a cell off screen lies outside the viewport and the click would miss it.
  g->scrollTo(g->model()->index(row - 1, col - 1));
  return g->visualRect(g->model()->index(row - 1, col - 1)).center();
}

void doubleClick(SpreadGrid* g, int col, int row) {
  // The single click first makes the cell current, as a real double-click delivers a press and
  // release before its double-click event.
  const QPoint at = cellCenter(g, col, row);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
}

// The column of a day of the period of 2026-12-14.
int dayColumn(const QDate& d) { return int(QDate(2026, 11, 21).daysTo(d)) + 4; }

QStringList legend(const frmAZPlan* w) {
  QStringList out;
  // Reads the lblMark labels in order. Trailing empty labels are dropped, so unused legend slots
  // do not count and a fully blank legend compares equal to an empty list.
  for (QLabel* l : w->lblMark) out << l->text();
  while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
  return out;
}

int lockCount(Db& db) { return db.scalar("SELECT COUNT(*) FROM T_HAITA").toInt(); }

struct Screen {
  Env env;
  std::unique_ptr<frmAZPlan> w;
  // Created for every Screen but only reaches the form once a test passes it to
  // PNX_SetEntryPickers.
  std::shared_ptr<FakePickers> pickers = std::make_shared<FakePickers>();
  explicit Screen(int login = kAdmin, int searchBmno = 0, int searchTnno = 0) : env(login) {
    // Set before open() so the filters are already in place when the form is built.
    env.ctx().login.searchBmno = searchBmno;
    env.ctx().login.searchTnno = searchTnno;
    // The entry editor stands in as a dialog that keeps what it was given.
    PNX_RegisterForm(QStringLiteral("frmSchedule"), [](RunContext&) {
      // Stands in for the entry editor: a bare QDialog named frmSchedule, whose properties the
      // tests read when it is shown.
      auto* d = new QDialog;
      d->setObjectName(QStringLiteral("frmSchedule"));
      return d;
    });
  }
  ~Screen() {
    // The pickers and the form registration are cleared first so the next test starts clean. Then
    // the window is closed, and only after that are the leftover expected messages and dialogs
    // checked.
    PNX_SetEntryPickers(nullptr);
    PNX_UnregisterForm(QStringLiteral("frmSchedule"));
    if (w) w->close();
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(env.p.dialogs.pending(), 0);
    QVERIFY(env.p.presenter.unexpected.isEmpty());
  }
  void open() {
    w = std::make_unique<frmAZPlan>(env.ctx());
    // A fixed size keeps the column geometry, and so the clicked cell centres, the same on every
    // run.
    w->resize(1280, 640);
    w->show();
    // Waiting for exposure makes visualRect and the synthetic clicks act on laid-out cells.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
};

// The expected start of the first row: deal, customer, rank A, then the separator before the day
// marks.
const QString kA = "基幹システム更改|株式会社エービーシー|A|";

}  // namespace

class tst_frmAZPlan : public QObject {
  Q_OBJECT
 private slots:
  // Qt on Linux warns when XDG_RUNTIME_DIR is unset, so each test function points it at the temp
  // directory.
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void opensOnThePeriod();
  void editorsOfDealAndCustomer_data();
  void editorsOfDealAndCustomer();
  void claimedCellOpensTheEntry_data();
  void claimedCellOpensTheEntry();
  void freeCellBooksForAdministrators();
  void refusedBookingReadsThePlanAgain_data();
  void refusedBookingReadsThePlanAgain();
  void daysPastTheRangeBookNothing();
  void filterChangeEmptiesGridAndLegend_data();
  void filterChangeEmptiesGridAndLegend();
  void monthButtons();
  void monthMovePaintsThePlanOnce_data();
  void monthMovePaintsThePlanOnce();
  void monthButtonsKeepToTheRangeOfDates_data();
  void monthButtonsKeepToTheRangeOfDates();
  void typedMonthSearchesItsPeriod_data();
  void typedMonthSearchesItsPeriod();
  void printShowsThePreview();
};

void tst_frmAZPlan::opensOnThePeriod() {
  Screen s;
  s.open();
  const SpreadGrid* g = s.w->spdList;
  // 3 fixed columns plus the 30 days from 11/21 to 12/20.
  QCOMPARE(g->maxCols(), 33);
  QCOMPARE(g->headerRows(), 2);
  QCOMPARE(g->headerText(1, 2), "案件名");
  QCOMPARE(g->headerText(4, 1), "11月");
  QCOMPARE(g->headerText(14, 1), "12月");
  QCOMPARE(g->headerText(4, 2), "21");
  QCOMPARE(g->headerText(33, 2), "20");
  // Asked from inside the span (column 5), the model returns the span that begins at column 4 and
  // covers 11/21 to 11/30.
  const HeaderSpan* nov = g->spreadModel()->headerSpanAt(5, 1);
  QVERIFY(nov);
  QCOMPARE(nov->col, 4);
  QCOMPARE(nov->cols, 10);
  QCOMPARE(g->spreadModel()->headerSpanAt(33, 1)->cols, 20);
  QString days(29, u',');
  QStringList rows = gridRows(g);
  QCOMPARE(rows.size(), 5);
  // Index 10 is 11/21 plus 10 days, which is 12/1 with the 重 mark. Index 11 is 12/2 with the 予
  // mark.
  QStringList a(30);
  a[10] = "重";
  a[11] = "予";
  QCOMPARE(rows[0], kA + a.join(u','));
  QCOMPARE(rows[2], "保守契約の更新|長い名前の取引先株式会社|-|" + days + "商");
  QCOMPARE(legend(s.w.get()), (QStringList{"商：商談", "予:営業予定", "重:重複登録"}));
  // The count in parentheses is 予 plus 商 (1+5=6); the 重 count is not added in.
  QCOMPARE(s.w->stsMain->currentMessage(), "予：1 商：5 重：1(6件)");
  // Rows alternate between the GRID01 and GRID02 colours.
  QCOMPARE(g->backColor(1, 1), s.env.ctx().colors.color(ColorTable::GRID01));
  QCOMPARE(g->backColor(1, 2), s.env.ctx().colors.color(ColorTable::GRID02));
  QCOMPARE(s.env.p.logLines().filter("営業計画画面 LOAD").size(), 1);
  QVERIFY(s.w->grab().save(testOutputPath("frmAZPlan.png")));
}

void tst_frmAZPlan::editorsOfDealAndCustomer_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<bool>("offered");
  QTest::addColumn<QString>("outcome");  // saved, none or deleted
  QTest::newRow("deal saved") << 1 << true << "saved";
  QTest::newRow("deal not saved") << 1 << true << "none";
  QTest::newRow("deal deleted") << 1 << true << "deleted";
  QTest::newRow("customer saved") << 2 << true << "saved";
  QTest::newRow("no editors yet") << 1 << false << "saved";
  QTest::newRow("rank column") << 3 << true << "saved";
}

void tst_frmAZPlan::editorsOfDealAndCustomer() {
  QFETCH(int, col);
  QFETCH(bool, offered);
  QFETCH(QString, outcome);
  Screen s;
  PNX_SetEntryPickers(s.pickers);
  s.pickers->editDealOffered = offered;
  if (outcome == "saved") {
    s.pickers->savedDeal = EntryPick{2, QStringLiteral("保守契約の再更新")};
    s.pickers->savedCustomer = EntryPick{2, QStringLiteral("取引先")};
  }
  if (outcome == "deleted") s.pickers->outcome = EntryEditOutcome::Deleted;
  s.open();
  // What the editor saves, written the way it would.
  s.env.db->execute("UPDATE M_AK SET AKNAME = '保守契約の再更新' WHERE AKNO = 2");
  s.env.db->execute("UPDATE M_CS SET CSNAME = '取引先' WHERE CSNO = 2");
  // Row 3 is the line of deal 2 and customer 2. Column 1 goes to the deal editor, column 2 to the
  // customer editor, and column 3, the rank, to neither.
  doubleClick(s.w->spdList, col, 3);
  const QString shown = s.w->spdList->text(1, 3) + u'|' + s.w->spdList->text(2, 3);
  // The customer column is still edited in the "no editors yet" row's setup, because offers()
  // withholds only EditDeal.
  if (!offered || col == 3) {
    QVERIFY(s.pickers->calls.isEmpty());
    QCOMPARE(shown, "保守契約の更新|長い名前の取引先株式会社");
    return;
  }
  QCOMPARE(s.pickers->calls, QStringList{col == 1 ? "deal" : "customer"});
  QCOMPARE(s.pickers->requests[0].ankenNo, 2);
  QCOMPARE(s.pickers->requests[0].customerNo, 2);
  // Saved or deleted: searched again, the cell kept; not saved: nothing read again.
  const bool searched = outcome != "none";
  QCOMPARE(shown, searched ? "保守契約の再更新|取引先" : "保守契約の更新|長い名前の取引先株式会社");
  if (searched) {
    QCOMPARE(s.w->spdList->activeRow(), 3);
    QCOMPARE(s.w->spdList->activeCol(), col);
  }
}

void tst_frmAZPlan::claimedCellOpensTheEntry_data() {
  QTest::addColumn<int>("login");
  QTest::addColumn<QDate>("day");
  QTest::addColumn<int>("drseq");
  QTest::addColumn<bool>("update");
  // The day of "重" opens its last entry.
  QTest::newRow("administrator") << kAdmin << QDate(2026, 12, 1) << 2 << true;
  QTest::newRow("owner") << kTaro << QDate(2026, 12, 1) << 2 << true;
  QTest::newRow("another user") << kHanako << QDate(2026, 12, 1) << 2 << false;
  // A claimed cell that shows no mark opens its entry too.
  QTest::newRow("no mark") << kHanako << QDate(2026, 12, 3) << 1 << false;
}

void tst_frmAZPlan::claimedCellOpensTheEntry() {
  QFETCH(int, login);
  QFETCH(QDate, day);
  QFETCH(int, drseq);
  QFETCH(bool, update);
  // No department or staff filter, so the row of kA is on the grid whatever the login.
  Screen s(login, 0, 0);
  s.open();
  QVariantMap props;
  // Runs while the frmSchedule dialog is shown and copies the properties the plan set on it, so
  // they can be checked after the modal call returns.
  s.env.p.dialogs.expectDialog([&](QDialog& d) {
    for (const char* name : {"OpenedFromPlan", "ParentForm", "BumonNo", "TantoNo", "DRYMD", "SEQNo", "StartDate", "UpdateFLG"})
      props.insert(QLatin1String(name), d.property(name));
  });
  // Row 1 is the line of kA. The checks expect department 1 and staff kTaro for it.
  doubleClick(s.w->spdList, dayColumn(day), 1);
  QCOMPARE(s.env.p.dialogs.dialogsShown, QStringList{"frmSchedule"});
  QCOMPARE(props["OpenedFromPlan"].toBool(), true);
  QCOMPARE(props["ParentForm"].value<QObject*>(), s.w.get());
  QCOMPARE(props["BumonNo"].toInt(), 1);
  QCOMPARE(props["TantoNo"].toInt(), kTaro);
  QCOMPARE(props["DRYMD"].toString(), day.toString("yyyyMMdd"));
  QCOMPARE(props["SEQNo"].toInt(), drseq);
  QCOMPARE(props["StartDate"].toDate(), day);
  QCOMPARE(props["UpdateFLG"].toBool(), update);
}

// The first Screen lives in an inner block, so its destructor checks run before the
// administrator's Screen is built.
void tst_frmAZPlan::freeCellBooksForAdministrators() {
  {
    // A user without the administrator flag: a free cell does nothing.
    Screen s(kHanako, 0, 0);
    s.open();
    const int before = s.env.db->scalar("SELECT COUNT(*) FROM T_DR").toInt();
    doubleClick(s.w->spdList, dayColumn(QDate(2026, 12, 14)), 1);
    QVERIFY(s.env.p.presenter.shown.isEmpty());
    QVERIFY(s.env.p.dialogs.dialogsShown.isEmpty());
    QCOMPARE(s.env.db->scalar("SELECT COUNT(*) FROM T_DR").toInt(), before);
  }
  Screen s;
  s.open();
  // Yesterday is refused.
  s.env.p.presenter.expect("過去日には予約できません。");
  // The fixture's today is 2026-12-14, so the column of 12/13 is a past day.
  doubleClick(s.w->spdList, dayColumn(QDate(2026, 12, 13)), 1);
  QCOMPARE(s.env.db->scalar("SELECT COUNT(*) FROM T_DR WHERE DRYMD = '20261213'").toInt(), 0);
  // Today is booked: the cell shows "予" and stays selected, the counts go up, no lock is left.
  const int today = dayColumn(QDate(2026, 12, 14));
  s.env.p.presenter.expect("予約を追加しました。");
  doubleClick(s.w->spdList, today, 1);
  QCOMPARE(s.w->spdList->text(today, 1), "予");
  QCOMPARE(s.w->spdList->activeRow(), 1);
  QCOMPARE(s.w->spdList->activeCol(), today);
  // Both 予 and the total rise by one, from 1 and 6 to 2 and 7.
  QCOMPARE(s.w->stsMain->currentMessage(), "予：2 商：5 重：1(7件)");
  // The booking must release any lock row it took in T_HAITA.
  QCOMPARE(lockCount(*s.env.db), 0);
  QCOMPARE(s.env.db->scalar("SELECT NOTES FROM T_DR WHERE TNNO = 2 AND DRYMD = '20261214'").toString(),
           "【営業予定】" + s.env.ctx().login.tnName);
}

// The plan shows 太郎's line 基幹システム更改 with 12/16 free; meanwhile another user deletes the
// deal, or holds the plan while he books 12/15 of the line himself. The double-click on 12/16
// books nothing, says why, and the plan is read again: it shows what the other user did.
void tst_frmAZPlan::refusedBookingReadsThePlanAgain_data() {
  QTest::addColumn<QString>("meanwhile");
  QTest::addColumn<QString>("message");
  QTest::newRow("deal deleted") << "deal deleted"
                                << "選択した案件「基幹システム更改」は、計画を表示した後に他のユーザまたはCSVの取込で削除または変更されました。\r\n"
                                   "予約を中止し、計画を読み込み直します。内容を確認してから、予約する日をもう一度ダブルクリックしてください。";
  QTest::newRow("plan held by another") << "plan held" << "他のユーザが当画面を編集中です。";
}

void tst_frmAZPlan::refusedBookingReadsThePlanAgain() {
  QFETCH(QString, meanwhile);
  QFETCH(QString, message);
  Screen s;
  s.open();
  QVERIFY(gridRows(s.w->spdList).first().startsWith(kA));
  // A second connection writes as another user would, outside this screen's view.
  auto other = s.env.p.otherConnection();
  if (meanwhile == "deal deleted") {
    other->execute("UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 1");
  } else {
    // The inserted T_HAITA row makes the plan look held by someone else. The entry on 12/15 is
    // what the reread plan must then show.
    other->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (3, 2, 31)");
    put(*other, {.drymd = "20261215", .drseq = 2, .csno = 1, .akno = 1, .notes = QStringLiteral("【営業予定】営業 花子")});
  }
  // Counted after the other connection's writes, so only a booking by this screen could change the
  // count.
  const int before = s.env.db->scalar("SELECT COUNT(*) FROM T_DR").toInt();
  s.env.p.presenter.expect(message);
  doubleClick(s.w->spdList, dayColumn(QDate(2026, 12, 16)), 1);
  QCOMPARE(s.env.p.presenter.pending(), 0);
  QCOMPARE(s.env.db->scalar("SELECT COUNT(*) FROM T_DR").toInt(), before);
  if (meanwhile == "deal deleted")
    QVERIFY(!gridRows(s.w->spdList).join(u'\n').contains(QStringLiteral("基幹システム更改")));
  else
    QCOMPARE(s.w->spdList->text(dayColumn(QDate(2026, 12, 15)), 1), "商");
}

void tst_frmAZPlan::filterChangeEmptiesGridAndLegend_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("department") << "bumon";
  QTest::newRow("staff") << "tanto";
  QTest::newRow("month") << "month";
}

void tst_frmAZPlan::filterChangeEmptiesGridAndLegend() {
  QFETCH(QString, change);
  Screen s(kAdmin, 1, 0);
  s.open();
  // With department filter 1 the grid has 4 rows, against 5 without a filter.
  QCOMPARE(s.w->spdList->maxRows(), 4);
  if (change == "bumon") PNX_ComboBoxSelect(s.w->cmbBumon, 2);
  if (change == "tanto") PNX_ComboBoxSelect(s.w->cmbTanto, kHanako);
  if (change == "month") s.w->dtpYMD->setDate(QDate(2027, 1, 14));
  // Changing a filter clears the grid, legend and status at once, without a search.
  QCOMPARE(s.w->spdList->maxRows(), 0);
  QCOMPARE(legend(s.w.get()), QStringList());
  QCOMPARE(s.w->stsMain->currentMessage(), QString());
  s.env.p.presenter.expect("出力するデータを表示してください。");
  // With nothing on view, printing only gives the message and opens no preview.
  QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
  QVERIFY(s.env.p.dialogs.dialogsShown.isEmpty());
  // Nothing found after 検索 is said.
  if (change == "month") {
    // Deleting every entry after 12/20 leaves the period from 12/21 to 1/20 empty, so 検索 finds
    // nothing.
    s.env.db->execute("DELETE FROM T_DR WHERE DRYMD > '20261220'");
    s.env.p.presenter.expect("検索条件に一致するデータは存在しません。");
    QTest::mouseClick(s.w->cmdSearch, Qt::LeftButton);
    QCOMPARE(s.w->stsMain->currentMessage(), "データなし");
  }
}

void tst_frmAZPlan::monthButtons() {
  Screen s;
  s.open();
  QTest::mouseClick(s.w->cmdNext, Qt::LeftButton);
  // Next keeps the day 14 and moves the month. The period from 12/21 to 1/20 has 31 days, hence 34
  // columns.
  QCOMPARE(s.w->dtpYMD->date(), QDate(2027, 1, 14));
  QCOMPARE(s.w->spdList->headerText(4, 1), "12月");
  QCOMPARE(s.w->spdList->maxCols(), 34);
  // The one row left carries 商 on the first day, 12/21, followed by 30 empty fields.
  QCOMPARE(gridRows(s.w->spdList), QStringList{"保守契約の更新|長い名前の取引先株式会社|-|商" + QString(30, u',')});
  QVERIFY(s.w->cmdNext->isEnabled());
  QTest::mouseClick(s.w->cmdBack, Qt::LeftButton);
  QTest::mouseClick(s.w->cmdBack, Qt::LeftButton);
  // Two steps back from 2027-01-14 reach 2026-11-14, whose period runs from 10/21 to 11/20 with 商
  // on its last day.
  QCOMPARE(s.w->dtpYMD->date(), QDate(2026, 11, 14));
  QCOMPARE(s.w->spdList->headerText(4, 1), "10月");
  QCOMPARE(gridRows(s.w->spdList), QStringList{"保守契約の更新|長い名前の取引先株式会社|-|" + QString(30, u',') + "商"});
  QVERIFY(s.w->cmdBack->isEnabled());
}

namespace {

// Counts the paints of a widget that take in the whole of it (a column widened after a fill
// repaints the part of the grid from that column on: that is not counted).
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* w) : m_w(w) { w->installEventFilter(this); }
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    // Only paint events whose region covers the whole widget are counted. Returning false lets
    // every event reach the widget.
    if (e->type() == QEvent::Paint && static_cast<QPaintEvent*>(e)->region().contains(m_w->rect())) ++paints;
    return false;
  }

 private:
  QWidget* m_w;
};

// As the event loop does: what is posted first (layouts, the paint), then the timers due now.
void settle() {
  // Repeated so that events posted while handling earlier ones are delivered too.
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

}  // namespace

// A month move, from the plan on view or from a plan emptied by a typed month, paints the
// grid once and leaves no active cell.
void tst_frmAZPlan::monthMovePaintsThePlanOnce_data() {
  QTest::addColumn<bool>("emptiedFirst");
  QTest::newRow("plan on view") << false;
  QTest::newRow("emptied by the month box") << true;
}

void tst_frmAZPlan::monthMovePaintsThePlanOnce() {
  QFETCH(bool, emptiedFirst);
  Screen s;
  s.open();
  // From the period of 12/21 to 1/20 to the next one: both of 31 days.
  QTest::mouseClick(s.w->cmdNext, Qt::LeftButton);
  settle();
  QCOMPARE(s.w->spdList->maxRows(), 1);
  // An active cell is set so the test can show that the month move clears it (activeRow 0).
  s.w->spdList->setActiveCell(2, 1);
  // Setting the date through the box empties the grid first, as filterChangeEmptiesGridAndLegend
  // shows.
  if (emptiedFirst) s.w->dtpYMD->setDate(QDate(2027, 1, 1));
  settle();
  // Attached after settle(), so paints from earlier steps are not counted.
  PaintCount count(s.w->spdList->viewport());
  s.w->cmdNext->click();
  // Waits for the first full paint, then settles to catch any later one; exactly one is expected.
  QTRY_VERIFY(count.paints > 0);
  settle();
  QCOMPARE(count.paints, 1);
  QCOMPARE(s.w->spdList->headerText(4, 1), "1月");
  QCOMPARE(s.w->spdList->maxCols(), 34);
  QCOMPARE(s.w->spdList->activeRow(), 0);
}

// The last month's period runs to 9999/01/20: a free cell past 9998/12/31 books nothing and
// says nothing; the range's last days still book.
void tst_frmAZPlan::daysPastTheRangeBookNothing() {
  Screen s;
  Db& db = *s.env.db;
  // Copies the first entry that has both a deal and a customer onto 9998-12-28, so the search of
  // the last month shows one line.
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, CSNO, DVCTNO, DVNO, AKNO) SELECT FIRST 1 TNNO, '99981228', 1, CSNO,"
             " DVCTNO, DVNO, AKNO FROM T_DR WHERE AKNO IS NOT NULL AND CSNO IS NOT NULL ORDER BY TNNO, DRYMD, DRSEQ");
  s.open();
  s.w->dtpYMD->setDate(QDate(9998, 12, 31));
  QTest::mouseClick(s.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(s.w->spdList->maxRows(), 1);
  // The period of 9998/12/31 starts on 9998-12-21 in column 4. So 9999-01-01 is column 15,
  // 9999-01-20 is column 34 and 9998-12-31 is column 14.
  const auto column = [](const QDate& d) { return int(QDate(9998, 12, 21).daysTo(d)) + 4; };
  const int before = db.scalar("SELECT COUNT(*) FROM T_DR").toInt();
  for (const QDate& d : {QDate(9999, 1, 1), QDate(9999, 1, 20)}) {
    doubleClick(s.w->spdList, column(d), 1);
    QVERIFY(s.env.p.presenter.shown.isEmpty());
    QVERIFY(s.env.p.dialogs.dialogsShown.isEmpty());
  }
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR").toInt(), before);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR WHERE DRYMD > '99981231'").toInt(), 0);
  s.env.p.presenter.expect("予約を追加しました。");
  doubleClick(s.w->spdList, column(QDate(9998, 12, 31)), 1);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_DR WHERE DRYMD = '99981231'").toInt(), 1);
}

void tst_frmAZPlan::monthButtonsKeepToTheRangeOfDates_data() {
  rangeStepColumns();
  // Each row gives a start date, true where cmdNext is pressed and false for cmdBack, and the date
  // expected afterwards. At the two ends the date stays put.
  QTest::newRow("next from the last month") << QDate(9998, 12, 31) << true << QDate(9998, 12, 31);
  QTest::newRow("back from the first month") << QDate(1900, 1, 20) << false << QDate(1900, 1, 20);
  QTest::newRow("next onto the last month") << QDate(9998, 11, 21) << true << QDate(9998, 12, 21);
}

// The month buttons stop at the ends of the range of dates; the period shown from the 21st
// then still ends in a year of four digits.
void tst_frmAZPlan::monthButtonsKeepToTheRangeOfDates() {
  QFETCH(QDate, date);
  QFETCH(QDate, after);
  Screen s;
  s.open();
  rangeStep(s.w->dtpYMD, s.w->cmdNext, s.w->cmdBack);
  // The period of the last month: from 9998/12/21 to 9999/01/20.
  if (after != date) QCOMPARE(s.w->spdList->headerText(4, 1), QStringLiteral("12月"));
}

void tst_frmAZPlan::typedMonthSearchesItsPeriod_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QString>("firstMonth");  // over the first day column
  // The day of the box stays: the 14th keeps the period beginning in the month before.
  QTest::newRow("digits") << "202701" << QDate(2027, 1, 14) << "12月";
  QTest::newRow("slash") << "2027/01" << QDate(2027, 1, 14) << "12月";
  QTest::newRow("short month") << "2027/1" << QDate(2027, 1, 14) << "12月";
  // A month that does not exist, or one past the range, leaves the box on 2026-12-14 and the
  // period starting in November.
  QTest::newRow("no month") << "2027/13" << QDate(2026, 12, 14) << "11月";
  QTest::newRow("after the range") << "9999/01" << QDate(2026, 12, 14) << "11月";
}

// 年月 takes a month typed whole; 検索 then shows its period.
void tst_frmAZPlan::typedMonthSearchesItsPeriod() {
  QFETCH(QString, typed);
  QFETCH(QDate, date);
  QFETCH(QString, firstMonth);
  Screen s;
  s.open();
  // The window must be active for the focus change and the key presses to reach the date box.
  QVERIFY(QTest::qWaitForWindowActive(s.w.get()));
  // Focus is moved away and back with a tab reason, so the box selects its whole yyyy/MM text and
  // the typed keys replace it. QTRY waits until that selection is there.
  s.w->cmdSearch->setFocus();
  s.w->dtpYMD->setFocus(Qt::TabFocusReason);
  QTRY_COMPARE(s.w->dtpYMD->lineEdit()->selectedText(), QStringLiteral("2026/12"));
  QTest::keyClicks(s.w->dtpYMD, typed);
  // The click on 検索 takes in the typed month before searching.
  QTest::mouseClick(s.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(s.w->dtpYMD->date(), date);
  QCOMPARE(s.w->dtpYMD->text(), date.toString(QStringLiteral("yyyy/MM")));
  QCOMPARE(s.w->spdList->headerText(4, 1), firstMonth);
}

void tst_frmAZPlan::printShowsThePreview() {
  Screen s;
  s.open();
  QString title;
  s.env.p.dialogs.expectDialog([&](QDialog& d) { title = d.windowTitle(); });
  QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
  QCOMPARE(title, "計画プレビュー");
  QCOMPARE(s.env.p.logLines().filter("計画帳票を出力しました。").size(), 1);
  // RefreshData reads again.
  s.env.db->execute("DELETE FROM T_DR WHERE AKNO = 2");
  // Called through the meta-object by name, so RefreshData has to be a slot or invokable. With
  // deal 2's entries deleted, the grid drops from 5 rows to 4.
  QVERIFY(QMetaObject::invokeMethod(s.w.get(), "RefreshData"));
  QCOMPARE(s.w->spdList->maxRows(), 4);
}

QTEST_MAIN(tst_frmAZPlan)
#include "tst_frmAZPlan.moc"
