#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "GridTyping.h"
#include "ScreenFixture.h"
#include "core/Colors.h"
#include "core/Exclusive.h"
#include "csv_exchange/CsvScreens.h"
#include "customers_deals/CustomersDealsPickers.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "customers_deals/frmAKList.h"
#include "platform/report/ReportPreview.h"
#include "schedule/ScheduleScreens.h"
#include "schedule/frmSLHistory.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/FormRegistry.h"

using namespace csfix;

namespace {

enum Col { ColNo = 1, ColName, ColTanto, ColCustomer, ColOrder, ColSales, ColKakudo, ColKakudoOld, ColUriage, ColArari,
           ColVisit };

// The deal editor as the list sees it: records what it was asked and answers as told.
struct EditorStandIn {
  QList<EntryPickRequest> asked;
  EntryEditOutcome answer = EntryEditOutcome::None;
  std::function<void()> whileOpen;
};

struct Screen {
  TestProgram p;
  std::unique_ptr<frmAKList> w;
  std::shared_ptr<EditorStandIn> editor = std::make_shared<EditorStandIn>();
  explicit Screen(int login = kTaro, int referMode = 1, int searchBmno = 0, int searchTnno = 0,
                  TestProgram::Mode mode = TestProgram::Mode::Embedded)
      : p(true, mode) {
    addRows(p.connect());
    p.loginAs(login);
    settings(p, referMode);
    p.ctx->login.searchBmno = searchBmno;
    p.ctx->login.searchTnno = searchTnno;
    p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
    PNX_LoadColors(*p.ctx);
    registerCustomersDealsScreens();
    registerScheduleScreens();
    registerCsvScreens();
    PNX_SetDealEditor([e = editor](RunContext&, QWidget*, const EntryPickRequest& req, EntryEditOutcome* outcome) {
      e->asked << req;
      if (e->whileOpen) e->whileOpen();
      if (outcome) *outcome = e->answer;
      return std::optional<EntryPick>();
    });
  }
  ~Screen() {
    if (w) w->close();
    PNX_SetDealEditor(nullptr);
    QCOMPARE(p.presenter.pending(), 0);
    QCOMPARE(p.dialogs.pending(), 0);
    QVERIFY(p.presenter.unexpected.isEmpty());
  }
  void open() {
    w = std::make_unique<frmAKList>(*p.ctx);
    w->resize(1280, 560);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
  QList<int> listed() const { return column(*w->spdList, ColNo); }
  int rowOf(int akno) const { return int(listed().indexOf(akno)) + 1; }
  void search() { QTest::mouseClick(w->cmdSearch, Qt::LeftButton); }
  // An in-grid edit as the grid reports it: the cell's new text, then the end of the edit.
  void edit(int col, int row, const QString& text) {
    w->spdList->setText(col, row, text);
    emit w->spdList->editModeChanged(col, row, false, true);
  }
  QVariant stored(const QString& column, int akno) {
    return p.connect().scalar("SELECT " + column + " FROM M_AK WHERE AKNO = ?", {akno});
  }
  // Double-clicks a cell as a user opens its editor; the editor, with the focus.
  QWidget* openCell(int col, int row) {
    w->activateWindow();
    if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == w.get(); })) return nullptr;
    SpreadGrid* g = w->spdList;
    const QModelIndex i = g->model()->index(row - 1, col - 1);
    g->scrollTo(i);
    // A double-click is a click and then the second press.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    QWidget* editor = g->indexWidget(i);
    return editor && QTest::qWaitFor([editor] { return editor->hasFocus(); }) ? editor : nullptr;
  }
  // Closes an editor that Tab opened on the next cell.
  void leaveEditing() {
    SpreadGrid* g = w->spdList;
    if (QWidget* next = g->indexWidget(g->currentIndex())) QTest::keyClick(next, Qt::Key_Escape);
    QTRY_VERIFY(!g->indexWidget(g->currentIndex()));
  }
};

// The deal-list lock of another user, as a row of T_HAITA written on that user's connection.
void lockAsAnotherUser(Screen& s) {
  s.p.otherConnection()->execute("INSERT INTO T_HAITA (EXTNNO, DISPNO, WRTNNO) VALUES (?, ?, 0)", {kGoro, DispNo::Deal});
}

}  // namespace

class tst_frmAKList : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { programLook(); }
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void opening();
  void nameCellHeldToItsColumn_data();
  void nameCellHeldToItsColumn();
  void staffCellsFollowTheDepartment();
  void searchChecksMonths_data();
  void searchChecksMonths();
  void filterChangesEmptyTheGrid();
  void deletedStaffBoxKeepsTheChosenStaff();
  void inGridWrites();
  void staffCellRefusals();
  void staffCellChoiceGoneSinceTheSearch_data();
  void staffCellChoiceGoneSinceTheSearch();
  void cellOfADealGoneSinceTheSearch_data();
  void cellOfADealGoneSinceTheSearch();
  void refusedLockShowsTheStoredValue();
  void twoStaffOfOneName();
  void referenceModeZero();
  void doubleClick();
  void history();
  void historyOfTheRowRightClicked();
  void printAndCsv();
  void refusalsThroughTheGrid_data();
  void refusalsThroughTheGrid();
  void emptiedMonthAndDayCellsStoreNull_data();
  void emptiedMonthAndDayCellsStoreNull();
  void pastedNameAsTyped_data();
  void pastedNameAsTyped();
  void pastedMonthsAndDaysAsTheDateBoxesReadThem_data();
  void pastedMonthsAndDaysAsTheDateBoxesReadThem();
  void amountsGroupedAtEverySize_data();
  void amountsGroupedAtEverySize();
  void cellOfARowChangedSinceTheSearch_data();
  void cellOfARowChangedSinceTheSearch();
  void cellLeftAsShownWritesNothing_data();
  void cellLeftAsShownWritesNothing();
};

