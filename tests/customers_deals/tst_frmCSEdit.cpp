#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "GridTyping.h"
#include "ScreenFixture.h"
#include "core/Colors.h"
#include "core/Exclusive.h"
#include "platform/run/MessagePresenter.h"
#include "shell/ComboFill.h"
#include "customers_deals/CustomersDealsPickers.h"
#include "customers_deals/frmCSEdit.h"

using namespace csfix;

namespace {

struct Env {
  TestProgram p;
  explicit Env(int login = kTaro, int referMode = 1, TestProgram::Mode mode = TestProgram::Mode::Embedded)
      : p(true, mode) {
    addRows(p.connect());
    p.loginAs(login);
    settings(p, referMode);
  }
  std::optional<EntryPick> edit(int csno, int bmno, int tnno, const std::function<void(frmCSEdit&)>& work,
                                EntryEditOutcome* outcome = nullptr) {
    p.dialogs.expectDialog([&](QDialog& d) { work(static_cast<frmCSEdit&>(d)); });
    EntryPickRequest r;
    r.customerNo = csno;
    r.bumonNo = bmno;
    r.tantoNo = tnno;
    return PNX_EditCustomer(*p.ctx, nullptr, r, outcome);
  }
  int customers() { return p.ctx->db().scalar("SELECT COUNT(*) FROM M_CS").toInt(); }
  QVariant column(int csno, const char* col) {
    return p.ctx->db().scalar(QString("SELECT %1 FROM M_CS WHERE CSNO=?").arg(col), {csno});
  }
};

// Types into a box through its key filters; Japanese text arrives whole, as from the input method.
void type(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  bool ascii = true;
  for (QChar c : text) ascii = ascii && c.unicode() < 128;
  if (ascii)
    QTest::keyClicks(box, text);
  else
    box->insert(text);
}

// The box loses the focus (the window of an offscreen test is never active).
void leave(QLineEdit* box) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(box, &out);
}

QString focusName(QWidget& w) { return w.focusWidget() ? w.focusWidget()->objectName() : QString(); }

}  // namespace

class tst_frmCSEdit : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { programLook(); }
  void newCustomerPreselects_data();
  void newCustomerPreselects();
  void checksInOrderWithTheirFocus_data();
  void checksInOrderWithTheirFocus();
  void addThenChange();
  void boxesTakeOneLineWithinTheirLength_data();
  void boxesTakeOneLineWithinTheirLength();
  void fullWidthNumbersReadAsHalfWidth();
  void codeBoxesReadWhatIsPutIn_data();
  void codeBoxesReadWhatIsPutIn();
  void deletedCustomerRevivesAndDelete();
  void staffTheListsCannotShowIsKept();
  void deletedFlagTheEditorCannotShowIsKept_data();
  void deletedFlagTheEditorCannotShowIsKept();
  void customerWithoutACode_data();
  void customerWithoutACode();
  void postLookup();
  void lockHeldElsewhereRefusesTheSave();
  void lockTakenAwayRefusesTheWrite_data();
  void lockTakenAwayRefusesTheWrite();
  void lockIsFreeWhileAMessageWaits_data();
  void lockIsFreeWhileAMessageWaits();
  void escapeClosesOnlyAnUntouchedCustomer_data();
  void escapeClosesOnlyAnUntouchedCustomer();
  void anotherUsersChangeIsReadAgain_data();
  void anotherUsersChangeIsReadAgain();
  void deleteOfACustomerChangedSinceIsRefused_data();
  void deleteOfACustomerChangedSinceIsRefused();
  void chosenStaffGoneSinceIsRefused_data();
  void chosenStaffGoneSinceIsRefused();
  void onlyChangedValuesAreChecked_data();
  void onlyChangedValuesAreChecked();
  void storedCharactersCp932CannotHold_data();
  void storedCharactersCp932CannotHold();
};

// A customer with a post code and a rate another tool stored, which the checks would refuse
// typed: a save of 住所２ alone keeps both; a change of one of them is checked, refused with
// the true reason (the rate's range), and nothing is written.
void tst_frmCSEdit::onlyChangedValuesAreChecked_data() {
  QTest::addColumn<QString>("postNo");  // stored
  QTest::addColumn<int>("rate");
  QTest::addColumn<QString>("box");      // the box typed into
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("refusal");  // empty: saved
  const QString hyphen = "郵便番号はハイフン付きの数値で入力してください。";
  const QString range = "掛率には0～999の範囲の数値を入力してください。";
  QTest::newRow("1000001 and 1234, address") << "1000001" << 1234 << "txtAddress2" << "ビル3F" << "";
  QTest::newRow("ABC and 1234, address") << "ABC" << 1234 << "txtAddress2" << "ビル3F" << "";
  QTest::newRow("post code typed") << "ABC" << 1234 << "txtPostNo" << "1000002" << hyphen;
  QTest::newRow("post code typed right") << "ABC" << 1234 << "txtPostNo" << "100-0002" << "";
  QTest::newRow("rate typed beyond") << "ABC" << 1234 << "txtKAKE" << "1235" << range;
  QTest::newRow("rate typed within") << "ABC" << 1234 << "txtKAKE" << "80" << "";
}

