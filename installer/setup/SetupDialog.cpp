/*
 * Builds setup's dialog: a folder field with a browse button, a note shown when the folder already
 * holds the database, the administrator's ID and two password fields, an error line and the two
 * buttons. Every change of the folder text checks again for the database and enables the
 * administrator fields only when there is none. Pressing install runs problem(), which checks the
 * folder through SetupWork and then the administrator, and closes the dialog only when nothing is
 * wrong. request() then gives the cleaned folder and, for a new database, the ID and password.
 * answerFrom fills the same fields from a file and presses a button.
 */
#include "SetupDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Icons and kinds told from the names alone; nothing here opens a file.
class NamesOnly : public QFileIconProvider {
 public:
  // Overriding the QFileInfo overload alone would hide this one, so it is passed through
  // unchanged.
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    if (info.isDir()) return QFileIconProvider::icon(Folder);
    if (info.isFile()) {
      // The MIME type comes from the extension alone. A theme without that icon falls back to the
      // plain file icon.
      const QIcon themed = QIcon::fromTheme(mimeOf(info).iconName());
      if (!themed.isNull()) return themed;
    }
    return QFileIconProvider::icon(File);
  }
  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::type(info);
    const QMimeType mime = mimeOf(info);
    // A type with no description is shown by its MIME name.
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

 private:
  QMimeType mimeOf(const QFileInfo& info) const {
    return m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  }
  QMimeDatabase m_mimes;
};

}  // namespace

SetupDialog::SetupDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SetupDialog"));
  setWindowTitle(QStringLiteral("セットアップ"));

  auto* intro = new QLabel(QStringLiteral("プログラムを入れるフォルダと、最初の管理者を指定してください。"), this);
  intro->setWordWrap(true);
  // Starts at pnx under the home folder. The constructor's own call to folderChanged shows the
  // note if a database is already there.
  txtFolder = new QLineEdit(QDir::home().filePath(QStringLiteral("pnx")), this);
  txtFolder->setObjectName(QStringLiteral("txtFolder"));
  txtFolder->setMinimumWidth(320);
  cmdBrowse = new QPushButton(QStringLiteral("参照..."), this);
  cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(txtFolder, 1);
  folderRow->addWidget(cmdBrowse);
  lblDatabase = new QLabel(QStringLiteral("このフォルダにはデータベースがあります。データベースはそのまま使い、管理者は作りません。"), this);
  lblDatabase->setObjectName(QStringLiteral("lblDatabase"));
  lblDatabase->setWordWrap(true);
  lblDatabase->setMinimumWidth(320);
  txtUserID = new QLineEdit(this);
  txtUserID->setObjectName(QStringLiteral("txtUserID"));
  // Nothing longer than 8 characters can be typed, the same limit SetupWork::checkAdministrator
  // applies.
  txtUserID->setMaxLength(8);
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword2 = new QLineEdit(this);
  txtPassword2->setObjectName(QStringLiteral("txtPassword2"));
  for (QLineEdit* e : {txtPassword, txtPassword2}) {
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(8);
  }
  lblError = new QLabel(this);
  lblError->setObjectName(QStringLiteral("lblError"));
  lblError->setWordWrap(true);
  lblError->setStyleSheet(QStringLiteral("color: #c00000;"));
  cmdOK = new QPushButton(QStringLiteral("インストール"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("インストール先:"), folderRow);
  form->addRow(QString(), lblDatabase);
  form->addRow(QStringLiteral("管理者のユーザID:"), txtUserID);
  form->addRow(QStringLiteral("パスワード:"), txtPassword);
  form->addRow(QStringLiteral("パスワード（確認）:"), txtPassword2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(lblError);
  layout->addStretch();
  layout->addLayout(buttons);

  connect(txtFolder, &QLineEdit::textChanged, this, &SetupDialog::folderChanged);
  connect(cmdBrowse, &QPushButton::clicked, this, &SetupDialog::browse);
  connect(cmdOK, &QPushButton::clicked, this, &SetupDialog::accept);
  connect(cmdCancel, &QPushButton::clicked, this, &SetupDialog::reject);
  // The first text was set before the connection existed, so textChanged never brought it to
  // folderChanged; this call does it by hand.
  folderChanged();
}

bool SetupDialog::databaseExists() const {
  const QString folder = txtFolder->text().trimmed();
  // An empty field never counts as holding a database, because QDir would read an empty path as
  // the current folder.
  return !folder.isEmpty() && QFileInfo::exists(SetupWork::defaultDatabase(folder));
}

void SetupDialog::folderChanged() {
  const bool exists = databaseExists();
  lblDatabase->setVisible(exists);
  // With a database there no administrator is made, so the fields are disabled but keep their
  // text; request() leaves that text out.
  for (QLineEdit* e : {txtUserID, txtPassword, txtPassword2}) e->setEnabled(!exists);
  // The note takes lines of its own: the dialog grows to show it whole.
  if (isVisible()) resize(width(), qMax(height(), sizeHint().height()));
}

std::unique_ptr<QFileDialog> SetupDialog::folderDialog(QWidget* parent, const QString& start) {
  // One provider serves every dialog. The dialog keeps only a pointer to it, so it must outlive
  // each dialog, and a static does.
  static NamesOnly namesOnly;
  auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("インストール先"), QDir::rootPath());
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setIconProvider(&namesOnly);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  // An empty field starts at the home folder. A relative one is taken against the current folder.
  QString at = QDir::cleanPath(QDir(start.trimmed().isEmpty() ? QDir::homePath() : start.trimmed()).absolutePath());
  while (!QFileInfo(at).isDir() && QFileInfo(at).absolutePath() != at) at = QFileInfo(at).absolutePath();
  dialog->setDirectory(at);
  return dialog;
}