void tst_frmAKList::opening() {
  Screen s;
  s.open();
  QVERIFY(s.w->dtpFrom->hasValue());
  QCOMPARE(s.w->dtpFrom->valueText(), "202611");
  QVERIFY(!s.w->dtpTo->hasValue());
  QCOMPARE(s.listed(), (QList<int>{1, 4, 5, 6, 7, 8}));  // order month from 2026/11
  const SpreadGrid& g = *s.w->spdList;
  const QStringList headers = {"№",      "案件名", "担当者名", "顧客名", "受注年月",  "売上年月",
                               "確度",    "確度(旧)", "売上額",   "粗利額", "最終訪問日"};
  for (int c = 1; c <= 11; ++c) QCOMPARE(g.text(c, 0), headers[c - 1]);
  QStringList first;
  for (int c = 1; c <= 11; ++c) first << g.text(c, 1);
  QCOMPARE(first.join(u'|'), "1|システム更新|営業 太郎|株式会社エービーシー|2026/12|2027/01|A|-|||2026/12/01");
  const int r4 = s.rowOf(4);
  QCOMPARE(g.text(ColSales, r4), "");   // "2026xx"
  QCOMPARE(g.text(ColKakudo, r4), "-");  // Null
  QCOMPARE(g.text(ColVisit, r4), "");   // seven digits
  QCOMPARE(g.text(ColKakudo, s.rowOf(5)), "NG");
  QVERIFY(s.w->loaded());
  QCOMPARE(s.p.logLines().filter("案件一覧画面 LOAD").size(), 1);
  QVERIFY(s.w->grab().save(testOutputPath("frmAKList.png")));
  // No month at all lists the deals without an order month too.
  s.w->dtpFrom->setHasValue(false);
  s.search();
  QCOMPARE(s.listed(), (QList<int>{1, 3, 4, 5, 6, 7, 8}));
  s.w->close();
  QCOMPARE(s.p.logLines().filter("案件一覧画面 UNLOAD").size(), 1);
}

// Column 3 offers every department's staff until the department changes.
void tst_frmAKList::staffCellsFollowTheDepartment() {
  Screen s(kTaro, 1, 1, 0);
  s.open();
  QCOMPARE(s.w->cmbBumon->currentText(), "営業部");
  const QStringList all = s.w->staffEntries();
  QCOMPARE(all.first(), "指定なし");
  QVERIFY(all.contains("田中 五郎"));
  QVERIFY(all.contains("大阪 六郎"));
  QVERIFY(!all.contains("退職 四郎"));
  QCOMPARE(s.w->spdList->cellFormat(ColTanto, 1).items, all);
  PNX_ComboBoxSelect(s.w->cmbBumon, 2);
  QCOMPARE(s.w->staffEntries(), (QStringList{"指定なし", "田中 五郎"}));
  QCOMPARE(s.w->spdList->maxRows(), 0);
  s.search();
  QCOMPARE(s.listed(), QList<int>{6});
  // A deal whose staff member the list does not offer (deleted) still shows its own.
  PNX_ComboBoxSelect(s.w->cmbBumon, 1);
  QVERIFY(!s.w->staffEntries().contains("退職 四郎"));
  s.p.connect().execute("UPDATE M_AK SET TNNO = ? WHERE AKNO = 7", {kRetired});
  s.search();
  QCOMPARE(s.w->spdList->text(ColTanto, s.rowOf(7)), "退職 四郎");
}

void tst_frmAKList::searchChecksMonths_data() {
  QTest::addColumn<QDate>("from");
  QTest::addColumn<QDate>("to");
  QTest::addColumn<QString>("message");
  QTest::newRow("from after to") << QDate(2024, 5, 1) << QDate(2024, 4, 30) << "開始年月が終了年月より前の月です。";
  QTest::newRow("one month, different days") << QDate(2026, 12, 20) << QDate(2026, 12, 3) << "";
  QTest::newRow("nothing found") << QDate(2020, 1, 1) << QDate(2020, 2, 1) << "検索条件に一致するデータは存在しません。";
}

void tst_frmAKList::searchChecksMonths() {
  QFETCH(QDate, from);
  QFETCH(QDate, to);
  QFETCH(QString, message);
  Screen s;
  s.open();
  // As the user sets them: the month pickers' hidden days come along.
  s.w->dtpFrom->setDate(from);
  s.w->dtpTo->checkBox()->click();
  s.w->dtpTo->setDate(to);
  QCOMPARE(s.w->spdList->maxRows(), 0);
  if (!message.isEmpty()) s.p.presenter.expect(message);
  s.search();
  if (message.isEmpty()) QCOMPARE(s.listed(), (QList<int>{1, 5, 6, 7, 8}));
  else QCOMPARE(s.w->spdList->maxRows(), 0);
}

