#pragma once

#include <QString>

// Login passwords are kept as salted PBKDF2-SHA256 hashes of the upper-cased password:
// "$pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash in base64.
namespace PasswordHash {

constexpr int kIterations = 60000;

// Hashes the password as typed; upper-casing is part of the hash, so the login keeps
// ignoring case.
QString hash(const QString& password, int iterations = kIterations);
bool isHash(const QString& stored);
// Whether stored is a hash this program can check: the tag, a positive iteration count, a
// salt and a 32-byte hash in strict base64. Files that carry hashes are checked with it.
bool isWellFormed(const QString& stored);
// Compares in constant time. A stored value that is not a hash is a plain password left
// from before: it is compared upper-cased, as the login always did (an empty or Null
// stored password matches an empty one).
bool verify(const QString& password, const QString& stored);

}  // namespace PasswordHash
