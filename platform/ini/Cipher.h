#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Values of the settings file enciphered with AES-256-GCM under a key derived (PBKDF2-SHA256)
// from a pass phrase that the deployment sets: the environment variable PNX_INI_PASSPHRASE,
// else the first line of the key file PNX_Setting.key beside the settings file.
// An enciphered value reads "pnx1:" followed by base64 of salt, nonce, cipher text and tag.
class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace Cipher {

// The pass phrase for the settings file of that folder; empty when none is set.
QString passPhrase(const QString& iniFolder);

QString encrypt(const QString& plain, const QString& passPhrase);
// An empty value deciphers to empty; anything that is not a value enciphered under this
// pass phrase throws CipherError.
QString decrypt(const QString& value, const QString& passPhrase);

}  // namespace Cipher
