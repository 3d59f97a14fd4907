#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

#include "InstallerTestFolder.h"
#include "TestProgram.h"
#include "Watchdog.h"
#include "installer/FileList.h"
#include "installer/SetupExit.h"
#include "installer/setup/SetupDialog.h"

namespace {

struct Ended {
  int exitCode = -1;
  QString out;
  QString err;
};

Ended finish(QProcess& p) {
  Ended e;
  if (!p.waitForFinished(180000)) {
    p.kill();
    p.waitForFinished();
    return e;
  }
  e.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  e.out = QString::fromUtf8(p.readAllStandardOutput());
  e.err = QString::fromUtf8(p.readAllStandardError());
  return e;
}

QByteArray readAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder under `folder`, hidden ones too, relative to it and sorted.
QStringList entriesUnder(const QString& folder) {
  QStringList left;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) left << QDir(folder).relativeFilePath(it.next());
  left.sort();
  return left;
}

}  // namespace

// setup, run from a delivery folder into a program folder in a temporary folder: the folder
// it lays out, the database and launcher it makes, what it keeps, what it refuses, its dialog.
class tst_installer_setup : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void setupLaysOutAProgramThatStarts();
  void runAgainKeepsTheDatabaseAndSettings();
  void dialogAnswers_data();
  void dialogAnswers();
  void refusesAFolderTheEngineReadsOtherwise_data();
  void refusesAFolderTheEngineReadsOtherwise();
  void refusesASystemPlace_data();
  void refusesASystemPlace();
  void refusesAFolderItCannotWrite_data();
  void refusesAFolderItCannotWrite();
  void folderDialogReadsNoFile();
  void browseTakesTheChosenFolder();
  void refusesWhatTheListDoesNotVouchFor_data();
  void refusesWhatTheListDoesNotVouchFor();
  void stopLeavesTheMachineAsFound_data();
  void stopLeavesTheMachineAsFound();
  void dialogPicture();

 private:
  std::unique_ptr<InstallerTestFolder> t;
  Ended setup(const QStringList& args, const QString& delivery = InstallerTestFolder::builtDelivery(),
              const QProcessEnvironment& more = {});
  Ended setupWithAdmin(const QString& user, const QString& password, const QProcessEnvironment& more = {});
  // The program folder as a user may have made it before setup: a file and img/ (kThereBefore).
  void putFolderThere();
  const QStringList kThereBefore = {"img", "memo.txt"};
  // Logs in to the installed program through its own login and leaves again; the log.
  QString logIn(const QString& user, const QString& password);
};

void tst_installer_setup::init() {
  t = std::make_unique<InstallerTestFolder>();
}

void tst_installer_setup::cleanup() {
  t.reset();
}

Ended tst_installer_setup::setup(const QStringList& args, const QString& delivery, const QProcessEnvironment& more) {
  QProcess p;
  QProcessEnvironment env = t->environment();
  env.insert(more);
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(t->path(QStringLiteral("home")));
  p.start(QDir(delivery).filePath(QStringLiteral("setup")), args);
  return finish(p);
}

Ended tst_installer_setup::setupWithAdmin(const QString& user, const QString& password, const QProcessEnvironment& more) {
  t->touch(QStringLiteral("password"), password.toUtf8() + '\n');
  return setup({QStringLiteral("--prefix"), t->prefix(), QStringLiteral("--user"), user, QStringLiteral("--password-file"),
                t->path(QStringLiteral("password"))},
               InstallerTestFolder::builtDelivery(), more);
}

void tst_installer_setup::putFolderThere() {
  QVERIFY(QDir().mkpath(t->prefix() + QStringLiteral("/img")));
  t->touch(QStringLiteral("prefix/memo.txt"));
}