void tst_frmAKList::filterChangesEmptyTheGrid() {
  const QStringList controls = {"txtCSName", "chkDelAKShow", "chkKakudo3", "chkDelChargeShow", "cmbBumon", "cmbTanto"};
  for (const QString& name : controls) {
    Screen s(kTaro, 1, 1, 0);
    s.open();
    QVERIFY(s.w->spdList->maxRows() > 0);
    QWidget* c = s.w->findChild<QWidget*>(name);
    QVERIFY2(c, qPrintable(name));
    if (auto* cmb = qobject_cast<QComboBox*>(c))
      PNX_ComboSelect(cmb, 1);
    else if (auto* box = qobject_cast<QCheckBox*>(c))
      box->click();
    else
      QTest::keyClicks(static_cast<QLineEdit*>(c), "x");
    QVERIFY2(s.w->spdList->maxRows() == 0, qPrintable(name));
  }
}

// Ticking or clearing 削除担当者表示 keeps the chosen staff member while the list holds him,
// so the next search is still his.
void tst_frmAKList::deletedStaffBoxKeepsTheChosenStaff() {
  Screen s(kTaro, 1, 1, kHanako);
  s.open();
  QCOMPARE(s.w->cmbTanto->currentText(), "営業 花子");
  s.w->chkDelChargeShow->click();
  QCOMPARE(s.w->cmbTanto->count(), 5);
  QCOMPARE(s.w->cmbTanto->currentText(), "営業 花子");
  QCOMPARE(s.w->spdList->maxRows(), 0);
  s.search();
  QCOMPARE(s.listed(), QList<int>{5});
  // A deleted member chosen goes with the deleted members.
  PNX_ComboBoxSelect(s.w->cmbTanto, kRetired);
  s.w->chkDelChargeShow->click();
  QCOMPARE(s.w->cmbTanto->count(), 4);
  QCOMPARE(s.w->cmbTanto->currentText(), QString());
}

// The screen's writes: what lands in M_AK and what the row shows afterwards.
void tst_frmAKList::inGridWrites() {
  Screen s;
  s.w.reset();
  s.open();
  const int r = s.rowOf(1);
  s.edit(ColName, r, "O'Brien's 案件");
  QCOMPARE(s.stored("AKNAME", 1).toString(), "O'Brien's 案件");
  s.edit(ColTanto, r, "指定なし");
  QCOMPARE(s.stored("TNNO", 1).toInt(), 0);
  QCOMPARE(s.w->spdList->text(ColTanto, r), "指定なし");
  s.edit(ColTanto, r, "営業 花子");
  QCOMPARE(s.stored("TNNO", 1).toInt(), kHanako);
  s.edit(ColOrder, r, "");
  QVERIFY(s.stored("JCYM", 1).isNull());
  s.edit(ColSales, r, "2027/03");
  QCOMPARE(s.stored("URYM", 1).toString(), "202703");
  // A → C moves A into the previous likelihood and shows it; C again writes only KAKUDO.
  s.edit(ColKakudo, r, "C");
  QCOMPARE(s.stored("KAKUDO", 1).toInt(), 2);
  QCOMPARE(s.stored("KAKUDO_OLD", 1).toInt(), 4);
  QCOMPARE(s.stored("KAKUDO_OLDYMD", 1).toString(), "20261214");
  QCOMPARE(s.w->spdList->text(ColKakudoOld, r), "A");
  s.p.connect().execute("UPDATE M_AK SET KAKUDO_OLDYMD = '20200101' WHERE AKNO = 1");
  s.edit(ColKakudo, r, "C");
  QCOMPARE(s.stored("KAKUDO_OLD", 1).toInt(), 4);
  QCOMPARE(s.stored("KAKUDO_OLDYMD", 1).toString(), "20200101");
  s.edit(ColVisit, r, "2024/02/30");
  QVERIFY(s.stored("LVYMD", 1).isNull());
  QCOMPARE(s.w->spdList->text(ColVisit, r), "");
  QCOMPARE(lockRows(s.p.connect()), QStringList{});
}

// Another user deletes deal 1, or an import removes it, after the search: the name typed into
// its row is refused with the editors' message, nothing is written, and the list searches again.
void tst_frmAKList::cellOfADealGoneSinceTheSearch_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": deleted").constData()) << mode << "UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 1";
    QTest::newRow((name + ": removed").constData()) << mode << "DELETE FROM M_AK WHERE AKNO = 1";
  }
}

void tst_frmAKList::cellOfADealGoneSinceTheSearch() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  Screen s(kTaro, 1, 0, 0, mode);
  s.open();
  const int r = s.rowOf(1);
  QVERIFY(r >= 1);
  OtherUser hanako(s.p, kHanako);
  hanako.ctx.db().execute(change);
  const QVariant before = hanako.ctx.db().scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1");
  s.p.presenter.expect("案件「システム更新」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。");
  s.edit(ColName, r, "書き換え");
  QCOMPARE(s.p.presenter.pending(), 0);
  QTRY_VERIFY(!s.listed().contains(1));
  QCOMPARE(hanako.ctx.db().scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1"), before);
  QCOMPARE(lockRows(s.p.connect()), QStringList{});
}

