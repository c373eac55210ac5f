// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct AVPacket;

namespace tavlin
{

// The video packets since the newest key frame, kept while nothing decodes them (a hidden
// viewer) so that the current picture can be decoded at once when decoding starts again. A key
// frame starts the list afresh; past `limitBytes` the list is dropped whole and stays empty until
// the next key frame (its packets alone could not be decoded).
//
// Not thread-safe: owned by one RTSP worker.
class KeyFrameBacklog
{
public:
    explicit KeyFrameBacklog(size_t limitBytes);
    ~KeyFrameBacklog();
    KeyFrameBacklog(const KeyFrameBacklog &) = delete;
    KeyFrameBacklog &operator=(const KeyFrameBacklog &) = delete;

    // Keeps a reference to `packet` (no copy of its data).
    void Add(const AVPacket &packet);
    void Clear();
    // From the key frame on, in order; empty when there is no key frame to start from.
    const std::vector<AVPacket *> &Packets() const { return m_packets; }
    size_t SizeBytes() const { return m_bytes; }

private:
    size_t m_limitBytes;
    size_t m_bytes = 0;
    std::vector<AVPacket *> m_packets;
};

} // namespace tavlin