QString tst_installer_setup::logIn(const QString& user, const QString& password) {
  QDir(t->prefix() + QStringLiteral("/log")).removeRecursively();
  QProcess p;
  QProcessEnvironment env = t->environment();
  env.insert(QStringLiteral("PNX_AUTOMATE"), QStringLiteral("type:txtUserID=%1;type:txtPassWord=%2;click:cmdOK;"
                                                            "close:frmMain;click:cmdCancel")
                                                 .arg(user, password));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(t->path(QStringLiteral("home")));
  p.start(QDir(t->prefix()).filePath(QStringLiteral("pnx")), {});
  const Ended e = finish(p);
  if (e.exitCode != 0) qWarning("pnx ended %d: %s", e.exitCode, qPrintable(e.out + e.err));
  QString log;
  QDirIterator it(t->prefix() + QStringLiteral("/log"), {QStringLiteral("*.log")}, QDir::Files);
  while (it.hasNext()) log += QString::fromUtf8(readAll(it.next()));
  return log + e.out;
}

void tst_installer_setup::setupLaysOutAProgramThatStarts() {
  const Ended e = setupWithAdmin(QStringLiteral("admin1"), QStringLiteral("secret"));
  QCOMPARE(e.exitCode, 0);
  // pnxadmin's outcome in Japanese, without its English words; the password went in on its
  // input (the login below takes it) and is shown nowhere.
  QVERIFY2(e.out.contains(QStringLiteral("データベース %1/PNX_MORVA.fdb を作成しました。管理者のユーザIDは ADMIN1 です。")
                              .arg(t->prefix())),
           qPrintable(e.out));
  for (const char* english : {"created", "password", "secret"}) QVERIFY2(!e.out.contains(QLatin1String(english)), qPrintable(e.out));

  FileList list;
  QCOMPARE(list.read(InstallerTestFolder::builtDelivery()), QString());
  int files = 0;
  for (auto it = list.digests().cbegin(); it != list.digests().cend(); ++it) {
    if (!it.key().startsWith(QLatin1String("program/"))) continue;
    ++files;
    QCOMPARE(FileList::sha256(QDir(t->prefix()).filePath(it.key().mid(8))), it.value());
  }
  QVERIFY(files >= 5);
  for (const char* sub : {"xlt", "ssf", "img", "HELP"}) QVERIFY(QFileInfo(QDir(t->prefix()).filePath(QLatin1String(sub))).isDir());
  QVERIFY(QFileInfo(t->prefix() + QStringLiteral("/pnx")).isExecutable());
  QVERIFY(QFileInfo(t->prefix() + QStringLiteral("/pnxadmin")).isExecutable());
  QVERIFY(QFileInfo::exists(t->prefix() + QStringLiteral("/PNX_MORVA.fdb")));
  QDirIterator staged(t->prefix(), {QStringLiteral("*.setup-new")}, QDir::Files, QDirIterator::Subdirectories);
  QVERIFY(!staged.hasNext());

  const QString launcher = QString::fromUtf8(readAll(t->launcher()));
  QVERIFY2(launcher.startsWith(QLatin1String("[Desktop Entry]\n")), qPrintable(launcher));
  QVERIFY2(launcher.contains(QStringLiteral("\nExec=\"%1/pnx\"\n").arg(t->prefix())), qPrintable(launcher));
  QVERIFY2(launcher.contains(QStringLiteral("\nPath=%1\n").arg(t->prefix())), qPrintable(launcher));

  // The installed program starts and its own login takes the administrator given.
  const QString log = logIn(QStringLiteral("admin1"), QStringLiteral("secret"));
  QVERIFY2(log.contains(QStringLiteral("システム起動しました。")), qPrintable(log));
  QVERIFY2(log.contains(QStringLiteral("ログイン USERID=ADMIN1")), qPrintable(log));
}