void tst_frmAKList::staffCellRefusals() {
  Screen s;
  s.open();
  const int r = s.rowOf(1);
  s.p.presenter.expect("担当者が指定されていません。");
  s.edit(ColTanto, r, "  ");
  s.p.presenter.expect("担当者が見つかりません。");
  s.edit(ColTanto, r, "知らない人");
  QCOMPARE(s.stored("TNNO", 1).toInt(), kTaro);
  QCOMPARE(s.w->spdList->text(ColTanto, r), "営業 太郎");
}

// After the search another user deletes 営業 花子, or an import gives her number to someone
// else: choosing her in deal 1's staff cell is refused by name, deal 1 keeps its staff member,
// and the cells offer the staff as stored now.
void tst_frmAKList::staffCellChoiceGoneSinceTheSearch_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("offered");  // what the cells offer for her number afterwards, if anything
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": deleted").constData()) << mode << "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 3" << "";
    QTest::newRow((name + ": renumbered").constData())
        << mode << "UPDATE M_TN SET TNNAME = '営業 次郎' WHERE TNNO = 3" << "営業 次郎";
  }
}

void tst_frmAKList::staffCellChoiceGoneSinceTheSearch() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QString, offered);
  Screen s(kTaro, 1, 0, 0, mode);
  s.open();
  const int r = s.rowOf(1);
  QVERIFY(r >= 1);
  QVERIFY(s.w->staffEntries().contains("営業 花子"));
  OtherUser hanako(s.p, kHanako);
  hanako.ctx.db().execute(change);
  s.p.presenter.expect("選択した担当者「営業 花子」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。");
  s.edit(ColTanto, r, "営業 花子");
  QCOMPARE(s.p.presenter.pending(), 0);
  QCOMPARE(s.stored("TNNO", 1).toInt(), kTaro);
  QCOMPARE(s.w->spdList->text(ColTanto, r), "営業 太郎");
  QTRY_VERIFY(!s.w->staffEntries().contains("営業 花子"));
  if (!offered.isEmpty()) QVERIFY(s.w->staffEntries().contains(offered));
  QCOMPARE(lockRows(s.p.connect()), QStringList{});
}

void tst_frmAKList::refusedLockShowsTheStoredValue() {
  Screen s;
  s.open();
  s.p.otherConnection()->execute("INSERT INTO T_HAITA (EXTNNO, DISPNO, WRTNNO) VALUES (?, ?, 0)", {kHanako, DispNo::Deal});
  const int r = s.rowOf(1);
  s.p.presenter.expect("他のユーザが当画面を編集中です。");
  s.edit(ColName, r, "書き換え");
  QCOMPARE(s.stored("AKNAME", 1).toString(), "システム更新");
  QCOMPARE(s.w->spdList->text(ColName, r), "システム更新");
  s.p.presenter.expect("他のユーザが当画面を編集中です。");
  s.edit(ColKakudo, r, "NG");
  QCOMPARE(s.w->spdList->text(ColKakudo, r), "A");
}

// Two members of one name: each deal shows its own, and a choice writes the chosen one.
void tst_frmAKList::twoStaffOfOneName() {
  Screen s;
  Db& db = s.p.connect();
  staff(db, 7, "営業 太郎", 1, "TARO2");
  db.execute("UPDATE M_AK SET TNNO = 7 WHERE AKNO = 7");
  s.open();
  QCOMPARE(s.w->spdList->text(ColTanto, s.rowOf(1)), "営業 太郎 (2)");
  QCOMPARE(s.w->spdList->text(ColTanto, s.rowOf(7)), "営業 太郎 (7)");
  s.edit(ColTanto, s.rowOf(1), "営業 太郎 (7)");
  QCOMPARE(s.stored("TNNO", 1).toInt(), 7);
  QCOMPARE(s.w->spdList->text(ColTanto, s.rowOf(1)), "営業 太郎 (7)");
}

void tst_frmAKList::referenceModeZero() {
  Screen s(kTaro, 0, 2, kGoro);
  const int staffX = [] {
    Screen other;
    other.open();
    return other.w->chkDelChargeShow->x();
  }();
  s.open();
  QCOMPARE(s.listed(), (QList<int>{1, 4, 7, 8}));
  QVERIFY(s.w->txtTanto->isVisible());
  QCOMPARE(s.w->txtTanto->text(), "営業 太郎");
  QVERIFY(s.w->spdList->isLocked(ColTanto, 1));
  QVERIFY(s.w->chkDelChargeShow->isHidden());
  QCOMPARE(s.w->chkDelAKShow->x(), staffX);
}

