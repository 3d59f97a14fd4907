#pragma once

#include <QMap>
#include <QString>

// The delivery folder's list of files and their SHA-256 digests, one "<hex>  <path>" line
// per file as sha256sum writes it, so that an administrator can check a copy with
// "sha256sum -c SHA256SUMS". Paths are relative to the delivery folder.
class FileList {
 public:
  static constexpr const char* kFileName = "SHA256SUMS";

  // Reads the list beside the programs; an empty text on success, else what is wrong.
  QString read(const QString& deliveryFolder);
  bool contains(const QString& path) const { return m_digests.contains(path); }
  QString digest(const QString& path) const { return m_digests.value(path); }
  const QMap<QString, QString>& digests() const { return m_digests; }

  // The SHA-256 digest of a file as lower-case hex; an empty text when it cannot be read.
  static QString sha256(const QString& file);

 private:
  QMap<QString, QString> m_digests;
};
