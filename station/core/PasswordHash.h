// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Operator passwords are kept and stored as Argon2id hashes (libsodium's crypto_pwhash_str
// text), never as they were typed.
namespace PasswordHash
{

// "" when hashing fails (out of memory).
QByteArray hash(const QString &password);
bool verify(const QByteArray &storedHash, const QString &password);
// True for a text in the stored hash form; anything else met in a file is a plain password.
bool isHash(const QString &text);

// Tests only: the cheapest parameters libsodium allows, so many users can be made quickly.
void useMinimumCostForTests(bool minimum);
// Tests only: every hash fails, as it does when the memory Argon2id needs cannot be had.
void failHashingForTests(bool fail);

} // namespace PasswordHash
