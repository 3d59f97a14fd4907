/*
 * Exercises the notes templates over the organisation fixture with templates added: the template
 * list frmFTList, its editor frmFTEdit, the assignment screen frmFTDVEdit that sets a template for
 * each purpose, and a schedule entry whose notes take the assigned template. Each dialog is
 * handled by a callback queued before the click that opens it. Messages are queued on the
 * presenter in the order they must appear, including the warning the assignment screen gives on
 * opening because DEMO's template is deleted. Stored state is read back from the database,
 * assignments through the fixture's assignments() string; cleanup requires that every queued
 * message and dialog was used.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "TemplateFixture.h"
#include "ManageMenuFixture.h"
#include "masters/MasterScreens.h"
#include "masters/frmFTDVEdit.h"
#include "masters/frmFTEdit.h"
#include "masters/frmFTList.h"
#include "platform/grid/SpreadGrid.h"
#include "schedule/frmSchedule.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"
#include "shell/frmManageMenu.h"

using namespace mfix;
using namespace tfix;

// The notes templates: the list of multi-line rows, the editor, and the assignment of a
// template to each purpose, up to the notes of a new schedule entry.
class tst_frmFTList : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void listShowsEveryLine();
  void editor_data();
  void editor();
  void assignmentListsEveryLivePurpose();
  void assignmentSavesExactlyTheChosenRows();
  void assignmentWithoutLiveTemplates();
  void assignmentChangedElsewhereIsReadAgain();
  void templateReachesTheNotesOfAnEntry();
  void openedFromTheManagementMenu();
  void screenshots();

 private:
  // Returns the first grid row whose column col reads text exactly, or 0 when none does; QString
  // equality is case-sensitive, which keeps Demo and DEMO apart.
  static int rowOf(const SpreadGrid& grid, int col, const QString& text) {
    for (int r = 1; r <= grid.maxRows(); ++r)
      if (grid.text(col, r) == text) return r;
    return 0;
  }
  // Log lines since init, each without its first nine characters.
  QStringList log() const {
    QStringList out;
    for (const QString& l : p->logLines().mid(m_logStart)) out << l.mid(9);
    return out;
  }
  // The warning of the assignment screen of the fixture: DEMO's template is deleted.
  void expectDeletedTemplateNamed() {
    p->presenter.expect(unshownWarning({{"様式（営業／DEMO）", "旧様式（削除）", "指定なし"}}));
  }
  // Runs the assignment screen from the list's button.
  void runAssignment(const std::function<void(frmFTDVEdit&)>& work) {
    // The list lives only for this call, so the dialog has been handled and the list is gone when
    // runAssignment returns.
    frmFTList list(*p->ctx);
    p->dialogs.expectDialog([&](QDialog& d) { work(dynamic_cast<frmFTDVEdit&>(d)); });
    QTest::mouseClick(list.cmdFTDVEdit, Qt::LeftButton);
  }
  std::unique_ptr<TestProgram> p;
  int m_logStart = 0;
};

void tst_frmFTList::init() {
  p = organisation();
  // The templates are added before the log mark is taken, so their writes are not counted.
  addTemplates(p->ctx->db());
  m_logStart = int(p->logLines().size());
}

void tst_frmFTList::cleanup() {
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(!p->run.ended());
  p.reset();
}

void tst_frmFTList::listShowsEveryLine() {
  frmFTList list(*p->ctx);
  // The print button is hidden on this list.
  QVERIFY(list.cmdPrint->isHidden());
  // Live templates only, in number order, as FTNO|name|text|deleted mark; template 3 is the
  // deleted one, and the text keeps its line break.
  QCOMPARE(gridRows(*list.spdList),
           (QStringList{"1|商談|【商談内容】\n【次回予定】|", "2|報告|報告：|", "4|指定なし|紛らわしい|"}));
  // The two-line template stands on a row tall enough for both lines.
  const int line = list.spdList->fontMetrics().lineSpacing();
  // rowHeight takes the view's 0-based index, so row 0 is 商談, whose text has two lines, and row 1
  // is 報告, with one.
  QVERIFY(list.spdList->rowHeight(0) >= 2 * line);
  QVERIFY(list.spdList->rowHeight(1) < 2 * line);
  list.chkDel->click();
  // Ticking the box empties the grid until the search.
  QCOMPARE(list.spdList->maxRows(), 0);
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  // The deleted template 3 is now listed, with × in column 4.
  QCOMPARE(list.spdList->text(4, 3), QString("×"));
  QCOMPARE(list.spdList->maxRows(), 4);

  // The text column widens for a long line and does not narrow when it is gone.
  const double start = list.spdList->colWidth(3);
  const QString wide = QString("長い行の様式です").repeated(6);
  // Template 2 gets a short first line and then a line far longer than any other text, so the
  // width must follow the longest line, not the first.
  p->ctx->db().execute("UPDATE M_FT SET FORMAT = ? WHERE FTNO = 2", {"短い\r\n" + wide});
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  const double widened = list.spdList->colWidth(3);
  QVERIFY2(widened > start, qPrintable(QString("%1 %2").arg(widened).arg(start)));
  // The widened column fits the whole long line.
  QVERIFY(list.spdList->columnWidth(2) >= list.spdList->fontMetrics().horizontalAdvance(wide));
  // After the text is shortened, a new search must leave the width where it was.
  p->ctx->db().execute("UPDATE M_FT SET FORMAT = '短い' WHERE FTNO = 2");
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  QCOMPARE(list.spdList->colWidth(3), widened);
}

void tst_frmFTList::editor_data() {
  // How the editor opens: "add", or "row" by a double-click on the template `ftno` (the list
  // with the deleted ones); the name and the text typed or pasted (null: as opened; "\n" as
  // the box's line break); the button; the messages; the template afterwards as
  // "FTNAME|FORMAT|DEL_FLG" (FTNO 5 for an add); the log line.
  QTest::addColumn<QString>("open");
  QTest::addColumn<int>("ftno");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("after");
  QTest::addColumn<QString>("logLine");
  const QString none;
  const QStringList added{"様式情報を追加しました。"}, updated{"様式情報を更新しました。"};
  // Line breaks typed as "\n" are stored as CR LF.
  QTest::newRow("several lines, stored with CR LF")
      << "add" << 0 << "日報" << "訪問先：\n面談者：\n結果：" << "update" << added << "日報|訪問先：\r\n面談者：\r\n結果：|0"
      << "【追加】 様式No : 5";
  // An add trims blanks from both sides of the name and of the text.
  QTest::newRow("an add drops blanks on both sides")
      << "add" << 0 << "  週報 " << "  今週の予定  " << "update" << added << "週報|今週の予定|0" << "【追加】 様式No : 5";
  // " 報告" is trimmed to 報告 on an add, an existing name, so it is refused.
  QTest::newRow("an added leading blank is not a second name")
      << "add" << 0 << " 報告" << "" << "update" << QStringList{"同一様式名があるため追加できません。"} << none << none;
  QTest::newRow("a deleted template's name")
      << "add" << 0 << "旧様式" << "" << "update" << QStringList{"同一様式名があるため追加できません。"} << none << none;
  QTest::newRow("blank name") << "add" << 0 << "   " << "本文" << "update"
                              << QStringList{"様式名が入力されていません。"} << none << none;
  // Pasting 600 characters leaves the box's 500.
  QTest::newRow("a paste past 500 characters is held to 500")
      << "add" << 0 << "長文" << QString(600, QChar(0x3042)) << "update" << added
      << "長文|" + QString(500, QChar(0x3042)) + "|0" << "【追加】 様式No : 5";
  // With 499 characters in, a break counted as two would reach 501, past 500, so the paste stops
  // there and neither the break nor い is kept.
  QTest::newRow("a line break counts two")
      << "add" << 0 << "長文" << QString(499, QChar(0x3042)) + "\nい" << "update" << added
      << "長文|" + QString(499, QChar(0x3042)) + "|0" << "【追加】 様式No : 5";
  QTest::newRow("a quote") << "add" << 0 << "O'Brien" << "It's" << "update" << added << "O'Brien|It's|0"
                           << "【追加】 様式No : 5";
  // An update trims only the right side: "  週報 " is stored as "  週報", and the text likewise.
  QTest::newRow("an update keeps leading blanks")
      << "row" << kFtHokoku << "  週報 " << "  報告：  " << "update" << updated << "  週報|  報告：|0"
      << "【更新】 様式No : 2";
  QTest::newRow("its own unchanged name") << "row" << kFtShodan << QString() << QString() << "update" << updated
                                          << "商談|【商談内容】\r\n【次回予定】|0" << "【更新】 様式No : 1";
  QTest::newRow("another's name on update")
      << "row" << kFtShodan << "報告" << QString() << "update" << QStringList{"同一様式名があるため更新できません。"}
      << "商談|【商談内容】\r\n【次回予定】|0" << none;
  // Saving the deleted template 3 unchanged sets DEL_FLG back to 0.
  QTest::newRow("saving a deleted template revives it")
      << "row" << kFtOld << QString() << QString() << "update" << updated << "旧様式|旧|0" << "【更新】 様式No : 3";
  // A delete sets DEL_FLG to 1 and keeps the name and the text.
  QTest::newRow("delete") << "row" << kFtHokoku << QString() << QString() << "delete"
                          << QStringList{"様式情報を削除しました。"} << "報告|報告：|1" << "【削除】 様式No : 2";
}

void tst_frmFTList::editor() {
  QFETCH(QString, open);
  QFETCH(int, ftno);
  QFETCH(QString, name);
  QFETCH(QString, text);
  QFETCH(QString, button);
  QFETCH(QStringList, messages);
  QFETCH(QString, after);
  QFETCH(QString, logLine);
  Db& db = p->ctx->db();
  frmFTList list(*p->ctx);
  // Deleted templates are listed so that kFtOld has a row; rowOf reads the number in column 1, and
  // for an add ftno 0 finds no row, which is then not used.
  list.chkDel->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  const int row = rowOf(*list.spdList, 1, QString::number(ftno));
  for (const QString& m : messages) p->presenter.expect(m);
  bool shown = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmFTEdit&>(d);
    shown = true;
    QCOMPARE(e.windowTitle(), QString("様式編集"));
    QCOMPARE(e.cmdUpdate->text(), open == "add" ? QString("追加") : QString("更新"));
    QCOMPARE(e.cmdDelete->isEnabled(), open == "row" && ftno != kFtOld);
    if (!name.isNull()) {
      e.txtFTName->selectAll();
      e.txtFTName->insert(name);
    }
    if (!text.isNull()) {
      e.txtNotes->selectAll();
      e.txtNotes->insertPlainText(text);  // what a paste does
    }
    // The button is clicked whatever was typed; a refusal leaves the dialog open and not accepted,
    // so Cancel then closes it.
    QTest::mouseClick(button == "delete" ? e.cmdDelete : e.cmdUpdate, Qt::LeftButton);
    if (e.result() != QDialog::Accepted) QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  if (open == "add")
    QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  else
    emit list.spdList->dblClick(2, row);
  QVERIFY(shown);
  QCOMPARE(p->presenter.shown.size(), messages.size());
  for (int i = 0; i < messages.size(); ++i)
    QCOMPARE(p->presenter.shown.at(i).style, messages.at(i).endsWith("しました。") ? 64 : 48);
  // An add creates FTNO 5, after the fixture's four templates.
  const int key = open == "add" ? 5 : ftno;
  // COALESCE turns a null FORMAT into '', so an empty text compares as an empty field.
  QSqlQuery q = db.exec("SELECT FTNAME, COALESCE(FORMAT, ''), DEL_FLG FROM M_FT WHERE FTNO = ?", {key});
  const QString now =
      q.next() ? (QStringList() << q.value(0).toString() << q.value(1).toString() << q.value(2).toString()).join(u'|')
               : QString();
  QCOMPARE(now, after);
  if (!after.isEmpty()) {
    // The bytes themselves: each line break is CR LF.
    const QByteArray bytes =
        db.scalar("SELECT CAST(COALESCE(FORMAT, '') AS VARCHAR(2000) CHARACTER SET OCTETS) FROM M_FT WHERE FTNO = ?",
                  {key})
            .toByteArray();
    // Cast to the OCTETS character set, the stored bytes come back unconverted; they must equal
    // the expected text's UTF-8 and contain no line feed outside a CR LF.
    QCOMPARE(bytes, after.section(u'|', 1, 1).toUtf8());
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
  }
  const QStringList lines = log();
  QVERIFY(lines.contains("様式編集画面 LOAD"));
  QVERIFY(lines.contains("様式編集画面 UNLOAD"));
  QCOMPARE(lines.filter("【").join(u'/'), logLine);
  // After a save from a row, the list selects that row again.
  if (open == "row" && !logLine.isEmpty()) QCOMPARE(list.selectedRow(), row);
}

void tst_frmFTList::assignmentListsEveryLivePurpose() {
  expectDeletedTemplateNamed();
  runAssignment([&](frmFTDVEdit& e) {
    QCOMPARE(e.windowTitle(), QString("分類様式変更"));
    // Also the purpose of the deleted category; the deleted purpose is not offered; DEMO's
    // template was deleted.
    QCOMPARE(gridRows(*e.spdList), (QStringList{"営業|商談|商談|1|2", "営業|Demo|指定なし|1|5",
                                                "営業|DEMO|指定なし|1|8", "旧区分|点検|指定なし|2|11"}));
    // Rows read category|purpose|template|category number|purpose number; the last two columns are
    // hidden.
    QVERIFY(e.spdList->isColHidden(4));
    QVERIFY(e.spdList->isColHidden(5));
    // Only column 3, the template, can be edited; it is a drop-down with the entries checked next.
    QVERIFY(e.spdList->isLocked(1, 1));
    QVERIFY(!e.spdList->isLocked(3, 1));
    const QStringList entries = e.spdList->cellFormat(3, 1).items;
    // The template named 指定なし (FTNO 4) is listed with its number, which tells it apart from the
    // first entry, no template.
    QCOMPARE(entries, (QStringList{"指定なし", "商談", "報告", "指定なし（様式No.4）"}));
    // Entry 0 maps to 0, no template; entry 3 maps to kFtNone.
    QCOMPARE(e.templateOfEntry(0), 0);
    QCOMPARE(e.templateOfEntry(3), kFtNone);
    QTest::mouseClick(e.cmdClose, Qt::LeftButton);
  });
  // Closing without 更新 leaves the CTNO:DVNO:FTNO rows as stored: DEMO (8) still refers to the
  // deleted template 3, and 1:14:2 belongs to the deleted purpose, which the grid does not list.
  QCOMPARE(assignments(p->ctx->db()), QString("1:2:1/1:8:3/1:14:2"));
  QVERIFY(log().contains("分類様式変更画面 LOAD"));
  QVERIFY(log().contains("分類様式変更画面 UNLOAD"));
}

void tst_frmFTList::assignmentSavesExactlyTheChosenRows() {
  expectDeletedTemplateNamed();
  p->presenter.expect("様式情報を更新しました。");
  runAssignment([&](frmFTDVEdit& e) {
    SpreadGrid& g = *e.spdList;
    // Demo and DEMO differ only by case: each keeps its own choice.
    g.setText(3, rowOf(g, 2, "Demo"), "報告");
    g.setText(3, rowOf(g, 2, "DEMO"), "商談");
    // Choosing the numbered entry stores template 4 for 点検, as 2:11:4.
    g.setText(3, rowOf(g, 2, "点検"), "指定なし（様式No.4）");
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    QCOMPARE(e.result(), int(QDialog::Accepted));
  });
  // The rows changed and only they: the deleted purpose's row stays.
  QCOMPARE(assignments(p->ctx->db()), QString("1:2:1/1:5:2/1:8:1/1:14:2/2:11:4"));
  // The save's message uses style 64.
  QCOMPARE(p->presenter.shown.last().style, 64);
  // The assignment screen writes no 【 save line to the log.
  QVERIFY(log().filter("【").isEmpty());
}

// Every template deleted: each cell shows 指定なし, the templates still assigned are named when
// the screen opens, and 更新 with no cell changed keeps them all.
void tst_frmFTList::assignmentWithoutLiveTemplates() {
  // Every template, 3 included, is deleted before the screen opens.
  p->ctx->db().execute("UPDATE M_FT SET DEL_FLG = 1");
  // Both purposes whose template is now deleted, 商談 and DEMO, are named in the opening warning.
  p->presenter.expect(unshownWarning({{"様式（営業／商談）", "商談（削除）", "指定なし"},
                                      {"様式（営業／DEMO）", "旧様式（削除）", "指定なし"}}));
  p->presenter.expect("様式情報を更新しました。");
  runAssignment([&](frmFTDVEdit& e) {
    // The drop-down then holds only 指定なし.
    QCOMPARE(e.spdList->cellFormat(3, 1).items, QStringList{"指定なし"});
    for (int r = 1; r <= e.spdList->maxRows(); ++r) QCOMPARE(e.spdList->text(3, r), QString("指定なし"));
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  // With no cell changed, 更新 keeps every stored row, those naming deleted templates included.
  QCOMPARE(assignments(p->ctx->db()), QString("1:2:1/1:8:3/1:14:2"));
}

// Another administrator assigns a template while this screen is open: its 更新 would write its
// older table back. Refused, nothing written, the grid shows the table as stored; the next
// 更新 keeps the other's row.
void tst_frmFTList::assignmentChangedElsewhereIsReadAgain() {
  expectDeletedTemplateNamed();
  runAssignment([&](frmFTDVEdit& e) {
    SpreadGrid& g = *e.spdList;
    g.setText(3, rowOf(g, 2, "点検"), "報告");
    // A second connection adds 1:5:2 after the screen has read the table.
    p->otherConnection()->execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (1, 5, 2)");
    // The table as stored now, which the refused 更新 must leave untouched.
    const QString stored = assignments(p->ctx->db());
    p->presenter.expect("この分類様式は、画面を開いた後に他のユーザで更新されました。\r\n"
                        "保存を中止し、分類様式情報を読み込み直します。内容を確認してから、もう一度更新してください。");
    // After the refusal the screen reads the table again, so its opening warning appears once
    // more.
    expectDeletedTemplateNamed();  // read again
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    // The refusal and the warning were both used up inside the click.
    QCOMPARE(p->presenter.pending(), 0);
    QVERIFY(e.isVisible());
    QCOMPARE(assignments(p->ctx->db()), stored);
    // The grid now shows the other connection's choice for Demo and has dropped the unsaved choice
    // for 点検.
    QCOMPARE(g.text(3, rowOf(g, 2, "Demo")), QString("報告"));
    QCOMPARE(g.text(3, rowOf(g, 2, "点検")), QString("指定なし"));
    g.setText(3, rowOf(g, 2, "点検"), "報告");
    p->presenter.expect("様式情報を更新しました。");
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  // The second 更新 keeps 1:5:2 and adds 2:11:2.
  QCOMPARE(assignments(p->ctx->db()), QString("1:2:1/1:5:2/1:8:3/1:14:2/2:11:2"));
}

void tst_frmFTList::templateReachesTheNotesOfAnEntry() {
  // A template typed in the editor and assigned on the screen fills the empty notes of an
  // entry for that purpose, line by line.
  frmFTList list(*p->ctx);
  // Three messages in order: the template's add, the assignment screen's opening warning, and the
  // assignment's save.
  p->presenter.expect("様式情報を追加しました。");
  expectDeletedTemplateNamed();
  p->presenter.expect("様式情報を更新しました。");
  p->dialogs.expectDialog([](QDialog& d) {
    auto& e = dynamic_cast<frmFTEdit&>(d);
    e.txtFTName->setText("デモ報告");
    e.txtNotes->setPlainText("製品：\n反応：\n次回：");
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  // The template is added through the list's add button before the assignment screen opens, so it
  // is among that screen's entries.
  QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmFTDVEdit&>(d);
    // DEMO, not Demo, gets the new template.
    e.spdList->setText(3, rowOf(*e.spdList, 2, "DEMO"), "デモ報告");
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  QTest::mouseClick(list.cmdFTDVEdit, Qt::LeftButton);

  // The entry's department, person, day and sequence are all set before Initialize is called.
  frmSchedule entry(*p->ctx);
  entry.setBumonNo(kEigyo);
  entry.setTantoNo(kAdmin);
  entry.setDRYMD("20261214");
  entry.setSEQNo(1);
  entry.setStartDate(QDate(2026, 12, 14));
  entry.Initialize();
  PNX_ComboBoxSelect(entry.cmbCategory, 1);
  // Demo has no template, so choosing it leaves the notes empty.
  PNX_ComboBoxSelect(entry.cmbBunrui, kDemo);
  QCOMPARE(entry.txtNotes->toPlainText(), QString());
  PNX_ComboBoxSelect(entry.cmbBunrui, kDemoUpper);
  // Choosing DEMO fills the still empty notes with the template's lines, shown with \n breaks.
  QCOMPARE(entry.txtNotes->toPlainText(), QString("製品：\n反応：\n次回："));
  entry.close();
}

void tst_frmFTList::openedFromTheManagementMenu() {
  RunContext& ctx = *p->ctx;
  frmManageMenu* manage = mfix::openManageMenu(ctx, {"frmFTList"});
  QVERIFY(manage);
  // The menu entry is an action found by object name; its parent is the popup menu that holds it.
  auto* entry = manage->findChild<QAction*>("mnuPUOptionSetting_Format");
  QVERIFY(entry);
  auto* popup = qobject_cast<QMenu*>(entry->parent());
  QVERIFY(popup);
  // Emitting aboutToShow makes the menu work out the entry's state, as opening the menu would;
  // before registerMasterScreens the entry stays disabled.
  emit popup->aboutToShow();
  QVERIFY(!entry->isEnabled());
  registerMasterScreens();
  emit popup->aboutToShow();
  QVERIFY(entry->isEnabled());
  entry->trigger();
  auto* list = qobject_cast<frmFTList*>(PNX_FindForm(ctx, "frmFTList"));
  QVERIFY(list);
  // The list opens with the three live templates.
  QCOMPARE(list->spdList->maxRows(), 3);
  QVERIFY(log().contains("様式一覧画面表示"));
  QVERIFY(log().contains("様式一覧画面 LOAD"));
  // Closing the visible main window, deleting the login windows and delivering deferred deletions
  // tears the screens down, so the list logs its UNLOAD.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) w->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(log().contains("様式一覧画面 UNLOAD"));
}

void tst_frmFTList::screenshots() {
  // Template 2 gets four lines, so the list image shows a tall row.
  p->ctx->db().execute("UPDATE M_FT SET FORMAT = ? WHERE FTNO = 2",
                       {QString("訪問先：\r\n面談者：\r\n商談内容：\r\n次回予定：")});
  frmFTList list(*p->ctx);
  list.resize(820, 400);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QVERIFY(list.grab().save(testOutputPath("frmFTList.png")));
  p->dialogs.expectDialog([&](QDialog& d) {
    QVERIFY(d.grab().save(testOutputPath("frmFTEdit_update.png")));
    QTest::mouseClick(dynamic_cast<frmFTEdit&>(d).cmdCancel, Qt::LeftButton);
  });
  // Row 2 is 報告, opened for the update image and cancelled.
  emit list.spdList->dblClick(2, 2);
  // The assignment screen warns as it opens, so that message is queued first.
  expectDeletedTemplateNamed();
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmFTDVEdit&>(d);
    // Shown and exposed, so that grab captures the screen as it is laid out.
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QVERIFY(e.grab().save(testOutputPath("frmFTDVEdit.png")));
    QTest::mouseClick(e.cmdClose, Qt::LeftButton);
  });
  QTest::mouseClick(list.cmdFTDVEdit, Qt::LeftButton);
}

QTEST_MAIN(tst_frmFTList)
#include "tst_frmFTList.moc"