void tst_frmCSEdit::onlyChangedValuesAreChecked() {
  QFETCH(QString, postNo);
  QFETCH(int, rate);
  QFETCH(QString, box);
  QFETCH(QString, typed);
  QFETCH(QString, refusal);
  Env env;
  Db& db = env.p.ctx->db();
  db.execute("UPDATE M_CS SET POSTNO = ?, KAKEPC = ? WHERE CSNO = 1", {postNo, rate});
  const auto stored = [&] {
    QSqlQuery q = db.exec("SELECT POSTNO, KAKEPC, ADDRESS2 FROM M_CS WHERE CSNO = 1");
    return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()} : QStringList();
  };
  const QStringList before = stored();
  env.p.presenter.expect(refusal.isEmpty() ? QStringLiteral("顧客情報を更新しました。") : refusal);
  env.edit(1, 0, 0, [&](frmCSEdit& d) {
    // Shown as stored: nothing to name at opening.
    QCOMPARE(d.txtPostNo->text(), postNo);
    QCOMPARE(d.txtKAKE->text(), QString::number(rate));
    QCOMPARE(env.p.presenter.shown.size(), 0);
    auto* edit = d.findChild<QLineEdit*>(box);
    edit->setText(typed);
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    if (!refusal.isEmpty()) {
      QCOMPARE(focusName(d), box);
      QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    }
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QStringList after = before;
  if (refusal.isEmpty()) after[box == "txtPostNo" ? 0 : box == "txtKAKE" ? 1 : 2] = typed;
  QCOMPARE(stored(), after);
  QCOMPARE(env.p.presenter.unexpected, QStringList());
}

// A new customer with 営業 花子 chosen; another user deletes her, or an import gives her number
// to another, before 追加: refused naming her, nothing added, and the staff list is read again
// (she is no longer offered). Another staff member chosen then is stored.
void tst_frmCSEdit::chosenStaffGoneSinceIsRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QStringList>("change");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": deleted").constData()) << mode << QStringList{"UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 3"};
    QTest::newRow((name + ": number now another's").constData())
        << mode << QStringList{"UPDATE M_TN SET TNNAME = '別人', USERID = 'BETSU' WHERE TNNO = 3"};
  }
}

void tst_frmCSEdit::chosenStaffGoneSinceIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QStringList, change);
  Env env(kTaro, 1, mode);
  const int before = env.customers();
  OtherUser other(env.p, kTaro);
  const std::optional<EntryPick> saved = env.edit(0, 1, kHanako, [&](frmCSEdit& d) {
    QCOMPARE(d.cmbTanto->currentText(), QString("営業 花子"));
    type(d.txtCSCD1, "77");
    leave(d.txtCSCD1);
    type(d.txtCSName, "選択確認商事");
    leave(d.txtCSName);
    for (const QString& sql : change) other.ctx.db().execute(sql);
    env.p.presenter.expect("選択した担当者「営業 花子」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    QVERIFY(d.isVisible());
    QCOMPARE(env.customers(), before);
    QVERIFY(d.cmbTanto->findText("営業 花子") < 0);
    QVERIFY(d.cmbTanto->currentText() != "営業 花子");
    PNX_ComboBoxSelect(d.cmbTanto, kTaro);
    env.p.presenter.expect("顧客情報を追加しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
  });
  QVERIFY(saved);
  QCOMPARE(env.column(saved->number, "TNNO").toInt(), kTaro);
  QVERIFY(lockRows(env.p.ctx->db()).isEmpty());
}

void tst_frmCSEdit::newCustomerPreselects_data() {
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QString>("bumon");
  QTest::addColumn<QString>("tanto");
  QTest::newRow("department, no staff member") << 2 << 0 << "営業二部" << "";
  QTest::newRow("department and staff member") << 1 << kHanako << "営業部" << "営業 花子";
  QTest::newRow("nothing: the remembered ones") << 0 << 0 << "営業部" << "営業 太郎";
}

void tst_frmCSEdit::newCustomerPreselects() {
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(QString, bumon);
  QFETCH(QString, tanto);
  Env env;
  env.edit(0, bmno, tnno, [&](frmCSEdit& d) {
    QCOMPARE(d.cmbBumon->currentText(), bumon);
    QCOMPARE(d.cmbTanto->currentText(), tanto);
    QCOMPARE(d.cmbTanto->itemText(0), QString());
    QCOMPARE(d.txtCSCD1->text(), QString("00000"));
    QCOMPARE(d.txtCSCD2->text(), QString("000"));
    QCOMPARE(d.cmbRank->currentText(), QString("-"));
    QCOMPARE(d.cmdUpdate->text(), QString("追加"));
    QVERIFY(!d.cmdDelete->isEnabled());
  });
}

// The rules in order, each with its box focused; nothing is written and no lock is left.
void tst_frmCSEdit::checksInOrderWithTheirFocus_data() {
  QTest::addColumn<QStringList>("typed");  // "box=text"
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  // A code box takes digits only (codeBoxesReadWhatIsPutIn); emptied, it holds no number.
  QTest::newRow("1 code") << QStringList{"txtCSCD1=", "txtCSName="} << "得意先コードを数値で入力してください。"
                          << "txtCSCD1";
  QTest::newRow("2 sub-number") << QStringList{"txtCSCD2=", "txtCSName="}
                                << "得意先コード(追番)を数値で入力してください。" << "txtCSCD2";
  QTest::newRow("3 name") << QStringList{"txtCSName=   ", "txtPostNo=1234567"} << "顧客名を入力してください。"
                          << "txtCSName";
  QTest::newRow("4 hyphen") << QStringList{"txtPostNo=1234567"} << "郵便番号はハイフン付きの数値で入力してください。"
                            << "txtPostNo";
  QTest::newRow("5 parts") << QStringList{"txtPostNo=1234-567"} << "郵便番号を正しく入力してください。" << "txtPostNo";
  QTest::newRow("6 digits, pasted") << QStringList{"paste:txtPostNo=123-45a7"} << "郵便番号を正しく入力してください。"
                                    << "txtPostNo";
  QTest::newRow("7 rate of a blank") << QStringList{"paste:txtKAKE= "} << "掛率は数値で入力してください。" << "txtKAKE";
  QTest::newRow("7 rate pasted") << QStringList{"paste:txtKAKE=1e2"} << "掛率は数値で入力してください。" << "txtKAKE";
  // A text longer than its column no longer reaches the check: each box holds its column's
  // length (tests/app/tst_TextRules); the store's own check is tested in tst_CustomerStore.
}

void tst_frmCSEdit::checksInOrderWithTheirFocus() {
  QFETCH(QStringList, typed);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  Env env;
  const int before = env.customers();
  env.edit(0, 1, kTaro, [&](frmCSEdit& d) {
    type(d.txtCSName, "新規商事");
    for (const QString& t : typed) {
      const bool paste = t.startsWith("paste:");
      const QString spec = paste ? t.mid(6) : t;
      auto* box = d.findChild<QLineEdit*>(spec.section('=', 0, 0));
      const QString text = spec.section('=', 1);
      if (paste) {
        box->setText(text);  // what a paste leaves, past the key filters
      } else if (text.isEmpty()) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
      } else {
        type(box, text);
      }
    }
    const QMap<QString, QString> kept = [&] {
      QMap<QString, QString> m;
      for (QLineEdit* e : d.findChildren<QLineEdit*>()) m[e->objectName()] = e->text();
      return m;
    }();
    env.p.presenter.expect(message);
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(env.p.presenter.shown.last().style, 48);
    QCOMPARE(focusName(d), focus);
    QVERIFY(d.isVisible());
    for (QLineEdit* e : d.findChildren<QLineEdit*>()) QCOMPARE(e->text(), kept.value(e->objectName()));  // nothing lost
    QVERIFY(lockRows(env.p.ctx->db()).isEmpty());
  });
  QCOMPARE(env.customers(), before);
}

