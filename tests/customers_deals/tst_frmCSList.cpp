/*
 * Exercises the customer list screen frmCSList through Qt Test slots against a seeded test
 * database. Each test builds a Screen, which seeds rows, logs in, applies the reference mode and
 * preset name, stores the remembered department and staff member, and registers the screens the
 * list can open. The test then opens the widget and drives it as a user would. Messages and
 * dialogs a step should raise are queued with p.presenter.expect and p.dialogs.expectDialog before
 * that step, and results are compared as the list of customer numbers in the grid's № column. When
 * the Screen goes out of scope, it checks that every queued expectation was used and that no other
 * message appeared.
 */
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "GridTyping.h"
#include "ScreenFixture.h"
#include "core/Colors.h"
#include "core/Exclusive.h"
#include "csv_exchange/CsvScreens.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "customers_deals/frmCSEdit.h"
#include "customers_deals/frmCSList.h"
#include "platform/report/ReportPreview.h"
#include "schedule/ScheduleScreens.h"
#include "schedule/frmSLHistory.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"

using namespace csfix;

namespace {

// Grid columns count from 1, so the enum starts at ColNo = 1 and ColRank is 9, matching the nine
// headings checked in rowsShowTheirTexts.
enum Col { ColNo = 1, ColCode, ColName, ColNameR, ColTanto, ColPost, ColAddress, ColTel, ColRank };

struct Screen {
  TestProgram p;
  std::unique_ptr<frmCSList> w;
  // The defaults log in as kTaro in reference mode 1, with no preset name and no remembered
  // department or staff member (0). searchBmno and searchTnno are written to the login context
  // before open(), because opening reads them to preselect the department and staff combos.
  explicit Screen(int login = kTaro, int referMode = 1, const QString& csName = {}, int searchBmno = 0,
                  int searchTnno = 0) {
    addRows(p.connect());
    p.loginAs(login);
    settings(p, referMode, csName);
    p.ctx->login.searchBmno = searchBmno;
    p.ctx->login.searchTnno = searchTnno;
    p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
    PNX_LoadColors(*p.ctx);
    // Registering the schedule and CSV screens lets the list open frmSLHistory and frmCSVOut in
    // history and printAndCsv.
    registerCustomersDealsScreens();
    registerScheduleScreens();
    registerCsvScreens();
  }
  // This runs at the end of every test. Closing first lets the form finish before the check fails
  // on any queued message or dialog that was never shown, or on any message nobody expected.
  ~Screen() {
    if (w) w->close();
    QCOMPARE(p.presenter.pending(), 0);
    QCOMPARE(p.dialogs.pending(), 0);
    QVERIFY(p.presenter.unexpected.isEmpty());
  }
  void open() {
    w = std::make_unique<frmCSList>(*p.ctx);
    w->resize(1200, 560);
    w->show();
    // Waiting for exposure makes the later mouse clicks, right-clicks and grabs land on a window
    // that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
  // Returns the customer numbers read from the № column, top row first; an empty grid gives an
  // empty list.
  QList<int> listed() const { return column(*w->spdList, ColNo); }
  void search() { QTest::mouseClick(w->cmdSearch, Qt::LeftButton); }
};

}  // namespace

class tst_frmCSList : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { programLook(); }
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void opening_data();
  void opening();
  void rowsShowTheirTexts();
  void filterChangesEmptyTheGrid_data();
  void filterChangesEmptyTheGrid();
  void searchFilters_data();
  void searchFilters();
  void deletedStaffBox();
  void deletedStaffBoxKeepsTheChosenStaff();
  void referenceModeZero();
  void editorReturn_data();
  void editorReturn();
  void addSearchesAgainAfterASave();
  void history();
  void historyOfTheRowRightClicked();
  void outputCheck();
  void printAndCsv();
  void openedByTheMenuButton();
};

