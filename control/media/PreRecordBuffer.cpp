// SPDX-License-Identifier: MIT
#include "PreRecordBuffer.h"

#include <utility>

namespace tavlin
{

void PreRecordBuffer::SetLimits(int64_t keepMs, size_t maxBytes)
{
    // A negative keepMs counts as 0, and a keepMs of 0 empties the buffer at once, so nothing is
    // held while the buffer is off.
    m_keepMs = keepMs > 0 ? keepMs : 0;
    m_maxBytes = maxBytes;
    if (m_keepMs == 0) {
        Clear();
        return;
    }
    // Against the newest entry's time: a narrower bound applies at once, not only with the
    // next picture.
    if (!m_entries.empty())
        Trim(m_entries.back().timeMs);
}

void PreRecordBuffer::AddPicture(const uint8_t *jpeg, size_t size, int64_t nowMs)
{
    Add(Entry::Kind::Picture, jpeg, size, nowMs);
}

void PreRecordBuffer::AddSound(const uint8_t *pcm, size_t size, int64_t nowMs)
{
    Add(Entry::Kind::Sound, pcm, size, nowMs);
}

void PreRecordBuffer::Add(Entry::Kind kind, const uint8_t *data, size_t size, int64_t nowMs)
{
    if (m_keepMs == 0 || data == nullptr || size == 0)
        return;
    // Sound is dropped while no picture is held, which keeps the rule that the buffer begins with
    // a picture.
    if (kind == Entry::Kind::Sound && m_pictures == 0)
        return; // nothing to go with yet
    // The bytes are copied, so the caller's buffer is free to reuse once this returns.
    m_entries.push_back({kind, nowMs, std::vector<uint8_t>(data, data + size)});
    m_bytes += size;
    if (kind == Entry::Kind::Picture)
        ++m_pictures;
    Trim(nowMs);
}

std::deque<PreRecordBuffer::Entry> PreRecordBuffer::Take(int64_t nowMs)
{
    // Trimming first means the handed-over entries obey both bounds as of nowMs, not as of the
    // last add.
    Trim(nowMs);
    std::deque<Entry> taken;
    taken.swap(m_entries);
    m_bytes = 0;
    m_pictures = 0;
    return taken;
}

void PreRecordBuffer::Clear()
{
    m_entries.clear();
    m_bytes = 0;
    m_pictures = 0;
}

void PreRecordBuffer::DropOldest()
{
    const Entry &oldest = m_entries.front();
    m_bytes -= oldest.bytes.size();
    if (oldest.kind == Entry::Kind::Picture)
        --m_pictures;
    m_entries.pop_front();
}

void PreRecordBuffer::Trim(int64_t nowMs)
{
    // With keepMs 5000 and nowMs 12000, any entry that came before 7000 goes.
    const int64_t oldestKept = nowMs - m_keepMs;
    // The byte bound can drop even the entry just added: with maxBytes 0, every add leaves the
    // buffer empty.
    while (!m_entries.empty() && (m_bytes > m_maxBytes || m_entries.front().timeMs < oldestKept))
        DropOldest();
    // Dropping a picture can leave its sound at the front; that sound goes too, so the held
    // entries again begin with a picture.
    while (!m_entries.empty() && m_entries.front().kind == Entry::Kind::Sound)
        DropOldest();
}

} // namespace tavlin