void SetupDialog::browse() {
  const auto dialog = folderDialog(this, txtFolder->text());
  // A cancelled dialog, or one that selected nothing, leaves the field as it was.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
  // Setting the text fires textChanged, so the database note follows the chosen folder.
  txtFolder->setText(QDir::toNativeSeparators(dialog->selectedFiles().first()));
}

SetupRequest SetupDialog::request() const {
  SetupRequest r;
  r.prefix = QDir::cleanPath(txtFolder->text().trimmed());
  // With a database in the folder the ID and password stay empty, even if the disabled fields
  // still hold earlier text.
  if (!databaseExists()) {
    r.userId = txtUserID->text();
    r.password = txtPassword->text();
  }
  return r;
}

QString SetupDialog::problem() const {
  const QString folder = txtFolder->text().trimmed();
  if (folder.isEmpty()) return QStringLiteral("インストール先のフォルダを入力してください。");
  // The raw text is judged, so "pnx" or "~/pnx" is refused here rather than taken against the
  // current folder.
  if (QDir::isRelativePath(folder)) return QStringLiteral("インストール先は / で始まるフォルダで入力してください。");
  if (QString p = SetupWork::checkFolder(QDir::cleanPath(folder)); !p.isEmpty()) return p;
  const QFileInfo fi(folder);
  // A path naming an existing file is refused. A missing path passes, because setup makes it.
  if (fi.exists() && !fi.isDir()) return QStringLiteral("%1 はフォルダではありません。").arg(folder);
  // An existing database needs no administrator, so those fields are not checked at all.
  if (databaseExists()) return {};
  if (QString p = SetupWork::checkAdministrator(txtUserID->text(), txtPassword->text()); !p.isEmpty()) return p;
  if (txtPassword->text() != txtPassword2->text()) return QStringLiteral("パスワードと確認のパスワードが違います。");
  return {};
}

void SetupDialog::accept() {
  const QString p = problem();
  // Writing the text even when it is empty clears a refusal left from an earlier press.
  lblError->setText(p);
  // A refusal may take several lines: the dialog grows to show it whole.
  if (isVisible() && !p.isEmpty()) resize(width(), qMax(height(), sizeHint().height()));
  // Only an empty problem closes the dialog. Otherwise it stays open with the message showing.
  if (p.isEmpty()) QDialog::accept();
}

bool SetupDialog::answerFrom(const QString& file, QString* error) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("応答ファイル %1 を読めません。").arg(file);
    return false;
  }
  // Without a button line, the answers are submitted as if install had been pressed.
  QString button = QStringLiteral("ok");
  bool secondGiven = false;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).remove(u'\n').remove(u'\r');
    const int eq = line.indexOf(u'=');
    // Lines without "=" are skipped. Only the key is trimmed, so spaces inside a value such as a
    // password are kept.
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1);
    // Setting the folder runs folderChanged, which may disable the administrator fields before
    // later lines fill them.
    if (key == QLatin1String("folder")) txtFolder->setText(value);
    else if (key == QLatin1String("user")) txtUserID->setText(value);
    else if (key == QLatin1String("password")) txtPassword->setText(value);
    else if (key == QLatin1String("password2")) txtPassword2->setText(value), secondGiven = true;
    else if (key == QLatin1String("button")) button = value.trimmed();
  }
  // Without a password2 line the confirmation copies the password, so a file giving one password
  // passes the match check.
  if (!secondGiven) txtPassword2->setText(txtPassword->text());
  if (button == QLatin1String("cancel")) {
    // Cancelling counts as answered: the call returns true with the dialog rejected.
    cmdCancel->click();
    return true;
  }
  cmdOK->click();
  // cmdOK runs accept(), which keeps the dialog open on a problem. Any result other than Accepted
  // means the answers were refused, and the error line holds why.
  if (result() != QDialog::Accepted) {
    *error = lblError->text();
    return false;
  }
  return true;
}