void tst_frmCSEdit::addThenChange() {
  Env env;
  EntryEditOutcome outcome = EntryEditOutcome::None;
  std::optional<EntryPick> saved = env.edit(
      0, 1, kTaro,
      [&](frmCSEdit& d) {
        type(d.txtCSCD1, "12");
        leave(d.txtCSCD1);  // the code box reformats as it loses the focus
        QCOMPARE(d.txtCSCD1->text(), QString("00012"));
        type(d.txtCSName, "新規'商事");
        leave(d.txtCSName);  // an empty short name takes the name
        QCOMPARE(d.txtCSNameR->text(), QString("新規'商事"));
        type(d.txtPostNo, "1x00-0001");  // the key filter drops the letter
        QCOMPARE(d.txtPostNo->text(), QString("100-0001"));
        type(d.txtKAKE, "3.5");
        PNX_ComboSelect(d.cmbCLSDAY, 20);
        env.p.presenter.expect("顧客情報を追加しました。");
        QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
        QVERIFY(!d.isVisible());
      },
      &outcome);
  QVERIFY(saved);
  QCOMPARE(saved->number, 11);
  QCOMPARE(saved->name, QString("新規'商事"));
  QCOMPARE(outcome, EntryEditOutcome::Saved);
  QCOMPARE(env.column(11, "CSTKCD").toInt(), 12);
  QCOMPARE(env.column(11, "KAKEPC").toInt(), 4);
  QCOMPARE(env.column(11, "CLSDAY").toInt(), 20);
  QVERIFY(env.column(11, "COLDAY").isNull());
  QCOMPARE(env.column(11, "TNNO").toInt(), kTaro);
  QVERIFY(env.p.logLines().last().endsWith("【追加】顧客No : 11") ||
          env.p.logLines().filter("【追加】顧客No : 11").size() == 1);
  QVERIFY(lockRows(env.p.ctx->db()).isEmpty());

  // Opened again: the stored values; 更新 writes the changes.
  saved = env.edit(11, 0, 0, [&](frmCSEdit& d) {
    QCOMPARE(d.txtCSCD1->text(), QString("00012"));
    QCOMPARE(d.txtCSCD2->text(), QString("000"));
    QCOMPARE(d.txtKAKE->text(), QString("4"));
    QCOMPARE(d.cmbTanto->currentText(), QString("営業 太郎"));
    QCOMPARE(d.cmdUpdate->text(), QString("更新"));
    QVERIFY(d.cmdDelete->isEnabled());
    PNX_ComboSelect(d.cmbRank, 2);
    PNX_ComboSelect(d.cmbTanto, 0);
    type(d.txtKAKE, "2.5");
    env.p.presenter.expect("顧客情報を更新しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    d.resize(640, d.height());
    d.show();
    d.grab().save(testOutputPath("frmCSEdit.png"));
  });
  QVERIFY(saved);
  QCOMPARE(env.column(11, "RANK").toInt(), 2);
  QCOMPARE(env.column(11, "KAKEPC").toInt(), 2);
  QVERIFY(env.column(11, "TNNO").isNull());

  // Cancel: nothing handed back.
  saved = env.edit(11, 0, 0, [&](frmCSEdit& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); }, &outcome);
  QVERIFY(!saved);
  QCOMPARE(outcome, EntryEditOutcome::None);
}

void tst_frmCSEdit::boxesTakeOneLineWithinTheirLength_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<bool>("paste");  // else typed
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("stored");
  QTest::newRow("name with a line break") << "txtCSName" << true << "株式会社\r\nテスト" << "株式会社 テスト" << "CSNAME"
                                          << "株式会社 テスト";
  QTest::newRow("address with a line break") << "txtAddress1" << true << "東京都\n千代田区" << "東京都 千代田区"
                                             << "ADDRESS1" << "東京都 千代田区";
  QTest::newRow("six digits typed") << "txtCSCD1" << false << "123456" << "12345" << "CSTKCD" << "12345";
}

