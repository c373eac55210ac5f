// SPDX-License-Identifier: MIT
#include "PasswordHash.h"

#include "ConfigCipher.h"

#include <sodium.h>

#include <atomic>

namespace
{
// Test switches kept atomic, since hash and verify may run on a worker thread while a test flips
// them.
std::atomic<bool> g_minimumCost{false};
std::atomic<bool> g_failHashing{false};
} // namespace

namespace PasswordHash
{

QByteArray hash(const QString &password)
{
    // A forced failure returns the same empty result as a real one, so callers handle both alike.
    if (g_failHashing.load() || !ConfigCipher::ensureSodium())
        return {};
    QByteArray plain = password.toUtf8();
    const bool minimum = g_minimumCost.load();
    // crypto_pwhash_str writes a NUL-terminated text that fits this buffer; QByteArray(out) copies
    // it up to the NUL.
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(
        out, plain.constData(), std::size_t(plain.size()),
        minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
        minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // The UTF-8 copy of the password is wiped as soon as hashing ends, whether it succeeded or
    // not.
    sodium_memzero(plain.data(), std::size_t(plain.size()));
    if (rc != 0)
        return {};
    return QByteArray(out);
}

bool verify(const QByteArray &storedHash, const QString &password)
{
    // An empty stored hash matches no password at all.
    if (storedHash.isEmpty() || !ConfigCipher::ensureSodium())
        return false;
    QByteArray plain = password.toUtf8();
    // The algorithm, parameters and salt are read from the stored text, so hashes made at minimum
    // test cost still verify.
    const bool ok = crypto_pwhash_str_verify(storedHash.constData(), plain.constData(),
                                             std::size_t(plain.size())) == 0;
    sodium_memzero(plain.data(), std::size_t(plain.size()));
    return ok;
}

bool isHash(const QString &text)
{
    // Only the prefix is checked: any text beginning with libsodium's Argon2id prefix counts as a
    // hash, even if the rest is malformed.
    return text.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

void useMinimumCostForTests(bool minimum)
{
    g_minimumCost.store(minimum);
}

void failHashingForTests(bool fail)
{
    g_failHashing.store(fail);
}

} // namespace PasswordHash