void tst_frmAKList::doubleClick() {
  Screen s(kTaro, 1, 1, kTaro);
  s.open();
  QVERIFY(s.w->cmdAdd->isEnabled());
  for (int col : {ColName, ColTanto, ColOrder, ColSales, ColKakudo, ColVisit}) emit s.w->spdList->dblClick(col, 1);
  QCOMPARE(s.editor->asked.size(), 0);
  // Column 1 opens the editor on the row's deal; a save searches again and keeps the cell.
  s.editor->answer = EntryEditOutcome::Saved;
  s.editor->whileOpen = [&] { s.p.connect().execute("UPDATE M_AK SET AKNAME = '更新後' WHERE AKNO = 4"); };
  emit s.w->spdList->dblClick(ColCustomer, 2);
  QCOMPARE(s.editor->asked.size(), 1);
  QCOMPARE(s.editor->asked[0].ankenNo, 4);
  QCOMPARE(s.w->spdList->text(ColName, 2), "更新後");
  QCOMPARE(s.w->spdList->activeRow(), 2);
  QCOMPARE(s.w->spdList->activeCol(), int(ColCustomer));
  // 追加: a new deal for the selected department and staff member; cancelled, nothing is read.
  s.editor->answer = EntryEditOutcome::None;
  s.editor->whileOpen = [&] { s.p.connect().execute("UPDATE M_AK SET AKNAME = '未表示' WHERE AKNO = 4"); };
  QTest::mouseClick(s.w->cmdAdd, Qt::LeftButton);
  QCOMPARE(s.editor->asked[1].ankenNo, 0);
  QCOMPARE(s.editor->asked[1].bumonNo, 1);
  QCOMPARE(s.editor->asked[1].tantoNo, kTaro);
  QCOMPARE(s.w->spdList->text(ColName, 2), "更新後");
}

void tst_frmAKList::history() {
  Screen s(kTaro, 1, 1, kTaro);
  s.p.connect().execute(
      "INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, CSNO, AKNO, NOTES) VALUES (?, '20261201', 1, 1, 4, 'x')", {kHanako});
  s.open();
  s.w->spdList->setActiveCell(ColCustomer, s.rowOf(1));
  s.p.presenter.expect("履歴データはありません。");
  s.w->mnuPUScheduleHistory->trigger();
  s.w->spdList->setActiveCell(ColCustomer, s.rowOf(4));
  s.p.dialogs.expectDialog([](QDialog& d) {
    auto& h = static_cast<frmSLHistory&>(d);
    QCOMPARE(h.objectName(), "frmSLHistory");
    QCOMPARE(h.BMNO(), 1);
    QCOMPARE(h.TNNO(), kTaro);
    QCOMPARE(h.CSNO(), 0);
    QCOMPARE(h.AKNO(), 4);
  });
  s.w->mnuPUScheduleHistory->trigger();
}

// The row menu's 履歴 names the deal of the row right-clicked, not of the row active before.
void tst_frmAKList::historyOfTheRowRightClicked() {
  Screen s(kTaro, 1, 1, kTaro);
  s.p.connect().execute(
      "INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, CSNO, AKNO, NOTES) VALUES (?, '20261201', 1, 1, 4, 'x')", {kHanako});
  s.open();
  const auto pick = [&](int from, int akno) {
    s.w->spdList->setActiveCell(ColName, s.rowOf(from));
    rightClickRow(s.w->spdList, ColCustomer, s.rowOf(akno));
    QTRY_VERIFY(s.w->mnuPUSchedule->isVisible());
    QCOMPARE(s.w->spdList->activeRow(), s.rowOf(akno));
    s.w->mnuPUScheduleHistory->trigger();
    s.w->mnuPUSchedule->hide();
  };
  s.p.dialogs.expectDialog([](QDialog& d) { QCOMPARE(static_cast<frmSLHistory&>(d).AKNO(), 4); });
  pick(1, 4);
  s.p.presenter.expect("履歴データはありません。");
  pick(4, 1);
}

void tst_frmAKList::printAndCsv() {
  Screen s(kTaro, 1, 1, 0);
  s.open();
  QString title;
  int pages = 0;
  s.p.dialogs.expectDialog([&](QDialog& d) {
    title = d.windowTitle();
    if (auto* r = qobject_cast<ReportPreview*>(&d)) pages = r->pageCount();
  });
  QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
  QCOMPARE(title, "案件一覧プレビュー");
  QCOMPARE(pages, 1);
  QCOMPARE(s.p.logLines().filter("案件一覧帳票を出力しました。").size(), 1);
  s.p.dialogs.expectDialog([&](QDialog& d) {
    QCOMPARE(d.objectName(), "frmCSVOut");
    QCOMPARE(s.p.ctx->csvOutKind, CSVOutKind::AKList);
    d.reject();
  });
  QTest::mouseClick(s.w->cmdCSV, Qt::LeftButton);
  // Another user saving a deal: asked, No stops.
  s.p.otherConnection()->execute("INSERT INTO T_HAITA (EXTNNO, DISPNO, WRTNNO) VALUES (?, ?, 0)", {kHanako, DispNo::Deal});
  s.p.presenter.expect("他の人がデータを更新中です。", MsgAnswer::No);
  QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
}

