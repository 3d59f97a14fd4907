/*
 * Tests the login dialog opened by PNX_ShowLogin against offices, departments and staff that init
 * seeds into M_BS, M_BM and M_TN for each test. typeLogin types into the txtUserID and txtPassWord
 * fields, found by object name. The tests then press cmdOK or Esc and check several results: the
 * warnings queued on the presenter, the focused field, the login state in the context, and whether
 * PNX_MainFrame returns a frame. They also check the log lines and the stored password. Data rows
 * cover each refusal, the delete flag values, plain and hashed passwords, and case in passwords.
 * PNX_LoginUserData is also tested apart from the dialog.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "ShellStandIns.h"
#include "TestProgram.h"
#include "core/Colors.h"
#include "core/LoginData.h"
#include "platform/ini/PasswordHash.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"

// The login dialog: the checks and their messages, the login state, the steps after a good
// login, and the reload of the login state.
class tst_frmLogin : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void goodLoginOpensTheMainFrame();
  void refusals_data();
  void refusals();
  void onlyFlagOneIsDeleted_data();
  void onlyFlagOneIsDeleted();
  void plainPasswordIsHashedAtItsFirstUse();
  void refusedLoginKeepsThePlainPassword_data();
  void refusedLoginKeepsThePlainPassword();
  void escapeKeepsATypedUserId_data();
  void escapeKeepsATypedUserId();
  void passwordIgnoresCaseButNotBlanks_data();
  void passwordIgnoresCaseButNotBlanks();
  void loginUserDataReloadsTheUserFields();
  void loginUserDataWithoutDepartmentIsAnError();
  void screenshot();

 private:
  frmLogin* typeLogin(const QString& id, const QString& password);
  std::unique_ptr<TestProgram> p;
};

// Runs once for all tests, before any dialog is shown.
void tst_frmLogin::initTestCase() {
  // The stand-ins take the place of core's own menus.
  PNX_RegisterCoreForms();
  registerStandInScreens();
}

void tst_frmLogin::init() {
  p = std::make_unique<TestProgram>();
  // Department 1 in office 1, with account month 4, already exists in the TestProgram database, as
  // loginUserDataReloadsTheUserFields reads it back.
  Db& db = p->connect();
  // 2: a plain user; 3: deleted; 4: department 2 of the deleted office 2; 5: deleted
  // department 3; 6: no department.
  db.execute(QStringLiteral("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (2, '閉鎖支店', 10, 1)"));
  db.execute(QStringLiteral("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (3, '大阪支店', 10, 0)"));
  db.execute(QStringLiteral("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 2, '閉鎖部', 0)"));
  db.execute(QStringLiteral("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (3, 1, '廃止部', 1)"));
  db.execute(QStringLiteral("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (4, 3, '大阪営業部', 0)"));
  // Every seeded user has the hash of pw, so a refusal comes only from the user's row, department
  // or office.
  const QString pw = PasswordHash::hash(QStringLiteral("pw"));
  const char* insert = "INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, ?, ?, ?)";
  db.execute(QString::fromLatin1(insert), {2, QStringLiteral("山田 太郎"), 4, QStringLiteral("YAMADA"), pw, 0, 0});
  db.execute(QString::fromLatin1(insert), {3, QStringLiteral("退職 者"), 1, QStringLiteral("GONE"), pw, 0, 1});
  db.execute(QString::fromLatin1(insert), {4, QStringLiteral("閉鎖 支店"), 2, QStringLiteral("BSDEL"), pw, 0, 0});
  db.execute(QString::fromLatin1(insert), {5, QStringLiteral("廃止 部門"), 3, QStringLiteral("BMDEL"), pw, 0, 0});
  // Department 0 matches no M_BM row, which is the no-department case.
  db.execute(QString::fromLatin1(insert), {6, QStringLiteral("部門 なし"), 0, QStringLiteral("NOBM"), pw, 0, 0});
}

void tst_frmLogin::cleanup() {
  closeShellWindows();
  p.reset();
}

// Returns the dialog without pressing a button, so each test chooses cmdOK, Esc or nothing.
frmLogin* tst_frmLogin::typeLogin(const QString& id, const QString& password) {
  frmLogin* dlg = PNX_ShowLogin(*p->ctx);
  QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("txtUserID")), id);
  QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("txtPassWord")), password);
  return dlg;
}

void tst_frmLogin::goodLoginOpensTheMainFrame() {
  Db& db = p->ctx->db();
  // The user's own colour over the default one.
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL) VALUES (2, 'COLOR^GRID01', '255^0^0')"));
  // A second context with tnno 0 loads the colours with no user's row, which gives the default
  // GRID02 to compare against.
  RunContext defaults(p->dir(), p->presenter, p->run, p->clock, p->dialogs);
  defaults.connection = p->otherConnection();
  defaults.login.tnno = 0;
  PNX_LoadColors(defaults);
  // The name keeps a leading blank; only the trailing ones go.
  db.execute(QStringLiteral("UPDATE M_TN SET TNNAME=' 山田 太郎  ' WHERE TNNO=2"));

  // QPointer, because a good login may delete the dialog. The later check accepts either deleted
  // or hidden.
  QPointer<frmLogin> dlg = typeLogin(QStringLiteral("yamada"), QStringLiteral("pw"));
  QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);

  const LoginState& l = p->ctx->login;
  // yamada typed in lower case matches the stored upper-case YAMADA. The search fields start as
  // the user's own staff and department.
  QCOMPARE(l.userId, QStringLiteral("YAMADA"));
  QCOMPARE(l.tnName, QStringLiteral(" 山田 太郎"));
  QCOMPARE(l.tnno, 2);
  QCOMPARE(l.bmno, 4);
  QCOMPARE(l.bsno, 3);
  QCOMPARE(l.accountMonth, 10);
  QCOMPARE(l.admin, false);
  QCOMPARE(l.searchTnno, 2);
  QCOMPARE(l.searchBmno, 4);
  // The user's row 255^0^0 for GRID01 gives the value 255, while GRID02 keeps the default.
  QCOMPARE(p->ctx->colors.value(ColorTable::GRID01), 255);
  QCOMPARE(p->ctx->colors.value(ColorTable::GRID02), defaults.colors.value(ColorTable::GRID02));
  QVERIFY(p->ctx->colors.value(ColorTable::GRID02) != 0);

  frmMain* frame = PNX_MainFrame(*p->ctx);
  QVERIFY(frame);
  QVERIFY(frame->isVisible());
  QVERIFY(!dlg || !dlg->isVisible());
  QVERIFY(!p->run.ended());
  // untimed drops the times, so these four log lines must be consecutive and in this order.
  const QStringList log = untimed(p->logLines());
  const int at = log.indexOf(QStringLiteral("ログイン USERID=YAMADA"));
  QVERIFY2(at >= 0, qPrintable(log.join(u'\n')));
  QCOMPARE(log.mid(at, 4), (QStringList{QStringLiteral("ログイン USERID=YAMADA"), QStringLiteral("ログイン画面 UNLOAD"),
                                        QStringLiteral("MDIメインフレーム LOAD"), QStringLiteral("メインメニュー画面 LOAD")}));
}

void tst_frmLogin::refusals_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  const QString notRegistered = QStringLiteral("入力されたユーザIDは登録されていません。");
  const QString noOffice = QStringLiteral("入力されたユーザIDは事業所登録されていません。");
  // Blanks alone count as an empty ID, but a leading blank before yamada is not trimmed and finds
  // no user.
  QTest::newRow("empty id") << QStringLiteral("   ") << QString() << QStringLiteral("ユーザIDを入力してください。")
                            << QStringLiteral("txtUserID");
  QTest::newRow("unknown id") << QStringLiteral("nobody") << QStringLiteral("pw") << notRegistered << QStringLiteral("txtUserID");
  QTest::newRow("leading blank") << QStringLiteral(" yamada") << QStringLiteral("pw") << notRegistered
                                 << QStringLiteral("txtUserID");
  QTest::newRow("deleted staff") << QStringLiteral("gone") << QStringLiteral("pw") << notRegistered << QStringLiteral("txtUserID");
  QTest::newRow("wrong password") << QStringLiteral("yamada") << QStringLiteral("px") << QStringLiteral("パスワードが違います。")
                                  << QStringLiteral("txtPassWord");
  QTest::newRow("deleted office") << QStringLiteral("bsdel") << QStringLiteral("pw") << noOffice << QStringLiteral("txtUserID");
  QTest::newRow("deleted department") << QStringLiteral("bmdel") << QStringLiteral("pw") << noOffice
                                      << QStringLiteral("txtUserID");
  QTest::newRow("no department") << QStringLiteral("nobm") << QStringLiteral("pw") << noOffice << QStringLiteral("txtUserID");
}

void tst_frmLogin::refusals() {
  QFETCH(QString, id);
  QFETCH(QString, password);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  // Focus ends on the password field only for a wrong password; every other refusal returns to the
  // user ID.
  frmLogin* dlg = typeLogin(id, password);
  p->presenter.expect(message);
  QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.shown.last().style, 48);
  QCOMPARE(p->presenter.shown.last().title, QStringLiteral("警告"));
  QCOMPARE(dlg->focusWidget()->objectName(), focus);
  QVERIFY(dlg->isVisible());
  QVERIFY(!PNX_MainFrame(*p->ctx));
  const QStringList log = untimed(p->logLines());
  QVERIFY(log.contains(QStringLiteral("警告：") + message));
  // A refused login logs the warning but never the login line.
  QVERIFY(!log.filter(QStringLiteral("ログイン USERID=")).size());
}

void tst_frmLogin::onlyFlagOneIsDeleted_data() {
  QTest::addColumn<QString>("row");  // the row of 山田 太郎 (staff 2, department 4, office 3) flagged
  QTest::addColumn<int>("flag");
  QTest::addColumn<QString>("message");  // empty: logged in
  const QString notRegistered = QStringLiteral("入力されたユーザIDは登録されていません。");
  const QString noOffice = QStringLiteral("入力されたユーザIDは事業所登録されていません。");
  const struct {
    const char* name;
    const char* row;
  } rows[] = {{"staff", "UPDATE M_TN SET DEL_FLG = ? WHERE TNNO = 2"},
              {"department", "UPDATE M_BM SET DEL_FLG = ? WHERE BMNO = 4"},
              {"office", "UPDATE M_BS SET DEL_FLG = ? WHERE BSNO = 3"}};
  // Twelve rows: staff, department and office, each with flags 0, 1, 2 and 9. Only flag 1 gets a
  // message, and for staff that message differs from the other two.
  for (const auto& r : rows)
    for (int flag : {0, 1, 2, 9})
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(r.name)).arg(flag)))
          << QString::fromLatin1(r.row) << flag
          << (flag != 1 ? QString() : QLatin1String(r.name) == QLatin1String("staff") ? notRegistered : noOffice);
}

// A flag the program never writes (another tool's 2 or 9) is a live record, as every list
// and editor reads it: only 1 keeps the user out.
void tst_frmLogin::onlyFlagOneIsDeleted() {
  QFETCH(QString, row);
  QFETCH(int, flag);
  QFETCH(QString, message);
  // Sets the flag on YAMADA's own staff, department 4 or office 3 before logging in.
  p->ctx->db().execute(row, {flag});
  frmLogin* dlg = typeLogin(QStringLiteral("yamada"), QStringLiteral("pw"));
  if (!message.isEmpty()) p->presenter.expect(message);
  QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(PNX_MainFrame(*p->ctx) != nullptr, message.isEmpty());
  if (message.isEmpty()) QCOMPARE(p->ctx->login.tnno, 2);
}

void tst_frmLogin::plainPasswordIsHashedAtItsFirstUse() {
  Db& db = p->ctx->db();
  // A password stored in the clear. Typing it in another case is still accepted.
  db.execute(QStringLiteral("UPDATE M_TN SET PASSWD='Secret' WHERE TNNO=2"));
  frmLogin* dlg = typeLogin(QStringLiteral("yamada"), QStringLiteral("SECRET"));
  QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
  QVERIFY(PNX_MainFrame(*p->ctx));
  const QString stored = db.scalar(QStringLiteral("SELECT PASSWD FROM M_TN WHERE TNNO=2")).toString();
  // After the login the stored value is a hash that verifies the lower-case form. Neither form may
  // appear in the log.
  QVERIFY(PasswordHash::isHash(stored));
  QVERIFY(PasswordHash::verify(QStringLiteral("secret"), stored));
  const QString log = p->logLines().join(u'\n');
  QVERIFY(!log.contains(QStringLiteral("Secret"), Qt::CaseInsensitive));
}

void tst_frmLogin::refusedLoginKeepsThePlainPassword_data() {
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QString>("id");
  QTest::newRow("deleted office") << 4 << QStringLiteral("bsdel");
  QTest::newRow("deleted department") << 5 << QStringLiteral("bmdel");
  QTest::newRow("no department") << 6 << QStringLiteral("nobm");
}

// Only a good login rewrites a password kept in the clear; a refused one leaves it as it was.
void tst_frmLogin::refusedLoginKeepsThePlainPassword() {
  QFETCH(int, tnno);
  QFETCH(QString, id);
  Db& db = p->ctx->db();
  // Staff 4, 5 and 6 are refused for their office or department, after the password itself would
  // match.
  db.execute(QStringLiteral("UPDATE M_TN SET PASSWD='Secret' WHERE TNNO=?"), {tnno});
  frmLogin* dlg = typeLogin(id, QStringLiteral("secret"));
  p->presenter.expect(QStringLiteral("入力されたユーザIDは事業所登録されていません。"));
  QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(db.scalar(QStringLiteral("SELECT PASSWD FROM M_TN WHERE TNNO=?"), {tnno}).toString(), QStringLiteral("Secret"));
}

void tst_frmLogin::escapeKeepsATypedUserId_data() {
  QTest::addColumn<QString>("typed");
  QTest::newRow("a user ID typed") << QStringLiteral("yamada");
  QTest::newRow("nothing typed") << QString();
}

// Esc leaves a conversion in a Japanese input method: with a user ID typed it does nothing;
// on an untouched dialog it is the 終了 button.
void tst_frmLogin::escapeKeepsATypedUserId() {
  QFETCH(QString, typed);
  // No password is typed. Esc goes to the user ID field, empty or filled.
  QPointer<frmLogin> dlg = typeLogin(typed, QString());
  QLineEdit* id = dlg->findChild<QLineEdit*>(QStringLiteral("txtUserID"));
  QTest::keyClick(id, Qt::Key_Escape);
  if (typed.isEmpty()) {
    QVERIFY(!dlg || !dlg->isVisible());
    QVERIFY(p->run.quitCalled);
  } else {
    QVERIFY(dlg && dlg->isVisible());
    QCOMPARE(id->text(), typed);
    QVERIFY(!p->run.ended());
  }
}

void tst_frmLogin::passwordIgnoresCaseButNotBlanks_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("other case") << QStringLiteral("Abc'd") << QStringLiteral("aBC'D") << true;
  QTest::newRow("trailing blank") << QStringLiteral("abc") << QStringLiteral("abc ") << false;
  QTest::newRow("empty matches none") << QString() << QString() << true;
}

void tst_frmLogin::passwordIgnoresCaseButNotBlanks() {
  QFETCH(QString, stored);
  QFETCH(QString, typed);
  QFETCH(bool, accepted);
  p->ctx->db().execute(QStringLiteral("UPDATE M_TN SET PASSWD=? WHERE TNNO=2"),
                       {stored.isEmpty() ? QVariant() : QVariant(PasswordHash::hash(stored))});
  frmLogin* dlg = typeLogin(QStringLiteral("yamada"), typed);
  if (!accepted) p->presenter.expect(QStringLiteral("パスワードが違います。"));
  QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
  QCOMPARE(PNX_MainFrame(*p->ctx) != nullptr, accepted);
}

void tst_frmLogin::loginUserDataReloadsTheUserFields() {
  p->loginAs(2);
  p->ctx->login.searchBmno = 7;
  p->ctx->login.searchTnno = 8;
  Db& db = p->ctx->db();
  // The user is flagged deleted and moved to department 1, yet the reload still reads every field.
  // The name loses only its trailing blanks.
  db.execute(QStringLiteral("UPDATE M_TN SET TNNAME='山田 花子  ', BMNO=1, ADMIN_FLG=1, DEL_FLG=1 WHERE TNNO=2"));
  PNX_LoginUserData(*p->ctx, 2);
  const LoginState& l = p->ctx->login;
  QCOMPARE(l.userId, QStringLiteral("YAMADA"));
  QCOMPARE(l.tnName, QStringLiteral("山田 花子"));
  QCOMPARE(l.bmno, 1);
  QCOMPARE(l.bsno, 1);
  QCOMPARE(l.accountMonth, 4);
  QCOMPARE(l.admin, true);
  // The reload leaves the search fields set before it as they are.
  QCOMPARE(l.searchBmno, 7);
  QCOMPARE(l.searchTnno, 8);
}

void tst_frmLogin::loginUserDataWithoutDepartmentIsAnError() {
  p->loginAs(2);
  p->presenter.expect(QStringLiteral("予期しないエラーが発生しました。(PNX_LoginUserData)"));
  // Staff 6 has no department: the error is shown, the run ends abruptly, and the login state
  // keeps staff 2.
  PNX_LoginUserData(*p->ctx, 6);
  QCOMPARE(p->presenter.shown.last().text, QStringLiteral("予期しないエラーが発生しました。(PNX_LoginUserData)"));
  QVERIFY(p->run.endedAbruptly);
  QCOMPARE(p->ctx->login.tnno, 2);
}

void tst_frmLogin::screenshot() {
  frmLogin* dlg = typeLogin(QStringLiteral("yamada"), QStringLiteral("pw"));
  // Saves an image of the filled-in dialog under the test output path.
  QVERIFY(dlg->grab().save(testOutputPath(QStringLiteral("frmLogin.png"))));
}

QTEST_MAIN(tst_frmLogin)
#include "tst_frmLogin.moc"
