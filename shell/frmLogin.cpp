/*
 * Shows the login dialog, checks the user ID and password against M_TN and the user's office rows,
 * fills the run's login state, and opens the main frame. OK runs the input check, loads the colour
 * table, moves the current folder, closes the dialog and opens the frame. 終了, Esc and closing the
 * window instead disconnect from the database and quit the run. m_closedByProgram marks a close
 * the code asked for, so closeEvent quits only when the user closed the window. The dialog deletes
 * itself on close, and PNX_ShowLogin returns the visible one if it is already open.
 */
#include "shell/frmLogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Colors.h"
#include "core/Connection.h"
#include "core/DeletedFlag.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/Selection.h"
#include "core/TextUtil.h"
#include "platform/ini/PasswordHash.h"
#include "platform/run/RunControl.h"
#include "platform/text/LengthValidator.h"
#include "shell/EscapeGuard.h"
#include "shell/MainFrame.h"

namespace {

QPixmap bannerPicture() {
  // The 360×64 banner is drawn in code, and it sets the dialog's minimum width through
  // setFixedSize below.
  QPixmap pm(360, 64);
  QPainter p(&pm);
  QLinearGradient g(0, 0, pm.width(), 0);
  g.setColorAt(0, QColor(16, 58, 120));
  g.setColorAt(1, QColor(70, 130, 200));
  p.fillRect(pm.rect(), g);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPointSize(20);
  f.setBold(true);
  p.setFont(f);
  p.drawText(pm.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("カルドナ"));
  f.setPointSize(9);
  f.setBold(false);
  p.setFont(f);
  p.drawText(pm.rect().adjusted(0, 0, -12, -8), Qt::AlignBottom | Qt::AlignRight, QStringLiteral("営業支援システム"));
  return pm;
}

QLineEdit* idBox(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  // Input is capped at 8 characters.
  e->setValidator(new LengthValidator(8, LengthValidator::Unit::Characters, e));
  // User IDs and passwords are typed in half-width characters only.
  e->setAttribute(Qt::WA_InputMethodEnabled, false);
  e->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
  return e;
}

}  // namespace

frmLogin::frmLogin(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("frmLogin"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("ログイン"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  picBunner = new QLabel(this);
  picBunner->setObjectName(QStringLiteral("picBunner"));
  picBunner->setPixmap(bannerPicture());
  lblMsg = new QLabel(QStringLiteral("ユーザＩＤとパスワードを入力してください"), this);
  lblMsg->setObjectName(QStringLiteral("lblMsg"));
  lblUserID = new QLabel(QStringLiteral("ユーザＩＤ"), this);
  lblUserID->setObjectName(QStringLiteral("lblUserID"));
  txtUserID = idBox(this, "txtUserID");
  lblPassWord = new QLabel(QStringLiteral("パスワード"), this);
  lblPassWord->setObjectName(QStringLiteral("lblPassWord"));
  txtPassWord = idBox(this, "txtPassWord");
  txtPassWord->setEchoMode(QLineEdit::Password);
  txtPassWord->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("終了"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

  auto* grid = new QGridLayout;
  grid->addWidget(lblUserID, 0, 0);
  grid->addWidget(txtUserID, 0, 1);
  grid->addWidget(lblPassWord, 1, 0);
  grid->addWidget(txtPassWord, 1, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 12);
  top->addWidget(picBunner);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 8, 16, 0);
  body->addWidget(lblMsg);
  body->addLayout(grid);
  body->addSpacing(8);
  body->addLayout(buttons);
  top->addLayout(body);
  // The dialog size is fixed, at least 360 wide so the banner fits.
  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));

  connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
  txtUserID->installEventFilter(this);
  txtPassWord->installEventFilter(this);
  EscapeGuard::loaded(this);

  PNX_WriteLog(m_ctx, QStringLiteral("ログイン画面 LOAD"));
}

frmLogin::~frmLogin() = default;

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Selecting is deferred until the focus event has been handled, so the line edit's own
    // handling of the click does not undo the selection.
    if (auto* e = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, e, &QLineEdit::selectAll);
  }
  return QDialog::eventFilter(watched, event);
}

