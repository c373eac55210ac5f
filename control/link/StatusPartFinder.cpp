// SPDX-License-Identifier: MIT
#include "StatusPartFinder.h"

#include "CpuFeatures.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavlin
{

namespace
{

#if defined(__x86_64__)
// Candidates are positions with the marker's first and last bytes in place ("C" ... "\n"); in
// picture data that pair is rare, so few candidates reach the full compare. 64 positions a
// step, on processors that have AVX2.
__attribute__((target("avx2"))) const uint8_t *FindMarkerAvx2(const uint8_t *block, size_t size)
{
    // The loads at p and at p + last test the same candidate positions' first and last marker
    // bytes, 32 positions a vector. The loop bound keeps the load at q + 1 (up to byte i + last +
    // 63) inside the block. Example: with the 28-byte marker and a 100-byte block, only i = 0 runs
    // here, and the scalar tail checks positions 64..72.
    const std::string_view marker = StatusPartFinder::kMarker;
    const size_t last = marker.size() - 1;
    const __m256i first = _mm256_set1_epi8(marker.front());
    const __m256i lastByte = _mm256_set1_epi8(marker.back());
    size_t i = 0;
    for (; i + last + 64 <= size; i += 64) {
        const auto *p = reinterpret_cast<const __m256i *>(block + i);
        const auto *q = reinterpret_cast<const __m256i *>(block + i + last);
        const __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(p), first),
                                             _mm256_cmpeq_epi8(_mm256_loadu_si256(q), lastByte));
        const __m256i high =
            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(p + 1), first),
                             _mm256_cmpeq_epi8(_mm256_loadu_si256(q + 1), lastByte));
        if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high)))
            continue;
        // Bit k stands for position i + k, with low's 32 mask bits first and high's above them.
        // Taking the lowest set bit each time returns the earliest match.
        uint64_t bits =
            static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
            (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32);
        while (bits != 0) {
            const size_t pos = i + static_cast<size_t>(__builtin_ctzll(bits));
            if (std::memcmp(block + pos, marker.data(), marker.size()) == 0)
                return block + pos;
            bits &= bits - 1;
        }
    }
    // Covers the positions the vector loop could not reach, up to the last one where the whole
    // marker still fits.
    for (; i + last < size; ++i) {
        if (block[i] == marker.front() && std::memcmp(block + i, marker.data(), marker.size()) == 0)
            return block + i;
    }
    return nullptr;
}
#endif

} // namespace

// memmem returns the first occurrence or null; a block shorter than the marker is turned away
// before the call.
const uint8_t *FindStatusMarkerPortable(const uint8_t *block, size_t size)
{
    const std::string_view marker = StatusPartFinder::kMarker;
    if (size < marker.size())
        return nullptr;
    return static_cast<const uint8_t *>(memmem(block, size, marker.data(), marker.size()));
}

const uint8_t *FindStatusMarker(const uint8_t *block, size_t size)
{
#if defined(__x86_64__)
    // The size check gives FindMarkerAvx2 a block that can hold at least one whole marker; either
    // path returns the first occurrence.
    if (HasAvx2() && size >= StatusPartFinder::kMarker.size())
        return FindMarkerAvx2(block, size);
#endif
    return FindStatusMarkerPortable(block, size);
}

void StatusPartFinder::ResetCarry()
{
    // The head of a status text the old stream never finished must not be joined to the new
    // stream's first one: the spliced text could report a false open state, motion or user.
    m_buffer.clear();
    m_pending = false;
    m_missing = 0;
}

// A view of the text Feed completed or Peek built last. It stays valid only until the next Feed or
// Peek changes m_status.
std::string_view StatusPartFinder::Status() const
{
    return {reinterpret_cast<const char *>(m_status.data()), m_status.size()};
}

size_t StatusPartFinder::Peek(const uint8_t *block, size_t size, int32_t exStatusEnd,
                              const uint8_t *marker)
{
    // The length is worked out the way Feed will set it, but m_length is not stored: Peek leaves
    // all carry state for Feed.
    const size_t length =
        static_cast<size_t>(exStatusEnd > 0 ? exStatusEnd + kExtendedExtra : m_length);
    // The text a pending carry completes does not depend on the rest of the block.
    if (m_pending && size < m_missing)
        return 0;
    // Example with an 87-byte text, 50 bytes buffered and 37 missing: a peek of 40 bytes takes the
    // 37 carried bytes. The sum reaches 87, so the call returns 37 without needing a marker.
    const size_t carried = m_pending ? m_missing : 0;
    size_t end = carried;
    // This block's own marker matters only when the carry cannot finish the text, and then that
    // whole text must lie within the first `size` bytes.
    if (m_buffer.size() + carried < length) {
        if (marker == nullptr)
            return 0;
        const size_t from = static_cast<size_t>(marker - block) + kMarker.size();
        if (from + length > size)
            return 0;
        end = from + length;
    }
    m_status.assign(m_buffer.begin(), m_buffer.end());
    m_status.insert(m_status.end(), block, block + carried);
    if (m_status.size() < length && marker != nullptr) {
        const size_t from = static_cast<size_t>(marker - block) + kMarker.size();
        m_status.insert(m_status.end(), block + from, block + from + length);
    }
    // Trims to exactly `length` bytes, as Status() promises.
    m_status.resize(length);
    return end;
}

bool StatusPartFinder::Feed(const uint8_t *block, size_t size, int32_t exStatusEnd)
{
    // A positive exStatusEnd lengthens every later text; zero or a negative value leaves the
    // length as it was.
    if (exStatusEnd > 0)
        m_length = exStatusEnd + kExtendedExtra;
    const size_t length = static_cast<size_t>(m_length);

    // The marker is searched over the whole block, including the bytes the carry below takes.
    const uint8_t *marker = FindStatusMarker(block, size);
    if (m_pending) {
        // The carry is taken before this block's own text, so the older text stays first in
        // m_buffer.
        const size_t take = std::min(m_missing, size);
        m_buffer.insert(m_buffer.end(), block, block + take);
        m_pending = false;
    }
    if (marker != nullptr) {
        const size_t from = static_cast<size_t>(marker - block) + kMarker.size();
        if (from + length <= size) {
            m_buffer.insert(m_buffer.end(), block + from, block + from + length);
        } else {
            m_buffer.insert(m_buffer.end(), block + from, block + size);
            m_pending = true;
            // Example: in a 1024-byte block with the text starting at 1000 and length 87, 24 bytes
            // are stored and 63 are awaited from the next block.
            m_missing = length - (size - from);
        }
    }
    if (m_buffer.size() < length)
        return false;
    // Status() gets the earliest `length` bytes; whatever follows them in the buffer is dropped
    // with the clear.
    m_status.assign(m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(length));
    m_buffer.clear();
    return true;
}

} // namespace tavlin
