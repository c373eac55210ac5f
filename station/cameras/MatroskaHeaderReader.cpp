// SPDX-License-Identifier: MIT
#include "MatroskaHeaderReader.h"

#include <cstdint>
#include <cstring>

namespace MatroskaHeaderReader
{
namespace
{

// Element IDs as read with their marker bits kept (see vint), so they compare whole: four bytes
// for EBML, Segment and Info, three for TimecodeScale, two for Duration.
constexpr uint32_t kEbml = 0x1A45DFA3;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kInfo = 0x1549A966;
constexpr uint32_t kTimecodeScale = 0x2AD7B1;
constexpr uint32_t kDuration = 0x4489;
// A size whose value bits are all ones means "unknown"; vint turns it into this value, which no
// size that fits in the head can equal, so the fit checks below also refuse it.
constexpr uint64_t kUnknownSize = ~uint64_t{0};

struct Reader {
    const uint8_t *data;
    size_t size;
    size_t at = 0;

    // A variable-length number of 1 to 8 bytes; `keepMarker` for element IDs.
    bool vint(uint64_t &value, bool keepMarker)
    {
        if (at >= size)
            return false;
        const uint8_t first = data[at];
        int length = 1;
        // The length is one more than the count of leading zero bits in the first byte: 0x42 (0100
        // 0010) gives 2. A zero first byte runs the count to 9 and is refused below.
        while (length <= 8 && (first & (0x80 >> (length - 1))) == 0)
            ++length;
        if (length > 8 || (keepMarker && length > 4) || at + size_t(length) > size)
            return false;
        // Sizes lose their marker bit and IDs keep it: 0x42 0x10 read as a size is 0x0210, read as
        // an ID is 0x4210.
        value = keepMarker ? first : (first & (0xFF >> length));
        // 0xFF >> length is the largest value the first byte can carry. A one-byte 0xFF size gives
        // 0x7F == 0xFF >> 1, and with every later byte 0xFF too the size is unknown.
        bool allOnes = value == uint64_t(0xFF >> length);
        for (int i = 1; i < length; ++i) {
            value = (value << 8) | data[at + size_t(i)];
            allOnes = allOnes && data[at + size_t(i)] == 0xFF;
        }
        at += size_t(length);
        if (!keepMarker && allOnes)
            value = kUnknownSize;
        return true;
    }
    // Reads an element's ID and size, leaving `at` on its payload.
    bool element(uint64_t &id, uint64_t &length) { return vint(id, true) && vint(length, false); }
};

} // namespace

std::optional<double> lengthMs(const QByteArray &head)
{
    Reader r{reinterpret_cast<const uint8_t *>(head.constData()), size_t(head.size())};
    uint64_t id = 0;
    uint64_t length = 0;
    // vint never moves `at` past `size`, so the subtraction cannot wrap. A header that does not
    // fit whole in the head ends the read.
    if (!r.element(id, length) || id != kEbml || length > r.size - r.at)
        return std::nullopt;
    r.at += size_t(length);
    // The Segment's size is not checked: its payload runs far past the head, or is unknown.
    if (!r.element(id, length) || id != kSegment)
        return std::nullopt;
    // The Segment's children up to its Info; the Segment itself is far longer than the head.
    while (r.element(id, length)) {
        // A child of unknown size cannot be skipped, and one cut off by the end of the head cannot
        // be read.
        if (length == kUnknownSize || length > r.size - r.at)
            return std::nullopt;
        if (id != kInfo) {
            r.at += size_t(length);
            continue;
        }
        const size_t end = r.at + size_t(length);
        // The tick length in nanoseconds when Info holds no TimecodeScale.
        uint64_t scaleNs = 1000000;
        std::optional<double> duration;
        // Bounded to Info's end, so its children are never read past it.
        Reader info{r.data, end, r.at};
        while (info.element(id, length)) {
            if (length > info.size - info.at)
                return std::nullopt;
            const uint8_t *value = info.data + info.at;
            // A big-endian unsigned integer of 1 to 8 bytes.
            if (id == kTimecodeScale && length >= 1 && length <= 8) {
                scaleNs = 0;
                for (uint64_t i = 0; i < length; ++i)
                    scaleNs = (scaleNs << 8) | value[i];
            } else if (id == kDuration && (length == 4 || length == 8)) {
                // Duration is a big-endian float of 4 or 8 bytes: the bytes are put together in
                // order, then their bits are copied into a float or double. Other sizes are passed
                // over.
                uint64_t bits = 0;
                for (uint64_t i = 0; i < length; ++i)
                    bits = (bits << 8) | value[i];
                if (length == 4) {
                    float f;
                    const auto narrow = uint32_t(bits);
                    std::memcpy(&f, &narrow, sizeof f);
                    duration = double(f);
                } else {
                    double d;
                    std::memcpy(&d, &bits, sizeof d);
                    duration = d;
                }
            }
            // Skips the payload of every child, read or not.
            info.at += size_t(length);
        }
        // `!(d >= 0)` also refuses NaN, and the upper bound keeps the product within range.
        if (!duration || scaleNs == 0 || !(*duration >= 0) || *duration > 1e15)
            return std::nullopt;
        // Duration counts ticks of scaleNs nanoseconds: 5000.0 ticks at 1000000 ns is 5000 * 1e6 /
        // 1e6 = 5000 ms.
        return *duration * double(scaleNs) / 1e6;
    }
    // The head ended before any Info.
    return std::nullopt;
}

} // namespace MatroskaHeaderReader
