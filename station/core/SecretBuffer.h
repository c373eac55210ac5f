// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

// Bytes that may hold a secret (a decrypted configuration, a key). The memory is wiped before
// it is given back, whatever path leaves the scope. Not copyable, so no unwiped copy appears.
class SecretBuffer
{
public:
    SecretBuffer() = default;
    explicit SecretBuffer(std::size_t sizeBytes) : m_bytes(sizeBytes) {}
    ~SecretBuffer() { wipe(); }
    SecretBuffer(const SecretBuffer &) = delete;
    SecretBuffer &operator=(const SecretBuffer &) = delete;
    SecretBuffer(SecretBuffer &&other) noexcept : m_bytes(std::move(other.m_bytes)) {}
    SecretBuffer &operator=(SecretBuffer &&other) noexcept;

    unsigned char *data() { return m_bytes.data(); }
    const unsigned char *data() const { return m_bytes.data(); }
    const char *chars() const { return reinterpret_cast<const char *>(m_bytes.data()); }
    std::size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }

    // Shrinks without reallocating, so the cut-off tail is wiped, not left behind.
    void truncate(std::size_t sizeBytes);
    void wipe();

private:
    std::vector<unsigned char> m_bytes;
};
