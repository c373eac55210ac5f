// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavlin
{

// The fields of one camera status text. Fields are ASCII digits, read without checking: a
// non-digit gives whatever its character code yields (a blank digit is -16), as the camera's
// own clients read them.
struct StatusBlock {
    int32_t openState = 0; // 1 open, 0 closed
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t resolution = 0;    // resolution index
    int32_t quality = 0;       // quality index
    int32_t userLevelFlag = 0; // 0 administrator, other ordinary user
    std::string counterA;      // leading zeros removed, "0" when all zero
    int32_t userCheck = 0;
    int32_t saturation = 0;
    std::string motionCounter; // as counterA
    int32_t hue = 0;
    int32_t sharpness = 0;
    int32_t motionDetect = 0; // motion detection enabled
    int32_t frequency = 0;
    int32_t serverAudio = 0;
    int32_t clockChange = 0;
    int32_t nameChange = 0;
    int32_t rotation = 0;
    std::string exStatus; // bytes from offset 100 on
};

// Shortest status text the camera sends; shorter input parses the fields that fit.
inline constexpr size_t kStatusBlockMinBytes = 87;
inline constexpr size_t kExStatusOffset = 100;

StatusBlock ParseStatusBlock(std::string_view text);

// "000123" -> "123", "000000" -> "0".
std::string StripLeadingZeros(std::string_view digits);

} // namespace tavlin
