#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// A temporary folder for one installer test: a copy of the delivery folder the build laid
// out, stand-ins for the package query and for "pkexec apt-get" that record their calls in
// one file, decoy programs of the payloads' names early in PATH, HOME and the desktop-data
// folder, and the answers for setup's dialog.
//
// The stand-ins: the query reports installed what the file "installed" lists; apt records
// "apt <arguments>", waits while "hold-apt" exists until "release" appears, and ends with the
// code in "apt-exit" (0 by default), adding its packages to "installed" unless
// "apt-installs-nothing" exists.
class InstallerTestFolder {
 public:
  InstallerTestFolder();

  QString path(const QString& rel) const { return m_dir.filePath(rel); }
  QString delivery() const { return path(QStringLiteral("delivery")); }
  QString prefix() const { return path(QStringLiteral("prefix")); }
  QString launcher() const { return path(QStringLiteral("data/applications/pnx.desktop")); }
  // The delivery folder the build laid out.
  static QString builtDelivery();

  // Copies the built delivery folder (hard links where the file system allows them: a test
  // changes a file only through tamper(), which writes a new one).
  void copyDelivery();
  static void tamper(const QString& file);

  void setInstalled(const QStringList& packages);
  void touch(const QString& name, const QByteArray& content = {});
  QStringList calls() const;
  void writeAnswers(const QString& text);

  // The environment of the programs a test starts: the stand-ins, the decoys, HOME and the
  // desktop-data folder, no Firebird folders of the test's own.
  QProcessEnvironment environment() const;
  // Puts the same into this process, for an installer window run inside the test.
  void applyToThisProcess() const;

 private:
  QTemporaryDir m_dir;
};
