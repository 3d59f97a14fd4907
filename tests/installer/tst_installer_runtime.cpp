/*
 * Runs the built install-runtime program as a child process in the environment InstallerTestFolder
 * provides, then checks its exit code, its output and the calls recorded by t->calls(). Each row
 * first marks packages as installed with setInstalled and may add marker files with touch. It then
 * calls runtime(), which waits up to a minute and gathers the exit code and both outputs. Two
 * further tests inspect the delivered binaries with readelf, ldd, fc-match and dpkg, checking what
 * they link against kRuntimePackages. init and cleanup give every test row a fresh folder.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "InstallerTestFolder.h"
#include "installer/runtime/RuntimePackages.h"

namespace {

#ifdef __SANITIZE_ADDRESS__
// Set when the compiler defines __SANITIZE_ADDRESS__, as it does for an AddressSanitizer build;
// one test then allows two more libraries and another is skipped.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif


// Converts each entry using its data pointer and its size, so it works even if a view does not end
// in a null character; the list keeps the order of kRuntimePackages.
QStringList allPackages() {
  QStringList out;
  for (std::string_view p : kRuntimePackages) out << QString::fromLatin1(p.data(), qsizetype(p.size()));
  return out;
}

// exitCode stays -1 after a timeout or a crash, and no row expects -1.
struct Ended {
  int exitCode = -1;
  QString out;
  QString err;
};

// Returns only standard output, and an empty string on a timeout, so the callers' non-empty checks
// catch a tool that hung or failed to start.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// install-runtime, the program that checks and installs the packages the program needs, run
// from the delivery folder with stand-ins for the package query and for "pkexec apt-get".
class tst_installer_runtime : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void dryRunListsWhatIsMissing_data();
  void dryRunListsWhatIsMissing();
  void installsWhatIsMissing_data();
  void installsWhatIsMissing();
  void needsNothingBeyondTheCRunTime();
  void listCoversWhatTheProgramLoads();

 private:
  std::unique_ptr<InstallerTestFolder> t;
  Ended runtime(const QStringList& args, const QProcessEnvironment& env);
};

void tst_installer_runtime::init() {
  t = std::make_unique<InstallerTestFolder>();
}

void tst_installer_runtime::cleanup() {
  t.reset();
}

Ended tst_installer_runtime::runtime(const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QDir(InstallerTestFolder::builtDelivery()).filePath(QStringLiteral("install-runtime")), args);
  Ended e;
  if (!p.waitForFinished(60000)) return e;
  // A crashed process reports -1 here rather than whatever exit code Qt holds for it.
  e.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  e.out = QString::fromUtf8(p.readAllStandardOutput());
  e.err = QString::fromUtf8(p.readAllStandardError());
  return e;
}

void tst_installer_runtime::dryRunListsWhatIsMissing_data() {
  QTest::addColumn<QStringList>("missing");
  QTest::newRow("nothing") << QStringList();
  QTest::newRow("two") << QStringList{"libqt6sql6-ibase", "fonts-noto-cjk"};
  QTest::newRow("all") << allPackages();
}

void tst_installer_runtime::dryRunListsWhatIsMissing() {
  QFETCH(QStringList, missing);
  QStringList installed = allPackages();
  // removeAll drops every copy of a name, so the "all" row leaves nothing installed.
  for (const QString& m : missing) installed.removeAll(m);
  // A package the query knows of but that is not installed counts as missing too.
  t->setInstalled(installed);
  const Ended e = runtime({QStringLiteral("--dry-run")}, t->environment());
  QCOMPARE(e.exitCode, 0);
  QStringList listed;
  // Package names are printed indented by two spaces, and so is the suggested apt-get command,
  // which is skipped here; QCOMPARE is order-sensitive, so names must appear in the row's order.
  for (const QString& line : e.out.split(u'\n'))
    if (line.startsWith(QLatin1String("  ")) && !line.startsWith(QLatin1String("  apt-get"))) listed << line.trimmed();
  QCOMPARE(listed, missing);
  if (missing.isEmpty())
    QVERIFY2(e.out.contains(QStringLiteral("すべてインストールされています")), qPrintable(e.out));
  else
    QVERIFY2(e.out.contains(QStringLiteral("  apt-get install -y ") + missing.join(u' ')), qPrintable(e.out));
  // A dry run queries once and never calls apt.
  QCOMPARE(t->calls(), QStringList{QStringLiteral("query")});
}

void tst_installer_runtime::installsWhatIsMissing_data() {
  QTest::addColumn<QString>("setting");   // what the stand-ins are told
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QStringList>("calls");
  QTest::addColumn<QString>("said");      // in the output or the error output
  // A full install queries, runs apt with the two missing packages, then queries again to see what
  // got in.
  const QStringList installed = {"query", "apt install -y libzip4 fonts-noto-cjk", "query"};
  QTest::newRow("installed") << "" << 0 << installed << "必要なパッケージをインストールしました。";
  QTest::newRow("apt fails") << "apt-exit:100" << 1 << installed << "パッケージのインストールが終了コード 100 で終了しました。";
  QTest::newRow("still missing") << "apt-installs-nothing" << 1 << installed
                                 << "インストールされなかったパッケージ（2 個）:\n  libzip4\n  fonts-noto-cjk";
  // Without pkexec the program exits with 3 after the query and prints the command for root to
  // run.
  QTest::newRow("no pkexec") << "no-apt" << 3 << QStringList{"query"}
                             << "root で次のコマンドを実行してから、もう一度インストールしてください:\n"
                                "  apt-get install -y libzip4 fonts-noto-cjk";
  QTest::newRow("query fails") << "query-exit:2" << 1 << QStringList{"query"} << "パッケージの状態を調べられません";
}

void tst_installer_runtime::installsWhatIsMissing() {
  QFETCH(QString, setting);
  QFETCH(int, exitCode);
  QFETCH(QStringList, calls);
  QFETCH(QString, said);
  QStringList installed = allPackages();
  installed.removeAll(QStringLiteral("libzip4"));
  installed.removeAll(QStringLiteral("fonts-noto-cjk"));
  t->setInstalled(installed);
  QProcessEnvironment env = t->environment();
  // "apt-exit:100" gives what "apt-exit" and arg "100", so touch writes a file with that content;
  // "apt-installs-nothing" makes an empty marker; the empty setting touches nothing.
  const QString what = setting.section(u':', 0, 0), arg = setting.section(u':', 1);
  if (what == QLatin1String("no-apt"))
    env.insert(QStringLiteral("PNX_RUNTIME_APT"), t->path(QStringLiteral("fakes/pkexec-not-here")));
  else if (!arg.isEmpty())
    t->touch(what, arg.toUtf8());
  else if (!what.isEmpty())
    t->touch(what);

  // No arguments: the real install rather than --dry-run.
  const Ended e = runtime({}, env);
  QCOMPARE(e.exitCode, exitCode);
  QCOMPARE(t->calls(), calls);
  QVERIFY2((e.out + e.err).contains(said), qPrintable(e.out + e.err));
  if (what == QLatin1String("no-apt")) QVERIFY2(e.err.contains(QLatin1String("pkexec-not-here")), qPrintable(e.err));
}

// It runs before anything else is installed: only the C and C++ run times, which apt needs too.
void tst_installer_runtime::needsNothingBeyondTheCRunTime() {
  const QString program = QDir(InstallerTestFolder::builtDelivery()).filePath(QStringLiteral("install-runtime"));
  const QString dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
  QVERIFY(!dynamic.isEmpty());
  // Takes the bracketed name from readelf's NEEDED lines, e.g. "Shared library: [libc.so.6]" gives
  // libc.so.6.
  static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
  QStringList libs;
  for (auto it = needed.globalMatch(dynamic); it.hasNext();) libs << it.next().captured(1);
  QVERIFY(!libs.isEmpty());
  QSet<QString> allowed = {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1"};
  // The sanitized build links the sanitizers' runtimes into every program; no delivery has them.
  if (kSanitized) allowed += {"libasan.so.8", "libubsan.so.1"};
  for (const QString& lib : libs) QVERIFY2(allowed.contains(lib), qPrintable(lib));
}

// Every library the program and its tool load, and the plugins, translations and font the
// program uses, come from a package of the list or from one that apt itself needs.
void tst_installer_runtime::listCoversWhatTheProgramLoads() {
  if (QStandardPaths::findExecutable(QStringLiteral("dpkg")).isEmpty()) QSKIP("no dpkg on this machine");
  // The sanitizers' checks of types make the program link libraries that the delivered one does
  // not need (Qt's OpenGL widgets, through the chart's classes): the normal suite checks this.
  if (kSanitized) QSKIP("the sanitized build links what the delivered program does not");
  const QDir program(qEnvironmentVariable("PNX_PROGRAM_DIR"));
  QStringList files;
  static const QRegularExpression resolved(QStringLiteral("^\\s*(\\S+) => (\\S+)"));
  static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
  // Only direct dependencies are checked: readelf names them, and the ldd line for each of those
  // names supplies its path, so libraries pulled in further down are ignored.
  for (const char* name : {"pnx", "pnxadmin"}) {
    const QString exe = program.filePath(QLatin1String(name));
    QSet<QString> direct;
    for (auto it = needed.globalMatch(run(QStringLiteral("readelf"), {QStringLiteral("-d"), exe})); it.hasNext();)
      direct << it.next().captured(1);
    QVERIFY(!direct.isEmpty());
    for (const QString& line : run(QStringLiteral("ldd"), {exe}).split(u'\n')) {
      const auto m = resolved.match(line);
      // canonicalFilePath follows symbolic links, so dpkg is asked about the real file.
      if (m.hasMatch() && direct.contains(m.captured(1))) files << QFileInfo(m.captured(2)).canonicalFilePath();
    }
  }
  // Plugins, translations and engine modules are loaded at run time, where ldd cannot see them, so
  // their paths are listed by hand.
  const QString qt = QStringLiteral("/usr/lib/x86_64-linux-gnu/qt6/plugins/");
  files << qt + QStringLiteral("sqldrivers/libqsqlibase.so") << qt + QStringLiteral("platforms/libqxcb.so")
        << QStringLiteral("/usr/share/qt6/translations/qtbase_ja.qm")
        << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so")
        << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so");
  const QString font = run(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"),
                                                         QStringLiteral("Noto Sans CJK JP")});
  // fc-match may return some other fallback font; that one is left out.
  if (font.contains(QLatin1String("CJK"))) files << font;

  QSet<QString> allowed;
  for (const QString& p : allPackages()) allowed << p;
  static const QRegularExpression depName(QStringLiteral("([a-z0-9][a-z0-9.+-]+)"));
  // apt's Depends and Pre-Depends come back joined by a comma; splitting on , and | admits
  // alternatives too, and depName keeps the leading name, so "libc6 (>= 2.34)" gives libc6.
  const QString aptNeeds = run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Depends},${Pre-Depends}"),
                                                              QStringLiteral("apt")});
  for (const QString& dep : aptNeeds.split(QRegularExpression(QStringLiteral("[,|]"))))
    if (auto m = depName.match(dep.trimmed()); m.hasMatch() && m.capturedStart() == 0) allowed << m.captured(1);

  // One query for all: "package[:arch][, package...]: path" lines. A merged /usr: dpkg may know
  // a file under /lib.
  QStringList asked;
  for (const QString& file : files) {
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    // Each file is asked about twice, as given and with /usr/lib/ turned into /lib/, because with
    // a merged /usr the package database may record the /lib form.
    asked << file << QString(file).replace(QLatin1String("/usr/lib/"), QLatin1String("/lib/"));
  }
  QProcess dpkg;
  dpkg.start(QStringLiteral("dpkg"), QStringList{QStringLiteral("-S")} + asked);
  // Only the finish is checked, not the exit code, since dpkg -S reports failure when some of the
  // paths are unknown.
  QVERIFY(dpkg.waitForFinished(120000));
  QHash<QString, QString> owners;
  for (const QString& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split(u'\n')) {
    const int sep = line.indexOf(QLatin1String(": "));
    // Splits on ": " because the arch suffix also uses ':'; "libfoo1:amd64, libbar: /lib/x" maps
    // /lib/x to libfoo1.
    if (sep > 0) owners.insert(line.mid(sep + 2), line.left(sep).section(u',', 0, 0).section(u':', 0, 0).trimmed());
  }
  for (const QString& file : files) {
    // The path as given is looked up first, then its /lib/ form.
    const QString owner =
        owners.value(file, owners.value(QString(file).replace(QLatin1String("/usr/lib/"), QLatin1String("/lib/"))));
    QVERIFY2(!owner.isEmpty(), qPrintable(file));
    QVERIFY2(allowed.contains(owner), qPrintable(file + QStringLiteral(" comes from ") + owner));
  }
}

QTEST_MAIN(tst_installer_runtime)
#include "tst_installer_runtime.moc"
