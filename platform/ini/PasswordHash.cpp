/*
 * Hashes passwords into "$pbkdf2-sha256$iterations$salt$hash" strings and checks passwords against
 * such strings, or against stored values that are not in that form. Passwords are upper-cased
 * before derivation, so checks ignore letter case.
 */
#include "platform/ini/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
const QLatin1String kTag("$pbkdf2-sha256$");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
  const QByteArray p = password.toUpper().toUtf8();
  QByteArray out(32, '\0');
  PKCS5_PBKDF2_HMAC(p.constData(), p.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                    salt.size(), iterations, EVP_sha256(), out.size(), reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ; only a length mismatch returns
// early.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}
}  // namespace

namespace PasswordHash {

QString hash(const QString& password, int iterations) {
  QByteArray salt(16, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size());
  // With 10000 iterations this gives "$pbkdf2-sha256$10000$" followed by 24 base64 characters of
  // salt, "$" and 44 characters of hash.
  return kTag + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
         QString::fromLatin1(derive(password, salt, iterations).toBase64());
}

bool isHash(const QString& stored) {
  // The tag holds two '$', so four in all means exactly the iterations, salt and hash fields
  // follow.
  return stored.startsWith(kTag) && stored.count(u'$') == 4;
}

bool isWellFormed(const QString& stored) {
  if (!isHash(stored)) return false;
  const QStringList parts = stored.split(u'$');
  bool ok = false;
  const int iterations = parts[2].toInt(&ok);
  // The round-trip comparison rejects forms such as "010000" or "+10000" that toInt would accept.
  if (!ok || iterations < 1 || parts[2] != QString::number(iterations)) return false;
  const auto salt = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  const auto hash = QByteArray::fromBase64Encoding(parts[4].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  return salt && hash && !salt.decoded.isEmpty() && hash.decoded.size() == 32;
}

bool verify(const QString& password, const QString& stored) {
  // A stored value that is not a hash is compared as text, with both sides upper-cased.
  if (!isHash(stored)) return sameBytes(password.toUpper().toUtf8(), stored.toUpper().toUtf8());
  const QStringList parts = stored.split(u'$');  // "", "pbkdf2-sha256", iterations, salt, hash
  bool ok = false;
  const int iterations = parts[2].toInt(&ok);
  if (!ok || iterations < 1) return false;
  // Decoded leniently here, unlike isWellFormed.
  const QByteArray salt = QByteArray::fromBase64(parts[3].toLatin1());
  const QByteArray expected = QByteArray::fromBase64(parts[4].toLatin1());
  return sameBytes(derive(password, salt, iterations), expected);
}

}  // namespace PasswordHash
