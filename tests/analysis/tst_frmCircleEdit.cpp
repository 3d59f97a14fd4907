#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "GridTyping.h"
#include "PatternFixture.h"
#include "analysis/AnalysisScreens.h"
#include "analysis/PatternStore.h"
#include "analysis/frmCircleEdit.h"
#include "core/Colors.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"

using namespace analysis_fixture;

// The pattern editor on a real database, opened by name as the statistics screen and the
// purpose list open it.
class tst_frmCircleEdit : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { registerAnalysisScreens(); }
  void buttonStates_data();
  void buttonStates();
  void searchByTypedName_data();
  void searchByTypedName();
  void addStoresTheGridsAsANewPattern();
  void applyMakesRenamedItemsChoosable();
  void purposeUnderAHiddenItemIsKept();
  void deletedPurposeKeepsItsItem();
  void assignmentFlagFollowsItsItem();
  void rowsLeftAsShownWriteNothing();
  void itemsNamedAlikeAreTwoChoices_data();
  void itemsNamedAlikeAreTwoChoices();
  void itemNamesLeftAloneKeepTheirStoredText();
  void resetAndRenameOfThePersonalDefault();
  void deleteOfTheRememberedPattern();
  void nameKeepsTwentyCharacters();
  void aFaultLeavesThePatternAsItWas();
  void commonDefaultFromThePurposeList();
  void anotherLoginsChangeIsReadAgain_data();
  void anotherLoginsChangeIsReadAgain();
};