// Every box of the customer is one line: a pasted line break is a blank. The code boxes take
// as many digits as the code has (five and three): a sixth key typed changes nothing, as in
// any full box (a longer paste is refused: codeBoxesReadWhatIsPutIn).
void tst_frmCSEdit::boxesTakeOneLineWithinTheirLength() {
  QFETCH(QString, box);
  QFETCH(bool, paste);
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QFETCH(QString, column);
  QFETCH(QString, stored);
  Env env;
  env.edit(0, 1, kTaro, [&](frmCSEdit& d) {
    if (box != QLatin1String("txtCSName")) type(d.txtCSName, "新規商事");
    auto* b = d.findChild<QLineEdit*>(box);
    QVERIFY(b);
    if (paste) {
      QGuiApplication::clipboard()->setText(text);
      b->setFocus();
      b->selectAll();
      b->paste();
    } else {
      type(b, text);
    }
    QCOMPARE(b->text(), shown);
    env.p.presenter.expect("顧客情報を追加しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
  });
  QCOMPARE(env.column(11, column.toLatin1().constData()).toString(), stored);
}

// The code, sub-number and rate as the input method gives them, in full-width digits and
// point: read as their half-width forms, shown so and stored.
void tst_frmCSEdit::fullWidthNumbersReadAsHalfWidth() {
  Env env;
  env.edit(0, 1, kTaro, [&](frmCSEdit& d) {
    for (const auto& [box, text] : {std::pair{d.txtCSCD1, QStringLiteral("１２")}, std::pair{d.txtCSCD2, QStringLiteral("３")},
                                    std::pair{d.txtKAKE, QStringLiteral("３．５")}}) {
      box->setFocus();
      box->selectAll();
      typeAsUser(box, text);
      leave(box);
    }
    QCOMPARE(d.txtCSCD1->text(), QString("00012"));
    QCOMPARE(d.txtCSCD2->text(), QString("003"));
    QCOMPARE(d.txtKAKE->text(), QString("3.5"));
    type(d.txtCSName, "全角商事");
    env.p.presenter.expect("顧客情報を追加しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    QCOMPARE(env.p.presenter.pending(), 0);
  });
  QCOMPARE(env.column(11, "CSTKCD").toInt(), 12);
  QCOMPARE(env.column(11, "CSTKCDSUB").toInt(), 3);
  QCOMPARE(env.column(11, "KAKEPC").toInt(), 4);
}

// The code and its sub-number as a user puts them in: typed or pasted in full-width digits,
// pasted after a click into the box (which holds its zero-filled code and the focus already),
// after the zeros or before them. What goes in is read as half-width digits and stored; what
// cannot go in whole (too many digits, no number) is refused with a warning and the box stays
// as it was, never cut or kept for 追加 to refuse in other words.
void tst_frmCSEdit::codeBoxesReadWhatIsPutIn_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("how");  // typed, pasted, clicked (pasted after a click), end, home (pasted there)
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");    // right after it went in
  QTest::addColumn<QString>("refusal");  // empty: none, and the customer is added
  QTest::addColumn<int>("stored");       // the box's column after 追加
  const QString code = "得意先コードは5桁までの数値で入力してください。";
  const QString sub = "得意先コード(追番)は3桁までの数値で入力してください。";
  QTest::newRow("code, full-width typed") << "txtCSCD1" << "typed" << "１２３" << "123" << "" << 123;
  QTest::newRow("code, full-width pasted") << "txtCSCD1" << "pasted" << "１２３" << "123" << "" << 123;
  QTest::newRow("code, full-width pasted after a click") << "txtCSCD1" << "clicked" << "１２３" << "123" << "" << 123;
  QTest::newRow("code, mixed pasted after a click") << "txtCSCD1" << "clicked" << "1２3４" << "1234" << "" << 1234;
  QTest::newRow("code, pasted after the zeros") << "txtCSCD1" << "end" << "４５" << "00045" << "" << 45;
  QTest::newRow("code, pasted before the zeros") << "txtCSCD1" << "home" << "４５" << "00000" << code << 0;
  QTest::newRow("sub-number, full-width typed") << "txtCSCD2" << "typed" << "９" << "9" << "" << 9;
  QTest::newRow("sub-number, full-width pasted after a click") << "txtCSCD2" << "clicked" << "４５" << "45" << "" << 45;
  QTest::newRow("sub-number, pasted after the zeros") << "txtCSCD2" << "end" << "7" << "007" << "" << 7;
  QTest::newRow("sub-number, pasted before the zeros") << "txtCSCD2" << "home" << "78" << "000" << sub << 0;
  QTest::newRow("code, six full-width digits pasted") << "txtCSCD1" << "pasted" << "１２３４５６" << "00000" << code << 0;
  QTest::newRow("code, six digits pasted after a click") << "txtCSCD1" << "clicked" << "654321" << "00000" << code << 0;
  QTest::newRow("code, letters pasted") << "txtCSCD1" << "pasted" << "ａｂ" << "00000" << code << 0;
  QTest::newRow("code, digits and a letter pasted") << "txtCSCD1" << "pasted" << "12a" << "00000" << code << 0;
  QTest::newRow("code, a letter typed") << "txtCSCD1" << "typed" << "x" << "00000" << code << 0;
  QTest::newRow("code, pasted from a sheet with its line break") << "txtCSCD1" << "pasted" << " 123\r\n" << "123" << ""
                                                                 << 123;
  QTest::newRow("sub-number, four digits pasted") << "txtCSCD2" << "pasted" << "1234" << "000" << sub << 0;
  QTest::newRow("sub-number, a minus pasted") << "txtCSCD2" << "pasted" << "-1" << "000" << sub << 0;
}

void tst_frmCSEdit::codeBoxesReadWhatIsPutIn() {
  QFETCH(QString, box);
  QFETCH(QString, how);
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QFETCH(QString, refusal);
  QFETCH(int, stored);
  Env env;
  const int before = env.customers();
  env.edit(0, 1, kTaro, [&](frmCSEdit& d) {
    type(d.txtCSName, "全角商事");
    auto* b = d.findChild<QLineEdit*>(box);
    QVERIFY(b);
    QGuiApplication::clipboard()->setText(text);
    b->setFocus();
    if (how == "typed") {
      b->selectAll();
      typeAsUser(b, text);
    } else if (how == "pasted") {
      b->selectAll();
      b->paste();
    } else if (how == "clicked") {
      // Left of the right-aligned code: without a selection the caret would stand before it.
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
      QCoreApplication::processEvents();
      b->paste();
    } else {
      how == "end" ? b->end(false) : b->home(false);
      b->paste();
    }
    QCOMPARE(b->text(), shown);
    if (!refusal.isEmpty()) {
      env.p.presenter.expect(refusal);
      QTRY_COMPARE(env.p.presenter.pending(), 0);
      d.reject();
      return;
    }
    leave(b);
    env.p.presenter.expect("顧客情報を追加しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    QCOMPARE(env.p.presenter.pending(), 0);
  });
  QCOMPARE(env.p.presenter.unexpected, QStringList());
  if (refusal.isEmpty()) {
    QCOMPARE(env.column(11, box == "txtCSCD1" ? "CSTKCD" : "CSTKCDSUB").toInt(), stored);
  } else {
    QCOMPARE(env.customers(), before);
  }
}

void tst_frmCSEdit::deletedCustomerRevivesAndDelete() {
  Env env;
  std::optional<EntryPick> saved = env.edit(7, 0, 0, [&](frmCSEdit& d) {
    QVERIFY(!d.cmdDelete->isEnabled());
    env.p.presenter.expect("顧客情報を更新しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
  });
  QVERIFY(saved);
  QCOMPARE(env.column(7, "DEL_FLG").toInt(), 0);

  EntryEditOutcome outcome = EntryEditOutcome::None;
  // No keeps it; Yes flags it deleted and tells the opener.
  saved = env.edit(
      7, 0, 0,
      [&](frmCSEdit& d) {
        QVERIFY(d.cmdDelete->isEnabled());
        env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::No);
        QTest::mouseClick(d.cmdDelete, Qt::LeftButton);
        QVERIFY(d.isVisible());
        QVERIFY(lockRows(env.p.ctx->db()).isEmpty());
        env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes);
        env.p.presenter.expect("顧客情報を削除しました。");
        QTest::mouseClick(d.cmdDelete, Qt::LeftButton);
        QVERIFY(!d.isVisible());
      },
      &outcome);
  QVERIFY(!saved);
  QCOMPARE(outcome, EntryEditOutcome::Deleted);
  QCOMPARE(env.column(7, "DEL_FLG").toInt(), 1);
  QCOMPARE(env.p.presenter.shown.at(env.p.presenter.shown.size() - 2).style, 292);
  QCOMPARE(env.p.logLines().filter("【削除】顧客No : 7").size(), 1);
}

// 更新 writes only what the user changed: with nothing changed no row of M_CS is written (their
// record versions stay). A deleted flag the editor cannot show (2, another tool's; the lists
// hide the customer) is named when it opens and kept, a changed name stored beside it.
void tst_frmCSEdit::deletedFlagTheEditorCannotShowIsKept_data() {
  QTest::addColumn<int>("flag");
  QTest::addColumn<bool>("rename");
  QTest::newRow("live, nothing changed") << 0 << false;
  QTest::newRow("flag 2, nothing changed") << 2 << false;
  QTest::newRow("flag 2, name changed") << 2 << true;
}

void tst_frmCSEdit::deletedFlagTheEditorCannotShowIsKept() {
  QFETCH(int, flag);
  QFETCH(bool, rename);
  Env env;
  Db& db = env.p.ctx->db();
  db.execute("UPDATE M_CS SET DEL_FLG = ? WHERE CSNO = 1", {flag});
  const auto stored = [&db] {
    QStringList out;
    QSqlQuery q = db.exec("SELECT RDB$RECORD_VERSION, CSNO, CSNAME, DEL_FLG FROM M_CS ORDER BY CSNO");
    while (q.next()) out << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                              q.value(2).toString(), q.value(3).toString());
    return out;
  };
  const QStringList before = stored();
  if (flag == 2) env.p.presenter.expect("「削除」：2\r\n　→ （空欄）");
  const std::optional<EntryPick> saved = env.edit(1, 0, 0, [&](frmCSEdit& d) {
    QCOMPARE(env.p.presenter.pending(), 0);
    QVERIFY(d.cmdDelete->isEnabled());
    if (rename) d.txtCSName->setText("株式会社エービーシー商事");
    env.p.presenter.expect("顧客情報を更新しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
  });
  QVERIFY(saved);
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.unexpected, QStringList());
  if (!rename) {
    QCOMPARE(stored(), before);
  } else {
    QCOMPARE(env.column(1, "CSNAME").toString(), QString("株式会社エービーシー商事"));
    QCOMPARE(env.column(1, "DEL_FLG").toInt(), 2);
  }
}

