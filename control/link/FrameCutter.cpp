// SPDX-License-Identifier: MIT
#include "FrameCutter.h"

#include <cstring>

namespace tavlin
{

JpegMarkers FindJpegMarkers(const uint8_t *block, size_t size)
{
    JpegMarkers found;
    if (size < 2)
        return found;
    // memchr keeps this near memory speed: FF is rare in entropy-coded data (stuffed as FF 00).
    const uint8_t *p = block;
    const uint8_t *last = block + size - 1; // an FF here has no second byte inside the block
    while (p < last) {
        p = static_cast<const uint8_t *>(std::memchr(p, 0xFF, static_cast<size_t>(last - p)));
        if (p == nullptr)
            break;
        const uint8_t next = p[1];
        if (next == 0xD8 && found.start < 0) {
            found.start = p - block;
            if (found.end >= 0)
                break;
        } else if (next == 0xD9 && found.end < 0) {
            found.end = p - block;
            if (found.start >= 0)
                break;
        }
        ++p;
    }
    return found;
}

void FrameCutter::Reset()
{
    m_buffer.clear();
    m_frame.clear();
    m_endedWithFF = false;
    m_discarding = false;
}

void FrameCutter::Append(const uint8_t *data, size_t size)
{
    if (m_discarding)
        return;
    if (m_buffer.size() + size > kMaxFrameBytes) {
        m_buffer.clear();
        m_discarding = true;
        ++m_overflows;
        return;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

void FrameCutter::StartOrContinue(const uint8_t *block, size_t size, ptrdiff_t start)
{
    if (block[0] == 0xD8 && m_endedWithFF) {
        m_buffer.assign(1, 0xFF);
        m_discarding = false;
        Append(block, size);
    } else if (start >= 0) {
        m_buffer.assign(block + start, block + size);
        m_discarding = false;
    } else {
        Append(block, size);
    }
    m_endedWithFF = block[size - 1] == 0xFF;
}

bool FrameCutter::Feed(const uint8_t *block, size_t size)
{
    if (size == 0)
        return false;
    const JpegMarkers markers = FindJpegMarkers(block, size);
    bool complete = false;
    if (markers.end >= 0) {
        Append(block, static_cast<size_t>(markers.end) + 2);
        complete = true;
    } else if (block[0] == 0xD9 && m_endedWithFF) {
        Append(block, 1);
        complete = true;
    }
    if (complete) {
        // A frame whose start was lost to an overflow is not a frame.
        complete = !m_discarding;
        if (complete)
            m_frame.swap(m_buffer);
        m_buffer.clear();
        m_discarding = false;
    }
    StartOrContinue(block, size, markers.start);
    return complete;
}

} // namespace tavlin
