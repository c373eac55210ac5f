// SPDX-License-Identifier: MIT
#include "AviPartInfo.h"

#include "AviLayout.h"

#include <QRegularExpression>

#include <bit>
#include <cmath>
#include <cstring>

namespace tavlin
{

namespace
{

// The block starts with these eight bytes, and Decode refuses any block without them.
constexpr char kMagic[8] = {'V', 'X', 'A', 'V', 'I', 'P', 'T', '1'};
// After the magic come the width at 8, the height at 12, the rate at 16 and the prefix length at
// 20. The prefix's UTF-8 bytes follow from 24, up to the end of the 4096-byte block.
constexpr size_t kPrefixOffset = 24;

bool Matches(const QString &name, const char *pattern)
{
    return QRegularExpression(QLatin1String(pattern)).match(name).hasMatch();
}

} // namespace

std::array<uint8_t, 4> AviPartInfo::EncodeRate(float frameRate)
{
    std::array<uint8_t, 4> out{};
    // Stores the float's bit pattern as a little-endian 32-bit word, the reverse of the bit_cast
    // in Decode.
    AviLayout::Put32(out.data(), std::bit_cast<uint32_t>(frameRate));
    return out;
}

std::array<uint8_t, AviPartInfo::kBlockBytes> AviPartInfo::Encode() const
{
    std::array<uint8_t, kBlockBytes> b{};
    std::memcpy(b.data(), kMagic, sizeof kMagic);
    AviLayout::Put32(b.data() + 8, uint32_t(width));
    AviLayout::Put32(b.data() + 12, uint32_t(height));
    const auto rate = EncodeRate(frameRate);
    std::memcpy(b.data() + kRateOffset, rate.data(), rate.size());
    QByteArray name = prefix.toUtf8();
    // A prefix that long cannot be part of a file name anyway.
    if (size_t(name.size()) > kBlockBytes - kPrefixOffset)
        name.clear();
    AviLayout::Put32(b.data() + 20, uint32_t(name.size()));
    // A prefix over 4072 bytes is stored as empty rather than cut, so no partial UTF-8 character
    // is written.
    std::memcpy(b.data() + kPrefixOffset, name.constData(), size_t(name.size()));
    return b;
}

bool AviPartInfo::Decode(const uint8_t *block, size_t size, AviPartInfo &info)
{
    if (size < kBlockBytes || std::memcmp(block, kMagic, sizeof kMagic) != 0)
        return false;
    const uint32_t nameBytes = AviLayout::Get32(block + 20);
    // The length is checked before the prefix is read, so a corrupt length cannot read past the
    // block.
    if (nameBytes > kBlockBytes - kPrefixOffset)
        return false;
    const auto width = AviLayout::Get32(block + 8);
    const auto height = AviLayout::Get32(block + 12);
    const auto rate = std::bit_cast<float>(AviLayout::Get32(block + kRateOffset));
    if (width == 0 || width > 65535 || height == 0 || height > 65535)
        return false;
    info.width = int(width);
    info.height = int(height);
    // A stored rate that is zero, negative, infinite or NaN falls back to 10 per second.
    info.frameRate = rate > 0 && std::isfinite(rate) ? rate : 10.0F;
    info.prefix = QString::fromUtf8(reinterpret_cast<const char *>(block + kPrefixOffset),
                                    qsizetype(nameBytes));
    return true;
}

bool AviPartInfo::IsPartName(const QString &name)
{
    // Compiles the pattern on every call. It matches a hidden name with exactly six letters or
    // digits, such as ".avi-a1B2c3.part".
    return Matches(name, "^\\.avi-[A-Za-z0-9]{6}\\.part$");
}

bool AviPartInfo::IsAuxName(const QString &name)
{
    return Matches(name, "^\\.avi-[A-Za-z0-9]{6}\\.part\\.aux$");
}

bool AviPartInfo::IsCopyName(const QString &name)
{
    return Matches(name, "^\\.avi-[A-Za-z0-9]{6}\\.copy$");
}

} // namespace tavlin