// A customer whose staff member is deleted or of another office keeps that staff member
// unless the user chooses another.
void tst_frmCSEdit::staffTheListsCannotShowIsKept() {
  Env env;
  // Deleted, and of another office: the box stands blank and the opening warning names him.
  const QMap<int, QString> named{{8, "退職 四郎（削除）"}, {9, "大阪 六郎"}};
  for (int csno : {8, 9}) {
    const int tnno = env.column(csno, "TNNO").toInt();
    env.p.presenter.expect(QStringLiteral("「担当者名」：%1\r\n　→ （空欄）").arg(named[csno]));
    env.edit(csno, 0, 0, [&](frmCSEdit& d) {
      QCOMPARE(d.cmbTanto->currentText(), QString());
      env.p.presenter.expect("顧客情報を更新しました。");
      QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    });
    QCOMPARE(env.column(csno, "TNNO").toInt(), tnno);
  }
  env.p.presenter.expect(QStringLiteral("「担当者名」：退職 四郎（削除）"));
  env.edit(8, 0, 0, [&](frmCSEdit& d) {
    PNX_ComboBoxSelect(d.cmbBumon, 1);
    PNX_ComboBoxSelect(d.cmbTanto, kHanako);
    env.p.presenter.expect("顧客情報を更新しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
  });
  QCOMPARE(env.column(8, "TNNO").toInt(), kHanako);
}

void tst_frmCSEdit::postLookup() {
  Env env;
  env.edit(1, 0, 0, [&](frmCSEdit& d) {
    type(d.txtAddress2, "ビル3F");
    type(d.txtPostNo, "530-0001");
    QTest::mouseClick(d.cmdPost, Qt::LeftButton);
    QCOMPARE(d.txtAddress1->text(), QString("大阪府大阪市北区角田町"));
    QCOMPARE(d.txtAddress2->text(), QString("ビル3F"));
    type(d.txtPostNo, "100");
    QTest::mouseClick(d.cmdPost, Qt::LeftButton);
    QCOMPARE(d.txtAddress1->text(), QString("東京都千代田区以下に掲載がない場合"));
    type(d.txtPostNo, "100000");  // six digits: nothing at all
    QTest::mouseClick(d.cmdPost, Qt::LeftButton);
    QCOMPARE(d.txtAddress1->text(), QString("東京都千代田区以下に掲載がない場合"));
    type(d.txtPostNo, "999-9999");
    env.p.presenter.expect("郵便番号【999-9999】は存在しません。");
    QTest::mouseClick(d.cmdPost, Qt::LeftButton);
    QCOMPARE(d.txtAddress1->text(), QString());
    QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
  });
  QCOMPARE(env.p.presenter.pending(), 0);
}

void tst_frmCSEdit::lockHeldElsewhereRefusesTheSave() {
  Env env;
  auto other = env.p.otherConnection();
  other->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (?, 0, 3)", {kHanako});
  env.edit(1, 0, 0, [&](frmCSEdit& d) {
    type(d.txtCSName, "書き換え");
    env.p.presenter.expect("他のユーザが当画面を編集中です。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    QVERIFY(d.isVisible());
    QCOMPARE(d.txtCSName->text(), QString("書き換え"));
    QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
  });
  QCOMPARE(env.column(1, "CSNAME").toString(), QString("株式会社エービーシー"));
  QCOMPARE(lockRows(*other), QStringList{QString("%1,0,3").arg(kHanako)});
}

// Another workstation removes the customer lock between its taking and the write: the write
// is refused with the lock's warning, writes nothing, and the editor stays open.
void tst_frmCSEdit::lockTakenAwayRefusesTheWrite_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<int>("csno");
  QTest::addColumn<QString>("button");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": add").constData()) << mode << 0 << "cmdUpdate";
    QTest::newRow((name + ": update").constData()) << mode << 1 << "cmdUpdate";
    QTest::newRow((name + ": delete").constData()) << mode << 1 << "cmdDelete";
  }
}