namespace {

// The owner's own patterns: the copy of the common default (0) and 営業 (1), whose items are
// 外回り (shown), 社内 (shown), 移動 (hidden) with 商談 and 訪問 under 外回り, 会議 under 社内
// and the travel purpose under the hidden 移動.
struct Editor {
  TestProgram p;
  Db& db;
  std::unique_ptr<frmCircleEdit> w;
  explicit Editor(int login = kOwner) : db(p.connect()) {
    addStaff(db);
    p.loginAs(login);
    PNX_LoadColors(*p.ctx);
    PatternStore store(*p.ctx);
    store.copyCommonDefault(kOwner);
    db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (?, 1, '営業', 1)", {kOwner});
    const char* items[][2] = {{"外回り", "1"}, {"社内", "1"}, {"移動", "0"}};
    for (int n = 1; n <= kPatternItems; ++n)
      db.execute("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) VALUES (?, 1, ?, ?, ?)",
                 {kOwner, n, n <= 3 ? QVariant(QString::fromUtf8(items[n - 1][0])) : QVariant(QMetaType::fromType<QString>()),
                  n <= 3 ? QString::fromUtf8(items[n - 1][1]).toInt() : 0});
    const int cr[][3] = {{1, 2, 1}, {1, 5, 0}, {1, 8, 1}, {2, 11, 2}, {2, 14, 0}, {3, 17, 3}, {4, 20, 0}};
    for (const auto& r : cr)
      db.execute("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) VALUES (?, 1, ?, ?, ?, ?)",
                 {kOwner, r[2], r[0], r[1], r[2] > 0 ? 1 : 0});
  }
  // Opens the editor by name with its two properties, as the screens do.
  frmCircleEdit& open(bool defultEdit, int pseq) {
    w.reset(qobject_cast<frmCircleEdit*>(PNX_CreateForm(*p.ctx, QStringLiteral("frmCircleEdit"))));
    if (!w) qFatal("frmCircleEdit is not registered");
    w->setProperty("DefultEdit", defultEdit);
    w->setProperty("selectDVPseq", pseq);
    w->show();
    return *w;
  }
  // "name|shown" of the ten item rows.
  QStringList items() const {
    QStringList out;
    for (int r = 1; r <= w->spdSub->maxRows(); ++r) out << w->spdSub->text(1, r) + u'|' + w->spdSub->text(2, r);
    return out;
  }
  // "purpose:item" of the purpose rows.
  QStringList purposes() const {
    QStringList out;
    for (int r = 1; r <= w->spdMain->maxRows(); ++r) out << w->spdMain->text(2, r) + u':' + w->spdMain->text(3, r);
    return out;
  }
  int row(const QString& purpose) const {
    for (int r = 1; r <= w->spdMain->maxRows(); ++r)
      if (w->spdMain->text(2, r) == purpose) return r;
    return 0;
  }
  QString buttons() const {
    QString s;
    for (QWidget* b : std::initializer_list<QWidget*>{w->cmdAdd, w->cmdUpdate, w->cmdMove, w->cmdDel, w->cmdDefault})
      s += b->isEnabled() ? u'1' : u'0';
    return s;
  }
  QStringList stored(int pseq) {
    return rows(db, "SELECT DSPSEQ, DSPNAME, DSP_FLG FROM T_TNDV WHERE TNNO = ? AND PSEQ = ? ORDER BY DSPSEQ",
                {kOwner, pseq}) +
           rows(db, "SELECT CTNO, DVNO, DSPSEQ, DSP_FLG FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = ? ORDER BY CTNO, DVNO",
                {kOwner, pseq});
  }
};

// Types text as key presses; QTest::keyClicks takes ASCII only.
void type(QWidget* w, const QString& text) {
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

void tst_frmCircleEdit::buttonStates_data() {
  QTest::addColumn<bool>("defultEdit");
  QTest::addColumn<int>("login");
  QTest::addColumn<int>("pseq");
  QTest::addColumn<int>("pick");  // an entry the user picks afterwards; -1 none
  QTest::addColumn<QString>("shown");
  QTest::addColumn<bool>("comboEnabled");
  QTest::addColumn<bool>("gridsEnabled");
  QTest::addColumn<QString>("buttons");  // 追加 更新 apply 削除 共通初期設定に戻す
  QTest::newRow("from the purpose list") << true << kAdmin << 0 << -1 << "共通集計初期設定" << false << true << "01100";
  QTest::newRow("own pattern 0") << false << kOwner << 0 << -1 << "個人初期設定" << true << true << "11101";
  QTest::newRow("pattern above 0") << false << kOwner << 1 << -1 << "営業" << true << true << "11110";
  QTest::newRow("remembered pattern gone") << false << kOwner << 7 << -1 << "個人初期設定" << true << true << "11101";
  QTest::newRow("picked, not loaded") << false << kOwner << 0 << 1 << "営業" << true << false << "00000";
}

void tst_frmCircleEdit::buttonStates() {
  QFETCH(bool, defultEdit);
  QFETCH(int, login);
  QFETCH(int, pseq);
  QFETCH(int, pick);
  QFETCH(QString, shown);
  QFETCH(bool, comboEnabled);
  QFETCH(bool, gridsEnabled);
  QFETCH(QString, buttons);
  Editor e(login);
  frmCircleEdit& w = e.open(defultEdit, pseq);
  const QStringList loaded = e.items();
  if (pick >= 0) PNX_ComboSelect(w.cmbDVPT, pick);
  QCOMPARE(w.cmbDVPT->currentText(), shown);
  QCOMPARE(w.cmbDVPT->isEnabled(), comboEnabled);
  QCOMPARE(w.DVCTFrame->isEnabled(), gridsEnabled);
  QCOMPARE(e.buttons(), buttons);
  QVERIFY(w.cmdSearch->isEnabled() && w.cmdClose->isEnabled());
  // A pick leaves the grids on the pattern loaded before.
  QCOMPARE(e.items(), loaded);
  if (pseq == 1 && pick < 0) {
    QCOMPARE(loaded.mid(0, 4), QStringList({"外回り|1", "社内|1", "移動|0", "|0"}));
    QCOMPARE(e.purposes(), QStringList({"商談:外回り", "納品:指定なし", "訪問:外回り", "会議:社内", "事務:指定なし",
                                         "移動:指定なし", "休暇:指定なし"}));
    w.grab().save(testOutputPath("frmCircleEdit.png"));
  }
  QCOMPARE(e.p.logLines().filter("集計変更画面").first().mid(9), QString("集計変更画面 LOAD"));
  w.cmdClose->click();
  QCOMPARE(e.p.logLines().last().mid(9), QString("集計変更画面 UNLOAD"));
}

void tst_frmCircleEdit::searchByTypedName_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("loaded");  // the pattern open afterwards
  QTest::newRow("a name in the list") << "営業" << "" << 1;
  QTest::newRow("no such pattern") << "営業部" << "集計パターンを追加してください。" << 0;
  QTest::newRow("empty") << "" << "集計パターン名を入力してください。" << 0;
}

void tst_frmCircleEdit::searchByTypedName() {
  QFETCH(QString, typed);
  QFETCH(QString, message);
  QFETCH(int, loaded);
  Editor e;
  frmCircleEdit& w = e.open(false, 0);
  w.cmbDVPT->lineEdit()->clear();
  type(w.cmbDVPT->lineEdit(), typed);
  if (!message.isEmpty()) e.p.presenter.expect(message);
  w.cmdSearch->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(w.openPseq(), loaded);
  QVERIFY(w.DVCTFrame->isEnabled());
  if (loaded == 1) {
    QCOMPARE(e.items().first(), QString("外回り|1"));
    QCOMPARE(e.buttons(), QString("11110"));
  }
}

void tst_frmCircleEdit::addStoresTheGridsAsANewPattern() {
  Editor e;
  frmCircleEdit& w = e.open(false, 1);
  w.spdSub->setText(1, 5, "外出");
  w.spdSub->setValue(2, 5, 1);
  w.spdMain->setValue(3, e.row("事務"), 2);  // 社内
  w.spdMain->setValue(3, e.row("商談"), 0);  // 指定なし
  w.cmbDVPT->setEditText("新パターン");
  e.p.presenter.expect("集計パターンを追加しました。");
  w.cmdAdd->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.p.presenter.shown.last().title, QString("確認"));
  QCOMPARE(rows(e.db, "SELECT PSEQ, PNAME, DSPSEQ FROM T_TNDVNM WHERE TNNO = ? ORDER BY DSPSEQ", {kOwner}),
           QStringList({"0|個人初期設定|0", "1|営業|1", "2|新パターン|2"}));
  QCOMPARE(e.stored(2), QStringList({"1|外回り|1", "2|社内|1", "3|移動|0", "4|-|0", "5|外出|1", "6|-|0", "7|-|0",
                                     "8|-|0", "9|-|0", "10|-|0", "1|2|0|0", "1|5|0|0", "1|8|1|1", "2|11|2|1",
                                     "2|14|2|1", "3|17|0|0", "4|20|0|0"}));
  // The new pattern is open, with 外出 now in the drop-down.
  QCOMPARE(w.openPseq(), 2);
  QCOMPARE(w.cmbDVPT->currentText(), QString("新パターン"));
  QCOMPARE(w.spdMain->cellFormat(3, 1).items, QStringList({"指定なし", "外回り", "社内", "外出"}));
  QCOMPARE(e.buttons(), QString("11110"));
  QCOMPARE(e.p.logLines().last().mid(9), QString("【追加】集計パターン名 : 新パターン"));
}