// Opening: the remembered department and staff member, else a preset name with blank lists.
void tst_frmCSList::opening_data() {
  QTest::addColumn<int>("searchBmno");
  QTest::addColumn<int>("searchTnno");
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("bumon");
  QTest::addColumn<int>("tantoCount");
  QTest::addColumn<QList<int>>("listed");
  // With department 1 and kHanako remembered, the combos are preselected and only customers 3 and
  // 10 are listed. With nothing remembered, the nine customers other than 7 are listed; 7 appears
  // only when deleted customers are shown, as in searchFilters.
  QTest::newRow("staff member") << 1 << kHanako << "" << "営業部" << 4 << QList<int>{3, 10};
  QTest::newRow("no department") << 0 << 0 << "" << "" << 1 << QList<int>{1, 2, 3, 4, 5, 6, 8, 9, 10};
  // A preset OPTION^CSNAME wins over the remembered department: the department combo stays blank
  // and the staff combo has no entries, although searchBmno and searchTnno are given.
  QTest::newRow("OPTION^CSNAME") << 1 << kHanako << "商" << "" << 0 << QList<int>{3, 5, 10};
}

void tst_frmCSList::opening() {
  QFETCH(int, searchBmno);
  QFETCH(int, searchTnno);
  QFETCH(QString, option);
  QFETCH(QString, bumon);
  QFETCH(int, tantoCount);
  QFETCH(QList<int>, listed);
  Screen s(kTaro, 1, option, searchBmno, searchTnno);
  s.open();
  QCOMPARE(s.w->txtCSName->text(), option);
  QCOMPARE(s.w->cmbBumon->currentText(), bumon);
  QCOMPARE(s.w->cmbTanto->count(), tantoCount);
  QCOMPARE(s.listed(), listed);
  QVERIFY(s.w->loaded());
  // Every rank box starts ticked, and deleted customers start hidden.
  for (QCheckBox* box : s.w->chkRank) QVERIFY(box->isChecked());
  QVERIFY(!s.w->chkDelCSShow->isChecked());
  QVERIFY(s.w->chkDelChargeShow->isVisible());
  QVERIFY(s.w->txtBumon->isHidden());
  // LOAD is logged exactly once per open; the matching UNLOAD is counted after close below.
  QCOMPARE(s.p.logLines().filter("顧客一覧画面 LOAD").size(), 1);
  // Only the preset-name row starts with a blank department, so selecting index 1 is a real change
  // here.
  if (!option.isEmpty()) {
    // Choosing a department fills the staff list.
    PNX_ComboBoxSelect(s.w->cmbBumon, 1);
    QCOMPARE(s.w->cmbTanto->count(), 4);  // blank, 太郎, 花子 and the administrator
    QCOMPARE(s.w->spdList->maxRows(), 0);
  }
  s.w->close();
  QCOMPARE(s.p.logLines().filter("顧客一覧画面 UNLOAD").size(), 1);
}

void tst_frmCSList::rowsShowTheirTexts() {
  Screen s;
  Db& db = s.p.connect();
  db.execute("UPDATE M_CS SET CSTKCD = 123, CSTKCDSUB = 4, POSTNO = '100-0001', ADDRESS1 = '東京都', ADDRESS2 = "
             "'千代田区' WHERE CSNO = 1");
  // With both code parts NULL, the code column shows "-". Row 5's address cell holds only the
  // joining space.
  db.execute("UPDATE M_CS SET CSTKCD = NULL, CSTKCDSUB = NULL WHERE CSNO = 5");
  // Customer 6 gets a staff number that has no M_TN row, so its staff cell comes out empty.
  db.execute("UPDATE M_CS SET TNNO = 99 WHERE CSNO = 6");
  s.open();
  const SpreadGrid& g = *s.w->spdList;
  QCOMPARE(g.maxCols(), 9);
  const QStringList headers = {"№", "コード", "顧客名", "略称", "担当者", "郵便番号", "住所", "電話番号", "ランク"};
  // Row 0 of the grid holds the headings, and data starts at row 1.
  for (int c = 1; c <= 9; ++c) QCOMPARE(g.text(c, 0), headers[c - 1]);
  QStringList first;
  for (int c = 1; c <= 9; ++c) first << g.text(c, 1);
  QCOMPARE(first.join(u'|'), "1|00123-004|株式会社エービーシー|ABC商事|営業 太郎|100-0001|東京都 千代田区|03-1111-2222|A");
  QCOMPARE(g.text(ColCode, 5), "-");
  QCOMPARE(g.text(ColAddress, 5), " ");
  QCOMPARE(g.text(ColRank, 5), "-");  // rank 0
  QCOMPARE(g.text(ColRank, 6), "-");  // rank Null
  QCOMPARE(g.text(ColTanto, 6), "");  // a staff number M_TN lacks
  QVERIFY(s.w->grab().save(testOutputPath("frmCSList.png")));
  // The customer without staff goes once a department is chosen.
  PNX_ComboBoxSelect(s.w->cmbBumon, 1);
  s.search();
  // Customers 4, 5, 6 and 9 drop out, leaving five of the nine.
  QCOMPARE(s.listed(), (QList<int>{1, 2, 3, 8, 10}));
}