void tst_installer_setup::runAgainKeepsTheDatabaseAndSettings() {
  QCOMPARE(setupWithAdmin(QStringLiteral("admin1"), QStringLiteral("secret")).exitCode, 0);
  const QString ini = t->prefix() + QStringLiteral("/PNX_Setting.ini");
  QFile f(ini);
  QVERIFY(f.open(QIODevice::Append));
  f.write("; the office's own\n");
  f.close();
  const QByteArray settings = readAll(ini);
  const QByteArray database = readAll(t->prefix() + QStringLiteral("/PNX_MORVA.fdb"));
  InstallerTestFolder::tamper(t->prefix() + QStringLiteral("/pnx"));

  // Once more through the dialog: the folder holds a database, so no administrator is asked.
  t->writeAnswers(QStringLiteral("folder=%1\n").arg(t->prefix()));
  const Ended e = setup({});
  QCOMPARE(e.exitCode, 0);
  QVERIFY2(e.out.contains(QStringLiteral("データベース %1/PNX_MORVA.fdb は既にあるため、そのまま使います（変更していません）。")
                              .arg(t->prefix())),
           qPrintable(e.out));
  QVERIFY2(!e.out.contains(QLatin1String("nothing was changed")), qPrintable(e.out));
  QCOMPARE(readAll(ini), settings);
  QCOMPARE(readAll(t->prefix() + QStringLiteral("/PNX_MORVA.fdb")), database);
  FileList list;
  QCOMPARE(list.read(InstallerTestFolder::builtDelivery()), QString());
  QCOMPARE(FileList::sha256(t->prefix() + QStringLiteral("/pnx")), list.digest(QStringLiteral("program/pnx")));

  // And with another administrator given: the database stays as it was.
  QCOMPARE(setupWithAdmin(QStringLiteral("other"), QStringLiteral("pw2")).exitCode, 0);
  QCOMPARE(readAll(t->prefix() + QStringLiteral("/PNX_MORVA.fdb")), database);
  const QString log = logIn(QStringLiteral("admin1"), QStringLiteral("secret"));
  QVERIFY2(log.contains(QStringLiteral("ログイン USERID=ADMIN1")), qPrintable(log));
}

void tst_installer_setup::dialogAnswers_data() {
  QTest::addColumn<QString>("answers");  // %1: the program folder
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("said");
  QTest::newRow("taken") << "folder=%1\nuser=admin1\npassword=secret\n" << 0 << "セットアップが完了しました";
  QTest::newRow("passwords differ") << "folder=%1\nuser=admin1\npassword=secret\npassword2=secreT\n" << 2
                                    << "パスワードと確認のパスワードが違います。";
  QTest::newRow("no administrator") << "folder=%1\n" << 2 << "管理者のユーザIDは";
  QTest::newRow("blank in user ID") << "folder=%1\nuser=ad min\npassword=secret\n" << 2 << "管理者のユーザIDは";
  QTest::newRow("relative folder") << "folder=prefix\nuser=admin1\npassword=secret\n" << 2 << "/ で始まるフォルダ";
  // The user's own choice ends with a code of its own, which the installer takes for no failure.
  QTest::newRow("cancelled") << "folder=%1\nuser=admin1\npassword=secret\nbutton=cancel\n" << kSetupCancelled
                             << "セットアップを取り消しました。";
}

void tst_installer_setup::dialogAnswers() {
  QFETCH(QString, answers);
  QFETCH(int, exitCode);
  QFETCH(QString, said);
  t->writeAnswers(answers.contains(QLatin1String("%1")) ? answers.arg(t->prefix()) : answers);
  const Ended e = setup({});
  QCOMPARE(e.exitCode, exitCode);
  QVERIFY2((e.out + e.err).contains(said), qPrintable(e.out + e.err));
  QCOMPARE(QFileInfo::exists(t->prefix() + QStringLiteral("/PNX_MORVA.fdb")), exitCode == 0);
  QCOMPARE(QFileInfo::exists(t->launcher()), exitCode == 0);
  QVERIFY(!QFileInfo::exists(t->path(QStringLiteral("home/prefix"))));
}

void tst_installer_setup::refusesAFolderTheEngineReadsOtherwise_data() {
  QTest::addColumn<bool>("dialog");    // asked in the dialog, or given with --prefix
  QTest::addColumn<QString>("folder");  // under the test's folder
  QTest::newRow("dialog, ':' in the name") << true << "office:2";
  QTest::newRow("dialog, ':' in a folder above") << true << "office:2/pnx";
  QTest::newRow("command line, ':' in the name") << false << "office:2";
  QTest::newRow("command line, ':' in a folder above") << false << "office:2/pnx";
}

