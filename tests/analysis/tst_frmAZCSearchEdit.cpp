/*
 * Tests the dialog for saved search conditions (table T_AZC_SC). The dialog is created by name
 * through the form registry and driven only through its widgets and properties. Before opening,
 * the Dialog helper seeds a database and sets the caller's department, staff, dates and pattern as
 * properties. Each click that shows a message is preceded by presenter.expect calls that queue the
 * expected texts and answers, and pending() at 0 proves each was shown. The tests read back the
 * button states, shown field texts, stored rows, log lines and the properties the dialog hands
 * back.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "PatternFixture.h"
#include "analysis/AnalysisScreens.h"
#include "analysis/PatternStore.h"
#include "analysis/frmAZCSearchEdit.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/FormRegistry.h"
#include "platform/run/MessagePresenter.h"

using namespace analysis_fixture;

// The saved search conditions on a real database, opened by name as the statistics screen
// opens them.
class tst_frmAZCSearchEdit : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { registerAnalysisScreens(); }
  void states_data();
  void states();
  void addUpdateDeleteKeepTheOrder();
  void applyHandsBackWhatTheFieldsShow();
  void savedValuesThatNoLongerExist_data();
  void savedValuesThatNoLongerExist();
  void referenceModeZeroKeepsTheOwnDepartment();
};

namespace {

const QDate kFrom(2026, 11, 14), kTo(2026, 12, 14);

// The owner's patterns 0 (個人初期設定) and 1 (営業); saved conditions 1 既存 (department 1,
// the colleague, December, pattern 1) and 2 別名.
struct Dialog {
  // p is declared before db and w, so p exists when db binds to its connection. w is destroyed
  // first, before the program it belongs to.
  TestProgram p;
  Db& db;
  std::unique_ptr<frmAZCSearchEdit> w;
  // The owner's condition 1 is pointed at department 1, staff 3 and pattern 1, the values the
  // "loaded" rows show. The colleague's single condition is there to prove it is never touched.
  explicit Dialog(int referMode = 1) : db(p.connect()) {
    addStaff(db);
    p.loginAs(kOwner);
    p.ctx->referMode = referMode;
    PatternStore(*p.ctx).copyCommonDefault(kOwner);
    db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (?, 1, '営業', 1)", {kOwner});
    seedList(db, kConditionList, kOwner, 2);
    db.execute("UPDATE T_AZC_SC SET VALUE1 = '1', VALUE2 = '3', VALUE5 = '1' WHERE TNNO = ? AND SCID = 1", {kOwner});
    seedList(db, kConditionList, kColleague, 1);
  }
  // Opens the dialog by name with the caller's conditions, as the statistics screen does.
  frmAZCSearchEdit& open(int bmno = 2, int tnno = 4, int pseq = 0) {
    // qobject_cast returns null if the registered name makes another class or nothing, and qFatal
    // ends the run then. Resetting w also destroys any dialog opened before.
    w.reset(qobject_cast<frmAZCSearchEdit*>(PNX_CreateForm(*p.ctx, QStringLiteral("frmAZCSearchEdit"))));
    if (!w) qFatal("frmAZCSearchEdit is not registered");
    // The properties are set before show(), and the "opened" row shows the fields filled from
    // them.
    w->setProperty("plngBumon", bmno);
    w->setProperty("plngTanto", tnno);
    w->setProperty("pdatYMDFrom", kFrom);
    w->setProperty("pdatYMDTo", kTo);
    w->setProperty("plngselectDVPseq", pseq);
    w->show();
    return *w;
  }
  // What the fields show: department, staff member, dates and pattern.
  QString fields() const {
    return QStringList({w->cmbBumon->currentText(), w->cmbTanto->currentText(),
                        w->dtpFrom->date().toString("yyyy/MM/dd"), w->dtpTo->date().toString("yyyy/MM/dd"),
                        w->cmbDVPT->currentText()})
        .join(u'|');
  }
  // The state: fields shown, then 追加 更新 削除 反映.
  QString state() const {
    // The state starts with shown or hidden, taken from the department combo's visibility,
    // followed by a 1 or 0 per button.
    QString s = w->cmbBumon->isVisible() ? QStringLiteral("shown ") : QStringLiteral("hidden ");
    for (QPushButton* b : {w->cmdAdd, w->cmdUpdate, w->cmdDel, w->cmdLoad}) s += b->isEnabled() ? u'1' : u'0';
    return s;
  }
  // The properties the caller reads back.
  QString handedBack() const {
    // pblnRet comes first, then the department, staff, two dates and pattern; the two-string arg
    // fills %4 and %5 in one call.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(w->property("pblnRet").toBool())
        .arg(w->property("plngBumon").toInt())
        .arg(w->property("plngTanto").toInt())
        .arg(w->property("pdatYMDFrom").toDate().toString("yyyy/MM/dd"),
             w->property("pdatYMDTo").toDate().toString("yyyy/MM/dd"))
        .arg(w->property("plngselectDVPseq").toInt());
  }
  // SCID|SCNAME|DSPSEQ|VALUE1..5 of the owner's conditions, in display order.
  QStringList saved() {
    return rows(db, "SELECT SCID, SCNAME, DSPSEQ, VALUE1, VALUE2, VALUE3, VALUE4, VALUE5 FROM T_AZC_SC "
                    "WHERE TNNO = ? ORDER BY DSPSEQ", {kOwner});
  }
  // Typing a name and pressing search loads it the same way as picking it from the list, as the
  // "typed name loaded" row shows.
  void search(const QString& name) {
    w->cmbAZCSearchC->setEditText(name);
    w->cmdSearch->click();
  }
};

}  // namespace

void tst_frmAZCSearchEdit::states_data() {
  QTest::addColumn<QString>("step");
  QTest::addColumn<QString>("state");
  QTest::addColumn<QString>("fields");
  const QString caller = "開発部|開発 次郎|2026/11/14|2026/12/14|個人初期設定";
  // On opening, only 追加 and 反映 work. Picking a condition without loading it hides the fields and
  // disables all four until search is pressed.
  QTest::newRow("opened") << "" << "shown 1001" << caller;
  QTest::newRow("picked") << "pick" << "hidden 0000" << caller;
  QTest::newRow("loaded") << "search" << "shown 1111" << "営業部|営業 花子|2026/12/01|2026/12/14|営業";
  QTest::newRow("typed name loaded") << "typed" << "shown 1111" << "営業部|営業 花子|2026/12/01|2026/12/14|営業";
  QTest::newRow("saved") << "add" << "shown 1111" << caller;
  // After a delete the fields are hidden and locked, but they keep the last loaded condition's
  // values.
  QTest::newRow("deleted") << "delete" << "hidden 0000" << "営業部|営業 花子|2026/12/01|2026/12/14|営業";
}

void tst_frmAZCSearchEdit::states() {
  QFETCH(QString, step);
  QFETCH(QString, state);
  QFETCH(QString, fields);
  Dialog d;
  frmAZCSearchEdit& w = d.open();
  // Pick happens before search, and search before delete, because delete works on the condition
  // just loaded.
  if (step == "pick" || step == "search" || step == "delete") PNX_ComboSelect(w.cmbAZCSearchC, 1);
  if (step == "search" || step == "delete") w.cmdSearch->click();
  if (step == "typed") d.search("既存");
  if (step == "add") {
    w.cmbAZCSearchC->setEditText("新しい条件");
    d.p.presenter.expect("検索条件パターンを追加しました。");
    w.cmdAdd->click();
  }
  if (step == "delete") {
    // The confirmation is answered Yes, then the completion message is expected.
    d.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("検索条件パターンを削除しました。");
    w.cmdDel->click();
  }
  QCOMPARE(d.p.presenter.pending(), 0);
  QCOMPARE(d.state(), state);
  QCOMPARE(d.fields(), fields);
  QVERIFY(w.cmdSearch->isEnabled() && w.cmdClose->isEnabled());
  // The search step saves a screenshot of the loaded dialog to the test output.
  if (step == "search") w.grab().save(testOutputPath("frmAZCSearchEdit.png"));
}

void tst_frmAZCSearchEdit::addUpdateDeleteKeepTheOrder() {
  Dialog d;
  frmAZCSearchEdit& w = d.open();
  // Adds of A and B go last; 別名 is deleted and its number taken again.
  for (const char* name : {"A", "O'Neil 条件"}) {
    w.cmbAZCSearchC->setEditText(QString::fromUtf8(name));
    d.p.presenter.expect("検索条件パターンを追加しました。");
    w.cmdAdd->click();
  }
  // New conditions take the next SCID and the next DSPSEQ after the last one, and store the
  // caller's department 2, staff 4, dates and pattern 0.
  QCOMPARE(d.saved(), QStringList({"1|既存|0|1|3|2026/12/01|2026/12/14|1", "2|別名|1|0|0|2026/12/01|2026/12/14|0",
                                   "3|A|2|2|4|2026/11/14|2026/12/14|0",
                                   "4|O'Neil 条件|3|2|4|2026/11/14|2026/12/14|0"}));
  // The first nine characters of the log line are skipped before comparing the text.
  QCOMPARE(d.p.logLines().last().mid(9), QString("【追加】検索条件パターン名 : O'Neil 条件"));
  d.search("別名");
  d.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("検索条件パターンを削除しました。");
  w.cmdDel->click();
  QCOMPARE(d.p.logLines().last().mid(9), QString("【削除】検索条件パターン名 : 別名"));
  // Until a condition is called up again nothing can be added.
  QVERIFY(!w.cmdAdd->isEnabled());
  d.search("既存");
  w.cmbAZCSearchC->setEditText("B");
  d.p.presenter.expect("検索条件パターンを追加しました。");
  w.cmdAdd->click();
  QCOMPARE(d.state(), QString("shown 1111"));
  QCOMPARE(w.cmbAZCSearchC->currentText(), QString("B"));
  // Deleting 別名 closes the DSPSEQ gap (A becomes 1, O'Neil 2), and B reuses the freed SCID 2 at
  // DSPSEQ 3. B stores the values of the loaded 既存, not the caller's.
  QCOMPARE(d.saved(), QStringList({"1|既存|0|1|3|2026/12/01|2026/12/14|1", "3|A|1|2|4|2026/11/14|2026/12/14|0",
                                   "4|O'Neil 条件|2|2|4|2026/11/14|2026/12/14|0",
                                   "2|B|3|1|3|2026/12/01|2026/12/14|1"}));
  // The name with a quote is found again as typed.
  d.search("O'Neil 条件");
  QCOMPARE(w.selectedScid(), 4);
  // Renaming onto another condition's name is refused; its own name passes. No staff member
  // chosen is stored as none.
  w.cmbAZCSearchC->setEditText("A");
  d.p.presenter.expect("同一検索条件パターン名があるため更新できません。");
  w.cmdUpdate->click();
  w.cmbAZCSearchC->setEditText("O'Neil 条件");
  PNX_ComboSelect(w.cmbTanto, 0);
  d.p.presenter.expect("検索条件パターンを更新しました。");
  w.cmdUpdate->click();
  QCOMPARE(d.p.presenter.pending(), 0);
  // Combo index 0 of the staff list is stored as staff 0.
  QCOMPARE(d.saved().at(2), QString("4|O'Neil 条件|2|2|0|2026/11/14|2026/12/14|0"));
  QCOMPARE(d.p.logLines().last().mid(9), QString("【更新】検索条件パターン名 : O'Neil 条件"));
  // Another user's conditions are never touched.
  QCOMPARE(rows(d.db, "SELECT SCID, DSPSEQ FROM T_AZC_SC WHERE TNNO = ?", {kColleague}), QStringList{"1|0"});
}

void tst_frmAZCSearchEdit::applyHandsBackWhatTheFieldsShow() {
  Dialog d;
  frmAZCSearchEdit& w = d.open(2, 4, 1);
  const QStringList saved = d.saved();
  // Straight after opening: the caller's conditions, nothing saved.
  w.cmdLoad->click();
  // Applying straight away hands back the caller's values with pblnRet 1, leaves T_AZC_SC
  // unchanged and hides the dialog.
  QCOMPARE(d.handedBack(), QString("1|2|4|2026/11/14|2026/12/14|1"));
  QCOMPARE(d.saved(), saved);
  QVERIFY(!w.isVisible());
  // Fields as edited; a reversed period and a picked but unloaded condition are refused.
  frmAZCSearchEdit& again = d.open(2, 4, 1);
  again.dtpFrom->setDate(QDate(2026, 12, 15));
  d.p.presenter.expect("開始日が終了日より前の日付です。");
  again.cmdLoad->click();
  // A start date after the end date keeps the dialog open; a start equal to the end is accepted
  // next.
  QVERIFY(again.isVisible());
  again.dtpFrom->setDate(QDate(2026, 12, 14));
  PNX_ComboSelect(again.cmbBumon, 0);
  PNX_ComboSelect(again.cmbDVPT, 0);
  again.cmdLoad->click();
  // Only the department and pattern combos were set to index 0, yet the staff also comes back 0.
  QCOMPARE(d.handedBack(), QString("1|0|0|2026/12/14|2026/12/14|0"));
  QCOMPARE(d.p.presenter.pending(), 0);
  // ｷｬﾝｾﾙ hands back nothing.
  frmAZCSearchEdit& cancelled = d.open();
  cancelled.cmdClose->click();
  QCOMPARE(d.handedBack().left(1), QString("0"));
}

void tst_frmAZCSearchEdit::savedValuesThatNoLongerExist_data() {
  // The warning lists each value not found as label[value] joined by CRLF. The matching field
  // falls back to blank, or to pattern 個人初期設定.
  QTest::addColumn<QStringList>("values");  // VALUE1..5; "null" for a Null
  QTest::addColumn<QString>("lines");       // empty: no warning
  QTest::addColumn<QString>("fields");
  QTest::newRow("all there") << QStringList{"2", "4", "2026/10/01", "2026/10/31", "1"} << ""
                             << "開発部|開発 次郎|2026/10/01|2026/10/31|営業";
  QTest::newRow("deleted department") << QStringList{"3", "0", "2026/10/01", "2026/10/31", "0"} << "部門ID[3]"
                                      << "||2026/10/01|2026/10/31|個人初期設定";
  QTest::newRow("deleted staff member") << QStringList{"1", "5", "2026/10/01", "2026/10/31", "0"} << "担当者ID[5]"
                                        << "営業部||2026/10/01|2026/10/31|個人初期設定";
  // A staff member who exists but belongs to another department than the saved one is treated as
  // missing.
  QTest::newRow("staff of another department") << QStringList{"1", "4", "2026/10/01", "2026/10/31", "0"}
                                               << "担当者ID[4]" << "営業部||2026/10/01|2026/10/31|個人初期設定";
  QTest::newRow("pattern gone") << QStringList{"0", "0", "2026/10/01", "2026/10/31", "9"} << "集計パターンID[9]"
                                << "||2026/10/01|2026/10/31|個人初期設定";
  // Unreadable dates fall back to 12/14 on both ends, and a Null end date is listed as an empty
  // 終了日[].
  QTest::newRow("unreadable values") << QStringList{"abc", "1.5", "2026/13/01", "null", "x"}
                                     << "部門ID[abc]\r\n担当者ID[1.5]\r\n開始日[2026/13/01]\r\n終了日[]\r\n集計パターンID[x]"
                                     << "||2026/12/14|2026/12/14|個人初期設定";
}

void tst_frmAZCSearchEdit::savedValuesThatNoLongerExist() {
  QFETCH(QStringList, values);
  QFETCH(QString, lines);
  QFETCH(QString, fields);
  Dialog d;
  QVariantList params;
  // A null QVariant of string type binds a database Null. The five values are followed by TNNO, in
  // placeholder order.
  for (const QString& v : values) params << (v == "null" ? QVariant(QMetaType::fromType<QString>()) : QVariant(v));
  params << kOwner;
  d.db.execute("UPDATE T_AZC_SC SET VALUE1 = ?, VALUE2 = ?, VALUE3 = ?, VALUE4 = ?, VALUE5 = ? "
               "WHERE TNNO = ? AND SCID = 2", params);
  const QStringList saved = d.saved();
  d.open();
  if (!lines.isEmpty())
    d.p.presenter.expect("現在保存されている検索条件項目\r\n" + lines + "\r\nは存在しない為、デフォルトが表示されます。");
  d.search("別名");
  QCOMPARE(d.p.presenter.pending(), 0);
  if (!lines.isEmpty()) QCOMPARE(d.p.presenter.shown.last().style, 48);
  QCOMPARE(d.fields(), fields);
  QCOMPARE(d.state(), QString("shown 1111"));
  // Loading with fallbacks leaves the stored row as it was.
  QCOMPARE(d.saved(), saved);
}

void tst_frmAZCSearchEdit::referenceModeZeroKeepsTheOwnDepartment() {
  // Under reference mode 0 the caller's department 2 and staff 4 are ignored in favour of the
  // login user's.
  Dialog d(0);
  frmAZCSearchEdit& w = d.open(2, 4, 0);
  // The login user's own department and staff member, whatever the caller or a saved
  // condition of another department holds.
  QCOMPARE(d.fields(), QString("営業部|営業 太郎|2026/11/14|2026/12/14|個人初期設定"));
  // The department is shown in a text box while its combo stays disabled.
  QVERIFY(w.txtBumon->isVisible() && !w.cmbBumon->isEnabled());
  d.db.execute("UPDATE T_AZC_SC SET VALUE1 = '2', VALUE2 = '4' WHERE TNNO = ? AND SCID = 2", {kOwner});
  d.search("別名");
  // A saved condition of another department still supplies its dates, but the department and staff
  // stay the owner's.
  QCOMPARE(d.fields(), QString("営業部|営業 太郎|2026/12/01|2026/12/14|個人初期設定"));
  QCOMPARE(w.txtBumon->text(), QString("営業部"));
  w.cmdLoad->click();
  // The owner's own department 1 and staff number 2 are handed back, not the saved or caller
  // values.
  QCOMPARE(d.handedBack(), QString("1|1|2|2026/12/01|2026/12/14|0"));
}

QTEST_MAIN(tst_frmAZCSearchEdit)
#include "tst_frmAZCSearchEdit.moc"
