// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tavlin
{

// The newest pictures and sound of a camera, kept as received (compressed pictures, PCM sound)
// so that a recording can begin with what came before it was started. Bounded by age and by
// bytes: whatever is older than the kept time, or beyond the byte bound, goes first, oldest
// first. What it holds always begins with a picture: sound from before the oldest picture has
// nothing to go with.
//
// No lock of its own: its owner (the capture recorder) calls it under its lock.
class PreRecordBuffer
{
public:
    struct Entry {
        enum class Kind { Picture, Sound };
        Kind kind = Kind::Picture;
        int64_t timeMs = 0; // when it came, on the owner's clock
        std::vector<uint8_t> bytes;
    };

    // Keeps what came in the last `keepMs` milliseconds, at most `maxBytes` bytes of it. A
    // `keepMs` of 0 keeps nothing.
    void SetLimits(int64_t keepMs, size_t maxBytes);
    int64_t KeepMs() const { return m_keepMs; }
    size_t MaxBytes() const { return m_maxBytes; }

    void AddPicture(const uint8_t *jpeg, size_t size, int64_t nowMs);
    void AddSound(const uint8_t *pcm, size_t size, int64_t nowMs);

    // Hands over what came in the last kept time before `nowMs`, oldest first, and holds
    // nothing afterwards.
    std::deque<Entry> Take(int64_t nowMs);
    void Clear();

    size_t Bytes() const { return m_bytes; }
    size_t Pictures() const { return m_pictures; }

private:
    void Add(Entry::Kind kind, const uint8_t *data, size_t size, int64_t nowMs);
    void Trim(int64_t nowMs);
    void DropOldest();

    std::deque<Entry> m_entries;
    size_t m_bytes = 0;
    size_t m_pictures = 0;
    int64_t m_keepMs = 0;
    size_t m_maxBytes = 0;
};

} // namespace tavlin
