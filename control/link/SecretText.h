// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace tavlin
{

// A text that may hold a password (a command's prepared request), with a lock of its own. Its
// bytes live in pages of their own that the system leaves out of core dumps where it can
// (madvise MADV_DONTDUMP), and are wiped whenever the text is replaced, taken or destroyed.
class SecretText
{
public:
    SecretText() = default;
    ~SecretText();
    SecretText(const SecretText &) = delete;
    SecretText &operator=(const SecretText &) = delete;

    void Set(std::string_view text);
    // The text, leaving this one empty and wiped.
    std::string Take();
    bool Empty() const;

    // Where the bytes live (for tests: the pages a dump leaves out); null while nothing was set.
    const void *Storage() const { return m_pages; }

private:
    void WipeLocked();

    mutable std::mutex m_mutex;
    char *m_pages = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
};

// Overwrites the bytes of `text` (so they do not linger in freed memory), then empties it.
void WipeString(std::string &text);

} // namespace tavlin