void tst_frmCircleEdit::applyMakesRenamedItemsChoosable() {
  Editor e;
  frmCircleEdit& w = e.open(false, 1);
  // 更新 without apply: the purposes are matched against the names as loaded.
  w.spdSub->setText(1, 2, "内勤");
  w.spdMain->setValue(3, e.row("事務"), 2);  // 社内, the loaded name of item 2
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.stored(1).mid(1, 1), QStringList{"2|内勤|1"});
  QVERIFY(e.stored(1).contains("2|14|2|1"));
  QCOMPARE(e.p.logLines().last().mid(9), QString("【更新】集計パターン名 : 営業"));
  // A renamed item reaches the drop-down through apply, which leaves the assignment alone.
  w.spdSub->setText(1, 1, "訪問営業");
  w.spdMain->setValue(3, e.row("休暇"), 1);  // chosen, then lost by the reload
  e.p.presenter.expect("カテゴリを反映しました。");
  w.cmdMove->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(w.spdMain->cellFormat(3, 1).items, QStringList({"指定なし", "訪問営業", "内勤"}));
  QCOMPARE(e.purposes(), QStringList({"商談:訪問営業", "納品:指定なし", "訪問:訪問営業", "会議:内勤", "事務:内勤",
                                       "移動:指定なし", "休暇:指定なし"}));
  w.spdMain->setValue(3, e.row("休暇"), 1);
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QVERIFY(e.stored(1).contains("4|20|1|1"));
}

