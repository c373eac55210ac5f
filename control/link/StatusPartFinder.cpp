// SPDX-License-Identifier: MIT
#include "StatusPartFinder.h"

#include <algorithm>
#include <cstring>

namespace tavlin
{

namespace
{

const uint8_t *FindMarker(const uint8_t *block, size_t size)
{
    const std::string_view marker = StatusPartFinder::kMarker;
    return static_cast<const uint8_t *>(memmem(block, size, marker.data(), marker.size()));
}

} // namespace

void StatusPartFinder::ResetCarry()
{
    m_pending = false;
    m_missing = 0;
}

std::string_view StatusPartFinder::Status() const
{
    return {reinterpret_cast<const char *>(m_status.data()), m_status.size()};
}

bool StatusPartFinder::Feed(const uint8_t *block, size_t size, int32_t exStatusEnd)
{
    if (exStatusEnd > 0)
        m_length = exStatusEnd + kExtendedExtra;
    const size_t length = static_cast<size_t>(m_length);

    const uint8_t *marker = FindMarker(block, size);
    if (m_pending) {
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
            m_missing = length - (size - from);
        }
    }
    if (m_buffer.size() < length)
        return false;
    m_status.assign(m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(length));
    m_buffer.clear();
    return true;
}

} // namespace tavlin