void tst_frmCSEdit::lockTakenAwayRefusesTheWrite() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(int, csno);
  QFETCH(QString, button);
  Env env(kTaro, 1, mode);
  auto other = env.p.otherConnection();
  const QString before =
      other->scalar("SELECT LIST(CSNO || ':' || CSNAME || ':' || DEL_FLG, ',') FROM (SELECT * FROM M_CS ORDER BY CSNO)")
          .toString();
  env.edit(csno, 1, kTaro, [&](frmCSEdit& d) {
    type(d.txtCSName, "書き換え");
    LockTakenAway takenAway(*other);
    if (button == "cmdDelete") env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes);
    // Nobody holds the lock now: the refusal says it was forced free, not that someone edits.
    env.p.presenter.expect("顧客一覧の排他が強制解除されたため、保存できません。");
    QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(env.p.presenter.pending(), 0);
    QVERIFY(d.isVisible());
    QCOMPARE(d.txtCSName->text(), QString("書き換え"));
    QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
  });
  QCOMPARE(other->scalar("SELECT LIST(CSNO || ':' || CSNAME || ':' || DEL_FLG, ',') FROM (SELECT * FROM M_CS ORDER BY CSNO)")
               .toString(),
           before);
  QCOMPARE(lockRows(*other), QStringList());
  QVERIFY(env.p.presenter.unexpected.isEmpty());
}

void tst_frmCSEdit::lockIsFreeWhileAMessageWaits_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("action");
  for (const auto& [name, mode] : TestProgram::modes())
    for (const char* action : {"add", "update", "delete", "changed since", "deleted since", "no name"})
      QTest::newRow((name + ": " + action).constData()) << mode << QString(action);
}

// While any message of a save or delete waits for the user (the success, a refusal, a check,
// the question), the customer lock is free: another user's customer save could go through, and
// a run killed at the message leaves no lock behind.
void tst_frmCSEdit::lockIsFreeWhileAMessageWaits() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, action);
  Env env(kTaro, 1, mode);
  OtherUser hanako(env.p, kHanako);
  LockFreeWhileShown lockFree(env.p, hanako, 0, DispNo::Customer);
  env.edit(action == "add" ? 0 : 1, 1, kTaro, [&](frmCSEdit& d) {
    type(d.txtCSName, action == "no name" ? "　" : "新規商事");
    if (action == "add") lockFree.expect("顧客情報を追加しました。");
    if (action == "update") lockFree.expect("顧客情報を更新しました。");
    if (action == "delete") lockFree.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("顧客情報を削除しました。");
    if (action == "no name") lockFree.expect("顧客名を入力してください。");
    if (action.endsWith("since")) {
      CustomerStore theirs(*hanako.ctx.connection);
      if (action == "deleted since") {
        theirs.markDeleted(1);
      } else {
        CustomerRecord r = *theirs.read(1);
        r.address1 = "大阪府大阪市北区1-1";
        theirs.update(1, r, RecordEdit(r.asRead));
      }
      lockFree.expect(action == "deleted since" ? "で削除されました。" : "で更新されました。");
    }
    QTest::mouseClick(action == "delete" ? d.cmdDelete : d.cmdUpdate, Qt::LeftButton);
    if (d.isVisible()) QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(lockFree.heldAt, QStringList());
  QCOMPARE(lockRows(*hanako.ctx.connection), QStringList());
}

void tst_frmCSEdit::escapeClosesOnlyAnUntouchedCustomer_data() {
  QTest::addColumn<int>("csno");
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("closes");
  QTest::newRow("new, untouched") << 0 << "" << true;
  QTest::newRow("new, code typed") << 0 << "code" << false;
  QTest::newRow("new, name from the input method") << 0 << "name" << false;
  QTest::newRow("new, rank chosen") << 0 << "rank" << false;
  QTest::newRow("loaded, untouched") << 1 << "" << true;
  QTest::newRow("loaded, address from the input method") << 1 << "address" << false;
}

// Esc leaves a Japanese conversion: it closes the editor only while nothing was typed or chosen.
void tst_frmCSEdit::escapeClosesOnlyAnUntouchedCustomer() {
  QFETCH(int, csno);
  QFETCH(QString, change);
  QFETCH(bool, closes);
  Env env;
  const int before = env.customers();
  env.edit(csno, 1, kTaro, [&](frmCSEdit& d) {
    const auto commit = [](QLineEdit* box, const QString& text) {
      box->setFocus();
      QInputMethodEvent event;
      event.setCommitString(text);
      QApplication::sendEvent(box, &event);
    };
    QWidget* focus = d.txtCSName;
    if (change == "code") {
      focus = d.txtCSCD1;
      type(d.txtCSCD1, "12");
    } else if (change == "name") {
      commit(d.txtCSName, "新規商事");
    } else if (change == "rank") {
      focus = d.cmbRank;
      d.cmbRank->setFocus();
      QTest::keyClick(d.cmbRank, Qt::Key_Down);
    } else if (change == "address") {
      focus = d.txtAddress1;
      commit(d.txtAddress1, "東京都");
    }
    QTest::keyClick(focus, Qt::Key_Escape);
    QCOMPARE(d.isVisible(), !closes);
  });
  QCOMPARE(env.customers(), before);
  QCOMPARE(env.p.presenter.pending(), 0);
}

void tst_frmCSEdit::anotherUsersChangeIsReadAgain_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");  // another user's, while this editor has customer 1 open
  for (const auto& [name, mode] : TestProgram::modes())
    for (const char* change : {"address and rank", "delete"})
      QTest::newRow((name + ": " + change).constData()) << mode << QString(change);
}