// A purpose under a hidden item shows 指定なし; a save that leaves its row alone keeps it under
// that item, and one where the user chose an item stores that.
// A purpose deleted since is not listed, but past entries still count under its item: a save
// keeps its row.
void tst_frmCircleEdit::deletedPurposeKeepsItsItem() {
  Editor e;
  e.db.execute("UPDATE M_DV SET DEL_FLG = 1 WHERE DVCTNO = 1 AND DVNO = 8");
  frmCircleEdit& w = e.open(false, 1);
  w.spdMain->setValue(3, e.row("移動"), 1);
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QVERIFY(e.stored(1).contains("1|8|1|1"));
  QVERIFY(e.stored(1).contains("3|17|1|1"));
}

// A row's flag goes with its item: a row left alone keeps both as stored (a flag another tool
// wrote included), a row moved to another item takes that item's flag.
void tst_frmCircleEdit::assignmentFlagFollowsItsItem() {
  Editor e;
  e.db.execute("UPDATE T_TNDVCR SET DSP_FLG = 0 WHERE TNNO = ? AND PSEQ = 1 AND CTNO = 1 AND DVNO = 8", {kOwner});
  frmCircleEdit& w = e.open(false, 1);
  QCOMPARE(w.spdMain->text(3, e.row("訪問")), QString("外回り"));
  w.spdMain->setValue(3, e.row("商談"), 2);
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QVERIFY(e.stored(1).contains("1|2|2|1"));
  QVERIFY(e.stored(1).contains("1|8|1|0"));
  w.spdMain->setValue(3, e.row("訪問"), 2);
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QVERIFY(e.stored(1).contains("1|8|2|1"));
}

// A row left as the grid showed it writes nothing: a purpose without an assignment row (shown
// 指定なし) gets none, an item without a row (shown blank) gets none, and the stored rows keep
// their record versions; only the row the user changed is written.
void tst_frmCircleEdit::rowsLeftAsShownWriteNothing() {
  Editor e;
  e.db.execute("DELETE FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = 1 AND CTNO = 1 AND DVNO = 5", {kOwner});
  e.db.execute("DELETE FROM T_TNDV WHERE TNNO = ? AND PSEQ = 1 AND DSPSEQ = 10", {kOwner});
  const auto stored = [&e] {
    return rows(e.db, "SELECT DSPSEQ, DSPNAME, DSP_FLG, RDB$RECORD_VERSION FROM T_TNDV WHERE TNNO = ? AND PSEQ = 1 "
                      "ORDER BY DSPSEQ", {kOwner}) +
           rows(e.db, "SELECT CTNO, DVNO, DSPSEQ, DSP_FLG, RDB$RECORD_VERSION FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = 1 "
                      "ORDER BY CTNO, DVNO", {kOwner});
  };
  const QStringList before = stored();
  frmCircleEdit& w = e.open(false, 1);
  QCOMPARE(w.spdMain->text(3, e.row("納品")), QString("指定なし"));
  QCOMPARE(w.spdSub->text(1, 10), QString());
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(stored(), before);

  w.spdMain->setValue(3, e.row("事務"), 2);  // 社内
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  const QStringList after = stored();
  QCOMPARE(after.size(), before.size());
  for (int i = 0; i < after.size(); ++i) {
    if (before[i].startsWith("2|14|"))
      QVERIFY2(after[i].startsWith("2|14|2|1|"), qPrintable(after[i]));
    else
      QCOMPARE(after[i], before[i]);
  }
  QVERIFY(e.p.presenter.unexpected.isEmpty());
}