// Every filter change empties the grid.
void tst_frmCSList::filterChangesEmptyTheGrid_data() {
  QTest::addColumn<QString>("control");
  QTest::newRow("department") << "cmbBumon";
  QTest::newRow("staff") << "cmbTanto";
  QTest::newRow("name") << "txtCSName";
  QTest::newRow("rank") << "chkRank2";
  QTest::newRow("deleted customers") << "chkDelCSShow";
  QTest::newRow("deleted staff") << "chkDelChargeShow";
}

void tst_frmCSList::filterChangesEmptyTheGrid() {
  QFETCH(QString, control);
  // With department 1 remembered, the first search fills the grid, and the staff combo has an
  // index 1 to switch to.
  Screen s(kTaro, 1, {}, 1, 0);
  s.open();
  QVERIFY(s.w->spdList->maxRows() > 0);
  QWidget* c = s.w->findChild<QWidget*>(control);
  QVERIFY(c);
  // Each control is changed the way a user would change it. Combos move to index 1. Check boxes
  // are clicked near their left edge, where the indicator is drawn. The line edit gets typed text.
  if (auto* cmb = qobject_cast<QComboBox*>(c))
    PNX_ComboSelect(cmb, 1);
  else if (auto* box = qobject_cast<QCheckBox*>(c))
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  else
    QTest::keyClicks(static_cast<QLineEdit*>(c), "x");
  QCOMPARE(s.w->spdList->maxRows(), 0);
}

void tst_frmCSList::searchFilters_data() {
  QTest::addColumn<QList<int>>("ticked");
  QTest::addColumn<bool>("deleted");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QList<int>>("listed");
  // Box indices 0 to 4 run A, B, C, D and then "-"; index 4 alone lists the unranked customers 5
  // and 6.
  QTest::newRow("- alone") << QList<int>{4} << false << "" << QList<int>{5, 6};
  QTest::newRow("A with deleted") << QList<int>{0} << true << "" << QList<int>{1, 7, 9};
  // The single quote is matched as typed, and only customer 3 matches.
  QTest::newRow("a quote") << QList<int>{0, 1, 2, 3, 4} << false << "O'R" << QList<int>{3};
  // With no box ticked nothing matches, so the no-data message is queued before the search.
  QTest::newRow("no rank") << QList<int>{} << false << "" << QList<int>{};
}

void tst_frmCSList::searchFilters() {
  QFETCH(QList<int>, ticked);
  QFETCH(bool, deleted);
  QFETCH(QString, name);
  QFETCH(QList<int>, listed);
  Screen s;
  s.open();
  // Clicked as the user would, so that each change empties the grid.
  for (int i = 0; i < 5; ++i)
    if (s.w->chkRank[i]->isChecked() != ticked.contains(i)) s.w->chkRank[i]->click();
  if (deleted) s.w->chkDelCSShow->click();
  s.w->txtCSName->setText(name);
  if (listed.isEmpty()) s.p.presenter.expect("検索条件に一致するデータは存在しません。");
  s.search();
  QCOMPARE(s.listed(), listed);
  // RefreshData searches without a message.
  s.w->RefreshData();
  QCOMPARE(s.listed(), listed);
}