// The database engine reads "a:b" as server a and file b: such a folder is refused in Japanese,
// naming the character, before anything is copied or made.
void tst_installer_setup::refusesAFolderTheEngineReadsOtherwise() {
  QFETCH(bool, dialog);
  QFETCH(QString, folder);
  const QString prefix = t->path(folder);
  Ended e;
  if (dialog) {
    t->writeAnswers(QStringLiteral("folder=%1\nuser=admin1\npassword=secret\n").arg(prefix));
    e = setup({});
  } else {
    t->touch(QStringLiteral("password"), "secret\n");
    e = setup({QStringLiteral("--prefix"), prefix, QStringLiteral("--user"), QStringLiteral("admin1"),
               QStringLiteral("--password-file"), t->path(QStringLiteral("password"))});
  }
  QCOMPARE(e.exitCode, 2);
  QVERIFY2(e.err.contains(QStringLiteral("インストール先 %1 には「:」（コロン）が含まれています。").arg(prefix)),
           qPrintable(e.out + e.err));
  QVERIFY2(!(e.out + e.err).contains(QLatin1String("network")), qPrintable(e.out + e.err));
  QVERIFY(!QFileInfo::exists(t->path(QStringLiteral("office:2"))));
  QVERIFY(!QFileInfo::exists(t->launcher()));
}

void tst_installer_setup::refusesASystemPlace_data() {
  QTest::addColumn<bool>("dialog");     // asked in the dialog, or given with --prefix
  QTest::addColumn<QString>("folder");  // {t}: the test's folder
  for (const bool dialog : {true, false}) {
    const char* how = dialog ? "dialog" : "command line";
    QTest::addRow("%s, under /proc", how) << dialog << "/proc/pnx";
    QTest::addRow("%s, /proc itself", how) << dialog << "/proc";
    QTest::addRow("%s, under /sys", how) << dialog << "/sys/kernel/pnx 営業";
    QTest::addRow("%s, a memory folder under /dev", how) << dialog << "/dev/shm/pnx";
    QTest::addRow("%s, through a link to /proc", how) << dialog << "{t}/proclink/self/pnx";
  }
}

// A folder under /proc, /sys or /dev, or on another file system that shows the system itself,
// is refused, naming it, before anything is copied or made.
void tst_installer_setup::refusesASystemPlace() {
  QFETCH(bool, dialog);
  QFETCH(QString, folder);
  QVERIFY(QFile::link(QStringLiteral("/proc"), t->path(QStringLiteral("proclink"))));
  const QString prefix = QString(folder).replace(QLatin1String("{t}"), t->path(QString()));
  Ended e;
  if (dialog) {
    t->writeAnswers(QStringLiteral("folder=%1\nuser=admin1\npassword=secret\n").arg(prefix));
    e = setup({});
  } else {
    t->touch(QStringLiteral("password"), "secret\n");
    e = setup({QStringLiteral("--prefix"), prefix, QStringLiteral("--user"), QStringLiteral("admin1"),
               QStringLiteral("--password-file"), t->path(QStringLiteral("password"))});
  }
  QCOMPARE(e.exitCode, 2);
  QVERIFY2(e.err.contains(QStringLiteral("インストール先 %1 はシステムの特別な場所（/proc、/sys、/dev など）です。").arg(prefix)),
           qPrintable(e.out + e.err));
  if (folder != QLatin1String("/proc")) QVERIFY(!QFileInfo::exists(prefix));
  QVERIFY(!QFileInfo::exists(t->launcher()));
}

