// SPDX-License-Identifier: MIT
#include "CameraTables.h"

#include <array>

namespace tavlin
{

namespace
{

// Index 6 appears twice (704x576 and 1280x960), so both sizes report the same index and
// ResolutionText picks the text by camera version.
struct Size {
    int32_t width;
    int32_t height;
    int32_t index;
};

constexpr std::array kSizes{
    Size{176, 144, 0}, Size{352, 288, 1}, Size{320, 240, 2},  Size{640, 480, 3},   Size{128, 96, 4},
    Size{160, 120, 5}, Size{704, 576, 6}, Size{1280, 960, 6}, Size{1280, 1024, 7},
};

// Example: bytes 01 E0 give 0x01E0 = 480.
uint32_t BigEndian16(const uint8_t *p)
{
    return (static_cast<uint32_t>(p[0]) << 8) | p[1];
}

} // namespace

int32_t FrameSizeIndex(const uint8_t *frame, size_t size)
{
    // Starts at 2 to skip the two bytes of the start-of-image marker.
    size_t pos = 2;
    for (;;) {
        if (pos >= size || frame[pos] != 0xFF)
            return 0;
        if (pos + 1 >= size)
            return 0;
        if (frame[pos + 1] == 0xC0) {
            // In a start-of-frame segment, FF C0 is followed by a two-byte length and one
            // precision byte, so height sits at pos+5..6 and width at pos+7..8.
            if (pos + 8 >= size)
                return 0;
            const auto height = static_cast<int32_t>(BigEndian16(frame + pos + 5));
            const auto width = static_cast<int32_t>(BigEndian16(frame + pos + 7));
            for (const Size &s : kSizes) {
                if (s.width == width && s.height == height)
                    return s.index;
            }
            // A start-of-frame size not in kSizes gives -1.
            return -1;
        }
        // Example: FF E0 00 10 at pos 2 moves pos to 2 + 2 + 16 = 20, the next marker.
        if (pos + 3 >= size)
            return 0;
        // The length counts its own two bytes; the walk always moves forward.
        pos += 2 + BigEndian16(frame + pos + 2);
    }
}

std::string ResolutionText(int32_t index, bool version506)
{
    switch (index) {
    case 0:
        return "176 X 144";
    case 1:
        return "352 X 288";
    case 2:
        return "320 X 240";
    case 3:
        return "640 X 480";
    case 4:
        return "128 X 96";
    case 5:
        return "160 X 120";
    case 6:
        return version506 ? "704 X 576" : "1280 X 960";
    case 7:
        return "1280 X 1024";
    default:
        return {};
    }
}

std::string QualityText(int32_t index, bool twoLevelQuality)
{
    // With two levels, only 0 and 1 are remapped; indices 2 to 4 still fall through to the
    // five-level names.
    if (twoLevelQuality && index == 0)
        return "Low";
    if (twoLevelQuality && index == 1)
        return "High";
    switch (index) {
    case 0:
        return "Lowest";
    case 1:
        return "Low";
    case 2:
        return "Medium";
    case 3:
        return "High";
    case 4:
        return "Highest";
    default:
        return {};
    }
}

std::string RotationText(int32_t mode)
{
    switch (mode) {
    case 1:
        return "180 Rotate";
    case 2:
        return "Horizontal";
    case 3:
        return "Vertical";
    default:
        return "0 Rotate";
    }
}

} // namespace tavlin
