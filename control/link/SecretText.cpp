// SPDX-License-Identifier: MIT
#include "SecretText.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace tavlin
{

namespace
{

size_t PageRounded(size_t bytes)
{
    // sysconf returns -1 when it cannot tell the page size; 4096 is then used.
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pageBytes = page > 0 ? static_cast<size_t>(page) : 4096;
    // Rounds up to whole pages: with 4096-byte pages, 10 bytes become 4096 and 4097 become 8192.
    return (bytes + pageBytes - 1) / pageBytes * pageBytes;
}

} // namespace

SecretText::~SecretText()
{
    std::lock_guard lock(m_mutex);
    WipeLocked();
    // The pages are wiped while still mapped, then returned to the system.
    if (m_pages != nullptr)
        munmap(m_pages, m_capacity);
}

void SecretText::WipeLocked()
{
    if (m_pages != nullptr)
        explicit_bzero(m_pages, m_capacity);
    m_size = 0;
}

void SecretText::Set(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    WipeLocked();
    // The pages are reused while the text fits; only a longer text maps new ones.
    if (text.size() > m_capacity) {
        if (m_pages != nullptr)
            munmap(m_pages, m_capacity);
        // Cleared before mmap so a failed map leaves an empty object whose Storage is null.
        m_pages = nullptr;
        m_capacity = 0;
        const size_t capacity = PageRounded(text.size());
        void *pages =
            mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return; // an empty request: the command asks for nothing rather than leak
        // Not every kernel knows the advice; the text is kept all the same.
        madvise(pages, capacity, MADV_DONTDUMP);
        m_pages = static_cast<char *>(pages);
        m_capacity = capacity;
    }
    // An empty text copies nothing and keeps any earlier pages, already wiped.
    if (!text.empty())
        std::memcpy(m_pages, text.data(), text.size());
    m_size = text.size();
}

std::string SecretText::Take()
{
    std::lock_guard lock(m_mutex);
    // With no pages m_size is 0, so an empty string is returned.
    std::string text(m_pages != nullptr ? m_pages : "", m_size);
    WipeLocked();
    return text;
}

bool SecretText::Empty() const
{
    std::lock_guard lock(m_mutex);
    return m_size == 0;
}

void WipeString(std::string &text)
{
    // The whole capacity is wiped, including bytes past the size left over from earlier, longer
    // contents.
    explicit_bzero(text.data(), text.capacity());
    text.clear();
}

} // namespace tavlin
