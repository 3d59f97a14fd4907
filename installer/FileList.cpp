/*
 * Loads the delivery folder's digest list into a map from relative path to hex digest, refusing
 * the whole list at the first malformed line. It also hashes single files, so that a caller can
 * compare a file's digest with its entry in the list.
 */
#include "FileList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

QString FileList::read(const QString& deliveryFolder) {
  // Cleared first so that entries from an earlier read never mix in; a failure part-way leaves the
  // lines before it in the map.
  m_digests.clear();
  QFile f(QDir(deliveryFolder).filePath(QLatin1String(kFileName)));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("ファイル一覧 %1 を読めません。").arg(f.fileName());
  int lineNo = 0;
  while (!f.atEnd()) {
    ++lineNo;
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty()) continue;
    // "<64 hex>  <path>" (text mode) or "<64 hex> *<path>" (binary mode).
    const QString hex = line.left(64);
    const QString rest = line.mid(64);
    bool hexOk = hex.size() == 64;
    // Only lower-case hex passes, so a digest written in upper case fails its line.
    for (QChar c : hex) hexOk = hexOk && (c.isDigit() || (c >= u'a' && c <= u'f'));
    const bool sepOk = rest.startsWith(QLatin1String("  ")) || rest.startsWith(QLatin1String(" *"));
    // For "<hex>  a/b.so", rest is "  a/b.so" and path is "a/b.so".
    const QString path = rest.mid(2);
    if (!hexOk || !sepOk || path.isEmpty() || path.startsWith(u'/') || path.split(u'/').contains(QLatin1String("..")))
      return QStringLiteral("ファイル一覧 %1 の %2 行目が読めません。").arg(QLatin1String(kFileName)).arg(lineNo);
    // A path listed twice keeps its later digest.
    m_digests.insert(path, hex);
  }
  return {};
}

QString FileList::sha256(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&f)) return {};
  return QString::fromLatin1(h.result().toHex());
}