// Each way an in-grid write is refused, driven through the grid as a user does it (double-click,
// typing, Tab) while the message shows as a real modal box: the cell shows the stored value
// again, nothing is written, and the list goes on taking edits.
void tst_frmAKList::refusalsThroughTheGrid_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("typed");  // "<Down>": the next entry of a list
  QTest::addColumn<bool>("locked");  // another user holds the deal-list lock
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("column");  // of M_AK, for deal 1
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");
  const QString busy = QStringLiteral("他のユーザが当画面を編集中です。");
  QList<QPair<QString, TestProgram::Mode>> modes{{"embedded", TestProgram::Mode::Embedded}};
  if (TestProgram::serverAvailable()) modes.append({"server", TestProgram::Mode::Server});
  for (const auto& [name, mode] : modes) {
    auto row = [&](const char* what) -> QTestData& { return QTest::newRow(qPrintable(QString::fromLatin1(what) + u' ' + name)) << mode; };
    row("name, lock held") << int(ColName) << "abc" << true << busy << "AKNAME" << "システム更新" << "システム更新";
    row("staff, lock held") << int(ColTanto) << "<Down>" << true << busy << "TNNO" << "2" << "営業 太郎";
    row("order month, lock held") << int(ColOrder) << "2027/03" << true << busy << "JCYM" << "202612" << "2026/12";
    row("sales month, lock held") << int(ColSales) << "2027/03" << true << busy << "URYM" << "202701" << "2027/01";
    row("likelihood, lock held") << int(ColKakudo) << "N" << true << busy << "KAKUDO" << "4" << "A";
    row("last visit, lock held") << int(ColVisit) << "2026/12/24" << true << busy << "LVYMD" << "20261201"
                                 << "2026/12/01";
  }
  auto row = [](const char* what) -> QTestData& { return QTest::newRow(what) << TestProgram::Mode::Embedded; };
  // Left without a choice, the cell is unchanged: nothing is written and nothing said.
  row("staff not offered, left unchosen") << int(ColTanto) << "" << false << "" << "TNNO" << "4" << "退職 四郎";
  row("month that does not exist") << int(ColSales) << "2027/13" << false << "売上年月には正しい年月を入力してください。"
                                   << "URYM" << "202701" << "2027/01";
  row("day that does not exist") << int(ColVisit) << "2026/02/30" << false
                                 << "最終訪問日には正しい日付を入力してください。" << "LVYMD" << "20261201" << "2026/12/01";
}

void tst_frmAKList::refusalsThroughTheGrid() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(int, col);
  QFETCH(QString, typed);
  QFETCH(bool, locked);
  QFETCH(QString, message);
  QFETCH(QString, column);
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor called with an editor")));
  Screen s(kTaro, 1, 0, 0, mode);
  // A deal whose staff member left shows the name, which the staff list does not offer.
  if (shown == QStringLiteral("退職 四郎")) s.p.connect().execute("UPDATE M_AK SET TNNO = ? WHERE AKNO = 1", {kRetired});
  s.open();
  if (locked) lockAsAnotherUser(s);
  s.p.presenter.showModally();
  const int r = s.rowOf(1);
  QWidget* editor = s.openCell(col, r);
  QVERIFY(editor);
  if (typed == QLatin1String("<Down>"))
    QTest::keyClick(editor, Qt::Key_Down);
  else
    QTest::keyClicks(editor, typed);
  if (!message.isEmpty()) s.p.presenter.expect(message);
  QTest::keyClick(editor, Qt::Key_Tab);
  QCOMPARE(s.p.presenter.pending(), 0);
  QCOMPARE(s.w->spdList->text(col, r), shown);
  QCOMPARE(s.stored(column, 1).toString(), stored);
  QCOMPARE(lockRows(s.p.connect()), locked ? QStringList{"5,0,4"} : QStringList{});
  // The list goes on: with the lock gone the next edit of the row is written.
  s.leaveEditing();
  if (locked) s.p.otherConnection()->execute("DELETE FROM T_HAITA");
  editor = s.openCell(ColName, r);
  QVERIFY(editor);
  QTest::keyClicks(editor, "Renewal");
  QTest::keyClick(editor, Qt::Key_Tab);
  QTRY_COMPARE(s.stored("AKNAME", 1).toString(), "Renewal");
  QCOMPARE(s.w->spdList->text(ColName, r), "Renewal");
  s.leaveEditing();
}

// The name cell, pasted into as a user does, holds what M_AK.AKNAME holds (its length read from
// the schema); a character code page 932 cannot write is refused naming it, and nothing of it
// (no "?") is written.
void tst_frmAKList::nameCellHeldToItsColumn_data() {
  QTest::addColumn<bool>("tooLong");  // else a text with a face
  QTest::newRow("ten more than the column") << true;
  QTest::newRow("a face") << false;
}

