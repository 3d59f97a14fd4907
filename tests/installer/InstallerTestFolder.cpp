/*
 * Builds the temporary folder each installer test works in: subfolders for the fakes, decoys, HOME
 * and desktop data, empty "calls" and "installed" files, and shell scripts that append a line to
 * "calls" on every run. Tests steer the fakes only through files in this folder (touch,
 * setInstalled, writeAnswers) and read back what ran with calls(). environment() and
 * applyToThisProcess() point programs at the fakes and put the decoys first in PATH, so any lookup
 * of a payload by bare name leaves a "decoy" line in "calls". copyDelivery() fills the delivery
 * folder before a test changes files in it with tamper().
 */
#include "InstallerTestFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <unistd.h>


namespace {

// Writes the script and makes it executable for owner and group; a file that cannot be opened
// aborts the whole run through qFatal instead of failing one test.
void writeScript(const QString& file, const QString& text) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(file));
  f.write(text.toUtf8());
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
}

}  // namespace

InstallerTestFolder::InstallerTestFolder() {
  if (!m_dir.isValid()) qFatal("no temporary folder");
  const QString d = m_dir.path();
  // "delivery" and "prefix" are not created here: copyDelivery() makes the first, and tests take
  // an existing "prefix" as the sign that setup ran.
  for (const char* sub : {"fakes", "decoys", "home", "data"}) QDir(d).mkpath(QLatin1String(sub));
  // Both files exist from the start: the query fake greps "installed" for every package it is
  // asked about.
  touch(QStringLiteral("calls"));
  touch(QStringLiteral("installed"));
  // The apt fake logs its arguments, blocks while "hold-apt" exists by polling every 20 ms for
  // "release", takes its exit code from "apt-exit" (0 if absent), and on code 0 appends each
  // argument that is neither "install" nor an option to "installed"; e.g. "install -y libzip4"
  // adds only libzip4.
  writeScript(path(QStringLiteral("fakes/apt")), QStringLiteral(R"SH(#!/bin/sh
d='%1'
echo "apt $*" >> "$d/calls"
if [ -e "$d/hold-apt" ]; then
  while [ ! -e "$d/release" ]; do sleep 0.02; done
fi
code=$(cat "$d/apt-exit" 2>/dev/null || echo 0)
if [ "$code" = 0 ] && [ ! -e "$d/apt-installs-nothing" ]; then
  for a in "$@"; do case "$a" in install|-*) ;; *) echo "$a" >> "$d/installed" ;; esac; done
fi
echo "stand-in apt-get: $*"
exit "$code"
)SH").arg(d));
  // A code in "query-exit" forces the query fake's result; otherwise it prints
  // "name<TAB>installed" for each non-option argument found as a whole line in "installed", and
  // exits 1 if any was not found, with a dpkg-query-style line on stderr.
  writeScript(path(QStringLiteral("fakes/query")), QStringLiteral(R"SH(#!/bin/sh
d='%1'
echo "query" >> "$d/calls"
if [ -e "$d/query-exit" ]; then exit "$(cat "$d/query-exit")"; fi
rc=0
for a in "$@"; do
  case "$a" in -*) continue ;; esac
  if grep -qx -- "$a" "$d/installed"; then printf '%s\tinstalled\n' "$a"
  else echo "dpkg-query: no packages found matching $a" >&2; rc=1; fi
done
exit $rc
)SH").arg(d));
  // Decoys carry the payload programs' names; each only logs "decoy <name>" and exits 0, so a run
  // that finds one through PATH looks successful but leaves a trace in "calls".
  for (const char* name : {"install-runtime", "setup", "pnxadmin"})
    writeScript(path(QStringLiteral("decoys/") + QLatin1String(name)),
                QStringLiteral("#!/bin/sh\necho \"decoy %1\" >> '%2/calls'\nexit 0\n").arg(QLatin1String(name), d));
}

