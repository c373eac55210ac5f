// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavlin
{

// A recording in progress lives in two hidden files of its folder until it is complete:
//   ".avi-XXXXXX.part"      the AVI file being built: a zero header block, then the picture
//                           chunks as they arrive (the writer holds an advisory lock on it);
//   ".avi-XXXXXX.part.aux"  this block (what the headers and the name will need), then the
//                           raw sound recorded so far.
// After a crash, recovery rebuilds a playable AVI from the two. A file being copied to another
// file system is ".avi-XXXXXX.copy" beside its final name.
struct AviPartInfo {
    static constexpr size_t kBlockBytes = 4096; // the sound starts here in the aux file
    static constexpr size_t kRateOffset = 16;   // rewritten as the measured rate changes

    int width = 640;
    int height = 480;
    float frameRate = 10.0F;
    QString prefix; // the recording's file-name prefix

    std::array<uint8_t, kBlockBytes> Encode() const;
    // False when `block` is not an info block of ours.
    static bool Decode(const uint8_t *block, size_t size, AviPartInfo &info);
    static std::array<uint8_t, 4> EncodeRate(float frameRate);

    static constexpr const char *kPartPattern = ".avi-XXXXXX.part";
    static constexpr int kPartSuffixLength = 5;
    static std::string AuxPathOf(const std::string &partPath) { return partPath + ".aux"; }

    static bool IsPartName(const QString &name);
    static bool IsAuxName(const QString &name);
    static bool IsCopyName(const QString &name);
};

} // namespace tavlin