void tst_frmAKList::nameCellHeldToItsColumn() {
  QFETCH(bool, tooLong);
  Screen s;
  const int length = s.p.connect()
                         .scalar("SELECT f.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f "
                                 "ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                                 "WHERE r.RDB$RELATION_NAME = 'M_AK' AND r.RDB$FIELD_NAME = 'AKNAME'")
                         .toInt();
  QVERIFY(length > 0);
  s.open();
  const int r = s.rowOf(1);
  auto* editor = qobject_cast<QLineEdit*>(s.openCell(ColName, r));
  QVERIFY(editor);
  editor->selectAll();
  QGuiApplication::clipboard()->setText(tooLong ? QString(length + 10, u'案') : QStringLiteral("新😀"));
  editor->paste();
  if (!tooLong) s.p.presenter.expect(QStringLiteral("案件名には、Shift_JISで書けない文字「😀」は使用できません。"));
  QTest::keyClick(editor, Qt::Key_Tab);
  QTRY_COMPARE(s.p.presenter.pending(), 0);
  const QString want = tooLong ? QString(length, u'案') : QStringLiteral("システム更新");
  QTRY_COMPARE(s.stored("AKNAME", 1).toString(), want);
  QCOMPARE(s.w->spdList->text(ColName, r), want);
  s.leaveEditing();
}

// Months and the last visit can be emptied in the grid: the deal then holds Null there.
void tst_frmAKList::emptiedMonthAndDayCellsStoreNull_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QList<int>>("keys");  // Key_A goes with Ctrl
  QTest::newRow("order month, Delete") << int(ColOrder) << "JCYM" << QList<int>{Qt::Key_Delete};
  QTest::newRow("sales month, BackSpace") << int(ColSales) << "URYM" << QList<int>{Qt::Key_Backspace};
  QTest::newRow("last visit, select all and Delete") << int(ColVisit) << "LVYMD"
                                                     << QList<int>{Qt::Key_End, Qt::Key_A, Qt::Key_Delete};
}

void tst_frmAKList::emptiedMonthAndDayCellsStoreNull() {
  QFETCH(int, col);
  QFETCH(QString, column);
  QFETCH(QList<int>, keys);
  Screen s;
  s.open();
  const int r = s.rowOf(1);
  QVERIFY(!s.stored(column, 1).isNull());
  QWidget* editor = s.openCell(col, r);
  QVERIFY(editor);
  if (col == ColVisit) {
    QCoreApplication::processEvents();
    QVERIFY(s.w->grab().save(testOutputPath(QStringLiteral("frmAKList_dateCell.png"))));
  }
  for (int k : keys) QTest::keyClick(editor, Qt::Key(k), k == Qt::Key_A ? Qt::ControlModifier : Qt::NoModifier);
  QTest::keyClick(editor, Qt::Key_Tab);
  QTRY_VERIFY(s.stored(column, 1).isNull());
  QCOMPARE(s.w->spdList->text(col, r), QString());
  QCOMPARE(lockRows(s.p.connect()), QStringList{});
  s.leaveEditing();
}

void tst_frmAKList::pastedNameAsTyped_data() {
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("stored");
  QTest::newRow("120 characters: the first 100") << QString(60, u'案') + QString(60, u'件') << QString(60, u'案') + QString(40, u'件');
  QTest::newRow("a line break: a blank") << "新システム\r\n導入" << "新システム 導入";
}

// A paste into a name cell behaves as typing does: one line, cut to the cell's 100 characters.
void tst_frmAKList::pastedNameAsTyped() {
  QFETCH(QString, pasted);
  QFETCH(QString, stored);
  Screen s;
  s.open();
  const int r = s.rowOf(1);
  auto* editor = qobject_cast<QLineEdit*>(s.openCell(ColName, r));
  QVERIFY(editor);
  editor->selectAll();
  QGuiApplication::clipboard()->setText(pasted);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(editor->text(), stored);
  QTest::keyClick(editor, Qt::Key_Tab);
  QTRY_COMPARE(s.stored("AKNAME", 1).toString(), stored);
  QCOMPARE(s.w->spdList->text(ColName, r), stored);
  s.leaveEditing();
}

void tst_frmAKList::pastedMonthsAndDaysAsTheDateBoxesReadThem_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("column");  // of M_AK, for deal 1
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");
  QTest::newRow("sales month, full-width") << int(ColSales) << "２０２７／０３" << "URYM" << "202703" << "2027/03";
  QTest::newRow("sales month, full-width digits alone") << int(ColSales) << "２０２７０４" << "URYM" << "202704" << "2027/04";
  QTest::newRow("sales month, full-width, blanks around") << int(ColSales) << "　２０２７／５　" << "URYM" << "202705"
                                                          << "2027/05";
  QTest::newRow("order month, full-width") << int(ColOrder) << "２０２７／０２" << "JCYM" << "202702" << "2027/02";
  QTest::newRow("last visit, full-width") << int(ColVisit) << "２０２６／１２／２４" << "LVYMD" << "20261224" << "2026/12/24";
}

// A month or day pasted into its cell in full-width form, as a Japanese text often holds it, is
// read as the date boxes read it and written; before, the cell dropped the paste without a word.
void tst_frmAKList::pastedMonthsAndDaysAsTheDateBoxesReadThem() {
  QFETCH(int, col);
  QFETCH(QString, pasted);
  QFETCH(QString, column);
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  Screen s;
  s.open();
  const int r = s.rowOf(1);
  auto* editor = qobject_cast<QLineEdit*>(s.openCell(col, r));
  QVERIFY(editor);
  editor->selectAll();
  QGuiApplication::clipboard()->setText(pasted);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  QVERIFY(!editor->text().isEmpty());
  QTest::keyClick(editor, Qt::Key_Tab);
  QTRY_COMPARE(s.stored(column, 1).toString(), stored);
  QCOMPARE(s.w->spdList->text(col, r), shown);
  QCOMPARE(s.p.presenter.pending(), 0);
  s.leaveEditing();
}

