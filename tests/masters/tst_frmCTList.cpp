/*
 * Drives the category list frmCTList and its editor frmCTEdit by clicks over the classification
 * fixture, then checks the grid, the messages shown, the stored M_CT row and the log. init builds
 * a fresh TestProgram for each test and notes how many log lines already exist, so log() returns
 * only what the test wrote. cleanup requires every queued message and dialog to have been used,
 * nothing unexpected shown and the run still going. An editor is handled by a callback queued with
 * dialogs.expectDialog before the click that opens it, and its outcome is read after that click
 * returns.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ClassificationFixture.h"
#include "masters/frmCTEdit.h"
#include "masters/frmCTList.h"
#include "platform/grid/SpreadGrid.h"

using namespace cfix;

// The category list and editor on the master screen frame, driven as a user does.
class tst_frmCTList : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void list_data();
  void list();
  void editor_data();
  void editor();
  void screenshots();

 private:
  // Log lines written since init, each without its first nine characters, so tests can match the
  // message text exactly.
  QStringList log() const;
  std::unique_ptr<TestProgram> p;
  // Size of the log when the test began; the lines before it come from building the fixture.
  int m_logStart = 0;
};

void tst_frmCTList::init() {
  p = classification();
  m_logStart = int(p->logLines().size());
}

void tst_frmCTList::cleanup() {
  // Each expected message and dialog must have been used up, so a test that queues one its clicks
  // never raise fails here.
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  // No message outside the queued ones may have appeared, and nothing the screens did may have
  // ended the run.
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(!p->run.ended());
  // The program is dropped after each test so that no state crosses into the next one.
  p.reset();
}

QStringList tst_frmCTList::log() const {
  QStringList out;
  // mid(m_logStart) skips the lines from before the test, and mid(9) drops a fixed nine-character
  // prefix from every line.
  for (const QString& l : p->logLines().mid(m_logStart)) out << l.mid(9);
  return out;
}

void tst_frmCTList::list_data() {
  QTest::addColumn<bool>("deleted");
  // Each row string is the grid's cells joined by '|', column 1 first.
  QTest::addColumn<QStringList>("rows");
  // The kind as its list word (訪問, not the editor's 訪問(社外)); nothing for a kind outside 1-4.
  QTest::newRow("live") << false << QStringList{"1|訪問|訪問|予定|", "2|社内|社内|取消|"};
  // 旧区分 stores kind 7, outside 1-4, so its kind cell is empty, and as a deleted category it
  // carries × in the last column.
  QTest::newRow("with deleted") << true << QStringList{"1|訪問|訪問|予定|", "2|社内|社内|取消|", "3|旧区分||予定|×"};
}

void tst_frmCTList::list() {
  QFETCH(bool, deleted);
  QFETCH(QStringList, rows);
  frmCTList list(*p->ctx);
  // Opening the list already fills it with the two live categories, before any search.
  QCOMPARE(list.spdList->maxRows(), 2);
  if (deleted) {
    list.chkDel->click();
    QCOMPARE(list.spdList->maxRows(), 0);  // the box empties the grid until 検索
  }
  // The search reads the filter as it now stands, with or without deleted categories.
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  QCOMPARE(mfix::gridRows(*list.spdList), rows);
  // The number and the second kind are in the grid, out of sight.
  QVERIFY(list.spdList->isColHidden(1));
  QVERIFY(list.spdList->isColHidden(4));
  QVERIFY(!list.spdList->isColHidden(3));
  QVERIFY(log().contains("分類カテゴリ一覧画面 LOAD"));
}

void tst_frmCTList::editor_data() {
  // How the editor is opened: "add", or "row" (a double-click on the category's row of the
  // list with deleted ones); what is typed (null: as it opened) and the kind clicked (0: none);
  // the button; the messages; the stored category afterwards ("CTNAME|KBN1|KBN2|DEL_FLG", the
  // new one 4 for an add); the log line of the save.
  QTest::addColumn<QString>("open");
  QTest::addColumn<int>("ctno");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("logLine");
  const QString none;
  // An untouched add stores kind 1 and second kind 1.
  QTest::newRow("new without touching the options")
      << "add" << 0 << "移動" << 0 << "update" << QStringList{"分類カテゴリ情報を追加しました。"} << "移動|1|1|0"
      << "【追加】分類No : 4";
  QTest::newRow("new with a kind") << "add" << 0 << "休暇" << 4 << "update"
                                   << QStringList{"分類カテゴリ情報を追加しました。"} << "休暇|4|1|0"
                                   << "【追加】分類No : 4";
  QTest::newRow("blank name") << "add" << 0 << "   " << 0 << "update"
                              << QStringList{"分類カテゴリ名が入力されていません。"} << none << none;
  // Written without the blank, so it is the name 訪問 that is compared.
  QTest::newRow("leading blank on add is a duplicate")
      << "add" << 0 << " 訪問" << 0 << "update" << QStringList{"同一分類カテゴリ名があるため追加できません。"} << none
      << none;
  QTest::newRow("deleted category's name") << "add" << 0 << "旧区分" << 0 << "update"
                                            << QStringList{"同一分類カテゴリ名があるため追加できません。"} << none << none;
  // Trailing blanks do not keep "訪問  " apart from the category 訪問 on an update, so it is refused
  // and 社内 stays as it was.
  QTest::newRow("another's name on update") << "row" << kShanai << "訪問  " << 0 << "update"
                                            << QStringList{"同一分類カテゴリ名があるため更新できません。"}
                                            << "社内|2|3|0" << none;
  QTest::newRow("blanks dropped on add") << "add" << 0 << "  移動  " << 0 << "update"
                                         << QStringList{"分類カテゴリ情報を追加しました。"} << "移動|1|1|0"
                                         << "【追加】分類No : 4";
  // An update drops only the trailing blank: "  社内会議 " is stored as "  社内会議".
  QTest::newRow("leading blanks kept on update")
      << "row" << kShanai << "  社内会議 " << 0 << "update" << QStringList{"分類カテゴリ情報を更新しました。"}
      << "  社内会議|2|3|0" << "【更新】分類No : 2";
  QTest::newRow("own unchanged name") << "row" << kHomon << QString() << 0 << "update"
                                      << QStringList{"分類カテゴリ情報を更新しました。"} << "訪問|1|1|0"
                                      << "【更新】分類No : 1";
  // Clicking only the third kind changes KBN1 from 2 to 3 and leaves KBN2 at 3.
  QTest::newRow("only the kind keeps the second kind")
      << "row" << kShanai << QString() << 3 << "update" << QStringList{"分類カテゴリ情報を更新しました。"}
      << "社内|3|3|0" << "【更新】分類No : 2";
  QTest::newRow("quote round-trips") << "add" << 0 << "O'Neil's 外出" << 0 << "update"
                                     << QStringList{"分類カテゴリ情報を追加しました。"} << "O'Neil's 外出|1|1|0"
                                     << "【追加】分類No : 4";
  // A kind outside the options is named when the editor opens, and kept.
  QTest::newRow("revive a deleted category")
      << "row" << kOldCategory << QString() << 0 << "update"
      << QStringList{"保存されている次の値は、この画面にそのまま表示できません。\r\n「区分」：7\r\n　→ （空欄）\r\n"
                     "欄を変更しなければ、保存されている値のまま残ります。"
                     "欄を変更して保存すると、表示している値（→の後）が保存されます。",
                     "分類カテゴリ情報を更新しました。"}
      << "旧区分|7|1|0" << "【更新】分類No : 3";
  // A delete sets DEL_FLG to 1 and leaves the other fields as they were.
  QTest::newRow("delete") << "row" << kShanai << QString() << 0 << "delete"
                          << QStringList{"分類カテゴリ情報を削除しました。"} << "社内|2|3|1" << "【削除】分類No : 2";
  // Cancel after typing a name and clicking a kind stores nothing and logs no save.
  QTest::newRow("cancel") << "row" << kShanai << "別名" << 1 << "cancel" << QStringList{} << "社内|2|3|0" << none;
}

void tst_frmCTList::editor() {
  QFETCH(QString, open);
  QFETCH(int, ctno);
  QFETCH(QString, name);
  QFETCH(int, kind);
  QFETCH(QString, button);
  QFETCH(QStringList, messages);
  QFETCH(QString, stored);
  QFETCH(QString, logLine);
  frmCTList list(*p->ctx);
  // 0 means no row; for an add it stays 0 and is never used.
  int row = 0;
  if (open == "row") {
    // Deleted categories are listed too, so that the revive case can reach 旧区分; the row is then
    // found by the number in hidden column 1.
    list.chkDel->click();
    QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
    for (int r = 1; r <= list.spdList->maxRows(); ++r)
      if (list.spdList->text(1, r).toInt() == ctno) row = r;
    QVERIFY(row > 0);
  }
  // Messages are queued in the order the data lists them, and each must appear for cleanup to
  // pass.
  for (const QString& m : messages) p->presenter.expect(m);
  bool shown = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmCTEdit&>(d);
    shown = true;
    QCOMPARE(e.windowTitle(), QString("分類カテゴリ編集画面"));
    QCOMPARE(e.cmdUpdate->text(), open == "add" ? QString("追加") : QString("更新"));
    // 削除 is enabled only when a row was opened, and not for the deleted category kOldCategory.
    QCOMPARE(e.cmdDelete->isEnabled(), open == "row" && ctno != kOldCategory);
    QVERIFY(!e.Frame1->isVisible());  // 区分２ is not offered
    // On an add the first kind option starts checked, which is why an untouched add stores KBN1 1.
    if (open == "add") QVERIFY(e.OptToDo.at(0)->isChecked());
    // kind is 1-based, so kind 4 clicks OptToDo.at(3); the click lands six pixels in from the left
    // edge, halfway down, rather than at the widget's centre.
    if (kind) QTest::mouseClick(e.OptToDo.at(kind - 1), Qt::LeftButton, {}, QPoint(6, e.OptToDo.at(kind - 1)->height() / 2));
    // selectAll followed by insert replaces the text as typing over it would; a null name leaves
    // the text the editor opened with.
    if (!name.isNull()) {
      e.txtBunruiName->selectAll();
      e.txtBunruiName->insert(name);
    }
    if (button == "update") QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    if (button == "delete") QTest::mouseClick(e.cmdDelete, Qt::LeftButton);
    // A refused update or delete leaves the dialog open, so Cancel is clicked then too, closing it
    // before the callback returns.
    if (button == "cancel" || e.isVisible()) QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  if (open == "add")
    QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  else
    emit list.spdList->dblClick(2, row);
  QVERIFY(shown);
  QCOMPARE(p->presenter.shown.size(), messages.size());
  for (int i = 0; i < messages.size(); ++i)
    QCOMPARE(p->presenter.shown.at(i).style, messages.at(i).endsWith("しました。") ? 64 : 48);
  Db& db = p->ctx->db();
  // An add creates CTNO 4, the next number after the fixture's three categories; the row is
  // fetched as one string in the data's CTNAME|KBN1|KBN2|DEL_FLG form.
  QSqlQuery q = db.exec("SELECT CTNAME || '|' || KBN1 || '|' || KBN2 || '|' || DEL_FLG FROM M_CT WHERE CTNO = ?",
                        {open == "add" ? 4 : ctno});
  // No row gives a null string, which matches the none expected after a refused add.
  QCOMPARE(q.next() ? q.value(0).toString() : QString(), stored);
  const QStringList lines = log();
  QVERIFY(lines.contains("分類カテゴリ編集画面 LOAD"));
  QVERIFY(lines.contains("分類カテゴリ編集画面 UNLOAD"));
  // Only save lines contain 【; joining them with '/' gives an empty string when nothing was saved,
  // which matches none.
  QCOMPARE(lines.filter("【").join(u'/'), logLine);
  // The list shows what was stored, and an edited row is selected again.
  if (!logLine.isEmpty() && !stored.endsWith("|1")) {
    const QString shownName = stored.section(u'|', 0, 0);
    bool listed = false;
    for (int r = 1; r <= list.spdList->maxRows(); ++r) listed = listed || list.spdList->text(2, r) == shownName;
    QVERIFY(listed);
    // After an edit the list selects the double-clicked row again.
    if (open == "row") QCOMPARE(list.selectedRow(), row);
  }
}

// Saves images of the list with deleted categories, of the add editor with a name typed, and of
// the update editor for row 2, under the test output path; both editors close with Cancel, so
// nothing is stored.
void tst_frmCTList::screenshots() {
  frmCTList list(*p->ctx);
  list.resize(760, 360);
  list.chkDel->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QVERIFY(list.grab().save(testOutputPath("frmCTList.png")));
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmCTEdit&>(d);
    e.txtBunruiName->setText("営業外出");
    QVERIFY(e.grab().save(testOutputPath("frmCTEdit_add.png")));
    QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  p->dialogs.expectDialog([&](QDialog& d) {
    QVERIFY(d.grab().save(testOutputPath("frmCTEdit_update.png")));
    QTest::mouseClick(dynamic_cast<frmCTEdit&>(d).cmdCancel, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, 2);
}

QTEST_MAIN(tst_frmCTList)
#include "tst_frmCTList.moc"
