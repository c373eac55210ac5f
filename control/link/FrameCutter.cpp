// SPDX-License-Identifier: MIT
#include "FrameCutter.h"

#include "CpuFeatures.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavlin
{

namespace
{

// Notes the marker whose FF is at `pos`; true once both kinds are found.
bool NoteMarker(JpegMarkers &found, const uint8_t *block, size_t pos)
{
    const uint8_t next = block[pos + 1];
    if (next == 0xD8 && found.start < 0)
        found.start = static_cast<ptrdiff_t>(pos);
    else if (next == 0xD9 && found.end < 0)
        found.end = static_cast<ptrdiff_t>(pos);
    return found.start >= 0 && found.end >= 0;
}

#if defined(__x86_64__)
// Checks every position for "FF, then D8 or D9", 64 positions a step, on processors that
// have AVX2.
__attribute__((target("avx2"))) JpegMarkers FindJpegMarkersAvx2(const uint8_t *block, size_t size)
{
    JpegMarkers found;
    const __m256i ff = _mm256_set1_epi8(static_cast<char>(0xFF));
    const __m256i fe = _mm256_set1_epi8(static_cast<char>(0xFE));
    const __m256i d8 = _mm256_set1_epi8(static_cast<char>(0xD8));
    size_t i = 0;
    for (; i + 65 <= size; i += 64) {
        const __m256i here0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + i));
        const __m256i next0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + i + 1));
        const __m256i here1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + i + 32));
        const __m256i next1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + i + 33));
        const __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(here0, ff),
                                             _mm256_cmpeq_epi8(_mm256_and_si256(next0, fe), d8));
        const __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(here1, ff),
                                              _mm256_cmpeq_epi8(_mm256_and_si256(next1, fe), d8));
        if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high)))
            continue;
        uint64_t bits =
            static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
            (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32);
        while (bits != 0) {
            if (NoteMarker(found, block, i + static_cast<size_t>(__builtin_ctzll(bits))))
                return found;
            bits &= bits - 1;
        }
    }
    for (; i + 1 < size; ++i) {
        if (block[i] == 0xFF && NoteMarker(found, block, i))
            return found;
    }
    return found;
}
#endif

} // namespace

JpegMarkers FindJpegMarkersPortable(const uint8_t *block, size_t size)
{
    JpegMarkers found;
    if (size < 2)
        return found;
    const uint8_t *p = block;
    const uint8_t *last = block + size - 1; // an FF here has no second byte inside the block
    while (p < last) {
        p = static_cast<const uint8_t *>(std::memchr(p, 0xFF, static_cast<size_t>(last - p)));
        if (p == nullptr || NoteMarker(found, block, static_cast<size_t>(p - block)))
            break;
        ++p;
    }
    return found;
}

JpegMarkers FindJpegMarkers(const uint8_t *block, size_t size)
{
#if defined(__x86_64__)
    // FF is frequent in entropy-coded data (stuffed as FF 00), so a memchr per FF restarts
    // too often; the vector scan checks every position for "FF, then D8 or D9" at once.
    if (HasAvx2() && size >= 2)
        return FindJpegMarkersAvx2(block, size);
#endif
    return FindJpegMarkersPortable(block, size);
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
    if (m_buffer.size() + size > m_maxFrameBytes) {
        m_buffer.clear();
        m_discarding = true;
        ++m_overflows;
        return;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

void FrameCutter::FinishBlock(const uint8_t *block, size_t size, ptrdiff_t start)
{
    if (size == 0)
        return;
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

bool FrameCutter::Complete()
{
    // A frame whose start was lost to an overflow is not a frame.
    const bool complete = !m_discarding;
    if (complete)
        m_frame.swap(m_buffer);
    m_buffer.clear();
    m_discarding = false;
    return complete;
}

bool FrameCutter::CompleteAt(const uint8_t *block, size_t end)
{
    Append(block, end + 2);
    return Complete();
}

bool FrameCutter::CompleteByCarry(const uint8_t *block, size_t size)
{
    if (size == 0 || block[0] != 0xD9 || !m_endedWithFF)
        return false;
    Append(block, 1);
    return Complete();
}

std::vector<uint8_t> FrameCutter::TakeFrame()
{
    std::vector<uint8_t> taken = std::move(m_frame);
    m_frame = {};
    // Swapped in as the next frame's buffer: one allocation per frame, no regrowth.
    m_frame.reserve(taken.size());
    return taken;
}

bool FrameCutter::Feed(const uint8_t *block, size_t size)
{
    if (size == 0)
        return false;
    const JpegMarkers markers = FindJpegMarkers(block, size);
    const bool complete = markers.end >= 0 ? CompleteAt(block, static_cast<size_t>(markers.end))
                                           : CompleteByCarry(block, size);
    FinishBlock(block, size, markers.start);
    return complete;
}

} // namespace tavlin