void tst_installer_setup::refusesAFolderItCannotWrite_data() {
  QTest::addColumn<bool>("dialog");        // asked in the dialog, or given with --prefix
  QTest::addColumn<QString>("readOnly");   // the folder marked read-only, under the test's folder
  QTest::addColumn<QString>("folder");     // the program folder asked for
  QTest::addColumn<QString>("refusal");    // {f}: the folder asked for, {r}: the read-only one
  const QString itself = "インストール先 {f} には書き込めません（読み取り専用か、書き込む権限がありません）。";
  const QString above = "インストール先 {f} を作れません。フォルダ {r} には書き込めません（読み取り専用か、書き込む権限がありません）。";
  for (const bool dialog : {true, false}) {
    const char* how = dialog ? "dialog" : "command line";
    QTest::addRow("%s, the folder read-only", how) << dialog << "prefix" << "prefix" << itself;
    QTest::addRow("%s, to be made in a read-only folder", how) << dialog << "ro" << "ro/sub/pnx" << above;
  }
}

// A folder that setup cannot write (marked read-only, which holds for an administrator too) is
// refused naming it, before the administrator is asked for or anything is copied: setup used
// to stop at its first sub-folder, and the administrator's ID and password were typed again.
void tst_installer_setup::refusesAFolderItCannotWrite() {
  QFETCH(bool, dialog);
  QFETCH(QString, readOnly);
  QFETCH(QString, folder);
  QFETCH(QString, refusal);
  const QString locked = t->path(readOnly);
  QVERIFY(QDir().mkpath(locked));
  QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup));
  const QString prefix = t->path(folder);
  Ended e;
  if (dialog) {
    t->writeAnswers(QStringLiteral("folder=%1\nuser=admin1\npassword=secret\n").arg(prefix));
    e = setup({});
  } else {
    t->touch(QStringLiteral("password"), "secret\n");
    e = setup({QStringLiteral("--prefix"), prefix, QStringLiteral("--user"), QStringLiteral("admin1"),
               QStringLiteral("--password-file"), t->path(QStringLiteral("password"))});
  }
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QCOMPARE(e.exitCode, 2);
  const QString want = QString(refusal).replace(QLatin1String("{f}"), prefix).replace(QLatin1String("{r}"), locked);
  QVERIFY2(e.err.contains(want), qPrintable(e.out + e.err));
  QCOMPARE(entriesUnder(locked), QStringList());
  QVERIFY(!QFileInfo::exists(t->launcher()));
  // The dialog said it where the folder is typed, and the same folder writable is taken.
  if (!dialog) return;
  SetupDialog dlg;
  dlg.findChild<QLineEdit*>(QStringLiteral("txtFolder"))->setText(prefix);
  dlg.findChild<QLineEdit*>(QStringLiteral("txtUserID"))->setText(QStringLiteral("admin1"));
  dlg.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("secret"));
  dlg.findChild<QLineEdit*>(QStringLiteral("txtPassword2"))->setText(QStringLiteral("secret"));
  QCOMPARE(dlg.problem(), QString());
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QVERIFY(dlg.problem().contains(want));
  dlg.show();
  dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  QVERIFY(dlg.result() != QDialog::Accepted);
  QVERIFY(dlg.grab().save(testOutputPath(QStringLiteral("installer-setup-readonly.png"))));
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The folder dialog of 参照... tells a file's kind by its name: on /proc it never reads a
// file (Qt's own list does, and waits for ever on /proc/kmsg), and it closes at once.
void tst_installer_setup::folderDialogReadsNoFile() {
  const Watchdog guard("the folder dialog on /proc", std::chrono::seconds(60));
  {
    auto dialog = SetupDialog::folderDialog(nullptr, QStringLiteral("/proc/no such folder"));
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    QCOMPARE(QDir(dialog->directory()).absolutePath(), QStringLiteral("/proc"));
    if (QFileInfo::exists(QStringLiteral("/proc/kmsg")))
      QVERIFY(!dialog->iconProvider()->type(QFileInfo(QStringLiteral("/proc/kmsg"))).isEmpty());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(list);
    QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 0);
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
      list->model()->index(row, 2, list->rootIndex()).data();
    QVERIFY(dialog->grab().save(testOutputPath(QStringLiteral("installer-setup-folder-dialog.png"))));
  }
}

