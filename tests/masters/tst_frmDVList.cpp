/*
 * Drives the purpose list frmDVList and its editor frmDVEdit over the classification fixture,
 * where each purpose is stored as three rows with consecutive numbers and the list shows the
 * middle one, its done row. Tests filter by category, include deleted rows, add, update, move,
 * revive and delete purposes, then compare the grid, the messages, the three stored rows and the
 * log. Other tests check how a category's DEL_FLG is read, the button that opens the form
 * registered as frmCircleEdit, and the route from the management menu. p is rebuilt by init;
 * cleanup checks that the queued messages and dialogs were all used and unregisters frmCircleEdit
 * so that no registration reaches the next test.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ClassificationFixture.h"
#include "ManageMenuFixture.h"
#include "masters/MasterScreens.h"
#include "masters/frmDVEdit.h"
#include "masters/frmDVList.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"
#include "shell/frmManageMenu.h"

using namespace cfix;

// The purpose list and editor on the master screen frame, driven as a user does.
class tst_frmDVList : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void list_data();
  void list();
  void categoryReadByOneFlag_data();
  void categoryReadByOneFlag();
  void editor_data();
  void editor();
  void reselectAfterMove_data();
  void reselectAfterMove();
  void commonPatternEditor();
  void openedFromTheManagementMenu();
  void screenshots();

 private:
  // Selects the entry whose item data equals number through PNX_ComboSelect, as a user's choice
  // would; the test fails when no entry carries that number.
  static void choose(QComboBox* box, int number) {
    for (int i = 0; i < box->count(); ++i)
      if (box->itemData(i).toInt() == number) return PNX_ComboSelect(box, i);
    QFAIL("no such entry");
  }
  // Returns the grid row whose hidden column 3 holds the done row number dvno, or 0 when it is not
  // listed.
  static int rowOfDvno(const SpreadGrid& grid, int dvno) {
    for (int r = 1; r <= grid.maxRows(); ++r)
      if (grid.text(3, r).toInt() == dvno) return r;
    return 0;
  }
  QStringList log() const;
  std::unique_ptr<TestProgram> p;
  int m_logStart = 0;
};

void tst_frmDVList::init() {
  p = classification();
  m_logStart = int(p->logLines().size());
}

void tst_frmDVList::cleanup() {
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(!p->run.ended());
  // Tests that register frmCircleEdit rely on this to leave the registry as it was.
  PNX_UnregisterForm("frmCircleEdit");
  p.reset();
}

QStringList tst_frmDVList::log() const {
  QStringList out;
  for (const QString& l : p->logLines().mid(m_logStart)) out << l.mid(9);
  return out;
}

void tst_frmDVList::list_data() {
  QTest::addColumn<int>("category");  // 0: the blank entry
  QTest::addColumn<bool>("deleted");
  QTest::addColumn<QStringList>("rows");
  // Each row reads category number|category|done row number|purpose|mark|deleted mark; 旧会議 is the
  // deleted purpose, with done row 8.
  const QString shodan = "1|訪問|2|商談|商|", kaigi = "2|社内|5|会議|会|", old = "2|社内|8|旧会議|旧|×";
  // One row per purpose, its done row; 廃止 of the deleted category never.
  QTest::newRow("every live purpose") << 0 << false << QStringList{shodan, kaigi};
  QTest::newRow("with deleted") << 0 << true << QStringList{shodan, kaigi, old};
  // A category filter keeps only that category's purposes, here those of 社内.
  QTest::newRow("one category") << kShanai << false << QStringList{kaigi};
  QTest::newRow("one category with deleted") << kShanai << true << QStringList{kaigi, old};
}

void tst_frmDVList::list() {
  QFETCH(int, category);
  QFETCH(bool, deleted);
  QFETCH(QStringList, rows);
  frmDVList list(*p->ctx);
  // The deleted category is not offered.
  QCOMPARE(list.cmbDVCT->count(), 3);
  QCOMPARE(list.spdList->maxRows(), 2);
  if (category) {
    choose(list.cmbDVCT, category);
    QCOMPARE(list.spdList->maxRows(), 0);  // a filter change empties the grid until 検索
  }
  // Ticking the box after choosing a category keeps the filter; the next search applies both.
  if (deleted) list.chkDelDVCT->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  QCOMPARE(mfix::gridRows(*list.spdList), rows);
  // Columns 1 and 3, the category number and the done row number, are hidden.
  QVERIFY(list.spdList->isColHidden(1));
  QVERIFY(list.spdList->isColHidden(3));
}

void tst_frmDVList::categoryReadByOneFlag_data() {
  QTest::addColumn<int>("flag");  // of the category 社内
  // Each flag value gets its own data row, named "flag N".
  for (int flag : {0, 1, 2, 9}) QTest::newRow(qPrintable(QStringLiteral("flag %1").arg(flag))) << flag;
}

// A category flagged by another tool (2, 9) is live, as its editor shows it: the list offers
// it and shows its purposes, and a purpose's editor opens from the row with 削除 enabled. Only
// flag 1 hides the category's purposes, 削除ﾃﾞｰﾀを含む ticked or not.
void tst_frmDVList::categoryReadByOneFlag() {
  QFETCH(int, flag);
  // Only category 2, 社内, gets the flag, and before the list is built, so the list reads the new
  // value.
  p->ctx->db().execute("UPDATE M_CT SET DEL_FLG = ? WHERE CTNO = 2", {flag});
  const bool live = flag != 1;
  // With a form registered under frmCircleEdit the list's cmdDVEdit button is enabled, as
  // commonPatternEditor shows.
  PNX_RegisterForm("frmCircleEdit", [](RunContext&) { return new QDialog; });
  frmDVList list(*p->ctx);
  // Index 0 is the blank entry, so a positive index means the category is offered.
  QCOMPARE(list.cmbDVCT->findData(kShanai) > 0, live);
  list.chkDelDVCT->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  // 5 is the done row of 会議; it is listed after the search only when its category counts as live.
  const int row = rowOfDvno(*list.spdList, 5);
  QCOMPARE(row > 0, live);
  if (!live) return;
  // Flag 2 also saves an image of the list as it then looks.
  if (flag == 2) {
    list.resize(900, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.grab().save(testOutputPath("frmDVList-category-flag2.png")));
  }
  bool deletable = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmDVEdit&>(d);
    deletable = e.cmdDelete->isEnabled();
    QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  // Double-clicking column 2 of the row opens the editor, which the callback above closes with
  // Cancel.
  emit list.spdList->dblClick(2, row);
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(deletable);
}

void tst_frmDVList::editor_data() {
  // How the editor is opened: "add" (with the list's category filter), or "row" (a
  // double-click on the list with deleted ones, on the purpose of the done row `dvno`); the
  // category chosen (0: as it opened), the name and mark typed (null: as they opened); the
  // button; the messages; the purpose's rows afterwards (13-15 for an add; empty when none
  // was added); the log line.
  QTest::addColumn<QString>("open");
  QTest::addColumn<int>("listCategory");
  QTest::addColumn<int>("dvno");
  QTest::addColumn<int>("category");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("mark");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QStringList>("stored");
  QTest::addColumn<QString>("logLine");
  const QString none;
  const QStringList nothing;
  // Endings of the refusal messages; each data row puts its mark between 【 and the ending.
  const QString taken = "】は使用中の為、登録できません。", duplicate = "同一分類名があるため追加できません。";
  const QString system = "】はシステムで使用しています。他の記号を入力してください。";
  // The three rows of 会議 as the fixture stores them, category|number|name|mark|sequence|DEL_FLG,
  // the third with mark ×.
  const QStringList kaigi{"2|4|会議|会|1|0", "2|5|会議|会|2|0", "2|6|会議|×|3|0"};
  // An add gets numbers 13 to 15 and opens on the list's category 社内.
  QTest::newRow("add opens on the list's category")
      << "add" << kShanai << 0 << 0 << "研修" << "研" << "update" << QStringList{"分類情報を追加しました。"}
      << QStringList{"2|13|研修|研|1|0", "2|14|研修|研|2|0", "2|15|研修|×|3|0"}
      << "【追加】分類カテゴリNo : 2 分類No : 13";
  QTest::newRow("no category") << "add" << 0 << 0 << 0 << "研修" << "研" << "update"
                               << QStringList{"分類カテゴリが指定されていません。"} << nothing << none;
  QTest::newRow("blank name") << "add" << kShanai << 0 << 0 << "  " << "研" << "update"
                              << QStringList{"分類名が入力されていません。"} << nothing << none;
  QTest::newRow("blank mark") << "add" << kShanai << 0 << 0 << "研修" << " " << "update"
                              << QStringList{"分類記号が入力されていません。"} << nothing << none;
  QTest::newRow("重") << "add" << kShanai << 0 << 0 << "研修" << "重" << "update" << QStringList{"分類記号【重" + system}
                     << nothing << none;
  QTest::newRow("予") << "add" << kShanai << 0 << 0 << "研修" << "予" << "update" << QStringList{"分類記号【予" + system}
                     << nothing << none;
  // Written without the blank, so it is 重 that is compared.
  QTest::newRow("leading blank 重 on add") << "add" << kShanai << 0 << 0 << "研修" << " 重" << "update"
                                          << QStringList{"分類記号【重" + system} << nothing << none;
  // An update keeps the blank: " 重" is an ordinary mark then.
  QTest::newRow("leading blank 重 on update")
      << "row" << 0 << kKaigi << 0 << QString() << " 重" << "update" << QStringList{"分類情報を更新しました。"}
      << QStringList{"2|4|会議| 重|1|0", "2|5|会議| 重|2|0", "2|6|会議|×|3|0"} << "【更新】分類カテゴリNo : 2 分類No : 4";
  // The third row of each purpose carries ×, so × counts as a mark in use.
  QTest::newRow("×, every cancelled row's") << "add" << kShanai << 0 << 0 << "研修" << "×" << "update"
                                            << QStringList{"分類記号【×" + taken} << nothing << none;
  // 会 is the mark of 会議 in 社内, yet it is refused while adding under 訪問: a mark clashes across
  // categories.
  QTest::newRow("taken mark") << "add" << kHomon << 0 << 0 << "研修" << "会" << "update"
                              << QStringList{"分類記号【会" + taken} << nothing << none;
  // " 会議" is taken without its blank on an add, so it matches the existing 会議.
  QTest::newRow("leading blank name on add") << "add" << kShanai << 0 << 0 << " 会議" << "研" << "update"
                                             << QStringList{duplicate} << nothing << none;
  QTest::newRow("deleted purpose's name") << "add" << kShanai << 0 << 0 << "旧会議" << "研" << "update"
                                          << QStringList{duplicate} << nothing << none;
  QTest::newRow("deleted purpose's mark") << "add" << kShanai << 0 << 0 << "研修" << "旧" << "update"
                                          << QStringList{"分類記号【旧" + taken} << nothing << none;
  // Names clash across categories too: 会議 of 社内 blocks 会議 under 訪問.
  QTest::newRow("name of another category") << "add" << kHomon << 0 << 0 << "会議" << "研" << "update"
                                            << QStringList{duplicate} << nothing << none;
  QTest::newRow("another's name on update")
      << "row" << 0 << kKaigi << 0 << "商談" << QString() << "update"
      << QStringList{"同一分類名があるため更新できません。"} << kaigi << none;
  QTest::newRow("own unchanged name and mark")
      << "row" << 0 << kKaigi << 0 << QString() << QString() << "update" << QStringList{"分類情報を更新しました。"}
      << kaigi << "【更新】分類カテゴリNo : 2 分類No : 4";
  QTest::newRow("quote in name and mark")
      << "add" << kHomon << 0 << 0 << "O'Neil's 商談" << "O'" << "update" << QStringList{"分類情報を追加しました。"}
      << QStringList{"1|13|O'Neil's 商談|O'|1|0", "1|14|O'Neil's 商談|O'|2|0", "1|15|O'Neil's 商談|×|3|0"}
      << "【追加】分類カテゴリNo : 1 分類No : 13";
  QTest::newRow("revive a deleted purpose")
      << "row" << 0 << kOldKaigi << 0 << QString() << QString() << "update" << QStringList{"分類情報を更新しました。"}
      << QStringList{"2|7|旧会議|旧|1|0", "2|8|旧会議|旧|2|0", "2|9|旧会議|×|3|0"}
      << "【更新】分類カテゴリNo : 2 分類No : 7";
  // A delete flags all three rows; its log line names the done row 5, while an update's names the
  // first row 4.
  QTest::newRow("delete") << "row" << 0 << kKaigi << 0 << QString() << QString() << "delete"
                          << QStringList{"分類情報を削除しました。"}
                          << QStringList{"2|4|会議|会|1|1", "2|5|会議|会|2|1", "2|6|会議|×|3|1"}
                          << "【削除】分類カテゴリNo : 2 分類No : 5";
  // Cancel after choosing 訪問 and typing a name and a mark leaves the rows of 会議 as stored.
  QTest::newRow("cancel") << "row" << 0 << kKaigi << kHomon << "別名" << "別" << "cancel" << QStringList{} << kaigi
                          << none;
}

void tst_frmDVList::editor() {
  QFETCH(QString, open);
  QFETCH(int, listCategory);
  QFETCH(int, dvno);
  QFETCH(int, category);
  QFETCH(QString, name);
  QFETCH(QString, mark);
  QFETCH(QString, button);
  QFETCH(QStringList, messages);
  QFETCH(QStringList, stored);
  QFETCH(QString, logLine);
  frmDVList list(*p->ctx);
  // The filter is set before the add button is clicked, and the add editor takes its category from
  // it.
  if (listCategory) choose(list.cmbDVCT, listCategory);
  int row = 0;
  if (open == "row") {
    // Deleted purposes are listed too, so that 旧会議 can be opened and revived.
    list.chkDelDVCT->click();
    QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
    row = rowOfDvno(*list.spdList, dvno);
    QVERIFY(row > 0);
  }
  for (const QString& m : messages) p->presenter.expect(m);
  bool shown = false;
  QString openedCategory;
  QWidget* focusAfter = nullptr;
  // The editor is freed when the list's click returns: only its mark box's address is kept.
  QWidget* markBox = nullptr;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmDVEdit&>(d);
    markBox = e.txtBunruiMark;
    shown = true;
    openedCategory = e.cmbDVCT->currentText();
    QCOMPARE(e.windowTitle(), QString("分類編集"));
    QCOMPARE(e.cmbDVCT->count(), 3);  // live categories only
    QCOMPARE(e.cmdUpdate->text(), open == "add" ? QString("追加") : QString("更新"));
    // 削除 is enabled only for an opened row, and not for the deleted purpose kOldKaigi.
    QCOMPARE(e.cmdDelete->isEnabled(), open == "row" && dvno != kOldKaigi);
    if (open == "row") {
      // rowNumbers holds the purpose's three numbers; the opened done row is the middle one, with
      // the others one below and one above, e.g. 4, 5, 6 for 会議.
      QCOMPARE(e.rowNumbers()[1], dvno);
      QCOMPARE(e.rowNumbers()[0] + 2, e.rowNumbers()[2]);
    }
    if (category) choose(e.cmbDVCT, category);
    if (!name.isNull()) {
      e.txtBunruiName->selectAll();
      e.txtBunruiName->insert(name);
    }
    if (!mark.isNull()) {
      e.txtBunruiMark->selectAll();
      e.txtBunruiMark->insert(mark);
    }
    // Shown, so that focus and isVisible answer as they would on screen.
    e.show();
    if (button == "update") QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    if (button == "delete") QTest::mouseClick(e.cmdDelete, Qt::LeftButton);
    // Focus is read only while a refused save has left the dialog open; once it closed, focusAfter
    // stays null.
    focusAfter = e.isVisible() ? e.focusWidget() : nullptr;
    if (button == "cancel" || e.isVisible()) QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  if (open == "add")
    QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  else
    emit list.spdList->dblClick(2, row);
  QVERIFY(shown);
  // The add editor opens on the list's category: 社内 for kShanai, 訪問 for kHomon, and an empty text
  // for the blank filter.
  if (open == "add")
    QCOMPARE(openedCategory, listCategory == kShanai ? QString("社内") : listCategory ? QString("訪問") : QString());
  QCOMPARE(p->presenter.shown.size(), messages.size());
  for (int i = 0; i < messages.size(); ++i)
    QCOMPARE(p->presenter.shown.at(i).style, messages.at(i).endsWith("しました。") ? 64 : 48);
  // The reserved marks send the user to the mark box.
  if (!messages.isEmpty() && messages.first().contains("システム"))
    QCOMPARE(focusAfter, markBox);

  Db& db = p->ctx->db();
  // purposeRows gives one string per stored row, in number order, in the form the data uses.
  const QStringList rows = purposeRows(db);
  // first is the purpose's first row number: 13 for an add, dvno - 1 for an opened row, so for 会議
  // (5) rows 4 to 6 are compared, list indexes 3 to 5.
  const int first = open == "add" ? 13 : dvno - 1;
  QCOMPARE(rows.mid(first - 1, 3), stored);
  // A refused add must leave the fixture's 12 rows unchanged in number.
  if (open == "add" && stored.isEmpty()) QCOMPARE(rows.size(), 12);
  const QStringList lines = log();
  QVERIFY(lines.contains("分類編集画面 LOAD"));
  QVERIFY(lines.contains("分類編集画面 UNLOAD"));
  QStringList saves;
  // Only lines that start with 【 are save lines.
  for (const QString& l : lines)
    if (l.startsWith(u'【')) saves << l;
  QCOMPARE(saves.join(u'/'), logLine);
}

void tst_frmDVList::reselectAfterMove_data() {
  QTest::addColumn<int>("listCategory");
  QTest::addColumn<int>("dvno");
  QTest::addColumn<int>("moveTo");
  QTest::addColumn<int>("selected");
  // With deleted ones: 商談 (1), 会議 (2), 旧会議 (3).
  QTest::newRow("moved: found at its new place") << 0 << kOldKaigi << kHomon << 2;
  QTest::newRow("moved, order kept") << 0 << kShodan << kShanai << 1;
  // With the filter on 社内, moving 会議 to 訪問 takes it off the list, so the selection falls back to
  // row 1.
  QTest::newRow("left the filter: row 1") << kShanai << kKaigi << kHomon << 1;
  QTest::newRow("name only: the clicked row") << 0 << kKaigi << 0 << 2;
}

void tst_frmDVList::reselectAfterMove() {
  QFETCH(int, listCategory);
  QFETCH(int, dvno);
  QFETCH(int, moveTo);
  QFETCH(int, selected);
  frmDVList list(*p->ctx);
  if (listCategory) choose(list.cmbDVCT, listCategory);
  // Deleted purposes are listed so that 旧会議 can be picked.
  list.chkDelDVCT->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  const int row = rowOfDvno(*list.spdList, dvno);
  QVERIFY(row > 0);
  p->presenter.expect("分類情報を更新しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmDVEdit&>(d);
    if (moveTo) choose(e.cmbDVCT, moveTo);
    // Appending "2" to the name makes the update a change even when the category is kept.
    e.txtBunruiName->setText(e.txtBunruiName->text() + "2");
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    // After the save, the editor reports the category it saved under and the purpose's first row
    // number, one below the clicked done row.
    QCOMPARE(e.getDVCTNO(), moveTo ? moveTo : kShanai);
    QCOMPARE(e.getDVNO(), dvno - 1);
  });
  emit list.spdList->dblClick(2, row);
  QCOMPARE(list.selectedRow(), selected);
  // Without a filter, the selected row must hold the same purpose, checked by its hidden done row
  // number.
  if (!listCategory) QCOMPARE(list.spdList->text(3, selected).toInt(), dvno);
  // What refers to 商談 went along with it.
  if (dvno == kShodan) QCOMPARE(shodanReferences(p->ctx->db()), QString("2,2,2|2|2"));
}

void tst_frmDVList::commonPatternEditor() {
  {
    // Built before frmCircleEdit is registered, so the button is disabled; the block destroys this
    // list before the second one is made.
    frmDVList list(*p->ctx);
    QVERIFY(!list.cmdDVEdit->isEnabled());  // nothing to open yet
  }
  PNX_RegisterForm("frmCircleEdit", [](RunContext&) { return new QDialog; });
  frmDVList list(*p->ctx);
  QVERIFY(list.cmdDVEdit->isEnabled());
  QCOMPARE(list.cmdDVEdit->text(), QString("共通集計初期設定"));
  bool shown = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    shown = true;
    // The dialog gets the properties DefultEdit true and selectDVPseq 0 and is parented within the
    // list's window.
    QCOMPARE(d.property("DefultEdit"), QVariant(true));
    QCOMPARE(d.property("selectDVPseq"), QVariant(0));
    QCOMPARE(d.parentWidget() ? d.parentWidget()->window() : nullptr, list.window());
  });
  // Log size before the click; an unchanged size afterwards shows that the list did not reload.
  const int logged = int(log().size());
  QTest::mouseClick(list.cmdDVEdit, Qt::LeftButton);
  QVERIFY(shown);
  QCOMPARE(list.spdList->maxRows(), 2);
  QCOMPARE(int(log().size()), logged);  // the list is not reloaded
}

void tst_frmDVList::openedFromTheManagementMenu() {
  RunContext& ctx = *p->ctx;
  // Opens the management menu with both list forms named; until registerMasterScreens runs, their
  // buttons stay disabled.
  frmManageMenu* manage = mfix::openManageMenu(ctx, {"frmCTList", "frmDVList"});
  QVERIFY(manage);
  QVERIFY(!manage->cmdBunruiCategory->isEnabled());
  QVERIFY(!manage->cmdBunrui->isEnabled());
  registerMasterScreens();
  // PNX_MenuButtonSet reads the registry again, which now enables the buttons.
  PNX_MenuButtonSet(ctx, manage, true, nullptr);
  QVERIFY(manage->cmdBunruiCategory->isEnabled());
  QTest::mouseClick(manage->cmdBunrui, Qt::LeftButton);
  // The list that the button opened is looked up by its form name in the run context.
  auto* list = qobject_cast<frmDVList*>(PNX_FindForm(ctx, "frmDVList"));
  QVERIFY(list);
  QCOMPARE(list->spdList->maxRows(), 2);
  QVERIFY(log().contains("分類一覧画面表示"));
  QVERIFY(log().contains("分類一覧画面 LOAD"));
  // Printing goes through a dialog titled 帳票プレビュー, queued before the click.
  p->dialogs.expectDialog([](QDialog& d) { QCOMPARE(d.windowTitle(), QString("帳票プレビュー")); });
  QTest::mouseClick(list->cmdPrint, Qt::LeftButton);
  QVERIFY(log().contains("分類一覧帳票を出力しました。"));
  // Switching to the category list unloads the purpose list, as its UNLOAD line shows.
  QTest::mouseClick(manage->cmdBunruiCategory, Qt::LeftButton);
  QVERIFY(PNX_FindForm(ctx, "frmCTList"));
  QVERIFY(log().contains("分類一覧画面 UNLOAD"));
  p->dialogs.expectDialog([](QDialog& d) { QCOMPARE(d.windowTitle(), QString("帳票プレビュー")); });
  QTest::mouseClick(qobject_cast<MasterList*>(PNX_FindForm(ctx, "frmCTList"))->cmdPrint, Qt::LeftButton);
  QVERIFY(log().contains("分類カテゴリ一覧帳票を出力しました。"));
  // Closing the visible main window, deleting the login windows and then delivering deferred
  // deletions tears the screens down, so the category list logs its UNLOAD before the test ends.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) w->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(log().contains("分類カテゴリ一覧画面 UNLOAD"));
}

void tst_frmDVList::screenshots() {
  PNX_RegisterForm("frmCircleEdit", [](RunContext&) { return new QDialog; });
  frmDVList list(*p->ctx);
  list.resize(900, 400);
  // The first click ticks the box, so the list image includes deleted purposes.
  list.chkDelDVCT->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QVERIFY(list.grab().save(testOutputPath("frmDVList.png")));
  // With the filter on 訪問, the add editor opens on that category.
  choose(list.cmbDVCT, kHomon);
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmDVEdit&>(d);
    e.txtBunruiName->setText("見積提出");
    e.txtBunruiMark->setText("見");
    QVERIFY(e.grab().save(testOutputPath("frmDVEdit_add.png")));
    QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  // This second click unticks the box, so the search lists live purposes of 訪問 only and row 1 is
  // opened for the update image.
  list.chkDelDVCT->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  p->dialogs.expectDialog([&](QDialog& d) {
    QVERIFY(d.grab().save(testOutputPath("frmDVEdit_update.png")));
    QTest::mouseClick(dynamic_cast<frmDVEdit&>(d).cmdCancel, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, 1);
}

QTEST_MAIN(tst_frmDVList)
#include "tst_frmDVList.moc"
