/*
 * Runs the installer's agreement window inside the test on a fresh delivery copy, and the
 * installer program as a child process, checking what they show, what they run and what they leave
 * on disk. init() builds the folder, copies the delivery and puts the fake environment into this
 * process before any window opens; open() creates Form1 with the build's digests and a
 * RecordedMessages object that collects stop messages instead of showing them. Each test then
 * inspects widgets, the messages, the fakes' "calls" log and the files under the prefix; cleanup()
 * checks that no decoy ran and destroys the form before the folder.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>

#include "InstallerTestFolder.h"
#include "TestProgram.h"
#include "installer/AgreementText.h"
#include "installer/DeliveryDigests.h"
#include "installer/Form1.h"

namespace {

// Collects each stop message the form reports instead of showing a dialog; tests expect none on
// success and exactly one on a failure.
class RecordedMessages : public InstallerMessages {
 public:
  void stopped(QWidget*, const QString& text) override { texts << text; }
  QStringList texts;
};

// Wraps the build's three digest constants, for the list, install-runtime and setup, as open()
// hands them to Form1.
DeliveryDigests builtDigests() {
  return {QString::fromLatin1(kDigestList), QString::fromLatin1(kDigestInstallRuntime), QString::fromLatin1(kDigestSetup)};
}

// Drops the bare "query" lines, so a test compares only the apt and decoy lines.
QStringList withoutQueries(const QStringList& calls) {
  QStringList out;
  for (const QString& c : calls)
    if (c != QLatin1String("query")) out << c;
  return out;
}

}  // namespace

// The installer's window run here on a copy of the delivery folder, with the real
// install-runtime and setup beside it and stand-ins for the package commands; and the
// installer program itself, run from the copy on the Qt the copy carries.
class tst_installer : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void windowShowsTheAgreement();
  void agreementHasItsArticles();
  void declineAndCloseRunNothing_data();
  void declineAndCloseRunNothing();
  void agreeRunsBothProgramsInTurn();
  void failuresStopTheInstallation_data();
  void failuresStopTheInstallation();
  void cancelInSetupIsNoFailure();
  void installerRunsOnTheQtItCarries();
  void installerProgramEndsAsTheWindowDoes_data();
  void installerProgramEndsAsTheWindowDoes();

 private:
  // Recreated in init() and destroyed in cleanup(), so each test function and each data row gets
  // its own folder.
  std::unique_ptr<InstallerTestFolder> t;
  RecordedMessages messages;
  // Created only by open(); the tests that start the installer program never create it.
  std::unique_ptr<Form1> form;
  void open();
  template <class T>
  T* child(const char* name) const {
    // Searches the form's descendants by object name; a missing name aborts the run with qFatal
    // rather than returning null, and form must already exist.
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w) qFatal("no %s", name);
    return w;
  }
};

void tst_installer::init() {
  t = std::make_unique<InstallerTestFolder>();
  t->copyDelivery();
  // Applied before any window exists, so programs the form starts inherit the fakes, the decoys
  // and the temporary HOME.
  t->applyToThisProcess();
  // Default answers for setup's dialog: install into the folder's prefix with a fixed user and
  // password; tests that need other answers overwrite the file.
  t->writeAnswers(QStringLiteral("folder=%1\nuser=admin1\npassword=secret\n").arg(t->prefix()));
  messages.texts.clear();
}

void tst_installer::cleanup() {
  // However it went, nothing was ever looked up by name in PATH.
  QVERIFY2(!t->calls().join(u'\n').contains(QLatin1String("decoy")), qPrintable(t->calls().join(u'\n')));
  // The form is destroyed before the folder, the reverse of the order init() and open() create
  // them.
  form.reset();
  t.reset();
}

void tst_installer::open() {
  form = std::make_unique<Form1>(t->delivery(), builtDigests(), messages);
  form->show();
  // Waits until the window is exposed, so the focus and painting checks that follow see a shown
  // window.
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void tst_installer::windowShowsTheAgreement() {
  open();
  QCOMPARE(form->windowTitle(), QStringLiteral("ソフトウェア使用許諾契約書"));
  QCOMPARE(child<QLabel>("Label1")->text(),
           QStringLiteral("このソフトウェアを使用するには、次の使用許諾契約書に同意する必要があります。同意しない場合は、"
                          "アプリケーションを終了します。"));
  auto* text = child<QPlainTextEdit>("Text1");
  QCOMPARE(text->toPlainText(), PNX_AgreementText());
  QVERIFY(text->toPlainText().size() <= kAgreementMaxChars);
  QVERIFY(text->isReadOnly());
  QCOMPARE(child<QPushButton>("Command1")->text(), QStringLiteral("同意します"));
  QCOMPARE(child<QPushButton>("Command2")->text(), QStringLiteral("同意しない"));
  QVERIFY(!child<QWidget>("fraRun")->isVisible());
  QVERIFY(form->grab().save(testOutputPath(QStringLiteral("installer-agreement.png"))));

  // The focus starts on 同意します; Tab goes on to 同意しない and then the agreement.
  QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>("Command1"));
  // Key clicks go to whichever widget holds focus, so each Tab is checked before the next one.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), child<QWidget>("Command2"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(text));

  // Scrollable, selectable and copyable, but typing changes nothing.
  QVERIFY(text->verticalScrollBar()->isVisible());
  QVERIFY(text->verticalScrollBar()->maximum() > 0);
  // Ctrl+End must move the scroll bar off 0, proving the text is longer than the view.
  QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
  QVERIFY(text->verticalScrollBar()->value() > 0);
  // Typing and Backspace must leave the text exactly as it was.
  QTest::keyClicks(text, QStringLiteral("abc"));
  QTest::keyClick(text, Qt::Key_Backspace);
  QCOMPARE(text->toPlainText(), PNX_AgreementText());
  // Ctrl+A then Ctrl+C must put the whole agreement on the clipboard.
  QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), PNX_AgreementText());

  // Opening and using the window must not run the query or apt.
  QVERIFY(t->calls().isEmpty());
}

void tst_installer::agreementHasItsArticles() {
  // The layout checked: a non-empty introduction first, articles headed "●第N条（" numbered from 1,
  // the paragraphs of each article numbered "N．" from 1 again, and a last line naming the agree
  // button.
  const QStringList lines = PNX_AgreementText().split(u'\n');
  QVERIFY(!lines.first().isEmpty() && !lines.first().startsWith(u'●'));  // introduction
  QVERIFY(lines.last().contains(QStringLiteral("「同意します」")));     // closing line
  int articles = 0;
  int paragraph = 0;
  for (const QString& line : lines) {
    if (line.startsWith(u'●')) {
      ++articles;
      QVERIFY2(line.startsWith(QStringLiteral("●第%1条（").arg(articles)), qPrintable(line));
      paragraph = 0;
    } else if (articles > 0 && !line.isEmpty() && line != lines.last()) {
      ++paragraph;
      QVERIFY2(line.startsWith(QStringLiteral("%1．").arg(paragraph)), qPrintable(line));
    }
  }
  QCOMPARE(articles, 8);
  // A neutral text: no maker's or product's name.
  for (const char* name : {"カルドナ", "pnx", "PNX"}) QVERIFY(!PNX_AgreementText().contains(QString::fromUtf8(name)));
}

void tst_installer::declineAndCloseRunNothing_data() {
  QTest::addColumn<bool>("closeBox");
  QTest::newRow("同意しない") << false;
  // Both rows end the window without agreeing: the decline button, or closing the window directly.
  QTest::newRow("close box") << true;
}

void tst_installer::declineAndCloseRunNothing() {
  QFETCH(bool, closeBox);
  open();
  if (closeBox)
    form->close();
  else
    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
  QVERIFY(!form->isVisible());
  // Declining is no failure: status 0, no message, no command run and no prefix folder.
  QCOMPARE(form->status(), 0);
  QVERIFY(messages.texts.isEmpty());
  QCOMPARE(t->calls(), QStringList());
  QVERIFY(!QFileInfo::exists(t->prefix()));
}

void tst_installer::agreeRunsBothProgramsInTurn() {
  // Only these two are left out of "installed", so the expected apt call asks for exactly libzip4
  // and fonts-noto-cjk, in this order.
  QStringList missing = {QStringLiteral("libzip4"), QStringLiteral("fonts-noto-cjk")};
  QStringList present;
  for (const char* p : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6sql6", "libqt6sql6-ibase",
                        "libqt6printsupport6", "libqt6charts6", "qt6-qpa-plugins", "qt6-translations-l10n",
                        "libfbclient2", "firebird3.0-server-core", "libpugixml1v5", "libssl3"})
    present << QLatin1String(p);
  t->setInstalled(present);
  // The apt fake now blocks until the timer creates "release".
  t->touch(QStringLiteral("hold-apt"));
  open();
  auto* agree = child<QPushButton>("Command1");
  auto* decline = child<QPushButton>("Command2");

  // A timer of the test's own keeps firing while the programs run.
  int ticks = 0, ticksWhileHeld = 0;
  bool buttonOnWhileRunning = false, setupStartedEarly = false;
  QString shownWhileHeld;
  QTimer timer;
  timer.setInterval(10);
  // The click returns only once both programs have run, so the timer fires in the event loop the
  // form keeps running meanwhile: no button may be enabled while running, and the prefix must not
  // appear while apt is held.
  connect(&timer, &QTimer::timeout, this, [&] {
    ++ticks;
    if (form->running() && (agree->isEnabled() || decline->isEnabled())) buttonOnWhileRunning = true;
    // After release only the button check keeps running.
    if (QFileInfo::exists(t->path(QStringLiteral("release")))) return;
    // Held ticks are counted only once apt has logged its call, i.e. while it is blocked.
    if (!t->calls().join(u'\n').contains(QLatin1String("apt "))) return;
    if (QFileInfo::exists(t->prefix())) setupStartedEarly = true;
    // On the fifth held tick, about 50 ms in, the label and a screenshot are taken, then apt is
    // released.
    if (++ticksWhileHeld == 5) {
      shownWhileHeld = child<QLabel>("lblRunning")->text();
      QVERIFY(form->grab().save(testOutputPath(QStringLiteral("installer-running.png"))));
      t->touch(QStringLiteral("release"));
    }
  });
  timer.start();
  QTest::mouseClick(agree, Qt::LeftButton);
  timer.stop();

  QCOMPARE(messages.texts, QStringList());
  QCOMPARE(form->status(), 0);
  QVERIFY(!form->isVisible());
  QVERIFY(!buttonOnWhileRunning);
  QVERIFY(!setupStartedEarly);
  QCOMPARE(ticksWhileHeld, 5);
  // More ticks overall than held ones shows the loop ran outside the held stretch too.
  QVERIFY(ticks > ticksWhileHeld);
  QVERIFY2(shownWhileHeld.contains(QLatin1String("install-runtime")), qPrintable(shownWhileHeld));
  // One query before apt and one after it, with apt asked only for the missing packages.
  QCOMPARE(t->calls(), (QStringList{QStringLiteral("query"), QStringLiteral("apt install -y libzip4 fonts-noto-cjk"),
                                    QStringLiteral("query")}));
  // Then setup ran: the program folder, its database and the launcher.
  QVERIFY(QFileInfo(t->prefix() + QStringLiteral("/pnx")).isExecutable());
  QVERIFY(QFileInfo::exists(t->prefix() + QStringLiteral("/PNX_MORVA.fdb")));
  QVERIFY(QFileInfo::exists(t->launcher()));
  // The three manuals that the menus' help entries open.
  for (const char* kind : {"通常メニュー編", "分析メニュー編", "管理メニュー編"}) {
    const QFileInfo manual(t->prefix() + QStringLiteral("/HELP/営業支援システム操作説明書_%1.pdf").arg(QString::fromUtf8(kind)));
    // The size check rejects empty or near-empty files.
    QVERIFY2(manual.isFile() && manual.size() > 10000, qPrintable(manual.filePath()));
  }
  const QString output = child<QPlainTextEdit>("txtOutput")->toPlainText();
  QVERIFY(child<QPlainTextEdit>("txtOutput")->isReadOnly());
  // apt's output must come before setup's command line in the pane, showing the two programs ran
  // in that order.
  QVERIFY2(output.indexOf(QLatin1String("stand-in apt-get")) < output.indexOf(QLatin1String("$ setup")), qPrintable(output));
  QVERIFY2(output.contains(QStringLiteral("セットアップが完了しました")), qPrintable(output));
}

void tst_installer::failuresStopTheInstallation_data() {
  // Each row gives a change as "kind:argument", the expected stop message, the apt calls expected
  // and further pane text.
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("calls");  // without the queries
  QTest::addColumn<QString>("output");     // what the pane shows besides the message
  // Shared by the two rows where install-runtime itself ends with code 1.
  const QString runtimeEnded = QStringLiteral("install-runtime が終了コード 1 で終了しました。インストールを中止します。");
  // Tampered or missing files are caught before anything runs, so these rows expect no apt call
  // and no further pane text.
  QTest::newRow("install-runtime changed")
      << "tamper:install-runtime" << QString("install-runtime が配布時の内容と違います") << QStringList() << QString();
  QTest::newRow("setup changed") << "tamper:setup" << QString("setup が配布時の内容と違います") << QStringList() << QString();
  QTest::newRow("setup missing") << "remove:setup" << QString("setup が見つかりません") << QStringList() << QString();
  QTest::newRow("install-runtime missing")
      << "remove:install-runtime" << QString("install-runtime が見つかりません") << QStringList() << QString();
  QTest::newRow("list changed") << "tamper:SHA256SUMS" << QString("ファイル一覧 SHA256SUMS が配布時の内容と違います")
                                << QStringList() << QString();
  // apt succeeds but adds nothing, so the packages are still missing afterwards; in the next row
  // apt itself ends with 100 and the pane shows that code.
  QTest::newRow("install-runtime ends 1") << "apt-installs-nothing" << runtimeEnded
                                          << QStringList{"apt install -y fonts-noto-cjk"}
                                          << QString("インストールされなかったパッケージ");
  QTest::newRow("apt fails") << "apt-exit:100" << runtimeEnded << QStringList{"apt install -y fonts-noto-cjk"}
                             << QString("終了コード 100");
  // The tampered program file is reported by setup after apt has run.
  QTest::newRow("setup ends 1") << "tamper:program/pnx"
                                << QString("setup が終了コード 1 で終了しました。インストールを中止します。")
                                << QStringList{"apt install -y fonts-noto-cjk"}
                                << QString("program/pnx が配布時の内容と違います");
  // The database engine cannot use its lock folder: Japanese words, then the engine's own.
  QTest::newRow("database step fails") << "lock:blocker/in"
                                       << QString("setup が終了コード 1 で終了しました。インストールを中止します。")
                                       << QStringList{"apt install -y fonts-noto-cjk"}
                                       << QString("データベースを作成できませんでした（pnxadmin init-db が終了コード 1 で終了しました）。\n"
                                                  "operating system directive access failed");
}

void tst_installer::failuresStopTheInstallation() {
  QFETCH(QString, change);
  QFETCH(QString, message);
  QFETCH(QStringList, calls);
  QFETCH(QString, output);
  // libzip4 is present here, so only fonts-noto-cjk is missing and any apt call is "apt install -y
  // fonts-noto-cjk".
  QStringList present;
  for (const char* p : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6sql6", "libqt6sql6-ibase",
                        "libqt6printsupport6", "libqt6charts6", "qt6-qpa-plugins", "qt6-translations-l10n",
                        "libfbclient2", "firebird3.0-server-core", "libzip4", "libpugixml1v5", "libssl3"})
    present << QLatin1String(p);
  t->setInstalled(present);
  // E.g. "tamper:program/pnx" gives what "tamper" and arg "program/pnx"; a change without a colon,
  // such as "apt-installs-nothing", has an empty arg and falls through to the last branch as a
  // marker file.
  const QString what = change.section(u':', 0, 0), arg = change.section(u':', 1);
  if (what == QLatin1String("tamper"))
    InstallerTestFolder::tamper(QDir(t->delivery()).filePath(arg));
  else if (what == QLatin1String("remove"))
    QVERIFY(QFile::remove(QDir(t->delivery()).filePath(arg)));
  else if (what == QLatin1String("apt-exit"))
    t->touch(what, arg.toUtf8());
  else if (what == QLatin1String("lock")) {
    t->touch(QStringLiteral("blocker"));  // a file where the folder must be
    // Set after applyToThisProcess(), so programs the form starts get a lock path below a plain
    // file, e.g. <folder>/blocker/in.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(t->path(arg)));
  } else if (what == QLatin1String("answers"))
    t->writeAnswers(QStringLiteral("folder=%1\nuser=admin1\npassword=secret\n%2\n").arg(t->prefix(), arg));
  else
    t->touch(what);

  open();
  QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);

  // Exactly one stop message, ending in the abort sentence, and status 1.
  QCOMPARE(messages.texts.size(), 1);
  QVERIFY2(messages.texts.first().contains(message), qPrintable(messages.texts.first()));
  QVERIFY2(messages.texts.first().endsWith(QStringLiteral("インストールを中止します。")), qPrintable(messages.texts.first()));
  QCOMPARE(form->status(), 1);
  QVERIFY(!form->isVisible());
  QCOMPARE(withoutQueries(t->calls()), calls);
  const QString pane = child<QPlainTextEdit>("txtOutput")->toPlainText();
  // The pane repeats the stop message.
  QVERIFY2(pane.contains(messages.texts.first()), qPrintable(pane));
  if (!output.isEmpty()) QVERIFY2(pane.contains(output), qPrintable(pane));
  QVERIFY2(!pane.contains(QLatin1String("password")), qPrintable(pane));  // no question of pnxadmin's
  // Nothing ran after the failure: no program was put in place, nor left where a step stopped.
  QVERIFY(!QFileInfo::exists(t->prefix() + QStringLiteral("/pnx")));
  QVERIFY(!QFileInfo::exists(t->prefix()));
  QVERIFY(!QFileInfo::exists(t->launcher()));
}

// キャンセル in setup's dialog is the user's choice: the installer reports no failure (no
// message, no exit code), ends as after 同意しない, and the pane says that setup was cancelled.
void tst_installer::cancelInSetupIsNoFailure() {
  // Every package is present, so no apt call is needed.
  QStringList present;
  for (const char* p : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6sql6", "libqt6sql6-ibase",
                        "libqt6printsupport6", "libqt6charts6", "qt6-qpa-plugins", "qt6-translations-l10n",
                        "libfbclient2", "firebird3.0-server-core", "libzip4", "libpugixml1v5", "libssl3"})
    present << QLatin1String(p);
  t->setInstalled(present);
  // button=cancel makes setup's dialog answer キャンセル.
  t->writeAnswers(QStringLiteral("folder=%1\nuser=admin1\npassword=secret\nbutton=cancel\n").arg(t->prefix()));
  open();
  QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
  QCOMPARE(messages.texts, QStringList());
  QCOMPARE(form->status(), 0);
  QVERIFY(!form->isVisible());
  QCOMPARE(child<QLabel>("lblRunning")->text(), QStringLiteral("セットアップを取り消しました。"));
  const QString pane = child<QPlainTextEdit>("txtOutput")->toPlainText();
  QVERIFY2(pane.contains(QStringLiteral("セットアップを取り消しました。")), qPrintable(pane));
  // Neither an exit code nor abort wording may appear in the pane.
  QVERIFY2(!pane.contains(QStringLiteral("終了コード")) && !pane.contains(QStringLiteral("中止")), qPrintable(pane));
  QVERIFY(!QFileInfo::exists(t->prefix()));
  QVERIFY(!QFileInfo::exists(t->launcher()));
}

void tst_installer::installerRunsOnTheQtItCarries() {
  const QString program = QDir(t->delivery()).filePath(QStringLiteral("pnx-installer"));
  const QString lib = QDir(t->delivery()).filePath(QStringLiteral("lib/"));
  QProcess readelf;
  // readelf -d must show a RUNPATH or RPATH of $ORIGIN/lib, so the program looks for libraries
  // beside itself.
  readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
  QVERIFY(readelf.waitForFinished(60000));
  QVERIFY(QString::fromUtf8(readelf.readAllStandardOutput()).contains(QLatin1String("[$ORIGIN/lib]")));

  QProcess ldd;
  // ldd shows where each library resolves; every Qt library and every library the copy carries
  // must resolve inside the copy's lib folder.
  ldd.start(QStringLiteral("ldd"), {program});
  QVERIFY(ldd.waitForFinished(60000));
  const QStringList carried = QDir(lib).entryList(QDir::Files);
  QVERIFY(carried.contains(QLatin1String("libQt6Widgets.so.6")));
  int qtLibs = 0;
  for (const QString& line : QString::fromUtf8(ldd.readAllStandardOutput()).split(u'\n')) {
    // Captures the name and resolved path from lines like "libQt6Core.so.6 => /x/libQt6Core.so.6
    // (0x...)"; lines without "=>" are skipped.
    static const QRegularExpression resolved(QStringLiteral("^\\s*(\\S+) => (\\S+)"));
    const auto m = resolved.match(line);
    if (!m.hasMatch()) continue;
    if (m.captured(1).startsWith(QLatin1String("libQt6"))) ++qtLibs;
    if (m.captured(1).startsWith(QLatin1String("libQt6")) || carried.contains(m.captured(1)))
      QVERIFY2(m.captured(2).startsWith(lib), qPrintable(line));
  }
  // At least three Qt libraries must be linked.
  QVERIFY(qtLibs >= 3);

  // Running: the libraries and the platform plugin are mapped from the copy.
  t->touch(QStringLiteral("hold-apt"));
  QProcess installer;
  QProcessEnvironment env = t->environment();
  // The answer to the agreement comes from the environment instead of a click.
  env.insert(QStringLiteral("PNX_INSTALLER_ANSWER"), QStringLiteral("agree"));
  installer.setProcessEnvironment(env);
  installer.start(program, {});
  QVERIFY(installer.waitForStarted(60000));
  QTRY_VERIFY_WITH_TIMEOUT(t->calls().join(u'\n').contains(QLatin1String("apt ")), 60000);
  // Each line of /proc/<pid>/maps ends with the path of the mapped file.
  QFile maps(QStringLiteral("/proc/%1/maps").arg(installer.processId()));
  QVERIFY(maps.open(QIODevice::ReadOnly));
  QStringList qtMapped;
  for (const QString& line : QString::fromUtf8(maps.readAll()).split(u'\n'))
    if (line.contains(QLatin1String("libQt6")) || line.contains(QLatin1String("libqoffscreen")))
      qtMapped << line.section(u' ', -1);
  // Released before any check can return early, so the installer goes on and finishes.
  t->touch(QStringLiteral("release"));
  QVERIFY(qtMapped.contains(lib + QStringLiteral("libQt6Core.so.6")));
  QVERIFY(qtMapped.contains(QDir(t->delivery()).filePath(QStringLiteral("plugins/platforms/libqoffscreen.so"))));
  // Every mapped Qt library and platform plugin must lie inside the copy.
  for (const QString& m : qtMapped) QVERIFY2(m.startsWith(t->delivery()), qPrintable(m));
  QVERIFY(installer.waitForFinished(120000));
  QCOMPARE(installer.exitCode(), 0);
}

void tst_installer::installerProgramEndsAsTheWindowDoes_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("tamperPayload");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<bool>("installed");
  // Only the tampered row expects exit code 1; declining ends with 0 but installs nothing.
  QTest::newRow("agree") << "agree" << false << 0 << true;
  QTest::newRow("decline") << "decline" << false << 0 << false;
  QTest::newRow("payload changed") << "agree" << true << 1 << false;
}

void tst_installer::installerProgramEndsAsTheWindowDoes() {
  QFETCH(QString, answer);
  QFETCH(bool, tamperPayload);
  QFETCH(int, exitCode);
  QFETCH(bool, installed);
  if (tamperPayload) InstallerTestFolder::tamper(QDir(t->delivery()).filePath(QStringLiteral("setup")));
  QProcess installer;
  QProcessEnvironment env = t->environment();
  env.insert(QStringLiteral("PNX_INSTALLER_ANSWER"), answer);
  installer.setProcessEnvironment(env);
  // Started from elsewhere: the installer finds its programs by its own folder.
  installer.setWorkingDirectory(t->path(QStringLiteral("decoys")));
  installer.start(QDir(t->delivery()).filePath(QStringLiteral("pnx-installer")), {});
  QVERIFY(installer.waitForFinished(120000));
  const QString out = QString::fromUtf8(installer.readAllStandardOutput());
  QCOMPARE(installer.exitCode(), exitCode);
  // The program writes stop messages to standard output after "INSTALLER-MSG|"; this one must
  // appear exactly when setup was tampered.
  QCOMPARE(out.contains(QStringLiteral("INSTALLER-MSG|setup が配布時の内容と違います")), tamperPayload);
  QCOMPARE(QFileInfo::exists(t->launcher()), installed);
  // Even when started in the decoys folder, the installer must not run a decoy.
  QVERIFY(!t->calls().join(u'\n').contains(QLatin1String("decoy")));
}

QTEST_MAIN(tst_installer)
#include "tst_installer.moc"
