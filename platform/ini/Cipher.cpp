/*
 * Enciphers and deciphers settings values with AES-256-GCM through OpenSSL's EVP calls. Each
 * encrypt draws a fresh random salt and nonce, derives a 32-byte key from the pass phrase with
 * PBKDF2-SHA256, and packs salt, nonce, cipher text and tag behind a prefix as base64. Decrypt
 * splits that same layout back out in the same order and derives the key again from the stored
 * salt. Every library failure is thrown as CipherError, and Ctx frees the cipher context on every
 * exit path.
 */
#include "platform/ini/Cipher.h"

#include <QDir>
#include <QFile>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
// Byte lengths of the packed layout; decrypt splits stored values by these same numbers, so
// changing any of them makes values already written unreadable.
constexpr int kSaltLen = 16;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;
constexpr int kIterations = 20000;
const QLatin1String kPrefix("pnx1:");

QByteArray deriveKey(const QString& phrase, const QByteArray& salt) {
  QByteArray key(32, '\0');
  const QByteArray p = phrase.toUtf8();
  // PKCS5_PBKDF2_HMAC returns 1 on success.
  if (PKCS5_PBKDF2_HMAC(p.constData(), p.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                        salt.size(), kIterations, EVP_sha256(), key.size(),
                        reinterpret_cast<unsigned char*>(key.data())) != 1)
    throw CipherError("key derivation failed");
  return key;
}

// Owns the cipher context and frees it when the scope ends, including when a CipherError is thrown
// partway through.
struct Ctx {
  EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
  ~Ctx() { EVP_CIPHER_CTX_free(p); }
};
}  // namespace

namespace Cipher {

QString passPhrase(const QString& iniFolder) {
  // The environment variable wins even when a key file exists; a phrase read from the file has its
  // line break and surrounding spaces trimmed.
  const QString env = qEnvironmentVariable("PNX_INI_PASSPHRASE");
  if (!env.isEmpty()) return env;
  QFile f(QDir(iniFolder).filePath(QStringLiteral("PNX_Setting.key")));
  // A missing or unreadable key file gives an empty phrase, which encrypt and decrypt both refuse.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readLine()).trimmed();
}

QString encrypt(const QString& plain, const QString& passPhrase) {
  if (passPhrase.isEmpty()) throw CipherError("no pass phrase is set");
  QByteArray salt(kSaltLen, '\0'), nonce(kNonceLen, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltLen);
  RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceLen);
  const QByteArray key = deriveKey(passPhrase, salt);
  const QByteArray in = plain.toUtf8();
  // GCM writes exactly as many bytes as it reads; the 16 extra bytes are only headroom and are cut
  // off by the resize below.
  QByteArray out(in.size() + 16, '\0');
  QByteArray tag(kTagLen, '\0');
  Ctx c;
  int len = 0, total = 0;
  auto u = [](QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); };
  // The IV length has to be set after the cipher is chosen and before the key and nonce are given,
  // hence the two init calls.
  if (EVP_EncryptInit_ex(c.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) != 1 ||
      EVP_EncryptInit_ex(c.p, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                         reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
      EVP_EncryptUpdate(c.p, u(out), &len, reinterpret_cast<const unsigned char*>(in.constData()), in.size()) != 1)
    throw CipherError("encryption failed");
  total = len;
  // Final adds no bytes in GCM, but it must run before the tag can be read.
  if (EVP_EncryptFinal_ex(c.p, u(out) + total, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_GET_TAG, kTagLen, tag.data()) != 1)
    throw CipherError("encryption failed");
  total += len;
  out.resize(total);
  // For a 5-byte plain text: 16 + 12 + 5 + 16 = 49 bytes, which is 68 base64 characters, or 73
  // with the prefix.
  return kPrefix + QString::fromLatin1((salt + nonce + out + tag).toBase64());
}

QString decrypt(const QString& value, const QString& passPhrase) {
  if (value.isEmpty()) return {};
  // The prefix is checked before the pass phrase, so a plain value is reported as not enciphered
  // even when no phrase is set.
  if (!value.startsWith(kPrefix)) throw CipherError("the value is not enciphered");
  if (passPhrase.isEmpty()) throw CipherError("no pass phrase is set");
  // With AbortOnBase64DecodingErrors, bad base64 decodes to empty, which the size check then
  // rejects.
  const QByteArray raw = QByteArray::fromBase64(value.mid(kPrefix.size()).toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
  // 44 bytes is the smallest valid value: one with an empty plain text.
  if (raw.size() < kSaltLen + kNonceLen + kTagLen) throw CipherError("the enciphered value is damaged");
  const QByteArray salt = raw.left(kSaltLen);
  const QByteArray nonce = raw.mid(kSaltLen, kNonceLen);
  QByteArray tag = raw.right(kTagLen);
  const QByteArray body = raw.mid(kSaltLen + kNonceLen, raw.size() - kSaltLen - kNonceLen - kTagLen);
  const QByteArray key = deriveKey(passPhrase, salt);
  QByteArray out(body.size() + 16, '\0');
  Ctx c;
  int len = 0, total = 0;
  auto* u = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_DecryptInit_ex(c.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) != 1 ||
      EVP_DecryptInit_ex(c.p, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                         reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
      EVP_DecryptUpdate(c.p, u, &len, reinterpret_cast<const unsigned char*>(body.constData()), body.size()) != 1)
    throw CipherError("decryption failed");
  total = len;
  // The expected tag must be set before Final, which fails when the tag does not match, as it does
  // with a wrong pass phrase or altered bytes.
  if (EVP_CIPHER_CTX_ctrl(c.p, EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(c.p, u + total, &len) != 1)
    throw CipherError("the value was not enciphered under this pass phrase");
  total += len;
  out.resize(total);
  return QString::fromUtf8(out);
}

}  // namespace Cipher