void tst_frmAKList::amountsGroupedAtEverySize_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");
  QTest::newRow("zero") << "0" << "0";
  QTest::newRow("three digits") << "999" << "999";
  QTest::newRow("four digits") << "1000" << "1,000";
  QTest::newRow("negative four digits") << "-1000" << "-1,000";
  QTest::newRow("negative three digits") << "-999" << "-999";
  QTest::newRow("millions, half up") << "1234567.5" << "1,234,568";
  QTest::newRow("negative millions") << "-1234567" << "-1,234,567";
  QTest::newRow("largest of a row") << "99999999999" << "99,999,999,999";
  QTest::newRow("most negative of a row") << "-99999999999" << "-99,999,999,999";
  QTest::newRow("largest the column holds") << "99999999999999" << "99,999,999,999,999";
  QTest::newRow("most negative the column holds") << "-99999999999999" << "-99,999,999,999,999";
}

// 売上額 and 粗利額 of the applied estimate in one form at every size and sign.
void tst_frmAKList::amountsGroupedAtEverySize() {
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  Screen s;
  Db& db = s.p.connect();
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, 9, '20261201', ?, ?, ?)",
             {stored, stored, kTaro});
  db.execute("UPDATE M_AK SET AKESSEQ = 9 WHERE AKNO = 1");
  s.open();
  const int row = s.rowOf(1);
  QVERIFY(row > 0);
  QCOMPARE(s.w->spdList->text(ColUriage, row), shown);
  QCOMPARE(s.w->spdList->text(ColArari, row), shown);
}

// Another user renames deal 1 in the deal editor after the search; the name then typed into its
// row is refused with the editors' message, nothing is written, the row shows what is stored
// now, and the next write from it goes through and is logged as the editor's save is.
void tst_frmAKList::cellOfARowChangedSinceTheSearch_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  for (const auto& [name, mode] : TestProgram::modes()) QTest::newRow(name.constData()) << mode;
}

void tst_frmAKList::cellOfARowChangedSinceTheSearch() {
  QFETCH(TestProgram::Mode, mode);
  Screen s(kTaro, 1, 0, 0, mode);
  s.open();
  const int r = s.rowOf(1);
  QVERIFY(r >= 1);
  OtherUser hanako(s.p, kHanako);
  hanako.ctx.db().execute("UPDATE M_AK SET AKNAME = '新規導入（大型）' WHERE AKNO = 1");
  s.p.presenter.expect("案件「システム更新」は、画面を開いた後に他のユーザまたはCSVの取込で更新されました。\r\n"
                       "保存を中止し、この行を読み込み直します。内容を確認してから、もう一度入力してください。");
  s.edit(ColName, r, "新規導入A2");
  QCOMPARE(s.p.presenter.pending(), 0);
  QCOMPARE(hanako.ctx.db().scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1").toString(), "新規導入（大型）");
  QCOMPARE(s.w->spdList->text(ColName, r), "新規導入（大型）");
  QCOMPARE(lockRows(s.p.connect()), QStringList{});
  QVERIFY(!s.p.logLines().join("\n").contains("【更新】案件No : 1"));
  s.edit(ColName, r, "新規導入A2");
  QCOMPARE(s.stored("AKNAME", 1).toString(), "新規導入A2");
  QVERIFY(s.p.logLines().join("\n").contains("【更新】案件No : 1 案件名"));
}

// A cell the user enters and leaves without a change writes nothing, whatever it could show of
// the stored value: a name over a line break (shown as a blank by the cell's editor, which Return
// gives back), a month or a day the date cells cannot show.
void tst_frmAKList::cellLeftAsShownWritesNothing_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("left");  // the cell's text when the edit ends; empty: Return in the real editor
  QTest::newRow("name over a line break") << int(ColName) << "AKNAME" << "新規\n導入" << QString();
  QTest::newRow("name over a tab") << int(ColName) << "AKNAME" << "新規\t導入" << QString();
  QTest::newRow("order month 13") << int(ColOrder) << "JCYM" << "202613" << "";
  QTest::newRow("sales month of letters") << int(ColSales) << "URYM" << "2026ab" << "";
  QTest::newRow("last visit 30 February") << int(ColVisit) << "LVYMD" << "20260230" << "";
}

void tst_frmAKList::cellLeftAsShownWritesNothing() {
  QFETCH(int, col);
  QFETCH(QString, column);
  QFETCH(QString, stored);
  QFETCH(QString, left);
  Screen s;
  // The test's own column names only.
  s.p.connect().execute("UPDATE M_AK SET " + column + " = ? WHERE AKNO = 1", {stored});
  s.open();
  s.w->dtpFrom->setHasValue(false);
  s.search();
  const int r = s.rowOf(1);
  QVERIFY(r >= 1);
  if (col == ColName) {
    auto* editor = qobject_cast<QLineEdit*>(s.openCell(col, r));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!s.w->spdList->indexWidget(s.w->spdList->currentIndex()));
  } else {
    s.edit(col, r, left);
  }
  QCOMPARE(s.stored(column, 1).toString(), stored);
  QVERIFY(!s.p.logLines().join("\n").contains("【更新】"));
  QCOMPARE(lockRows(s.p.connect()), QStringList{});
}

QTEST_MAIN(tst_frmAKList)
#include "tst_frmAKList.moc"