// PNX_DELIVERY_DIR must expand to a string literal for QStringLiteral, so the path is fixed when
// the test is compiled, not read from the environment.
QString InstallerTestFolder::builtDelivery() {
  return QStringLiteral(PNX_DELIVERY_DIR);
}

void InstallerTestFolder::copyDelivery() {
  const QDir from(builtDelivery());
  // QDir::Hidden keeps dot-files and Subdirectories walks the whole tree; only files are listed,
  // so empty folders are not reproduced.
  QDirIterator it(from.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString dst = QDir(delivery()).filePath(from.relativeFilePath(src));
    QDir().mkpath(QFileInfo(dst).path());
    // A hard link is tried first and a byte copy only if linking fails, e.g. across file systems;
    // either failing aborts the run.
    if (::link(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) != 0 && !QFile::copy(src, dst))
      qFatal("cannot copy %s", qPrintable(src));
  }
}

void InstallerTestFolder::tamper(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file));
  QByteArray bytes = f.readAll();
  const auto permissions = f.permissions();
  f.close();
  // Flips the lowest bit of the middle byte, e.g. index 4 of a 9-byte file; the size stays the
  // same while the file's SHA-256 digest changes.
  bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
  // Removing first detaches the name from any hard link into the built delivery, so the rewritten
  // file gets its own inode and the built copy stays as it was; the saved permissions then keep an
  // executable runnable.
  QFile::remove(file);
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(file));
  out.write(bytes);
  out.close();
  out.setPermissions(permissions);
}

void InstallerTestFolder::setInstalled(const QStringList& packages) {
  // One package per line with a trailing newline, matching the query fake's whole-line grep; an
  // empty list gives an empty file, so nothing counts as installed.
  touch(QStringLiteral("installed"), packages.isEmpty() ? QByteArray() : (packages.join(u'\n') + u'\n').toUtf8());
}

// Truncate drops any earlier content; with the default empty content this makes a marker file such
// as "hold-apt" or "release". The file is closed when f goes out of scope.
void InstallerTestFolder::touch(const QString& name, const QByteArray& content) {
  QFile f(path(name));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(f.fileName()));
  f.write(content);
}

QStringList InstallerTestFolder::calls() const {
  QFile f(path(QStringLiteral("calls")));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // One entry per logged run, in order; blank lines are dropped, and a missing file gives an empty
  // list.
  return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void InstallerTestFolder::writeAnswers(const QString& text) {
  touch(QStringLiteral("answers"), text.toUtf8());
}

QProcessEnvironment InstallerTestFolder::environment() const {
  // Taken once: a test that put a folder's values into this process leaves them behind.
  static const QProcessEnvironment original = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment env = original;
  env.insert(QStringLiteral("PNX_RUNTIME_QUERY"), path(QStringLiteral("fakes/query")));
  env.insert(QStringLiteral("PNX_RUNTIME_APT"), path(QStringLiteral("fakes/apt")));
  env.insert(QStringLiteral("PNX_SETUP_ANSWERS"), path(QStringLiteral("answers")));
  env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
  // The decoys come before the inherited PATH, so any program run by bare name resolves to a
  // decoy.
  env.insert(QStringLiteral("PATH"), path(QStringLiteral("decoys")) + u':' + env.value(QStringLiteral("PATH")));
  // Firebird settings of the test's own environment are kept away from the programs started.
  env.remove(QStringLiteral("FIREBIRD"));
  env.remove(QStringLiteral("FIREBIRD_LOCK"));
  return env;
}

// Sets exactly the six variables inserted by environment() and unsets the two Firebird ones, so
// programs started by a window in this process get the same setup.
void InstallerTestFolder::applyToThisProcess() const {
  const QProcessEnvironment env = environment();
  for (const char* name : {"PNX_RUNTIME_QUERY", "PNX_RUNTIME_APT", "PNX_SETUP_ANSWERS", "HOME", "XDG_DATA_HOME", "PATH"})
    qputenv(name, env.value(QLatin1String(name)).toUtf8());
  qunsetenv("FIREBIRD");
  qunsetenv("FIREBIRD_LOCK");
}