void tst_frmCSList::deletedStaffBox() {
  Screen s(kTaro, 1, {}, 1, 0);
  s.open();
  // The four entries are blank, 太郎, 花子 and the administrator.
  QCOMPARE(s.w->cmbTanto->count(), 4);
  // Ticking the box adds the retired member and, like every filter change, empties the grid.
  QTest::mouseClick(s.w->chkDelChargeShow, Qt::LeftButton, {}, QPoint(4, s.w->chkDelChargeShow->height() / 2));
  QCOMPARE(s.w->cmbTanto->count(), 5);  // and 退職 四郎
  QCOMPARE(s.w->spdList->maxRows(), 0);
  PNX_ComboBoxSelect(s.w->cmbTanto, kRetired);
  s.search();
  // Customer 8 is the only customer of the retired member kRetired.
  QCOMPARE(s.listed(), QList<int>{8});
}

// Ticking or clearing 削除担当者表示 keeps the chosen staff member while the list holds him.
void tst_frmCSList::deletedStaffBoxKeepsTheChosenStaff() {
  Screen s(kTaro, 1, {}, 1, kHanako);
  s.open();
  QCOMPARE(s.w->cmbTanto->currentText(), "営業 花子");
  QTest::mouseClick(s.w->chkDelChargeShow, Qt::LeftButton, {}, QPoint(4, s.w->chkDelChargeShow->height() / 2));
  QCOMPARE(s.w->cmbTanto->count(), 5);
  QCOMPARE(s.w->cmbTanto->currentText(), "営業 花子");
  s.search();
  QCOMPARE(s.listed(), (QList<int>{3, 10}));
  // A deleted member chosen goes with the deleted members.
  PNX_ComboBoxSelect(s.w->cmbTanto, kRetired);
  QTest::mouseClick(s.w->chkDelChargeShow, Qt::LeftButton, {}, QPoint(4, s.w->chkDelChargeShow->height() / 2));
  QCOMPARE(s.w->cmbTanto->count(), 4);
  QCOMPARE(s.w->cmbTanto->currentText(), QString());
}

// Reference mode 0 holds the list to the user's own customers, also with a preset name.
void tst_frmCSList::referenceModeZero() {
  // Mode 0 gets a preset name and another user's department and staff member. The list still shows
  // only kTaro's customers 1 and 2 that match the name.
  Screen s(kTaro, 0, QStringLiteral("株式会社"), 2, kGoro);
  // A separate mode-1 Screen measures where the deleted-staff box sits. Its own destructor checks
  // run when the lambda returns.
  const int staffX = [] {
    Screen other;
    other.open();
    return other.w->chkDelChargeShow->x();
  }();
  s.open();
  QCOMPARE(s.listed(), (QList<int>{1, 2}));
  QVERIFY(s.w->txtBumon->isVisible());
  QVERIFY(s.w->txtTanto->isVisible());
  QCOMPARE(s.w->txtBumon->text(), "営業部");
  QCOMPARE(s.w->txtTanto->text(), "営業 太郎");
  QVERIFY(s.w->chkDelChargeShow->isHidden());
  // With the deleted-staff box hidden, the deleted-customer box takes its place.
  QCOMPARE(s.w->chkDelCSShow->x(), staffX);
  s.w->txtCSName->clear();
  s.search();
  // Clearing the name adds kTaro's third customer, 6.
  QCOMPARE(s.listed(), (QList<int>{1, 2, 6}));
}

// A double-click opens the editor on the row's customer; a save searches again and keeps the
// cell, a cancel leaves the grid as it was.
void tst_frmCSList::editorReturn_data() {
  QTest::addColumn<bool>("save");
  QTest::newRow("saved") << true;
  QTest::newRow("cancelled") << false;
}

