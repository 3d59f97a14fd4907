/*
 * Names one lock file per user and canonical program folder, and tries to take it without waiting;
 * the QLockFile keeps the claim until the guard is destroyed.
 */
#include "platform/run/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

InstanceGuard::InstanceGuard(const QString& programDir) {
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  // The canonical path makes links to one folder share a key; 16 hex digits of its hash keep the
  // file name short.
  const QByteArray key = QCryptographicHash::hash(QDir(programDir).canonicalPath().toUtf8(),
                                                  QCryptographicHash::Sha1).toHex().left(16);
  m_lock = std::make_unique<QLockFile>(
      QDir(base).filePath(QStringLiteral("pnx-%1-%2.lock").arg(getuid()).arg(QString::fromLatin1(key))));
  m_lock->setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::claim() {
  // A wait of 0 makes tryLock answer at once, false while another holder keeps the lock.
  return m_lock->tryLock(0);
}
