// SPDX-License-Identifier: MIT
#include "StatusBlock.h"

namespace tavlin
{

namespace
{

// Reads `digits` characters from `offset` as a decimal number without checking that they are
// digits: each character adds its code minus '0', so " 5" gives -16 * 10 + 5 = -155. The caller
// makes sure the bytes exist.
int32_t Number(std::string_view text, size_t offset, size_t digits)
{
    int32_t value = 0;
    for (size_t i = 0; i < digits; ++i)
        value =
            value * 10 + (static_cast<int32_t>(static_cast<unsigned char>(text[offset + i])) - '0');
    return value;
}

} // namespace

std::string StripLeadingZeros(std::string_view digits)
{
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return "0";
    return std::string(digits.substr(first));
}

// Each group of fields is read only when the text is long enough for it. A shorter text leaves
// that group at its defaults (0 or empty), so a 40-byte text fills only the first eight fields.
StatusBlock ParseStatusBlock(std::string_view text)
{
    StatusBlock b;
    const size_t n = text.size();
    if (n >= 32) {
        b.openState = Number(text, 0, 2);
        b.brightness = Number(text, 15, 3);
        b.contrast = Number(text, 18, 3);
        b.resolution = Number(text, 21, 1);
        b.quality = Number(text, 22, 1);
        b.userLevelFlag = Number(text, 23, 1);
        b.counterA = StripLeadingZeros(text.substr(24, 6));
        b.userCheck = Number(text, 31, 1);
    }
    if (n >= 70)
        b.motionCounter = StripLeadingZeros(text.substr(60, 6));
    if (n >= 73) {
        b.saturation = Number(text, 57, 3);
        b.hue = Number(text, 66, 3);
        b.sharpness = Number(text, 69, 3);
        b.motionDetect = Number(text, 72, 1);
    }
    if (n >= 86) {
        b.frequency = Number(text, 73, 1);
        b.serverAudio = Number(text, 81, 1);
        b.clockChange = Number(text, 82, 2);
        b.nameChange = Number(text, 84, 2);
    }
    if (n >= 87)
        b.rotation = Number(text, 86, 1);
    // Everything past offset 100 is kept whole; the watched range is cut from it later.
    if (n > kExStatusOffset)
        b.exStatus = std::string(text.substr(kExStatusOffset));
    return b;
}

} // namespace tavlin
