// SPDX-License-Identifier: MIT
#include "ConfigCipher.h"

#include "AtomicFileWriter.h"
#include "CoreLog.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cstring>

namespace
{
// Marks our container, so a later format can be told apart from this one.
constexpr char kMagic[4] = {'V', 'N', 'X', '1'};
// The 4-byte magic, then the 24-byte nonce. The 16-byte MAC and the ciphertext follow, and all of
// it goes into the base64 text.
constexpr std::size_t kHeaderBytes = sizeof kMagic + crypto_secretbox_NONCEBYTES;
static_assert(ConfigCipher::kKeyBytes == crypto_secretbox_KEYBYTES);
} // namespace

namespace ConfigCipher
{

bool ensureSodium()
{
    // Initialised once per process. sodium_init returns 1 when libsodium is already set up, so >=
    // 0 treats both outcomes as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray encrypt(const SecretBuffer &key, const char *plain, std::size_t sizeBytes)
{
    if (!ensureSodium() || key.size() != kKeyBytes)
        return {};
    // A worked size: 100 bytes of plain text make a box of 4 + 24 + 16 + 100 = 144 bytes.
    std::vector<unsigned char> box(kHeaderBytes + crypto_secretbox_MACBYTES + sizeBytes);
    std::memcpy(box.data(), kMagic, sizeof kMagic);
    unsigned char *nonce = box.data() + sizeof kMagic;
    // A fresh random nonce on each call, so the same text under the same key encrypts differently
    // each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + kHeaderBytes, reinterpret_cast<const unsigned char *>(plain),
                          sizeBytes, nonce, key.data());
    // The encoded length counts the terminating zero: 144 bytes give 193, and the truncate below
    // leaves the 192 base64 characters.
    const std::size_t textBytes =
        sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL);
    QByteArray text(static_cast<qsizetype>(textBytes), '\0');
    sodium_bin2base64(text.data(), textBytes, box.data(), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.truncate(static_cast<qsizetype>(std::strlen(text.constData())));
    return text;
}

bool decrypt(const SecretBuffer &key, const QByteArray &base64, SecretBuffer &out)
{
    out.wipe();
    if (!ensureSodium() || key.size() != kKeyBytes || base64.isEmpty())
        return false;
    // Decoding never yields more bytes than the text has characters, so this buffer is large
    // enough. Spaces, tabs and line breaks in the text are skipped.
    std::vector<unsigned char> box(static_cast<std::size_t>(base64.size()));
    std::size_t boxBytes = 0;
    if (sodium_base642bin(box.data(), box.size(), base64.constData(),
                          static_cast<std::size_t>(base64.size()), " \t\r\n", &boxBytes, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    // The box needs at least 44 bytes (header and MAC) and must start with our magic; anything
    // shorter or foreign fails before any decryption.
    if (boxBytes < kHeaderBytes + crypto_secretbox_MACBYTES ||
        std::memcmp(box.data(), kMagic, sizeof kMagic) != 0)
        return false;
    const unsigned char *nonce = box.data() + sizeof kMagic;
    // The plain length is the box minus the header and the MAC. The MAC is checked together with
    // the ciphertext, so a wrong key or any changed byte fails and out stays wiped.
    SecretBuffer plain(boxBytes - kHeaderBytes - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(plain.data(), box.data() + kHeaderBytes, boxBytes - kHeaderBytes,
                                   nonce, key.data()) != 0)
        return false;
    out = std::move(plain);
    return true;
}

bool loadKey(const QString &path, SecretBuffer &key)
{
    key.wipe();
    if (!ensureSodium())
        return false;
    QFile file(path);
    SecretBuffer bytes(kKeyBytes);
    // The file must be exactly 32 bytes; a longer or shorter one is refused rather than cut or
    // padded.
    if (!file.open(QIODevice::ReadOnly) || file.size() != qint64(kKeyBytes) ||
        file.read(reinterpret_cast<char *>(bytes.data()), kKeyBytes) != qint64(kKeyBytes)) {
        qCWarning(lcCore) << "store key missing, unreadable or damaged:" << path;
        return false;
    }
    key = std::move(bytes);
    return true;
}

bool loadOrCreateKey(const QString &path, SecretBuffer &key)
{
    key.wipe();
    if (!ensureSodium())
        return false;
    // An existing file goes only through loadKey and is not overwritten, even when loading fails.
    if (QFileInfo::exists(path))
        return loadKey(path, key);
    SecretBuffer fresh(kKeyBytes);
    randombytes_buf(fresh.data(), kKeyBytes);
    // The key reaches disk with owner-only permissions in one step. It is kept in memory only when
    // that write succeeded.
    if (!AtomicFileWriter::write(path, fresh.chars(), fresh.size(),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcCore) << "cannot create the store key:" << path;
        return false;
    }
    key = std::move(fresh);
    return true;
}

} // namespace ConfigCipher