// Items 5 and 6 both named その他: the drop-down tells them apart, and the entry the user picks
// stores its own item and shows again as picked.
void tst_frmCircleEdit::itemsNamedAlikeAreTwoChoices_data() {
  QTest::addColumn<int>("entry");
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("shown");
  QTest::newRow("first of the two") << 3 << 5 << "その他";
  QTest::newRow("second of the two") << 4 << 6 << "その他（No.6）";
}

void tst_frmCircleEdit::itemsNamedAlikeAreTwoChoices() {
  QFETCH(int, entry);
  QFETCH(int, item);
  QFETCH(QString, shown);
  Editor e;
  e.db.execute("UPDATE T_TNDV SET DSPNAME = 'その他', DSP_FLG = 1 WHERE TNNO = ? AND PSEQ = 1 AND DSPSEQ IN (5, 6)",
               {kOwner});
  frmCircleEdit& w = e.open(false, 1);
  QCOMPARE(w.spdMain->cellFormat(3, 1).items, QStringList({"指定なし", "外回り", "社内", "その他", "その他（No.6）"}));
  w.activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), &w);
  chooseInCell(w.spdMain, 3, e.row("事務"), entry);
  QCOMPARE(w.spdMain->text(3, e.row("事務")), shown);
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QVERIFY2(e.stored(1).contains(QStringLiteral("2|14|%1|1").arg(item)), qPrintable(e.stored(1).join(' ')));
  QCOMPARE(w.spdMain->text(3, e.row("事務")), shown);
}

void tst_frmCircleEdit::purposeUnderAHiddenItemIsKept() {
  Editor e;
  frmCircleEdit& w = e.open(false, 1);
  QCOMPARE(w.spdMain->text(3, e.row("移動")), QString("指定なし"));
  QVERIFY(e.stored(1).contains("3|17|3|1"));
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QVERIFY(e.stored(1).contains("3|17|3|1"));
  w.spdMain->setValue(3, e.row("移動"), 1);
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QVERIFY(e.stored(1).contains("3|17|1|1"));
}

void tst_frmCircleEdit::resetAndRenameOfThePersonalDefault() {
  Editor e;
  frmCircleEdit& w = e.open(false, 0);
  const QStringList common = e.stored(0);
  w.spdSub->setText(1, 1, "自分");
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QVERIFY(e.stored(0) != common);
  // Renaming it is refused and the name put back.
  w.cmbDVPT->setEditText("私の集計");
  e.p.presenter.expect("【個人初期設定】の集計パターン名は変更できません。");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.shown.last().style, 48);
  QCOMPARE(w.cmbDVPT->currentText(), QString("個人初期設定"));
  QCOMPARE(rows(e.db, "SELECT PNAME FROM T_TNDVNM WHERE TNNO = ? AND PSEQ = 0", {kOwner}), QStringList{"個人初期設定"});
  // No: nothing; yes: the common default's items and assignment.
  e.p.presenter.expect("共通の初期設定に戻します。", MsgAnswer::No);
  w.cmdDefault->click();
  QVERIFY(e.stored(0) != common);
  e.p.presenter.expect("共通の初期設定に戻します。", MsgAnswer::Yes).expect("集計パターンを初期設定に戻しました。");
  w.cmdDefault->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.stored(0), common);
  QCOMPARE(e.items().first(), QString("訪問|1"));
  // Deleted on another computer meanwhile: refused, no rows without their pattern, closed.
  OtherRun other(e.p, kOwner);
  PatternStore(other.ctx).remove(kOwner, 0);
  e.p.presenter.expect("共通の初期設定に戻します。", MsgAnswer::Yes).expect("画面を開いた後に他のユーザで削除されました。");
  w.cmdDefault->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.stored(0), QStringList());
  QVERIFY(!w.isVisible());
}