void tst_frmCSList::editorReturn() {
  QFETCH(bool, save);
  Screen s;
  s.open();
  // The callback is queued before the double-click and runs while the modal editor is showing.
  s.p.dialogs.expectDialog([&](QDialog& d) {
    auto& e = static_cast<frmCSEdit&>(d);
    QCOMPARE(e.txtCSName->text(), "東京精機株式会社");
    // Meanwhile another user renames customer 1; only a new search shows it.
    s.p.otherConnection()->execute("UPDATE M_CS SET CSNAME = '改名商事' WHERE CSNO = 1");
    if (save) {
      e.txtCSName->setText("東京精機工業");
      s.p.presenter.expect("顧客情報を更新しました。");
      e.cmdUpdate->click();
    } else {
      e.cmdCancel->click();
    }
  });
  emit s.w->spdList->dblClick(ColName, 2);
  // Grid row 2 holds customer 2, whose name the editor changes.
  QCOMPARE(s.w->spdList->text(ColName, 2), save ? "東京精機工業" : "東京精機株式会社");
  // A save triggers a new search, so row 1 shows the other user's rename. A cancel leaves the old
  // rows untouched.
  QCOMPARE(s.w->spdList->text(ColName, 1), save ? "改名商事" : "株式会社エービーシー");
  if (save) {
    QCOMPARE(s.w->spdList->activeRow(), 2);
    QCOMPARE(s.w->spdList->activeCol(), int(ColName));
  }
  // The heading row opens nothing.
  emit s.w->spdList->dblClick(ColName, 0);
}

void tst_frmCSList::addSearchesAgainAfterASave() {
  Screen s(kTaro, 1, {}, 1, kHanako);
  s.open();
  QCOMPARE(s.listed(), (QList<int>{3, 10}));
  // The editor opened by cmdAdd starts with the list's chosen staff member. After the save, the
  // list is searched again and the new customer 11 appears.
  s.p.dialogs.expectDialog([&](QDialog& d) {
    auto& e = static_cast<frmCSEdit&>(d);
    QCOMPARE(e.txtTanto->text(), "営業 花子");
    e.txtCSName->setText("新規顧客");
    s.p.presenter.expect("顧客情報を追加しました。");
    e.cmdUpdate->click();
  });
  QTest::mouseClick(s.w->cmdAdd, Qt::LeftButton);
  QCOMPARE(s.listed(), (QList<int>{3, 10, 11}));
}

void tst_frmCSList::history() {
  Screen s(kTaro, 1, {}, 1, kTaro);
  // One schedule entry is inserted for customer 2, written by kHanako rather than the list's staff
  // member.
  s.p.connect().execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, CSNO, NOTES) VALUES (?, '20261201', 1, 2, 'x')",
                        {kHanako});
  s.open();
  QCOMPARE(s.listed(), (QList<int>{1, 2, 6}));
  // Customer 1 has no entries.
  s.w->spdList->setActiveCell(ColName, 1);
  s.p.presenter.expect("履歴データはありません。");
  s.w->mnuPUScheduleHistory->trigger();
  // Customer 2 has one (of another staff member): the history opens with the list's filter.
  s.w->spdList->setActiveCell(ColName, 2);
  s.p.dialogs.expectDialog([](QDialog& d) {
    auto& h = static_cast<frmSLHistory&>(d);
    QCOMPARE(h.objectName(), "frmSLHistory");
    // The history dialog receives the list's department and staff filter (1, kTaro), not the
    // entry's author kHanako, and AKNO 0.
    QCOMPARE(h.BMNO(), 1);
    QCOMPARE(h.TNNO(), kTaro);
    QCOMPARE(h.CSNO(), 2);
    QCOMPARE(h.AKNO(), 0);
  });
  s.w->mnuPUScheduleHistory->trigger();
  // An empty grid: nothing.
  s.w->spdList->setMaxRows(0);
  s.w->mnuPUScheduleHistory->trigger();
}

