/*
 * Drives the department list screen and its editor dialog through their widgets, as a user would,
 * against the fixture organisation. It checks the grid rows, the messages shown, the stored M_BM
 * row and the log lines written. init builds a fresh TestProgram for each test and notes where the
 * log stands. cleanup then requires that every expected message and dialog was used up, that
 * nothing unexpected was shown and that the run did not end. The editor is scripted by registering
 * a callback with p->dialogs.expectDialog before the click or double-click that opens it. Messages
 * the save will show are queued with presenter.expect before that click.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "MasterFixture.h"
#include "ManageMenuFixture.h"
#include "masters/DepartmentStore.h"
#include "masters/MasterScreens.h"
#include "masters/frmBMEdit.h"
#include "masters/frmBMList.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"
#include "shell/ScreenManagement.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"
#include "shell/frmManageMenu.h"

using namespace mfix;

// The department list and editor on the master screen frame, driven as a user does.
class tst_frmBMList : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void listFilters_data();
  void listFilters();
  void filterChangesEmptyTheGrid_data();
  void filterChangesEmptyTheGrid();
  void searchWithoutMatchSaysSo();
  void editor_data();
  void editor();
  void reselectAfterEdit_data();
  void reselectAfterEdit();
  void movingTheLoginDepartmentReloadsTheLoginState();
  void anotherAdministratorsChangeIsReadAgain_data();
  void anotherAdministratorsChangeIsReadAgain();
  void openedFromTheManagementMenu();
  void screenshots();

 private:
  // Chooses the entry of that number in a box as the user does.
  static void choose(QComboBox* box, int number) {
    // Matches on the item data rather than the position, so the number given is the office or
    // department number, not a row of the box.
    for (int i = 0; i < box->count(); ++i)
      if (box->itemData(i).toInt() == number) return PNX_ComboSelect(box, i);
    QFAIL("no such entry");
  }
  QStringList log() const;
  // Rebuilt in init and released in cleanup, so no test sees another test's database changes.
  std::unique_ptr<TestProgram> p;
  // The log size when the test started, so log() returns only the lines this test caused.
  int m_logStart = 0;
};

void tst_frmBMList::init() {
  p = organisation();
  m_logStart = int(p->logLines().size());
}

void tst_frmBMList::cleanup() {
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(!p->run.ended());
  p.reset();
}

QStringList tst_frmBMList::log() const {
  QStringList out;
  // Drops the first nine characters of each line, so expectations compare only the text after that
  // fixed-width prefix.
  for (const QString& l : p->logLines().mid(m_logStart)) out << l.mid(9);
  return out;
}

void tst_frmBMList::listFilters_data() {
  QTest::addColumn<int>("office");      // 0: the blank entry
  QTest::addColumn<int>("department");  // 0: the blank entry
  QTest::addColumn<bool>("deleted");
  QTest::addColumn<QStringList>("rows");
  // Grid row strings as gridRows renders them; the deleted department 旧企画部 carries × in its last
  // column.
  const QString eigyo = "1|本社|1|営業部|", somu = "1|本社|2|総務部|", kikaku = "1|本社|4|旧企画部|×",
                osaka = "2|大阪|3|大阪営業部|";
  QTest::newRow("every live department") << 0 << 0 << false << QStringList{eigyo, somu, osaka};
  // Never those of the deleted office (5) or of the missing one (6).
  QTest::newRow("deleted box adds the deleted") << 0 << 0 << true << QStringList{eigyo, somu, kikaku, osaka};
  QTest::newRow("one office") << kOsaka << 0 << false << QStringList{osaka};
  QTest::newRow("one office with deleted") << kHonsha << 0 << true << QStringList{eigyo, somu, kikaku};
  QTest::newRow("one department") << kHonsha << kSomu << false << QStringList{somu};
}

void tst_frmBMList::listFilters() {
  QFETCH(int, office);
  QFETCH(int, department);
  QFETCH(bool, deleted);
  QFETCH(QStringList, rows);
  frmBMList list(*p->ctx);
  // The deleted office is not offered; the department box waits for an office.
  QCOMPARE(list.cmbZigyou->count(), 3);
  QCOMPARE(list.cmbBumon->count(), 0);
  if (office) choose(list.cmbZigyou, office);
  if (department) choose(list.cmbBumon, department);
  if (deleted) list.chkDelBumon->click();
  // The grid is filled only by the search click; filter changes alone never fill it.
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  QCOMPARE(gridRows(*list.spdList), rows);
  // Column 1 must stay hidden whatever the filters are.
  QVERIFY(list.spdList->isColHidden(1));
}

void tst_frmBMList::filterChangesEmptyTheGrid_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<int>("rowsAfter");
  // Changing the office or the deleted box empties the grid, while picking a department keeps the
  // two 本社 rows found before.
  QTest::newRow("office chosen") << "office" << 0;
  QTest::newRow("deleted box") << "deleted" << 0;
  QTest::newRow("department chosen") << "department" << 2;
}

void tst_frmBMList::filterChangesEmptyTheGrid() {
  QFETCH(QString, change);
  QFETCH(int, rowsAfter);
  frmBMList list(*p->ctx);
  choose(list.cmbZigyou, kHonsha);
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  // 本社 has two live departments, the same ones listFilters shows for that office.
  QCOMPARE(list.spdList->maxRows(), 2);
  if (change == "office") choose(list.cmbZigyou, kOsaka);
  if (change == "deleted") list.chkDelBumon->click();
  if (change == "department") choose(list.cmbBumon, kSomu);
  QCOMPARE(list.spdList->maxRows(), rowsAfter);
  if (change == "office") {  // the department box now lists the chosen office's departments
    // Two entries: the blank one at index 0 and 大阪's single department at index 1.
    QCOMPARE(list.cmbBumon->count(), 2);
    QCOMPARE(list.cmbBumon->itemText(1), QString("大阪営業部"));
  }
}

void tst_frmBMList::searchWithoutMatchSaysSo() {
  // Office 4 is given no departments, so a search on it matches nothing.
  office(p->ctx->db(), 4, "福岡", 4);
  frmBMList list(*p->ctx);
  choose(list.cmbZigyou, 4);
  p->presenter.expect("検索条件に一致するデータは存在しません。");
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  // The no-match notice uses style 64, the same style the editor test expects for completed saves;
  // refusals there use 48.
  QCOMPARE(p->presenter.shown.last().style, 64);
  QCOMPARE(p->presenter.shown.last().title, QString("情報"));
  QCOMPARE(list.spdList->maxRows(), 0);
}

void tst_frmBMList::editor_data() {
  // How the editor is opened: "add" (with the list's office filter), or "row" (a double-click
  // on the list of every department, deleted ones too, of `department`); what is typed; the
  // button; the messages; the stored department afterwards ("BSNO|BMNAME|DEL_FLG" of the
  // department, the new one for an add); the log lines of the save.
  QTest::addColumn<QString>("open");
  QTest::addColumn<int>("listOffice");
  QTest::addColumn<int>("department");
  QTest::addColumn<int>("office");  // 0: as it opened
  QTest::addColumn<QString>("name");  // null: as it opened
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("logLine");
  // A null string, meaning no stored row is expected or no save log line is written.
  const QString none;
  // Every accepted add is expected to get department number 7, the number editor() reads back.
  QTest::newRow("add opens on the list's office")
      << "add" << kOsaka << 0 << 0 << "東京営業部" << "update" << QStringList{"部門情報を追加しました。"}
      << "2|東京営業部|0" << "【追加】事業所No : 2 部門No : 7";
  QTest::newRow("add without an office filter")
      << "add" << 0 << 0 << 0 << "東京営業部" << "update" << QStringList{"事業所が選択されていません。"} << none << none;
  QTest::newRow("blank name") << "add" << kHonsha << 0 << 0 << "   " << "update"
                              << QStringList{"部門名が入力されていません。"} << none << none;
  QTest::newRow("deleted department's name in the same office")
      << "add" << kHonsha << 0 << 0 << "旧企画部" << "update" << QStringList{"同一部門名があるため追加できません。"}
      << none << none;
  // A name that differs from an existing one only by trailing blanks is still refused as a
  // duplicate.
  QTest::newRow("trailing blanks compared as written")
      << "add" << kHonsha << 0 << 0 << "総務部  " << "update" << QStringList{"同一部門名があるため追加できません。"}
      << none << none;
  QTest::newRow("deleted department's name in another office")
      << "add" << kOsaka << 0 << 0 << "旧企画部" << "update" << QStringList{"部門情報を追加しました。"}
      << "2|旧企画部|0" << "【追加】事業所No : 2 部門No : 7";
  QTest::newRow("own unchanged name") << "row" << 0 << kSomu << 0 << QString() << "update"
                                      << QStringList{"部門情報を更新しました。"} << "1|総務部|0"
                                      << "【更新】事業所No : 1 部門No : 2";
  // Moving 大阪営業部 into 本社, which already has 総務部, is refused; the stored row is unchanged and no
  // log line is written.
  QTest::newRow("move onto an office that has the name")
      << "row" << 0 << kOsakaEigyo << kHonsha << "総務部" << "update"
      << QStringList{"同一部門名があるため更新できません。"} << "2|大阪営業部|0" << none;
  QTest::newRow("move to another office") << "row" << 0 << kSomu << kOsaka << QString() << "update"
                                          << QStringList{"部門情報を更新しました。"} << "2|総務部|0"
                                          << "【更新】事業所No : 2 部門No : 2";
  // 長い部門名 has 5 characters, so 12 repeats make 60; only the first 50 are stored.
  const QString longName = QString("長い部門名").repeated(12);  // 60 characters, as if pasted
  QTest::newRow("long name held to 50") << "add" << kHonsha << 0 << 0 << longName << "update"
                                        << QStringList{"部門情報を追加しました。"} << "1|" + longName.left(50) + "|0"
                                        << "【追加】事業所No : 1 部門No : 7";
  // The single quotes must be stored exactly as typed.
  QTest::newRow("quote round-trips") << "add" << kHonsha << 0 << 0 << "O'Neil's 部" << "update"
                                     << QStringList{"部門情報を追加しました。"} << "1|O'Neil's 部|0"
                                     << "【追加】事業所No : 1 部門No : 7";
  // Saving a deleted department unchanged stores it with DEL_FLG 0 again.
  QTest::newRow("revive a deleted department")
      << "row" << 0 << kOldKikaku << 0 << QString() << "update" << QStringList{"部門情報を更新しました。"}
      << "1|旧企画部|0" << "【更新】事業所No : 1 部門No : 4";
  QTest::newRow("delete") << "row" << 0 << kSomu << 0 << QString() << "delete"
                          << QStringList{"部門情報を削除しました。"} << "1|総務部|1" << "【削除】事業所No : 1 部門No : 2";
  // A typed name that is then cancelled leaves the row as stored and writes no log line.
  QTest::newRow("cancel") << "row" << 0 << kSomu << 0 << "別名" << "cancel" << QStringList{} << "1|総務部|0" << none;
}

void tst_frmBMList::editor() {
  QFETCH(QString, open);
  QFETCH(int, listOffice);
  QFETCH(int, department);
  QFETCH(int, office);
  QFETCH(QString, name);
  QFETCH(QString, button);
  QFETCH(QStringList, messages);
  QFETCH(QString, stored);
  QFETCH(QString, logLine);
  Db& db = p->ctx->db();
  frmBMList list(*p->ctx);
  if (listOffice) choose(list.cmbZigyou, listOffice);
  int row = 0;
  if (open == "row") {
    // The deleted box is ticked so that 旧企画部 is listed and can be double-clicked.
    list.chkDelBumon->click();
    QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
    // Column 3 of the grid holds the department number.
    for (int r = 1; r <= list.spdList->maxRows(); ++r)
      if (list.spdList->text(3, r).toInt() == department) row = r;
    QVERIFY(row > 0);
  }
  for (const QString& m : messages) p->presenter.expect(m);
  bool shownOpen = false;
  QString openedOffice;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmBMEdit&>(d);
    shownOpen = true;
    openedOffice = e.cmbZigyou->currentText();
    // The save button is captioned for add or update according to how the editor was opened.
    QCOMPARE(e.cmdUpdate->text(), open == "add" ? QString("追加") : QString("更新"));
    // Not in add mode, not for the user's own department, not for a deleted one.
    QCOMPARE(e.cmdDelete->isEnabled(), open == "row" && department != kEigyo && department != kOldKikaku);
    if (office) choose(e.cmbZigyou, office);
    if (!name.isNull()) {
      e.txtBMName->selectAll();
      // selectAll followed by insert replaces the whole text through the widget's input path.
      e.txtBMName->insert(name);  // what a paste does
    }
    if (button == "update") QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    if (button == "delete") QTest::mouseClick(e.cmdDelete, Qt::LeftButton);
    // A refused save leaves the editor open with its input; the user cancels.
    if (button == "cancel" || e.isVisible()) QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  // Adds open through the add button; edits open by double-clicking column 2 of the found row.
  if (open == "add")
    QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  else
    emit list.spdList->dblClick(2, row);
  QVERIFY(shownOpen);
  // In add mode the editor starts on the list's office filter, or on nothing when no office was
  // chosen.
  if (open == "add") QCOMPARE(openedOffice, listOffice == kOsaka ? QString("大阪") : listOffice ? QString("本社") : QString());
  QCOMPARE(p->presenter.shown.size(), messages.size());
  for (int i = 0; i < messages.size(); ++i)
    QCOMPARE(p->presenter.shown.at(i).style, messages.at(i).endsWith("しました。") ? 64 : 48);

  // Adds are read back at number 7, edits at the department that was opened.
  const int bmno = open == "add" ? 7 : department;
  QSqlQuery q = db.exec("SELECT BSNO || '|' || BMNAME || '|' || DEL_FLG FROM M_BM WHERE BMNO = ?", {bmno});
  QCOMPARE(q.next() ? q.value(0).toString() : QString(), stored);
  const QStringList lines = log();
  QVERIFY(lines.contains("部門編集画面 LOAD"));
  QVERIFY(lines.contains("部門編集画面 UNLOAD"));
  // Only the save records contain 【; joining them with / gives the empty string when nothing was
  // saved.
  QCOMPARE(lines.filter("【").join(u'/'), logLine);
  // The list reloads after a save or a delete only.
  if (!logLine.isEmpty() && open == "row") QVERIFY(list.spdList->maxRows() > 0);
}

void tst_frmBMList::reselectAfterEdit_data() {
  QTest::addColumn<int>("listOffice");
  QTest::addColumn<int>("department");
  QTest::addColumn<int>("moveTo");  // 0: the name changes only
  QTest::addColumn<int>("selected");
  // After the save the list reloads and reselects the edited department; selected is the row
  // expected afterwards.
  QTest::newRow("same office: the clicked row") << 0 << kSomu << 0 << 2;
  QTest::newRow("moved: looked up at its new place") << 0 << kEigyo << kOsaka << 2;
  // 総務部 moved to 大阪 drops out of the 本社 filter, so the selection falls back to row 1.
  QTest::newRow("left the filter: row 1") << kHonsha << kSomu << kOsaka << 1;
}

void tst_frmBMList::reselectAfterEdit() {
  QFETCH(int, listOffice);
  QFETCH(int, department);
  QFETCH(int, moveTo);
  QFETCH(int, selected);
  frmBMList list(*p->ctx);
  if (listOffice) {
    choose(list.cmbZigyou, listOffice);
    QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  }
  int row = 0;
  for (int r = 1; r <= list.spdList->maxRows(); ++r)
    if (list.spdList->text(3, r).toInt() == department) row = r;
  p->presenter.expect("部門情報を更新しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmBMEdit&>(d);
    if (moveTo) choose(e.cmbZigyou, moveTo);
    // Appending 課 guarantees a real change, so the save goes through and the list reloads.
    e.txtBMName->setText(e.txtBMName->text() + "課");
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, row);
  QCOMPARE(list.selectedRow(), selected);
  // Without an office filter the selected row must still hold the edited department.
  if (!listOffice) QCOMPARE(list.spdList->text(3, selected).toInt(), department);
}

// The login user belongs to 営業部 in 本社, whose start month is 4. Row 1 is 営業部, and moving it to 大阪
// must carry 大阪's start month of 1 into the login state without logging in again.
void tst_frmBMList::movingTheLoginDepartmentReloadsTheLoginState() {
  LoginState& login = p->ctx->login;
  QCOMPARE(login.bsno, kHonsha);
  QCOMPARE(login.accountMonth, 4);
  frmBMList list(*p->ctx);
  p->presenter.expect("部門情報を更新しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmBMEdit&>(d);
    QVERIFY(!e.cmdDelete->isEnabled());  // the login user's own department
    choose(e.cmbZigyou, kOsaka);
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, 1);
  QCOMPARE(login.bmno, kEigyo);
  QCOMPARE(login.bsno, kOsaka);
  QCOMPARE(login.accountMonth, 1);
}

void tst_frmBMList::anotherAdministratorsChangeIsReadAgain_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("change");
  // Four rows: each of the two buttons with each of the two changes.
  for (const char* button : {"cmdUpdate", "cmdDelete"}) {
    QTest::newRow((QByteArray(button) + ": renamed").constData()) << button << "renamed";
    QTest::newRow((QByteArray(button) + ": deleted").constData()) << button << "deleted";
  }
}

// Another administrator renames or deletes the department this editor has open. The save, or
// the delete, is refused with the department named and writes nothing; a renamed one is shown
// as stored, a deleted one closes the editor and leaves the list (saving it would bring it back).
void tst_frmBMList::anotherAdministratorsChangeIsReadAgain() {
  QFETCH(QString, button);
  QFETCH(QString, change);
  frmBMList list(*p->ctx);
  int row = 0;
  for (int r = 1; r <= list.spdList->maxRows(); ++r)
    if (list.spdList->text(3, r).toInt() == kSomu) row = r;
  // A second session logged in as the administrator writes through its own DepartmentStore while
  // this editor is open.
  OtherRun other(*p, kAdmin);
  bool closed = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmBMEdit&>(d);
    e.txtBMName->setText("総務課");
    DepartmentStore theirs(other.ctx);
    if (change == "renamed") {
      // The other session reads the row just before updating it, so its own update passes the same
      // change check.
      theirs.update(kSomu, DepartmentStore::columns(kHonsha, "総務部門"), RecordEdit(theirs.asRead(kSomu, "")));
      p->presenter.expect("部門「総務部」は、画面を開いた後に他のユーザまたはCSVの取込で更新されました。\r\n"
                          "保存を中止し、部門情報を読み込み直します。内容を確認してから、もう一度更新してください。");
    } else {
      theirs.remove(kSomu);
      p->presenter.expect("部門「総務部」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。\r\n"
                          "保存を中止し、画面を閉じます。");
    }
    // The save or delete attempt is where the editor notices that the row changed since it was
    // opened.
    QTest::mouseClick(button == "cmdUpdate" ? e.cmdUpdate : e.cmdDelete, Qt::LeftButton);
    closed = !e.isVisible();
    if (closed) return;
    // After a rename the editor shows the stored name and stays open with delete still available.
    QCOMPARE(e.txtBMName->text(), QString("総務部門"));
    QVERIFY(e.cmdDelete->isEnabled());
    QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, row);
  QCOMPARE(closed, change == "deleted");
  // The stored row holds the other session's write, never the 総務課 typed here.
  QCOMPARE(p->ctx->db().scalar("SELECT BMNAME || DEL_FLG FROM M_BM WHERE BMNO = ?", {kSomu}).toString(),
           change == "deleted" ? QString("総務部1") : QString("総務部門0"));
  bool listed = false;
  for (int r = 1; r <= list.spdList->maxRows(); ++r) listed = listed || list.spdList->text(3, r).toInt() == kSomu;
  QCOMPARE(listed, change != "deleted");
}

void tst_frmBMList::openedFromTheManagementMenu() {
  RunContext& ctx = *p->ctx;
  // The management menu is opened with two screen names, whose buttons stay disabled until the
  // screens are registered.
  frmManageMenu* manage = mfix::openManageMenu(ctx, {"frmBMList", "frmBSList"});
  QVERIFY(manage);
  // The buttons wait for their screens.
  QVERIFY(!manage->cmdBumon->isEnabled());
  QVERIFY(!manage->cmdOffice->isEnabled());
  registerMasterScreens();
  // Re-applying the button state after registerMasterScreens enables the buttons of the registered
  // screens.
  PNX_MenuButtonSet(ctx, manage, true, nullptr);
  QVERIFY(manage->cmdOffice->isEnabled());
  QTest::mouseClick(manage->cmdBumon, Qt::LeftButton);
  auto* list = qobject_cast<frmBMList*>(PNX_FindForm(ctx, "frmBMList"));
  QVERIFY(list);
  // Opened from the menu, the list is already filled with the three live departments.
  QCOMPARE(list->spdList->maxRows(), 3);
  QVERIFY(log().contains("部門一覧画面表示"));
  // The print fills the management menu's report component.
  p->dialogs.expectDialog([](QDialog& d) { QCOMPARE(d.windowTitle(), QString("帳票プレビュー")); });
  QTest::mouseClick(list->cmdPrint, Qt::LeftButton);
  // Printing fills the menu's XlsManage book, which must be open afterwards.
  QVERIFY(manage->XlsManage.book().isOpen());
  QVERIFY(log().contains("部門一覧帳票を出力しました。"));
  // Closing the visible main window, deleting the login window and then delivering deferred
  // deletes is what unloads the list and writes its UNLOAD line.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) w->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(log().contains("部門一覧画面 UNLOAD"));
}

void tst_frmBMList::screenshots() {
  frmBMList list(*p->ctx);
  list.resize(900, 420);
  // Deleted departments are included so that the screenshot shows the × marker.
  list.chkDelBumon->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QVERIFY(list.grab().save(testOutputPath("frmBMList.png")));
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmBMEdit&>(d);
    e.txtBMName->setText("第二営業部");
    QVERIFY(e.grab().save(testOutputPath("frmBMEdit_add.png")));
    QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  p->dialogs.expectDialog([&](QDialog& d) {
    QVERIFY(d.grab().save(testOutputPath("frmBMEdit_update.png")));
    QTest::mouseClick(dynamic_cast<frmBMEdit&>(d).cmdCancel, Qt::LeftButton);
  });
  // Row 3 of the list that includes deleted departments is opened to capture the editor in update
  // mode.
  emit list.spdList->dblClick(2, 3);
}

QTEST_MAIN(tst_frmBMList)
#include "tst_frmBMList.moc"