void tst_frmCircleEdit::deleteOfTheRememberedPattern() {
  Editor e;
  e.p.ctx->searchPseq = 1;
  frmCircleEdit& w = e.open(false, 1);
  const QStringList shown = e.items();
  e.p.presenter.expect("削除してよろしいですか？", MsgAnswer::No);
  w.cmdDel->click();
  QCOMPARE(e.stored(1).size(), 17);
  e.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("集計パターンを削除しました。");
  w.cmdDel->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.stored(1), QStringList());
  QCOMPARE(rows(e.db, "SELECT PSEQ FROM T_TNDVNM WHERE TNNO = ?", {kOwner}), QStringList{"0"});
  QCOMPARE(e.p.ctx->searchPseq, 0);
  QCOMPARE(e.p.logLines().last().mid(9), QString("【削除】集計パターン名 : 営業"));
  // Pattern 0 is selected; the grids still show the deleted one, switched off, until 検索.
  QCOMPARE(w.cmbDVPT->currentText(), QString("個人初期設定"));
  QCOMPARE(e.items(), shown);
  QVERIFY(!w.DVCTFrame->isEnabled());
  QCOMPARE(e.buttons(), QString("00000"));
  w.cmdSearch->click();
  QCOMPARE(e.items().first(), QString("訪問|1"));
  QCOMPARE(e.buttons(), QString("11101"));
}

void tst_frmCircleEdit::nameKeepsTwentyCharacters() {
  Editor e;
  frmCircleEdit& w = e.open(false, 1);
  QLineEdit* edit = w.cmbDVPT->lineEdit();
  edit->clear();
  type(edit, QString(19, u'あ'));
  QTest::keyClick(edit, Qt::Key_Space);
  QCOMPARE(edit->text().size(), 20);
  // The 21st character puts the text and the caret back, wherever the caret stood.
  edit->setCursorPosition(5);
  QTest::keyClicks(edit, "x");
  QCOMPARE(edit->text(), QString(19, u'あ') + " ");
  QCOMPARE(edit->cursorPosition(), 5);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, "x");
  QCOMPARE(edit->text(), QString(4, u'あ') + "x" + QString(14, u'あ') + " ");
}

void tst_frmCircleEdit::aFaultLeavesThePatternAsItWas() {
  Editor e;
  // 納品 without a row: choosing an item for it inserts one, the last write of the save.
  e.db.execute("DELETE FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = 1 AND CTNO = 1 AND DVNO = 5", {kOwner});
  frmCircleEdit& w = e.open(false, 1);
  const QStringList before = patternTables(e.db, kOwner);
  failInserts(e.db, "T_TNDVCR");
  w.spdSub->setText(1, 1, "変更");
  w.cmbDVPT->setEditText("改名");
  w.spdMain->setValue(3, e.row("納品"), 1);
  e.p.presenter.expect("予期しないエラーが発生しました。(cmdUpdate_Click)");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(patternTables(e.db, kOwner), before);
}

void tst_frmCircleEdit::commonDefaultFromThePurposeList() {
  // A user who reaches the editor on the common default without the flag writes nothing.
  Editor e(kOwner);
  frmCircleEdit& w = e.open(true, 0);
  const QStringList common = patternTables(e.db, 0);
  w.spdSub->setText(1, 1, "変更");
  e.p.presenter.expect("管理者権限がないため実行できません。");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(patternTables(e.db, 0), common);
  // An administrator renames it freely: the personal default's guard does not apply.
  e.p.loginAs(kAdmin);
  w.cmbDVPT->setEditText("全社共通");
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(rows(e.db, "SELECT PNAME FROM T_TNDVNM WHERE TNNO = 0"), QStringList{"全社共通"});
  QCOMPARE(rows(e.db, "SELECT DSPNAME FROM T_TNDV WHERE TNNO = 0 AND DSPSEQ = 1"), QStringList{"変更"});
  QCOMPARE(patternTables(e.db, kOwner).first(), QString("0|個人初期設定|0"));
}

