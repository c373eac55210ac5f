// SPDX-License-Identifier: MIT
#include "CameraAnswer.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tavlin
{

std::string AnswerText(const std::vector<uint8_t> &body)
{
    // The text ends at the first zero byte, or at the end of the body when there is none; for
    // example, the bytes "ok", 0, "xx" give "ok".
    const auto end = std::find(body.begin(), body.end(), uint8_t{0});
    return std::string(body.begin(), end);
}

std::optional<std::string> LastLineValue(std::string_view answer, std::string_view key)
{
    std::optional<std::string> value;
    // Every line whose key matches overwrites `value`, so the last one wins. The visitor always
    // returns true, so no line is skipped.
    ForEachAnswerLine(answer, [&](std::string_view lineKey, std::string_view lineValue) {
        if (lineKey == key)
            value = std::string(lineValue);
        return true;
    });
    return value;
}

std::string CameraVersionFromAnswer(std::string_view answer)
{
    // An answer without a "CamVer" line gives an empty string.
    return LastLineValue(answer, "CamVer").value_or(std::string());
}

bool IsVersion506(std::string_view version)
{
    // Compares text, not numbers: "507" and "5061" pass, while "50" (a prefix) and "4999" do not.
    return version >= std::string_view("506");
}

namespace
{

// Decimal number at the start of a value, as the camera's clients read it (atoi).
uint32_t LeadingNumber(const std::string &value)
{
    // atoi reads the leading digits and stops at the first other character, so "255\r" gives 255.
    // A value that does not start with a number gives 0.
    return static_cast<uint32_t>(std::atoi(value.c_str()));
}

// Bit of each resolution index in the "Resolution" mask.
constexpr std::array<int, 8> kResolutionBit{2, 4, 3, 5, 0, 1, 6, 7};

} // namespace

CapabilityInfo ParseCapability(std::string_view answer)
{
    CapabilityInfo info;
    if (const auto resolution = LastLineValue(answer, "Resolution")) {
        info.hasResolution = true;
        // Only the low 8 bits are kept, one for each resolution index; kResolutionBit maps an
        // index to its bit.
        info.resolutionMask = LeadingNumber(*resolution) & 0xFFu;
    }
    if (const auto quality = LastLineValue(answer, "Quality")) {
        info.hasQuality = true;
        // Only the low 5 bits are kept, one for each quality index 0..4.
        info.qualityMask = LeadingNumber(*quality) & 0x1Fu;
    }
    return info;
}

bool CapabilityHasResolution(const CapabilityInfo &capability, int32_t index)
{
    if (index < 0 || index > 7)
        return false;
    // The index picks its bit through kResolutionBit. For example, index 0 tests bit 2, so a mask
    // of 0x04 offers only index 0.
    return (capability.resolutionMask >> kResolutionBit[static_cast<size_t>(index)]) & 1u;
}

bool CapabilityHasQuality(const CapabilityInfo &capability, int32_t index)
{
    if (index < 0 || index > 4)
        return false;
    // Quality indices map straight to bits: a mask of 0x11 offers index 0 and index 4.
    return (capability.qualityMask >> index) & 1u;
}

bool IsAdministratorAnswer(std::string_view answer)
{
    // The whole answer must match one of the two spellings; nothing is trimmed, so a trailing "\r"
    // makes it fail.
    return answer == "administrator" || answer == "Administrator";
}

} // namespace tavlin