// User 2 saves or deletes the customer user 1 has open. User 1's 更新 is refused with the
// customer named; the editor then shows the customer as stored (boxes a stored Null leaves
// empty included), and the next 更新 keeps both changes. A deleted customer closes the editor:
// saving it would bring it back.
void tst_frmCSEdit::anotherUsersChangeIsReadAgain() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  Env env(kTaro, 1, mode);
  auto other = env.p.otherConnection();
  EntryEditOutcome outcome = EntryEditOutcome::None;
  const std::optional<EntryPick> saved = env.edit(1, 0, 0, [&](frmCSEdit& d) {
    QCOMPARE(d.cmbRank->currentText(), QString("A"));
    type(d.txtTelNo, "03-9999-0000");
    CustomerStore theirs(*other);
    if (change == "delete") {
      theirs.markDeleted(1);
      env.p.presenter.expect("顧客「株式会社エービーシー」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。\r\n"
                             "保存を中止し、画面を閉じます。");
      QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
      QVERIFY(!d.isVisible());
      return;
    }
    CustomerRecord r = *theirs.read(1);
    r.address1 = "大阪府大阪市北区1-1";
    r.rank.reset();
    theirs.update(1, r, RecordEdit(r.asRead));
    env.p.presenter.expect("顧客「株式会社エービーシー」は、画面を開いた後に他のユーザまたはCSVの取込で更新されました。\r\n"
                           "保存を中止し、顧客情報を読み込み直します。内容を確認してから、もう一度更新してください。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    QVERIFY(d.isVisible());
    QCOMPARE(d.txtAddress1->text(), QString("大阪府大阪市北区1-1"));
    QCOMPARE(d.cmbRank->currentText(), QString("-"));
    QCOMPARE(d.txtTelNo->text(), QString("03-1111-2222"));
    QCOMPARE(env.column(1, "TELNO").toString(), QString("03-1111-2222"));
    type(d.txtTelNo, "03-9999-0000");
    env.p.presenter.expect("顧客情報を更新しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
  }, &outcome);
  QCOMPARE(env.p.presenter.pending(), 0);
  if (change == "delete") {
    QCOMPARE(outcome, EntryEditOutcome::Deleted);
    QVERIFY(!saved);
    QCOMPARE(env.column(1, "DEL_FLG").toInt(), 1);
    QCOMPARE(env.column(1, "TELNO").toString(), QString("03-1111-2222"));
    return;
  }
  QCOMPARE(outcome, EntryEditOutcome::Saved);
  QCOMPARE(env.column(1, "TELNO").toString(), QString("03-9999-0000"));
  QCOMPARE(env.column(1, "ADDRESS1").toString(), QString("大阪府大阪市北区1-1"));
  QCOMPARE(env.column(1, "RANK").toInt(), 0);
}

void tst_frmCSEdit::deleteOfACustomerChangedSinceIsRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");  // another user's, while this editor has customer 1 open
  for (const auto& [name, mode] : TestProgram::modes())
    for (const char* change : {"address", "delete"})
      QTest::newRow((name + ": " + change).constData()) << mode << QString(change);
}

// User 2 saves or deletes the customer user 1 has open; user 1's 削除 is refused as a save
// would be: a changed customer is shown as stored and stays, a deleted one closes the editor.
void tst_frmCSEdit::deleteOfACustomerChangedSinceIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  Env env(kTaro, 1, mode);
  auto other = env.p.otherConnection();
  EntryEditOutcome outcome = EntryEditOutcome::None;
  env.edit(1, 0, 0, [&](frmCSEdit& d) {
    CustomerStore theirs(*other);
    env.p.presenter.expect("削除してよろしいですか？", 6);
    if (change == "delete") {
      theirs.markDeleted(1);
      env.p.presenter.expect("顧客「株式会社エービーシー」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。");
      QTest::mouseClick(d.cmdDelete, Qt::LeftButton);
      QVERIFY(!d.isVisible());
      return;
    }
    CustomerRecord r = *theirs.read(1);
    r.address1 = "大阪府大阪市北区1-1";
    theirs.update(1, r, RecordEdit(r.asRead));
    env.p.presenter.expect("顧客「株式会社エービーシー」は、画面を開いた後に他のユーザまたはCSVの取込で更新されました。");
    QTest::mouseClick(d.cmdDelete, Qt::LeftButton);
    QVERIFY(d.isVisible());
    QCOMPARE(d.txtAddress1->text(), QString("大阪府大阪市北区1-1"));
    QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
  }, &outcome);
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(outcome, change == "delete" ? EntryEditOutcome::Deleted : EntryEditOutcome::None);
  QCOMPARE(env.column(1, "DEL_FLG").toInt(), change == "delete" ? 1 : 0);
}

// A customer stored without a code (an import keeps an empty one) shows blank code boxes, as the
// lists show "-", and says nothing; a save of another field keeps it without a code, a code typed
// is stored, and a code the user clears from a customer that has one is refused as before.
void tst_frmCSEdit::customerWithoutACode_data() {
  QTest::addColumn<QVariant>("storedCode");  // CSTKCD; CSTKCDSUB is Null
  QTest::addColumn<QString>("typed");         // into the code box; "-" leaves it alone
  QTest::addColumn<QVariant>("savedCode");    // CSTKCD after the save; invalid: refused
  const QVariant none(QMetaType::fromType<int>());
  QTest::newRow("left blank") << none << "-" << none;
  QTest::newRow("a code typed") << none << "123" << QVariant(123);
  QTest::newRow("a stored code cleared") << QVariant(45) << "" << QVariant();
}