// 参照... opens that dialog on the folder typed, and the folder chosen there, whatever its
// name, stands in the box.
void tst_installer_setup::browseTakesTheChosenFolder() {
  const QString chosen = t->path(QStringLiteral("営業部 'a \" b' の プログラム"));
  QVERIFY(QDir().mkpath(chosen));
  SetupDialog dlg;
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  auto* folder = dlg.findChild<QLineEdit*>(QStringLiteral("txtFolder"));
  folder->setText(t->path(QStringLiteral("no such folder/下")));
  bool safe = false;
  QString opened;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    safe = dialog->testOption(QFileDialog::DontUseNativeDialog);
    opened = dialog->directory().absolutePath();
    dialog->setDirectory(chosen);
    static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept, as its button
  });
  dlg.findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
  QVERIFY(safe);
  QCOMPARE(opened, QDir(t->path(QString())).absolutePath());
  QCOMPARE(folder->text(), chosen);
}

void tst_installer_setup::refusesWhatTheListDoesNotVouchFor_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("said");
  QTest::addColumn<bool>("folderThere");  // the program folder exists, with a file and img/
  QTest::newRow("changed") << "tamper:program/pnxadmin" << "program/pnxadmin が配布時の内容と違います。" << false;
  QTest::newRow("changed, folder there") << "tamper:program/pnxadmin" << "program/pnxadmin が配布時の内容と違います。"
                                         << true;
  QTest::newRow("missing") << "remove:program/ssf/frmColor.json" << "program/ssf/frmColor.json が見つかりません" << false;
  QTest::newRow("not listed") << "add:program/xlt/extra.xlsx" << "program/xlt/extra.xlsx がファイル一覧にありません。"
                              << false;
  QTest::newRow("list unreadable") << "remove:SHA256SUMS" << "ファイル一覧" << false;
}

void tst_installer_setup::refusesWhatTheListDoesNotVouchFor() {
  QFETCH(QString, change);
  QFETCH(QString, said);
  QFETCH(bool, folderThere);
  if (folderThere) putFolderThere();
  t->copyDelivery();
  const QString file = QDir(t->delivery()).filePath(change.section(u':', 1));
  const QString what = change.section(u':', 0, 0);
  if (what == QLatin1String("tamper"))
    InstallerTestFolder::tamper(file);
  else if (what == QLatin1String("remove"))
    QVERIFY(QFile::remove(file));
  else
    QVERIFY(QFile::copy(QDir(t->delivery()).filePath(QStringLiteral("program/PNX_Setting.ini")), file));
  t->touch(QStringLiteral("password"), "secret\n");
  const Ended e = setup({QStringLiteral("--prefix"), t->prefix(), QStringLiteral("--user"), QStringLiteral("admin1"),
                         QStringLiteral("--password-file"), t->path(QStringLiteral("password"))},
                        t->delivery());
  QCOMPARE(e.exitCode, 1);
  QVERIFY2(e.err.contains(said), qPrintable(e.err));
  // Nothing was put in place, and no folder is left behind that was not there before.
  QCOMPARE(entriesUnder(t->prefix()), folderThere ? kThereBefore : QStringList());
  QCOMPARE(QFileInfo::exists(t->prefix()), folderThere);
  QVERIFY(!QFileInfo::exists(t->launcher()));
}

void tst_installer_setup::stopLeavesTheMachineAsFound_data() {
  QTest::addColumn<QString>("step");  // the step made to fail
  QTest::addColumn<bool>("folderThere");  // the program folder exists, with a file and img/
  QTest::addColumn<QString>("said");
  const QString database = QStringLiteral("データベースを作成できませんでした（pnxadmin init-db が終了コード 1 で終了しました）。\n");
  QTest::newRow("database engine fails") << "database" << false << database;
  QTest::newRow("database engine fails, folder there") << "database" << true << database;
  QTest::newRow("launcher folder cannot be made") << "launcher" << false << "を作成できません。";
  QTest::newRow("launcher folder cannot be made, folder there") << "launcher" << true << "を作成できません。";
}