void tst_frmCircleEdit::anotherLoginsChangeIsReadAgain_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("items changed") << "items changed";
  QTest::newRow("deleted") << "deleted";
}

// The same user changes or deletes pattern 営業 on another computer while this editor shows
// it: 更新 is refused with the pattern named and writes nothing; a changed pattern is shown as
// stored, a deleted one closes the editor.
void tst_frmCircleEdit::anotherLoginsChangeIsReadAgain() {
  QFETCH(QString, change);
  Editor e;
  frmCircleEdit& w = e.open(false, 1);
  w.spdSub->setText(1, 2, "内勤");
  OtherRun other(e.p, kOwner);
  PatternStore theirs(other.ctx);
  if (change == "deleted") {
    theirs.remove(kOwner, 1);
    e.p.presenter.expect("集計パターン「営業」は、画面を開いた後に他のユーザで削除されました。\r\n保存を中止し、画面を閉じます。");
  } else {
    QList<PatternItemInput> items;
    for (const char* name : {"外回り", "社内", "移動", "休暇"}) items.append({QString::fromUtf8(name), "1"});
    while (items.size() < kPatternItems) items.append(PatternItemInput{});
    theirs.apply(kOwner, 1, "営業", items, theirs.asRead(kOwner, 1, ""));
    e.p.presenter.expect("集計パターン「営業」は、画面を開いた後に他のユーザで更新されました。\r\n"
                         "保存を中止し、集計パターン情報を読み込み直します。内容を確認してから、もう一度更新してください。");
  }
  const QStringList stored = e.stored(1);
  w.cmdUpdate->click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.stored(1), stored);
  QCOMPARE(w.isVisible(), change != "deleted");
  if (change == "deleted") return;
  QCOMPARE(e.items().mid(0, 4), QStringList({"外回り|1", "社内|1", "移動|1", "休暇|1"}));
  w.spdSub->setText(1, 2, "内勤");
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  QCOMPARE(e.stored(1).mid(1, 1), QStringList{"2|内勤|1"});
}

// An item name stored over a line break or a tab (an older version's, another tool's): an update
// that leaves its cell alone, or enters and leaves it, keeps it as stored; a name typed anew is
// stored as typed.
void tst_frmCircleEdit::itemNamesLeftAloneKeepTheirStoredText() {
  Editor e;
  e.db.execute("UPDATE T_TNDV SET DSPNAME = '社\n内' WHERE TNNO = ? AND PSEQ = 1 AND DSPSEQ = 2", {kOwner});
  e.db.execute("UPDATE T_TNDV SET DSPNAME = '移\t動' WHERE TNNO = ? AND PSEQ = 1 AND DSPSEQ = 3", {kOwner});
  frmCircleEdit& w = e.open(false, 1);
  // The first name's cell entered and left: its editor gives back the line break as a blank.
  w.spdSub->setText(1, 2, QStringLiteral("社 内"));
  emit w.spdSub->editModeChanged(1, 2, false, true);
  w.spdSub->setText(1, 1, QStringLiteral("外回り営業"));
  emit w.spdSub->editModeChanged(1, 1, false, true);
  e.p.presenter.expect("集計パターンを更新しました。");
  w.cmdUpdate->click();
  const QStringList stored = e.stored(1);
  QVERIFY(stored.contains("1|外回り営業|1"));
  QVERIFY(stored.contains("2|社\n内|1"));
  QVERIFY(stored.contains("3|移\t動|0"));
}

QTEST_MAIN(tst_frmCircleEdit)
#include "tst_frmCircleEdit.moc"