void tst_frmCSEdit::customerWithoutACode() {
  QFETCH(QVariant, storedCode);
  QFETCH(QString, typed);
  QFETCH(QVariant, savedCode);
  Env env;
  env.p.ctx->db().execute("UPDATE M_CS SET CSTKCD = ?, CSTKCDSUB = NULL WHERE CSNO = 1", {storedCode});
  env.edit(1, 0, 0, [&](frmCSEdit& d) {
    QCOMPARE(d.txtCSCD1->text(), storedCode.isNull() ? QString() : QStringLiteral("00045"));
    QCOMPARE(d.txtCSCD2->text(), QString());
    QCOMPARE(env.p.presenter.shown.size(), 0);
    if (typed != "-") d.txtCSCD1->setText(typed);
    d.txtTelNo->setText("03-1234-5678");
    if (savedCode.isValid()) {
      env.p.presenter.expect("顧客情報を更新しました。");
    } else {
      env.p.presenter.expect("得意先コードを数値で入力してください。");
    }
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
    if (!savedCode.isValid()) d.reject();
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  const QVariant code = env.column(1, "CSTKCD");
  if (!savedCode.isValid()) {
    QCOMPARE(code.toInt(), 45);
  } else {
    QCOMPARE(code.isNull(), savedCode.isNull());
    if (!savedCode.isNull()) QCOMPARE(code.toInt(), savedCode.toInt());
    QCOMPARE(env.column(1, "TELNO").toString(), "03-1234-5678");
  }
  QVERIFY(env.column(1, "CSTKCDSUB").isNull());
}

// Characters code page 932 cannot write, stored by another tool: the editor names them in its one
// opening warning and raises no refusal of its own filling; a box left alone keeps the stored
// text, a box the user changes stores what it shows, and only what the user types is refused.
void tst_frmCSEdit::storedCharactersCp932CannotHold_data() {
  QTest::addColumn<QString>("telNo");     // stored TELNO
  QTest::addColumn<QString>("address1");  // stored ADDRESS1
  QTest::addColumn<QString>("named");     // the opening warning's lines for them
  QTest::addColumn<QString>("box");       // the box typed into after the opening
  QTest::addColumn<QString>("typed");     // appended to what the box shows
  QTest::addColumn<QString>("refusal");   // empty: saved
  QTest::addColumn<QStringList>("saved");  // TELNO and ADDRESS1 after the save
  const QString emoji = QStringLiteral("03-1234-\U0001F600");
  const QString voiced = QStringLiteral("東京都カ\u3099ーデン町1");
  const QString acute = QStringLiteral("Cafe\u0301 Street 2");
  const QString telLine = QStringLiteral("「電話番号」：03-1234-\U0001F600\r\n　→ 03-1234-");
  // A combining mark is named by its code: shown as it is, it would read as ガ.
  const QString voicedLine = QStringLiteral("「住所１」：東京都カ[U+3099]ーデン町1\r\n　→ 東京都カーデン町1");
  QTest::newRow("emoji and voiced mark, another box changed")
      << emoji << voiced << voicedLine + "\r\n" + telLine << "txtAddress2" << "ビル3F" << "" << QStringList{emoji, voiced};
  QTest::newRow("combining acute, another box changed")
      << "03-1111-2222" << acute << QStringLiteral("「住所１」：Cafe[U+0301] Street 2\r\n　→ Cafe Street 2") << "txtAddress2"
      << "ビル3F" << "" << QStringList{"03-1111-2222", acute};
  QTest::newRow("emoji, its box changed") << emoji << voiced << voicedLine + "\r\n" + telLine << "txtTelNo" << "5" << ""
                                          << QStringList{"03-1234-5", voiced};
  QTest::newRow("voiced mark, its box changed") << emoji << voiced << voicedLine + "\r\n" + telLine << "txtAddress1" << "番地"
                                                << "" << QStringList{emoji, "東京都カーデン町1番地"};
  QTest::newRow("an emoji typed is refused")
      << emoji << voiced << voicedLine + "\r\n" + telLine << "txtAddress2" << QStringLiteral("\U0001F600")
      << QStringLiteral("住所２には、Shift_JISで書けない文字「\U0001F600」は使用できません。") << QStringList{emoji, voiced};
}

void tst_frmCSEdit::storedCharactersCp932CannotHold() {
  QFETCH(QString, telNo);
  QFETCH(QString, address1);
  QFETCH(QString, named);
  QFETCH(QString, box);
  QFETCH(QString, typed);
  QFETCH(QString, refusal);
  QFETCH(QStringList, saved);
  Env env;
  Db& db = env.p.ctx->db();
  db.execute("UPDATE M_CS SET TELNO = ?, ADDRESS1 = ? WHERE CSNO = 1", {telNo, address1});
  env.p.presenter.expect("保存されている次の値は、この画面にそのまま表示できません。");
  env.edit(1, 0, 0, [&](frmCSEdit& d) {
    // The refusals of a box are said from the event loop: none came of the opening.
    QCoreApplication::processEvents();
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(env.p.presenter.shown.size(), 1);
    QVERIFY2(env.p.presenter.shown.at(0).text.contains(named), qPrintable(env.p.presenter.shown.at(0).text));
    auto* edit = d.findChild<QLineEdit*>(box);
    QVERIFY(edit);
    edit->setFocus();
    edit->end(false);
    typeAsUser(edit, typed);
    if (!refusal.isEmpty()) {
      env.p.presenter.expect(refusal);
      QTRY_COMPARE(env.p.presenter.pending(), 0);
      env.p.presenter.expect("顧客情報を更新しました。");
    } else {
      env.p.presenter.expect("顧客情報を更新しました。");
    }
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.unexpected, QStringList());
  QCOMPARE((QStringList{env.column(1, "TELNO").toString(), env.column(1, "ADDRESS1").toString()}), saved);
}

QTEST_MAIN(tst_frmCSEdit)
#include "tst_frmCSEdit.moc"