// A setup that stops at any step takes away what it made, the program folder and the
// database included, and keeps what was there before; its words are Japanese, with the
// engine's own message after them and none of pnxadmin's questions.
void tst_installer_setup::stopLeavesTheMachineAsFound() {
  QFETCH(QString, step);
  QFETCH(bool, folderThere);
  QFETCH(QString, said);
  if (folderThere) putFolderThere();
  // A file where a folder must be made: the engine's lock folder, or the launcher's.
  t->touch(QStringLiteral("blocker"));
  QProcessEnvironment more;
  more.insert(step == QLatin1String("database") ? QStringLiteral("FIREBIRD_LOCK") : QStringLiteral("XDG_DATA_HOME"),
              t->path(QStringLiteral("blocker/in")));
  const Ended e = setupWithAdmin(QStringLiteral("admin1"), QStringLiteral("secret"), more);
  QCOMPARE(e.exitCode, 1);
  const QString all = e.out + e.err;
  QVERIFY2(e.err.contains(said), qPrintable(all));
  if (step == QLatin1String("database")) {
    // The engine's own message follows, naming the folder it could not use.
    QVERIFY2(e.err.section(said, 1).contains(t->path(QStringLiteral("blocker/in"))), qPrintable(all));
    for (const char* asked : {"password", "user ID", "pnxadmin:", "secret"}) QVERIFY2(!all.contains(QLatin1String(asked)), qPrintable(all));
  } else {
    QVERIFY2(e.out.contains(QStringLiteral("データベース %1/PNX_MORVA.fdb を作成しました。").arg(t->prefix())), qPrintable(all));
  }
  QVERIFY2(e.out.contains(QStringLiteral("セットアップで作成したファイルとフォルダを削除しました。")), qPrintable(all));
  QCOMPARE(entriesUnder(t->prefix()), folderThere ? kThereBefore : QStringList());
  QCOMPARE(QFileInfo::exists(t->prefix()), folderThere);
  QVERIFY(!QFileInfo::exists(t->launcher()));
}

void tst_installer_setup::dialogPicture() {
  SetupDialog dlg;
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  auto* folder = dlg.findChild<QLineEdit*>(QStringLiteral("txtFolder"));
  auto* user = dlg.findChild<QLineEdit*>(QStringLiteral("txtUserID"));
  folder->setText(t->prefix());
  QTest::keyClicks(user, QStringLiteral("admin1"));
  QVERIFY(dlg.grab().save(testOutputPath(QStringLiteral("installer-setup.png"))));
  // A folder that holds a database: its administrator stays as it is.
  QDir().mkpath(t->prefix());
  t->touch(QStringLiteral("prefix/PNX_MORVA.fdb"));
  folder->setText(t->prefix() + u'/');
  QVERIFY(dlg.findChild<QLabel*>(QStringLiteral("lblDatabase"))->isVisible());
  QVERIFY(!user->isEnabled());
  QCOMPARE(dlg.problem(), QString());
  QCOMPARE(dlg.request().userId, QString());
  QVERIFY(dlg.grab().save(testOutputPath(QStringLiteral("installer-setup-existing.png"))));
  // A folder the database engine would read otherwise: the refusal is shown under the boxes.
  folder->setText(t->path(QStringLiteral("office:2")));
  dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  QVERIFY(dlg.result() != QDialog::Accepted);
  QVERIFY(dlg.findChild<QLabel*>(QStringLiteral("lblError"))->text().contains(QStringLiteral("「:」")));
  QVERIFY(dlg.grab().save(testOutputPath(QStringLiteral("installer-setup-colon.png"))));
  // A place of the system: refused there too, naming it.
  folder->setText(QStringLiteral("/proc/pnx"));
  dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  QVERIFY(dlg.result() != QDialog::Accepted);
  QVERIFY(dlg.findChild<QLabel*>(QStringLiteral("lblError"))->text().contains(QStringLiteral("/proc/pnx はシステムの特別な場所")));
  QVERIFY(dlg.grab().save(testOutputPath(QStringLiteral("installer-setup-proc.png"))));
}

QTEST_MAIN(tst_installer_setup)
#include "tst_installer_setup.moc"
