// SPDX-License-Identifier: MIT
#pragma once

#include "SecretBuffer.h"

#include <QByteArray>
#include <QString>

// Authenticated encryption of the whole configuration text under the installation's store key.
// The output is base64 text, the only thing the encrypted configuration file holds.
namespace ConfigCipher
{

constexpr std::size_t kKeyBytes = 32;

// Prepares libsodium; safe to call any number of times. False when it cannot be used.
bool ensureSodium();

QByteArray encrypt(const SecretBuffer &key, const char *plain, std::size_t sizeBytes);
// False for anything that is not a text encrypted under this key: wrong key, corrupt, truncated,
// empty or not base64. out is then empty.
bool decrypt(const SecretBuffer &key, const QByteArray &base64, SecretBuffer &out);

// Reads an existing key file. False when it is missing, unreadable or of the wrong size.
bool loadKey(const QString &path, SecretBuffer &key);
// Reads the key file, or creates it with a fresh random key (owner read and write only) when it
// does not exist. An existing file that is unreadable or of the wrong size is never replaced:
// that would make the configuration it protects unreadable for good.
bool loadOrCreateKey(const QString &path, SecretBuffer &key);

} // namespace ConfigCipher