// The row menu's 履歴 names the customer of the row right-clicked, not of the row active before.
void tst_frmCSList::historyOfTheRowRightClicked() {
  Screen s(kTaro, 1, {}, 1, kTaro);
  s.p.connect().execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, CSNO, NOTES) VALUES (?, '20261201', 1, 2, 'x')",
                        {kHanako});
  s.open();
  QCOMPARE(s.listed(), (QList<int>{1, 2, 6}));
  // pick() makes row `from` active, right-clicks row `row`, and waits for the popup. It then
  // checks that the right-click moved the active row before triggering 履歴.
  const auto pick = [&](int from, int row) {
    s.w->spdList->setActiveCell(ColName, from);
    rightClickRow(s.w->spdList, ColName, row);
    QTRY_VERIFY(s.w->mnuPUSchedule->isVisible());
    QCOMPARE(s.w->spdList->activeRow(), row);
    s.w->mnuPUScheduleHistory->trigger();
    s.w->mnuPUSchedule->hide();
  };
  s.p.dialogs.expectDialog([](QDialog& d) { QCOMPARE(static_cast<frmSLHistory&>(d).CSNO(), 2); });
  pick(1, 2);
  s.p.presenter.expect("履歴データはありません。");
  // Row 3 holds customer 6, which has no schedule entries, so only the message is expected.
  pick(2, 3);
}

void tst_frmCSList::outputCheck() {
  Screen s;
  s.open();
  // Typing a name empties the grid, so both print and CSV refuse with the same message; it is
  // queued twice.
  s.w->txtCSName->setText("x");
  s.p.presenter.expect("出力するデータを表示してください。").expect("出力するデータを表示してください。");
  QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
  QTest::mouseClick(s.w->cmdCSV, Qt::LeftButton);
  // Another user saving a customer: asked, No stops.
  s.w->txtCSName->clear();
  s.search();
  // A T_HAITA row from kHanako for DispNo::Customer makes print ask first.
  s.p.otherConnection()->execute("INSERT INTO T_HAITA (EXTNNO, DISPNO, WRTNNO) VALUES (?, ?, 0)",
                                 {kHanako, DispNo::Customer});
  s.p.presenter.expect("他の人がデータを更新中です。", MsgAnswer::No);
  QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
  // Answering No stops the print before any preview dialog opens.
  QCOMPARE(s.p.dialogs.dialogsShown.size(), 0);
}

void tst_frmCSList::printAndCsv() {
  Screen s(kTaro, 1, {}, 1, kHanako);
  s.open();
  QString title;
  int pages = 0;
  // The callback only records the dialog's title and page count, so the checks run after it
  // returns.
  s.p.dialogs.expectDialog([&](QDialog& d) {
    title = d.windowTitle();
    if (auto* r = qobject_cast<ReportPreview*>(&d)) pages = r->pageCount();
  });
  QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
  QCOMPARE(title, "顧客一覧プレビュー");
  QCOMPARE(pages, 1);
  QCOMPARE(s.p.logLines().filter("顧客一覧帳票を出力しました。").size(), 1);

  QVERIFY(s.w->cmdCSV->isEnabled());
  // While frmCSVOut is open, the context's csvOutKind is CSList and the dialog's Spread property
  // points at the list grid. After the dialog is rejected, csvOutKind is back to None.
  s.p.dialogs.expectDialog([&](QDialog& d) {
    QCOMPARE(d.objectName(), "frmCSVOut");
    QCOMPARE(s.p.ctx->csvOutKind, CSVOutKind::CSList);
    QCOMPARE(d.property("Spread").value<QObject*>(), s.w->spdList);
    d.reject();
  });
  QTest::mouseClick(s.w->cmdCSV, Qt::LeftButton);
  QCOMPARE(s.p.ctx->csvOutKind, CSVOutKind::None);
}

void tst_frmCSList::openedByTheMenuButton() {
  Screen s;
  QVERIFY(PNX_FormRegistered("frmCSList"));
  // The form is built through the registry, as the menu button does, and is not owned by the
  // fixture, so it is deleted here.
  QWidget* w = PNX_CreateForm(*s.p.ctx, "frmCSList");
  QVERIFY(qobject_cast<frmCSList*>(w));
  auto* source = dynamic_cast<SearchSelectionSource*>(w);
  QVERIFY(source);
  QCOMPARE(int(source->selectionRule()), int(SearchSelectionRule::KeepWhenNamePreset));
  delete w;
}

QTEST_MAIN(tst_frmCSList)
#include "tst_frmCSList.moc"
