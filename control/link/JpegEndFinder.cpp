// SPDX-License-Identifier: MIT
#include "JpegEndFinder.h"

#include <cstring>

namespace tavlin
{

namespace
{

// Walks a JPEG picture segment by segment from a kept offset: a segment with a length is skipped
// whole, and after a start-of-scan the entropy-coded data is searched for the next real marker;
// markers for which IsStandalone holds carry no length. Only the offset and the in-scan flag are
// kept, so a call short of bytes returns kNotYet and the next call, given the same start plus
// more, resumes there.
bool IsStandalone(uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

void JpegEndFinder::Reset()
{
    // 2 skips FF D8, which Find checks on every call.
    m_pos = 2;
    m_inScan = false;
}

ptrdiff_t JpegEndFinder::Find(const uint8_t *data, size_t size)
{
    if (size >= 2 && (data[0] != 0xFF || data[1] != 0xD8))
        return kMalformed;
    for (;;) {
        if (m_inScan) {
            // Entropy-coded data: FF 00 is a stuffed byte and FF D0..D7 a restart; any other
            // FF xx is the next marker.
            for (;;) {
                if (m_pos >= size)
                    return kNotYet;
                const void *ff = std::memchr(data + m_pos, 0xFF, size - m_pos);
                if (ff == nullptr) {
                    m_pos = size;
                    return kNotYet;
                }
                const size_t at = static_cast<size_t>(static_cast<const uint8_t *>(ff) - data);
                // A trailing FF cannot be judged yet; m_pos stays on it so the next call reads it
                // again.
                if (at + 1 >= size) {
                    m_pos = at;
                    return kNotYet;
                }
                const uint8_t next = data[at + 1];
                if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
                    // In FF FF the second FF may begin the marker, so only one byte is skipped.
                    m_pos = at + (next == 0xFF ? 1 : 2);
                    continue;
                }
                m_pos = at;
                m_inScan = false;
                break;
            }
        }
        if (m_pos + 1 >= size)
            return kNotYet;
        if (data[m_pos] != 0xFF)
            return kMalformed;
        const uint8_t marker = data[m_pos + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++m_pos;
            continue;
        }
        if (marker == 0xD9)
            return static_cast<ptrdiff_t>(m_pos + 2);
        if (IsStandalone(marker)) {
            m_pos += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0x00)
            return kMalformed;
        if (m_pos + 3 >= size)
            return kNotYet;
        // The length counts its own two bytes: FF E1 00 10 moves 18 bytes on, skipping any
        // thumbnail inside; an m_pos past size then gives kNotYet.
        const size_t length = (size_t{data[m_pos + 2]} << 8) | data[m_pos + 3];
        if (length < 2)
            return kMalformed;
        m_pos += 2 + length;
        m_inScan = marker == 0xDA;
    }
}

} // namespace tavlin
