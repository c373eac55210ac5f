// SPDX-License-Identifier: MIT
#include "SecretBuffer.h"

#include <sodium.h>

SecretBuffer &SecretBuffer::operator=(SecretBuffer &&other) noexcept
{
    // Without this guard, a self-move would wipe the very bytes it is meant to keep.
    if (this != &other) {
        // The old contents are zeroed before the vector's storage is replaced and freed.
        wipe();
        m_bytes = std::move(other.m_bytes);
    }
    return *this;
}

void SecretBuffer::truncate(std::size_t sizeBytes)
{
    if (sizeBytes >= m_bytes.size())
        return;
    // Only the tail is zeroed; shrinking a vector never reallocates, so the kept bytes stay where
    // they are.
    sodium_memzero(m_bytes.data() + sizeBytes, m_bytes.size() - sizeBytes);
    m_bytes.resize(sizeBytes);
}

void SecretBuffer::wipe()
{
    if (!m_bytes.empty())
        sodium_memzero(m_bytes.data(), m_bytes.size());
    // clear() keeps the capacity; the storage freed later is already zero.
    m_bytes.clear();
}