bool frmLogin::frmLogin_InputCheck() {
  const QString warn = QStringLiteral("警告");
  try {
    if (PNX_IsBlank(txtUserID->text())) {
      PNX_MsgBox(m_ctx, QStringLiteral("ユーザIDを入力してください。"), 48, warn);
      txtUserID->setFocus();
      return false;
    }
    QString userId = txtUserID->text();
    while (userId.endsWith(u' ')) userId.chop(1);
    userId = userId.toUpper();
    Db& db = m_ctx.db();
    // Only the first matching row is used, restricted by the condition from PNX_LiveSql.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM M_TN WHERE USERID=? AND ") + PNX_LiveSql(), {userId});
    if (!q.next()) {
      PNX_MsgBox(m_ctx, QStringLiteral("入力されたユーザIDは登録されていません。"), 48, warn);
      txtUserID->setFocus();
      return false;
    }
    const QVariant storedAsRead = q.value(QStringLiteral("PASSWD"));
    const QString stored = storedAsRead.toString();
    // The typed password is checked against the stored text. Its trailing spaces are not trimmed.
    if (!PasswordHash::verify(txtPassWord->text(), stored)) {
      PNX_MsgBox(m_ctx, QStringLiteral("パスワードが違います。"), 48, warn);
      txtPassWord->setFocus();
      return false;
    }
    LoginState& login = m_ctx.login;
    login.userId = userId;
    QString name = q.value(QStringLiteral("TNNAME")).toString();
    while (name.endsWith(u' ')) name.chop(1);
    login.tnName = name;
    login.tnno = q.value(QStringLiteral("TNNO")).toInt();
    // The search staff and department numbers start as the user's own.
    login.searchTnno = login.tnno;
    login.bmno = q.value(QStringLiteral("BMNO")).toInt();
    login.searchBmno = login.bmno;
    // Admin rights are given only when the flag is exactly 1.
    login.admin = q.value(QStringLiteral("ADMIN_FLG")).toInt() == 1;
    // The office is found through the user's department, with both rows restricted by PNX_LiveSql.
    QSqlQuery bs = db.exec(QStringLiteral("SELECT BS.BSNO, BS.ACCOUNTMONTH FROM M_BM BM "
                                          "INNER JOIN M_BS BS ON BM.BSNO = BS.BSNO "
                                          "WHERE BM.BMNO=? AND %1 AND %2")
                               .arg(PNX_LiveSql(u"BM"), PNX_LiveSql(u"BS")),
                           {login.bmno});
    if (!bs.next()) {
      PNX_MsgBox(m_ctx, QStringLiteral("入力されたユーザIDは事業所登録されていません。"), 48, warn);
      txtUserID->setFocus();
      return false;
    }
    login.bsno = bs.value(0).toInt();
    login.accountMonth = bs.value(1).toInt();
    // A password kept in the clear from before is replaced by its hash at its first good
    // login, never by a refused one. One changed since it was checked stays as written; the
    // login stands on the value it checked, and the next login hashes the new one.
    PNX_HashPlainPassword(db, login.tnno, storedAsRead, txtPassWord->text());
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmLogin_InputCheck"), e, true);
    return false;
  }
}

void frmLogin::cmdOK_Click() {
  if (!frmLogin_InputCheck()) return;
  try {
    // If the colour table fails to load, the error is reported and the dialog stays open with the
    // login state already filled.
    PNX_LoadColors(m_ctx);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmLogin_cmdOK_Click"), e);
    return;
  }
  PNX_WriteLog(m_ctx, QStringLiteral("ログイン USERID=") + m_ctx.login.userId);
  // The file dialogs of the program start in the user's documents folder.
  const QString documents = PNX_GetSpecialFolder(21);
  if (!documents.isEmpty()) QDir::setCurrent(documents);
  m_ctx.currentFolder = documents;
  RunContext& ctx = m_ctx;
  // Closing through closeByProgram sets the flag first, so closeEvent does not quit the run before
  // the frame opens.
  closeByProgram();
  PNX_OpenFrame(ctx);
  emit loggedIn();
}

void frmLogin::cmdCancel_Click() {
  // Disconnects before quitting. The flag keeps closeEvent from doing both a second time.
  PNX_SQLServerDisconnect(m_ctx);
  closeByProgram();
  m_ctx.run.quit(0);
}

void frmLogin::closeByProgram() {
  m_closedByProgram = true;
  close();
}

void frmLogin::reject() {
  // Esc is the 終了 button.
  cmdCancel->click();
}

void frmLogin::closeEvent(QCloseEvent* event) {
  PNX_WriteLog(m_ctx, QStringLiteral("ログイン画面 UNLOAD"));
  // Reached when the user closes the window from its title bar: the run ends as with 終了.
  if (!m_closedByProgram) {
    PNX_SQLServerDisconnect(m_ctx);
    m_ctx.run.quit(0);
  }
  event->accept();
}

frmLogin* PNX_ShowLogin(RunContext& ctx) {
  // Only one visible login dialog is kept; a second call returns it instead of opening another.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* open = qobject_cast<frmLogin*>(w);
    if (open && open->isVisible()) return open;
  }
  auto* login = new frmLogin(ctx);
  login->show();
  return login;
}
