/*
 * Tests the combo-box fill and select helpers against a database seeded by each test. A test
 * builds a TestProgram, adds rows with seedOrganisation, logs in, calls a PNX_ComboSet_* fill, and
 * compares the items read back by texts() and keys(). Screen connects the department list's
 * activated signal to a staff refill, so a PNX_ComboBoxSelect on the departments drives that
 * refill. Other tests count the signals raised by PNX_ComboBoxSelect and PNX_ComboBoxSelectText,
 * check how referMode locks or frees the lists through PNX_UserLblVisibleSet, and check the
 * drop-down depth set by PNX_Combo_ChangeHeight.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>

#include "TestProgram.h"
#include "shell/ComboFill.h"

class tst_ComboFill : public QObject {
  Q_OBJECT
 private slots:
  // Every test runs under Fusion, set once before the first test, so popup sizes and saved
  // pictures come from one style.
  void initTestCase() { QApplication::setStyle(QStyleFactory::create("Fusion")); }
  void departmentsOfAnOffice();
  void staffOfTheSelectedDepartment();
  void refillKeepsTheChosenStaff_data();
  void refillKeepsTheChosenStaff();
  void officesCategoriesPatternsAndSearches();
  void selectByKeyRaisesTheEventOnce_data();
  void selectByKeyRaisesTheEventOnce();
  void selectByText();
  void selectingTheDepartmentFillsTheStaffThroughItsHandler();
  void referenceModeZeroHoldsTheUser();
  void otherReferenceModesLeaveTheListsFree();
  void dropDownsOpenFifteenDeep();
};

namespace {

// Each table gets rows with DEL_FLG 1 (office 3, department 2, staff 13), so the tests can show
// that the fills' bool argument adds or drops them.
void seedOrganisation(Db& db) {
  db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (2, '大阪支店', 4, 0)");
  db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (3, '旧支店', 4, 1)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (3, 1, '営業二部', 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 1, '廃止部門', 1)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (4, 2, '大阪営業部', 0)");
  // Staff 12 is inserted before 11, so a list read back as 11, 12 shows the fill orders by key and
  // not by insertion. The fourth field of each row is its DEL_FLG.
  const char* staff[][4] = {{"12", "3", "佐藤 花子", "0"}, {"11", "3", "鈴木 一郎", "0"}, {"13", "3", "退職 次郎", "1"},
                            {"14", "4", "大阪 三郎", "0"}};
  for (auto& s : staff)
    db.execute("INSERT INTO M_TN (TNNO, BMNO, TNNAME, USERID, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, 0, ?)",
               {QString(s[0]).toInt(), QString(s[1]).toInt(), QString::fromUtf8(s[2]), QString("U") + s[0],
                QString(s[3]).toInt()});
}

QStringList texts(const QComboBox& cmb) {
  QStringList out;
  for (int i = 0; i < cmb.count(); ++i) out << cmb.itemText(i);
  return out;
}

QList<int> keys(const QComboBox& cmb) {
  QList<int> out;
  // An item whose data is not a number reads as 0 here, the same as the blank entry's key.
  for (int i = 0; i < cmb.count(); ++i) out << cmb.itemData(i).toInt();
  return out;
}

// A screen with the department and staff pair and the text boxes that cover them.
struct Screen : QWidget {
  // The object names let helpers that take the whole screen find these widgets. The referMode 0
  // test expects each txt box to lie over the list with the same suffix.
  explicit Screen(RunContext& ctx) : ctx(ctx) {
    setObjectName("frmReport_M");
    resize(420, 120);
    cmbBumon = new QComboBox(this);
    cmbBumon->setObjectName("cmbBumon");
    cmbBumon->setGeometry(10, 10, 180, 24);
    cmbTanto = new QComboBox(this);
    cmbTanto->setObjectName("cmbTanto");
    cmbTanto->setGeometry(210, 10, 180, 24);
    txtBumon = new QLineEdit(this);
    txtBumon->setObjectName("txtBumon");
    txtTanto = new QLineEdit(this);
    txtTanto->setObjectName("txtTanto");
    // The handler hangs on activated rather than currentIndexChanged, so selecting the department
    // already current from code still refills the staff list (second half of the handler test).
    connect(cmbBumon, &QComboBox::activated, this, [this] {
      ++bumonHandled;
      PNX_ComboSet_Tanto(this->ctx, cmbTanto, cmbBumon, false);
      PNX_ComboListPlus(this, cmbTanto);
    });
  }
  // The order matters: selecting the department raises activated, which fills the staff list. Only
  // then can the staff key be found. Swapping the two selects would search an empty staff list.
  void load() {
    PNX_ComboSet_Bumon(ctx, cmbBumon, false);
    PNX_Combo_ChangeHeight(this);
    PNX_ComboBoxSelect(cmbBumon, ctx.login.searchBmno);
    PNX_ComboBoxSelect(cmbTanto, ctx.login.searchTnno);
    PNX_UserLblVisibleSet(ctx, this);
  }
  RunContext& ctx;
  QComboBox* cmbBumon;
  QComboBox* cmbTanto;
  QLineEdit* txtBumon;
  QLineEdit* txtTanto;
  int bumonHandled = 0;
};

}  // namespace

void tst_ComboFill::departmentsOfAnOffice() {
  TestProgram p;
  seedOrganisation(p.connect());
  p.loginAs(1);
  QComboBox cmb;
  cmb.addItem("古い項目", 99);
  // The old item (key 99) must vanish. Office 1 gives the blank key 0 first, then its live
  // departments, and no item is left current.
  PNX_ComboSet_Bumon(*p.ctx, &cmb, false);
  QCOMPARE(texts(cmb), (QStringList{"", "営業部", "営業二部"}));
  QCOMPARE(keys(cmb), (QList<int>{0, 1, 3}));
  QCOMPARE(cmb.currentIndex(), -1);
  PNX_ComboSet_Bumon(*p.ctx, &cmb, true);
  QCOMPARE(keys(cmb), (QList<int>{0, 1, 2, 3}));
  // The fourth argument picks the office. Office 2 holds only department 4, and office 9 yields
  // just the blank entry.
  PNX_ComboSet_Bumon(*p.ctx, &cmb, false, 2);
  QCOMPARE(texts(cmb), (QStringList{"", "大阪営業部"}));
  PNX_ComboSet_Bumon(*p.ctx, &cmb, false, 9);  // an office without departments
  QCOMPARE(texts(cmb), QStringList{""});
}

void tst_ComboFill::staffOfTheSelectedDepartment() {
  TestProgram p;
  seedOrganisation(p.connect());
  p.loginAs(1);
  QComboBox bumon, tanto;
  PNX_ComboSet_Bumon(*p.ctx, &bumon, false);
  // With no department current (index -1), only the blank entry is added.
  PNX_ComboSet_Tanto(*p.ctx, &tanto, &bumon, false);  // no department selected: no query
  QCOMPARE(texts(tanto), QStringList{""});
  PNX_ComboBoxSelect(&bumon, 3);
  PNX_ComboSet_Tanto(*p.ctx, &tanto, &bumon, false);
  QCOMPARE(texts(tanto), (QStringList{"", "鈴木 一郎", "佐藤 花子"}));
  QCOMPARE(keys(tanto), (QList<int>{0, 11, 12}));
  PNX_ComboSet_Tanto(*p.ctx, &tanto, &bumon, true);
  QCOMPARE(keys(tanto), (QList<int>{0, 11, 12, 13}));
  // Key 0 is the blank department, so the staff list holds only the blank entry even with deleted
  // staff shown.
  PNX_ComboBoxSelect(&bumon, 0);
  PNX_ComboSet_Tanto(*p.ctx, &tanto, &bumon, true);
  QCOMPARE(texts(tanto), QStringList{""});
}

void tst_ComboFill::refillKeepsTheChosenStaff_data() {
  QTest::addColumn<bool>("deletedBefore");
  QTest::addColumn<int>("chosen");  // 0: the blank entry, -1: none
  QTest::addColumn<bool>("deletedAfter");
  QTest::addColumn<QString>("kept");
  // Row names describe the refill. With deleted staff shown, the list counts blank + 11 + 12 + 13
  // = 4 items, otherwise 3. Staff 13 is present only with deleted shown, so hiding them drops the
  // choice.
  QTest::newRow("deleted shown: a live member stays") << false << 11 << true << "鈴木 一郎";
  QTest::newRow("deleted hidden: a live member stays") << true << 12 << false << "佐藤 花子";
  QTest::newRow("deleted hidden: a deleted member goes") << true << 13 << false << "";
  QTest::newRow("the blank entry") << false << 0 << true << "";
  QTest::newRow("nothing chosen") << false << -1 << true << "";
}

// The staff list refilled for the same department (削除担当者表示 ticked or cleared) keeps
// the chosen member while it holds him; it raises no selection event.
void tst_ComboFill::refillKeepsTheChosenStaff() {
  QFETCH(bool, deletedBefore);
  QFETCH(int, chosen);
  QFETCH(bool, deletedAfter);
  QFETCH(QString, kept);
  TestProgram p;
  seedOrganisation(p.connect());
  p.loginAs(1);
  QComboBox bumon, tanto;
  PNX_ComboSet_Bumon(*p.ctx, &bumon, false);
  PNX_ComboBoxSelect(&bumon, 3);
  PNX_ComboSet_Tanto(*p.ctx, &tanto, &bumon, deletedBefore);
  // -1 leaves nothing selected, while 0 selects the blank entry.
  if (chosen >= 0) PNX_ComboBoxSelect(&tanto, chosen);
  // The spies start after the first fill and selection, so they count only what the refill raises.
  QSignalSpy activated(&tanto, &QComboBox::activated);
  QSignalSpy changed(&tanto, &QComboBox::currentIndexChanged);
  PNX_ComboSet_Tanto(*p.ctx, &tanto, &bumon, deletedAfter);
  QCOMPARE(tanto.count(), deletedAfter ? 4 : 3);
  QCOMPARE(tanto.currentText(), kept);
  // Both the blank entry and no selection show empty text. Only a kept member leaves an index
  // above 0.
  QCOMPARE(tanto.currentIndex() > 0, !kept.isEmpty());
  if (!kept.isEmpty()) QCOMPARE(tanto.currentData().toInt(), chosen);
  QCOMPARE(activated.size(), 0);
  QCOMPARE(changed.size(), 0);
}

void tst_ComboFill::officesCategoriesPatternsAndSearches() {
  TestProgram p;
  Db& db = p.connect();
  seedOrganisation(db);
  // Marking category 3 deleted lets the false/true pair show it dropped, then back.
  db.execute("UPDATE M_CT SET DEL_FLG = 1 WHERE CTNO = 3");
  db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (1, 5, '後', 2)");
  db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (1, 7, '先', 1)");
  db.execute("INSERT INTO T_AZC_SC (TNNO, SCID, SCNAME, DSPSEQ) VALUES (1, 4, '条件B', 2)");
  db.execute("INSERT INTO T_AZC_SC (TNNO, SCID, SCNAME, DSPSEQ) VALUES (1, 9, '条件A', 1)");
  QComboBox cmb;
  PNX_ComboSet_BSName(*p.ctx, &cmb, false);
  QCOMPARE(texts(cmb), (QStringList{"", "本社", "大阪支店"}));
  QCOMPARE(keys(cmb), (QList<int>{0, 1, 2}));
  PNX_ComboSet_BSName(*p.ctx, &cmb, true);
  QCOMPARE(keys(cmb), (QList<int>{0, 1, 2, 3}));
  PNX_ComboSet_CTName(*p.ctx, &cmb, false);
  QCOMPARE(keys(cmb), (QList<int>{0, 1, 2, 4}));
  QCOMPARE(cmb.itemText(1), QString("訪問"));
  PNX_ComboSet_CTName(*p.ctx, &cmb, true);
  QCOMPARE(keys(cmb), (QList<int>{0, 1, 2, 3, 4}));
  // Patterns come in DSPSEQ order without a blank, so key 7 (DSPSEQ 1) comes before key 5 (DSPSEQ
  // 2). For staff 0, a single fixed entry is expected.
  PNX_ComboSet_DVPT(*p.ctx, &cmb, 1);  // no blank entry
  QCOMPARE(texts(cmb), (QStringList{"先", "後"}));
  QCOMPARE(keys(cmb), (QList<int>{7, 5}));
  PNX_ComboSet_DVPT(*p.ctx, &cmb, 0);
  QCOMPARE(texts(cmb), QStringList{"共通集計初期設定"});
  // Search conditions are ordered by DSPSEQ like patterns, but with a leading blank key 0.
  PNX_ComboSet_cmbAZCSearchC(*p.ctx, &cmb, 1);
  QCOMPARE(texts(cmb), (QStringList{"", "条件A", "条件B"}));
  QCOMPARE(keys(cmb), (QList<int>{0, 9, 4}));
}

void tst_ComboFill::selectByKeyRaisesTheEventOnce_data() {
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<int>("index");
  QTest::newRow("key") << QVariant(12) << 2;
  QTest::newRow("digits as text") << QVariant("12") << 2;
  // Selecting the item that is already current still raises activated exactly once.
  QTest::newRow("already current") << QVariant(11) << 1;
  // A key not in the list, or text that is not a number, selects the blank entry at index 0 and
  // still raises activated once.
  QTest::newRow("missing key: blank") << QVariant(99) << 0;
  QTest::newRow("not a number: blank") << QVariant("abc") << 0;
}

void tst_ComboFill::selectByKeyRaisesTheEventOnce() {
  QFETCH(QVariant, value);
  QFETCH(int, index);
  QComboBox cmb;
  cmb.addItem("", 0);
  cmb.addItem("鈴木", 11);
  cmb.addItem("佐藤", 12);
  cmb.setCurrentIndex(1);
  QSignalSpy activated(&cmb, &QComboBox::activated);
  QSignalSpy textActivated(&cmb, &QComboBox::textActivated);
  PNX_ComboBoxSelect(&cmb, value);
  QCOMPARE(cmb.currentIndex(), index);
  QCOMPARE(activated.size(), 1);
  QCOMPARE(activated.first().first().toInt(), index);
  QCOMPARE(textActivated.size(), 1);

  // On an empty list nothing can be selected: the index stays -1 and no signal is raised.
  QComboBox empty;
  QSignalSpy none(&empty, &QComboBox::activated);
  PNX_ComboBoxSelect(&empty, value);
  QCOMPARE(empty.currentIndex(), -1);
  QCOMPARE(none.size(), 0);
}

void tst_ComboFill::selectByText() {
  QComboBox cmb;
  cmb.addItem("", 0);
  cmb.addItem("Sales", 1);
  cmb.addItem("営業部", 2);
  cmb.setCurrentIndex(1);
  QSignalSpy activated(&cmb, &QComboBox::activated);
  // Text matching is case-sensitive. A miss returns -1, keeps the current item and raises nothing.
  QCOMPARE(PNX_ComboBoxSelectText(&cmb, "sales"), -1);  // other letter case
  QCOMPARE(cmb.currentIndex(), 1);
  QCOMPARE(activated.size(), 0);
  QCOMPARE(PNX_ComboBoxSelectText(&cmb, "営業部"), 2);
  QCOMPARE(cmb.currentIndex(), 2);
  QCOMPARE(PNX_ComboBoxSelectText(&cmb, "営業部"), 2);
  QCOMPARE(activated.size(), 2);  // once per selection, also when already current
}

void tst_ComboFill::selectingTheDepartmentFillsTheStaffThroughItsHandler() {
  TestProgram p;
  seedOrganisation(p.connect());
  p.loginAs(1);
  // referMode 1 leaves the lists free, so load() selects the stored searchBmno and searchTnno.
  p.ctx->referMode = 1;
  p.ctx->login.searchBmno = 3;
  p.ctx->login.searchTnno = 12;
  Screen s(*p.ctx);
  QSignalSpy staffActivated(s.cmbTanto, &QComboBox::activated);
  s.load();
  // One department activation from load(). The single staff activation comes from
  // PNX_ComboBoxSelect in load(), not from the handler's refill.
  QCOMPARE(s.bumonHandled, 1);
  QCOMPARE(s.cmbBumon->currentText(), QString("営業二部"));
  QCOMPARE(keys(*s.cmbTanto), (QList<int>{0, 11, 12}));
  QCOMPARE(s.cmbTanto->currentText(), QString("佐藤 花子"));
  QCOMPARE(staffActivated.size(), 1);
  // Selecting the same department again from code runs the handler again, exactly once.
  PNX_ComboBoxSelect(s.cmbBumon, 3);
  QCOMPARE(s.bumonHandled, 2);
  QCOMPARE(keys(*s.cmbTanto), (QList<int>{0, 11, 12}));  // refilled
  QCOMPARE(s.cmbTanto->currentText(), QString("佐藤 花子"));  // the choice kept
  // The handler's refill raises no staff activation, so the count stays at 1.
  QCOMPARE(staffActivated.size(), 1);
}

void tst_ComboFill::referenceModeZeroHoldsTheUser() {
  TestProgram p;
  seedOrganisation(p.connect());
  // Staff 11 belongs to department 3, so referMode 0 is expected to fix both lists on that
  // department and that staff.
  p.loginAs(11);
  p.ctx->referMode = 0;
  Screen s(*p.ctx);
  s.load();
  // The window is shown because isVisible on the covers is only true for a shown window.
  s.show();
  QVERIFY(QTest::qWaitForWindowExposed(&s));
  QCOMPARE(s.cmbBumon->currentData().toInt(), 3);
  QCOMPARE(s.cmbTanto->currentData().toInt(), 11);
  QVERIFY(!s.cmbBumon->isEnabled());
  QVERIFY(!s.cmbTanto->isEnabled());
  QVERIFY(s.txtBumon->isVisible());
  QVERIFY(s.txtTanto->isVisible());
  QVERIFY(s.txtBumon->isReadOnly());
  QCOMPARE(s.txtBumon->text(), QString("営業二部"));
  QCOMPARE(s.txtTanto->text(), QString("鈴木 一郎"));
  QCOMPARE(s.txtBumon->geometry(), s.cmbBumon->geometry());
  QCOMPARE(s.txtTanto->geometry(), s.cmbTanto->geometry());
  // The cover follows its list when the screen lays it out anew.
  s.cmbTanto->setGeometry(220, 50, 150, 26);
  QCOMPARE(s.txtTanto->geometry(), s.cmbTanto->geometry());
  s.grab().save(testOutputPath("ComboFill_referMode0.png"));
}

void tst_ComboFill::otherReferenceModesLeaveTheListsFree() {
  TestProgram p;
  seedOrganisation(p.connect());
  p.loginAs(11);
  // Any referMode other than 0 is expected to hide both covers and keep both lists enabled.
  p.ctx->referMode = 1;
  Screen s(*p.ctx);
  s.load();
  s.show();
  QVERIFY(!s.txtBumon->isVisible());
  QVERIFY(!s.txtTanto->isVisible());
  QVERIFY(s.cmbBumon->isEnabled());
  QVERIFY(s.cmbTanto->isEnabled());
}

void tst_ComboFill::dropDownsOpenFifteenDeep() {
  QWidget frm;
  auto* few = new QComboBox(&frm);
  auto* many = new QComboBox(&frm);
  many->move(0, 40);
  for (int i = 0; i < 3; ++i) few->addItem(QString::number(i));
  for (int i = 0; i < 40; ++i) many->addItem(QStringLiteral("担当者 %1").arg(i), i);
  // The helper is expected to set a depth of 15 on every combo under the widget, however few items
  // it holds.
  PNX_Combo_ChangeHeight(&frm);
  QCOMPARE(few->maxVisibleItems(), 15);
  QCOMPARE(many->maxVisibleItems(), 15);
  frm.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frm));
  many->showPopup();
  QAbstractItemView* view = many->view();
  QTRY_VERIFY(view->isVisible());
  const int row = view->sizeHintForRow(0);
  QVERIFY(row > 0);
  // Viewport height divided by one row's height gives the rows actually shown. With 40 items this
  // must be exactly 15.
  const int rows = view->viewport()->height() / row;
  QVERIFY2(rows == 15, qPrintable(QString::number(rows)));
  many->hidePopup();
}

QTEST_MAIN(tst_ComboFill)
#include "tst_ComboFill.moc"
