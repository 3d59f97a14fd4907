/*
 * Drives the staff list screen and its add/edit dialog the way a user would, against the staff
 * fixture's office. Each test builds a fresh program in init(). It queues the messages and the
 * editor dialog it expects, then clicks the list so the queued dialog handler fills the editor and
 * saves or cancels. It then checks the log lines written since the test began, the M_TN rows and
 * the real login check. cleanup() requires every queued expectation to be used up. It also fails
 * the test if any log line or shown message contains a literal password, the hash prefix or any
 * stored PASSWD value.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "StaffFixture.h"
#include "core/TextUtil.h"
#include "masters/MasterScreens.h"
#include "masters/StaffStore.h"
#include "masters/frmTNEdit.h"
#include "masters/frmTNList.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"
#include "shell/ScreenManagement.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"
#include "shell/frmManageMenu.h"

using namespace mfix;
using namespace sfix;

// The staff list and editor, driven as a user does: the office's staff, users added and
// edited with their passwords never shown, the checks, the last administrator, the login
// state after an edit of one's own record.
class tst_frmTNList : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void listFilters_data();
  void listFilters();
  void addedUserLogsIn();
  void pastedNameTakesOneLine();
  void editingThePassword_data();
  void editingThePassword();
  void inputChecks_data();
  void inputChecks();
  void lastAdministrator_data();
  void lastAdministrator();
  void deleteAndRevive();
  void ownRecordChangesTheLoginState();
  void openedFromTheManagementMenu();
  void screenshots();

 private:
  // Picks the entry whose item data equals number, not the one at that index, so a department
  // number or 0 for the blank entry can be given directly.
  static void choose(QComboBox* box, int number) {
    for (int i = 0; i < box->count(); ++i)
      if (box->itemData(i).toInt() == number) return PNX_ComboSelect(box, i);
    QFAIL("no such entry");
  }
  // The list's row of a staff member, 0 when he is not listed.
  static int rowOf(const frmTNList& list, int tnno) {
    // Grid rows are 1-based and column 3 holds the staff number, matching the third field of the
    // row strings in listFilters_data.
    for (int r = 1; r <= list.spdList->maxRows(); ++r)
      if (list.spdList->text(3, r).toInt() == tnno) return r;
    return 0;
  }
  // Types into a box and leaves it, as the user does.
  static void typeAndLeave(QLineEdit* box, const QString& text, QWidget* next) {
    box->setFocus();
    // Selecting first makes the typed text replace what the box held instead of adding to it.
    box->selectAll();
    QTest::keyClicks(box, text);
    // Moving the focus away runs the box's leave handling, such as the upper-casing checked in
    // addedUserLogsIn.
    next->setFocus();
  }
  // The real login dialog's check with a user ID and password: true when it lets the user in.
  bool logsIn(const QString& userId, const QString& password);
  // Only the lines written since init(), each without its first nine characters.
  QStringList log() const;
  // The log lines of saves and deletes.
  QStringList writes() const {
    QStringList out;
    for (const QString& l : log())
      if (l.startsWith(u'【')) out << l;
    return out;
  }
  // Recreated by init() and released at the end of cleanup(), so no test sees another's data.
  std::unique_ptr<TestProgram> p;
  int m_logStart = 0;
};

void tst_frmTNList::init() {
  p = staffOrganisation();
  // Remembers how long the log already is, so log() and writes() see only this test's lines.
  m_logStart = int(p->logLines().size());
}

void tst_frmTNList::cleanup() {
  // Every queued message and dialog must have been consumed, and nothing unqueued may have been
  // shown.
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(!p->run.ended());
  // No log line and no message carries a password or a hash.
  QStringList said = p->logLines();
  for (const auto& m : p->presenter.shown) said << m.text;
  // The typed test passwords, the hash prefix and every stored PASSWD value are the strings
  // searched for. The comparison ignores case because typed passwords end up upper-cased.
  QStringList secrets{"$pbkdf2", "pw1", "pw2", "new1", kYamadaPassword, TestProgram::kAdminPassword};
  QSqlQuery q = p->ctx->db().exec("SELECT PASSWD FROM M_TN WHERE PASSWD IS NOT NULL");
  while (q.next()) secrets << q.value(0).toString();
  for (const QString& line : said)
    for (const QString& s : secrets) QVERIFY2(!line.contains(s, Qt::CaseInsensitive), qPrintable(line));
  // Released only after the checks, because they read the fixture's log, presenter and database.
  p.reset();
}

QStringList tst_frmTNList::log() const {
  QStringList out;
  for (const QString& l : p->logLines().mid(m_logStart)) out << l.mid(9);
  return out;
}

bool tst_frmTNList::logsIn(const QString& userId, const QString& password) {
  auto* dlg = new frmLogin(*p->ctx);
  dlg->findChild<QLineEdit*>("txtUserID")->setText(userId);
  dlg->findChild<QLineEdit*>("txtPassWord")->setText(password);
  // Runs only the dialog's input check, not exec(). On success it updates ctx->login, which
  // callers then inspect.
  const bool in = dlg->frmLogin_InputCheck();
  delete dlg;
  return in;
}

void tst_frmTNList::listFilters_data() {
  // Each row string joins the grid's seven columns with "|": department number and name, staff
  // number and name, user ID, × when deleted, ○ when an administrator.
  QTest::addColumn<int>("department");  // -1: as the list opened (no search), 0: the blank entry
  QTest::addColumn<bool>("admin");
  QTest::addColumn<bool>("deleted");
  QTest::addColumn<QStringList>("rows");
  const QString admin = "1|営業部|1|管理者|ADMIN||○", yamada = "1|営業部|2|山田 太郎|YAMADA||",
                sato = "2|総務部|3|佐藤 花子|SATO||", suzuki = "2|総務部|4|鈴木 一郎|SUZUKI|×|○",
                tanaka = "4|旧企画部|5|田中 三郎|TANAKA||";
  QTest::newRow("opening: the login department") << -1 << false << false << QStringList{admin, yamada};
  // Never 伊藤 of another office, 渡辺 of a missing department, 中村 without one.
  QTest::newRow("blank department: the office, a deleted department's staff too")
      << 0 << false << false << QStringList{admin, yamada, sato, tanaka};
  QTest::newRow("deleted box") << 0 << false << true << QStringList{admin, yamada, sato, suzuki, tanaka};
  QTest::newRow("administrators") << 0 << true << false << QStringList{admin};
  QTest::newRow("administrators with deleted") << 0 << true << true << QStringList{admin, suzuki};
  // 鈴木 is both deleted and an administrator, so he appears only when the deleted box is ticked.
  QTest::newRow("one department with deleted") << kSomu << false << true << QStringList{sato, suzuki};
}

void tst_frmTNList::listFilters() {
  QFETCH(int, department);
  QFETCH(bool, admin);
  QFETCH(bool, deleted);
  QFETCH(QStringList, rows);
  frmTNList list(*p->ctx);
  // The live departments of the login office.
  QCOMPARE(list.cmbBumon->count(), 3);
  QCOMPARE(list.cmbBumon->currentData().toInt(), kEigyo);
  // With -1 the grid is compared as it was filled when the list opened, with no search.
  if (department >= 0) {
    choose(list.cmbBumon, department);
    if (admin) list.chkAdmin->click();
    if (deleted) list.chkDelTanto->click();
    QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  }
  QCOMPARE(gridRows(*list.spdList), rows);
  // Neither the grid nor the statement behind it holds a password.
  QCOMPARE(list.spdList->maxCols(), 7);
  QVariantList params;
  // Also checks the SQL text itself, so a hidden PASSWD column would fail even though the grid
  // shows seven columns.
  QVERIFY(!StaffStore::listSql(1, {}, params).contains("PASSWD", Qt::CaseInsensitive));
}

void tst_frmTNList::addedUserLogsIn() {
  Db& db = p->ctx->db();
  frmTNList list(*p->ctx);
  p->presenter.expect("担当者情報を追加しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmTNEdit&>(d);
    QApplication::setActiveWindow(&e);
    // A new record opens with the add caption and without delete, in the list's current department
    // and with an empty password box.
    QCOMPARE(e.cmdUpdate->text(), QString("追加"));
    QVERIFY(!e.cmdDelete->isEnabled());
    QCOMPARE(e.cmbBumon->currentText(), QString("営業部"));  // the list's department
    QVERIFY(e.txtPassWord->text().isEmpty());
    e.txtTNName->setText("高橋 健");
    typeAndLeave(e.txtUserID, "taka", e.txtTNName);
    QCOMPARE(e.txtUserID->text(), QString("TAKA"));  // shown in upper case on leaving
    typeAndLeave(e.txtPassWord, "pw1", e.txtTNName);
    // Saved from the keyboard without leaving the confirmation.
    e.txtPassWordK->setFocus();
    QTest::keyClicks(e.txtPassWordK, "pw1");
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  // The new staff member gets number 9 and department 1.
  QCOMPARE(writes(), QStringList{"【追加】部門No : 1 担当者No : 9"});
  QSqlQuery q = db.exec("SELECT USERID, PASSWD, BMNO, ADMIN_FLG, DEL_FLG FROM M_TN WHERE TNNO = 9");
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString(), QString("TAKA"));
  QVERIFY(PasswordHash::isHash(q.value(1).toString()));
  // Packs department, admin flag and delete flag into one number. 100 means department 1, not an
  // administrator, not deleted. An administrator would give 110, a deleted one 101.
  QCOMPARE(q.value(2).toInt() * 100 + q.value(3).toInt() * 10 + q.value(4).toInt(), 100);
  // Three rows means the list reloaded after the save, holding the two earlier staff of 営業部 plus
  // the new one.
  QCOMPARE(list.spdList->maxRows(), 3);  // reloaded

  QVERIFY(logsIn("taka", "pw1"));
  QCOMPARE(p->ctx->login.tnno, 9);
  QCOMPARE(p->ctx->login.userId, QString("TAKA"));
  // Both the user ID and the password are matched regardless of case.
  QVERIFY(logsIn("TAKA", "PW1"));
  p->presenter.expect("パスワードが違います。");
  QVERIFY(!logsIn("taka", "pw2"));
}

// The editor's boxes are one line: a pasted line break is a blank; the user ID typed with
// blanks around it logs in without them.
void tst_frmTNList::pastedNameTakesOneLine() {
  frmTNList list(*p->ctx);
  p->presenter.expect("担当者情報を追加しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmTNEdit&>(d);
    QGuiApplication::clipboard()->setText("高橋\r\n健");
    e.txtTNName->setFocus();
    e.txtTNName->paste();
    // The pasted "\r\n" becomes a single blank between the two parts.
    QCOMPARE(e.txtTNName->text(), QString("高橋 健"));
    typeAndLeave(e.txtUserID, " taka ", e.txtTNName);
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  QSqlQuery q = p->ctx->db().exec("SELECT TNNAME, USERID FROM M_TN WHERE TNNO = 9");
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString(), QString("高橋 健"));
  QCOMPARE(q.value(1).toString(), QString("TAKA"));
  // No password was typed, so none was stored and an empty password logs in.
  QVERIFY(logsIn("taka", ""));
}

void tst_frmTNList::editingThePassword_data() {
  // An empty but not null string clears both boxes. Otherwise both get the same text.
  QTest::addColumn<QString>("typed");  // null: both boxes left as they are
  QTest::addColumn<QString>("loginWith");
  QTest::newRow("left as they are: the stored value stays") << QString() << kYamadaPassword;
  // Cleared boxes store NULL, and an empty password then logs in.
  QTest::newRow("both cleared: no password") << "" << "";
  // The new password is typed in lower case and logs in upper-cased, as passwords are matched
  // regardless of case.
  QTest::newRow("a new password replaces the old") << "new1" << "NEW1";
}

void tst_frmTNList::editingThePassword() {
  QFETCH(QString, typed);
  QFETCH(QString, loginWith);
  Db& db = p->ctx->db();
  const QString before = db.scalar("SELECT PASSWD FROM M_TN WHERE TNNO = ?", {kYamada}).toString();
  frmTNList list(*p->ctx);
  p->presenter.expect("担当者情報を更新しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmTNEdit&>(d);
    QCOMPARE(e.txtTNName->text(), QString("山田 太郎"));
    for (QLineEdit* box : {e.txtPassWord, e.txtPassWordK}) {
      // An existing password is never shown. Both boxes hold the placeholder, masked.
      QCOMPARE(box->text(), frmTNEdit::kUnchangedPassword);
      QCOMPARE(box->echoMode(), QLineEdit::Password);
    }
    if (!typed.isNull()) {
      e.txtPassWord->setText(typed);
      e.txtPassWordK->setText(typed);
    }
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  // Double-clicking a row opens its record in the editor for update.
  emit list.spdList->dblClick(2, rowOf(list, kYamada));
  QCOMPARE(writes(), QStringList{"【更新】部門No : 1 担当者No : 2"});
  const QVariant after = db.scalar("SELECT PASSWD FROM M_TN WHERE TNNO = ?", {kYamada});
  // Compared as bytes, so the stored hash must be kept exactly, not hashed again from the
  // placeholder.
  if (typed.isNull()) QCOMPARE(after.toString().toUtf8(), before.toUtf8());
  if (!typed.isNull() && typed.isEmpty()) QVERIFY(after.isNull());
  if (typed == "new1") {
    QVERIFY(PasswordHash::isHash(after.toString()));
    QVERIFY(after.toString() != before);
  }
  QVERIFY(logsIn("yamada", loginWith));
  QCOMPARE(p->ctx->login.tnno, kYamada);
  // Once the password was changed or cleared, the old one must be refused.
  if (!typed.isNull()) {
    p->presenter.expect("パスワードが違います。");
    QVERIFY(!logsIn("yamada", kYamadaPassword));
  }
}

void tst_frmTNList::inputChecks_data() {
  // A staff member added with the fields below unless a row says otherwise, or (own) 山田
  // saved unchanged; the message; what is stored after a save ("USERID|password": hash or
  // null).
  QTest::addColumn<bool>("own");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("department");
  QTest::addColumn<QString>("userId");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("confirmation");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("stored");
  const QString name = "高橋 健", id = "taka", pw = "pw1", none;
  const QString added = "担当者情報を追加しました。";
  QTest::newRow("blank name") << false << "  " << kEigyo << id << pw << pw << "担当者名が入力されていません。" << none;
  QTest::newRow("no department") << false << name << 0 << id << pw << pw << "部門が選択されていません。" << none;
  QTest::newRow("blank user ID") << false << name << kEigyo << "  " << pw << pw << "ユーザIDが入力されていません。"
                                 << none;
  QTest::newRow("full-width user ID") << false << name << kEigyo << "ＴＡＫＡ" << pw << pw
                                      << "ユーザIDには全角文字を使用できません。" << none;
  // Half-width kana is accepted as a user ID and stored as typed, without upper-casing.
  QTest::newRow("half-width kana user ID") << false << name << kEigyo << "ﾀｶﾊｼ" << pw << pw << added << "ﾀｶﾊｼ|hash";
  QTest::newRow("confirmation with a trailing blank")
      << false << name << kEigyo << id << pw << "pw1 " << "パスワードが一致しません。" << none;
  QTest::newRow("full-width password") << false << name << kEigyo << id << "ｐｗ１" << "ｐｗ１"
                                       << "パスワードには全角文字を使用できません。" << none;
  // A password of blanks only stores NULL, as if none had been given.
  QTest::newRow("blanks only: no password") << false << name << kEigyo << id << "   " << "   " << added << "TAKA|null";
  // Blanks around a user ID are no part of it, as at the login.
  QTest::newRow("blanks around the user ID") << false << name << kEigyo << " taka " << pw << pw << added << "TAKA|hash";
  QTest::newRow("used user ID after a blank") << false << name << kEigyo << " admin" << pw << pw
                                              << "ユーザーID【ADMIN】は使用されています。" << none;
  QTest::newRow("used user ID in another case") << false << name << kEigyo << "admin" << pw << pw
                                                << "ユーザーID【ADMIN】は使用されています。" << none;
  // The check finds 伊藤's ID although it is stored as 'ito', so existing IDs are compared
  // regardless of case.
  QTest::newRow("used user ID stored in lower case") << false << name << kEigyo << "ITO" << pw << pw
                                                     << "ユーザーID【ITO】は使用されています。" << none;
  QTest::newRow("a deleted staff member's name")
      << false << "鈴木 一郎" << kEigyo << id << pw << pw << "担当者名【鈴木 一郎】は使用されています。" << none;
  // Trailing blanks of the name are dropped before the check, so the message names 伊藤 四郎 without
  // them.
  QTest::newRow("another office's name") << false << "伊藤 四郎  " << kEigyo << id << pw << pw
                                         << "担当者名【伊藤 四郎】は使用されています。" << none;
  // When both the user ID and the name are taken, only the user ID message is shown.
  QTest::newRow("ID and name both used: the ID speaks") << false << "佐藤 花子" << kEigyo << "sato" << pw << pw
                                                        << "ユーザーID【SATO】は使用されています。" << none;
  QTest::newRow("a quote in the name") << false << "O'Brien" << kEigyo << id << pw << pw << added << "TAKA|hash";
  // Saving 山田 without touching any box must succeed and keep his password hash.
  QTest::newRow("own record saved unchanged") << true << none << 0 << none << none << none
                                              << "担当者情報を更新しました。" << "YAMADA|hash";
}

void tst_frmTNList::inputChecks() {
  QFETCH(bool, own);
  QFETCH(QString, name);
  QFETCH(int, department);
  QFETCH(QString, userId);
  QFETCH(QString, password);
  QFETCH(QString, confirmation);
  QFETCH(QString, message);
  QFETCH(QString, stored);
  Db& db = p->ctx->db();
  // An older import wrote 伊藤's ID in lower case.
  db.execute("UPDATE M_TN SET USERID = 'ito' WHERE TNNO = ?", {kIto});
  // An added staff member always gets number 9. The own case edits 山田.
  const int tnno = own ? kYamada : 9;
  // Used to prove that a row is added only by an accepted add, and never by a refusal or an
  // update.
  const int countBefore = db.scalar("SELECT COUNT(*) FROM M_TN").toInt();
  frmTNList list(*p->ctx);
  p->presenter.expect(message);
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmTNEdit&>(d);
    if (!own) {
      e.txtTNName->setText(name);
      choose(e.cmbBumon, department);
      e.txtUserID->setText(userId);
      e.txtPassWord->setText(password);
      e.txtPassWordK->setText(confirmation);
    }
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    // A refused save leaves the editor open with its input.
    QCOMPARE(e.isVisible(), stored.isEmpty());
    if (e.isVisible()) {
      // The confirmation box shows its text upper-cased, and it is kept after a refusal; "pw1 "
      // reads "PW1 ".
      QCOMPARE(e.txtPassWordK->text(), confirmation.toUpper());
      QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
    }
  });
  if (own)
    emit list.spdList->dblClick(2, rowOf(list, kYamada));
  else
    QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  // Exactly one message per case: the refusal, or the save's confirmation.
  QCOMPARE(p->presenter.shown.size(), 1);
  // A refusal is shown with style 48 and title 警告, a saved record with style 64 and title 確認.
  QCOMPARE(p->presenter.shown.first().style, stored.isEmpty() ? 48 : 64);
  QCOMPARE(p->presenter.shown.first().title, stored.isEmpty() ? QString("警告") : QString("確認"));
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_TN").toInt(), countBefore + (stored.isEmpty() || own ? 0 : 1));
  QSqlQuery q = db.exec("SELECT USERID, PASSWD, TNNAME FROM M_TN WHERE TNNO = ?", {tnno});
  if (stored.isEmpty()) {
    // After a refused add no record 9 exists.
    QVERIFY(own || !q.next());
    QVERIFY(writes().isEmpty());
    return;
  }
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString() + "|" + (q.value(1).isNull() ? "null" : "hash"), stored);
  // The stored name is the typed one with trailing blanks removed.
  if (!own) QCOMPARE(q.value(2).toString(), PNX_RTrim(name));
}

void tst_frmTNList::lastAdministrator_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QString>("message");
  // The login user, staff 1, is the only live administrator, so clearing his own tick must be
  // refused.
  QTest::newRow("the only one clears his own tick") << "update" << 1 << "管理者がいなくなるため更新できません。";
  // 佐藤 took the login user's flag meanwhile; only the deleted 鈴木 would remain.
  QTest::newRow("deleting the other") << "delete" << kSato << "管理者がいなくなるため削除できません。";
}

void tst_frmTNList::lastAdministrator() {
  QFETCH(QString, button);
  QFETCH(int, tnno);
  QFETCH(QString, message);
  Db& db = p->ctx->db();
  // Moves the administrator flag from staff 1 to 佐藤, leaving 佐藤 and the deleted 鈴木 as the only
  // ones flagged.
  if (tnno == kSato) db.execute("UPDATE M_TN SET ADMIN_FLG = CASE WHEN TNNO = ? THEN 1 ELSE 0 END WHERE TNNO IN (1, ?)",
                                {kSato, kSato});
  // Firebird's LIST joins each staff member's number and two flags into one string, so any change
  // to any record shows as a difference.
  const QString before = db.scalar("SELECT LIST(TNNO || ADMIN_FLG || DEL_FLG) FROM M_TN").toString();
  frmTNList list(*p->ctx);
  // A search on the blank department lists 佐藤, who is outside the login department.
  choose(list.cmbBumon, 0);
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  p->presenter.expect(message);
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmTNEdit&>(d);
    if (button == "update") {
      e.chkAdmin->click();
      QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    } else {
      QTest::mouseClick(e.cmdDelete, Qt::LeftButton);
    }
    // The refusal leaves the editor open, and it must be cancelled to close it.
    QVERIFY(e.isVisible());
    QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, rowOf(list, tnno));
  QCOMPARE(p->presenter.shown.last().style, 48);
  QCOMPARE(p->presenter.shown.last().title, QString("警告"));
  QCOMPARE(db.scalar("SELECT LIST(TNNO || ADMIN_FLG || DEL_FLG) FROM M_TN").toString(), before);
  QVERIFY(writes().isEmpty());
}

void tst_frmTNList::deleteAndRevive() {
  Db& db = p->ctx->db();
  frmTNList list(*p->ctx);
  choose(list.cmbBumon, kSomu);
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  p->presenter.expect("担当者情報を削除しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmTNEdit&>(d);
    QVERIFY(e.cmdDelete->isEnabled());
    QTest::mouseClick(e.cmdDelete, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, rowOf(list, kSato));
  // With the deleted box unticked, 総務部 shows nothing: 佐藤 is now deleted and 鈴木 already was.
  QCOMPARE(list.spdList->maxRows(), 0);
  list.chkDelTanto->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  QCOMPARE(gridRows(*list.spdList),
           (QStringList{"2|総務部|3|佐藤 花子|SATO|×|", "2|総務部|4|鈴木 一郎|SUZUKI|×|○"}));
  p->presenter.expect("担当者情報を更新しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmTNEdit&>(d);
    QVERIFY(!e.cmdDelete->isEnabled());  // already deleted
    // Saving a deleted record unchanged clears its delete flag.
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, rowOf(list, kSato));
  QCOMPARE(db.scalar("SELECT DEL_FLG FROM M_TN WHERE TNNO = ?", {kSato}).toInt(), 0);
  QCOMPARE(writes(), (QStringList{"【削除】部門No : 2 担当者No : 3", "【更新】部門No : 2 担当者No : 3"}));
}

void tst_frmTNList::ownRecordChangesTheLoginState() {
  Db& db = p->ctx->db();
  // A second administrator lets the login user clear his own flag without the last-administrator
  // refusal.
  db.execute("UPDATE M_TN SET ADMIN_FLG = 1 WHERE TNNO = ?", {kSato});
  const QString passwordBefore = db.scalar("SELECT PASSWD FROM M_TN WHERE TNNO = 1").toString();
  frmTNList list(*p->ctx);
  choose(list.cmbBumon, 0);
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  p->presenter.expect("担当者情報を更新しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmTNEdit&>(d);
    // The login user's own record cannot be deleted.
    QVERIFY(!e.cmdDelete->isEnabled());  // his own record
    QVERIFY(e.chkAdmin->isChecked());
    e.txtTNName->setText("管理 太郎");
    choose(e.cmbBumon, kSomu);
    e.chkAdmin->click();
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, rowOf(list, 1));
  const LoginState& login = p->ctx->login;
  QCOMPARE(login.tnno, 1);
  QCOMPARE(login.tnName, QString("管理 太郎"));
  QCOMPARE(login.bmno, kSomu);
  // The office is unchanged; only the name, department and admin flag of the login state follow
  // the saved record.
  QCOMPARE(login.bsno, kHonsha);
  QVERIFY(!login.admin);
  QCOMPARE(db.scalar("SELECT PASSWD FROM M_TN WHERE TNNO = 1").toString(), passwordBefore);
  // The list selects him at his new place in the department order.
  QCOMPARE(list.spdList->text(3, list.selectedRow()).toInt(), 1);
  QCOMPARE(writes(), QStringList{"【更新】部門No : 2 担当者No : 1"});
}

void tst_frmTNList::openedFromTheManagementMenu() {
  PNX_RegisterCoreForms();
  // With these forms unregistered, the management menu opens with its staff button disabled.
  PNX_UnregisterForm("frmBMList");
  PNX_UnregisterForm("frmBSList");
  PNX_UnregisterForm("frmTNList");
  RunContext& ctx = *p->ctx;
  frmMain* frame = PNX_OpenMainFrame(ctx);
  QTest::mouseClick(qobject_cast<frmMainMenu*>(PNX_FindForm(ctx, "frmMainMenu"))->cmdMenu_Manage, Qt::LeftButton);
  auto* manage = qobject_cast<frmManageMenu*>(PNX_FindForm(ctx, "frmManageMenu"));
  QVERIFY(manage);
  QVERIFY(!manage->cmdTanto->isEnabled());
  registerMasterScreens();
  // Registering the master screens and refreshing the menu buttons enables the staff button.
  PNX_MenuButtonSet(ctx, manage, true, nullptr);
  QVERIFY(manage->cmdTanto->isEnabled());
  QTest::mouseClick(manage->cmdTanto, Qt::LeftButton);
  auto* list = qobject_cast<frmTNList*>(PNX_FindForm(ctx, "frmTNList"));
  QVERIFY(list);
  // Opened from the menu, the list shows the two staff of the login department.
  QCOMPARE(list->spdList->maxRows(), 2);
  QVERIFY(log().contains("担当者一覧画面表示"));
  frame->resize(1100, 560);
  QVERIFY(frame->grab().save(testOutputPath("frmTNList_menu.png")));
  // The load line is looked for only after the frame has been grabbed.
  QVERIFY(log().contains("担当者一覧画面 LOAD"));
  // Printing opens a preview dialog, which the handler only checks by its title.
  p->dialogs.expectDialog([](QDialog& d) { QCOMPARE(d.windowTitle(), QString("帳票プレビュー")); });
  QTest::mouseClick(list->cmdPrint, Qt::LeftButton);
  QVERIFY(log().contains("担当者一覧帳票を出力しました。"));
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) w->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  // Runs the pending deleteLater requests so the closed forms are destroyed before the unload line
  // is looked for.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(log().contains("担当者一覧画面 UNLOAD"));
}

void tst_frmTNList::screenshots() {
  frmTNList list(*p->ctx);
  list.resize(900, 420);
  // The blank department with the deleted box shows every listed staff member of the office in the
  // saved picture.
  choose(list.cmbBumon, 0);
  list.chkDelTanto->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QVERIFY(list.grab().save(testOutputPath("frmTNList.png")));
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmTNEdit&>(d);
    e.txtTNName->setText("高橋 健");
    e.txtUserID->setText("TAKA");
    e.txtPassWord->setText("pw1");
    e.txtPassWordK->setText("pw1");
    QVERIFY(e.grab().save(testOutputPath("frmTNEdit_add.png")));
    QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  // The add editor is filled and saved as an image, then cancelled so nothing is written.
  QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  p->dialogs.expectDialog([&](QDialog& d) {
    QVERIFY(d.grab().save(testOutputPath("frmTNEdit_update.png")));
    QTest::mouseClick(dynamic_cast<frmTNEdit&>(d).cmdCancel, Qt::LeftButton);
  });
  // The update picture shows 山田's record with its password placeholder.
  emit list.spdList->dblClick(2, rowOf(list, kYamada));
}

QTEST_MAIN(tst_frmTNList)
#include "tst_frmTNList.moc"
