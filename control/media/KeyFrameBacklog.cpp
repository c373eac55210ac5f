// SPDX-License-Identifier: MIT
#include "KeyFrameBacklog.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace tavlin
{

KeyFrameBacklog::KeyFrameBacklog(size_t limitBytes) : m_limitBytes(limitBytes) {}

KeyFrameBacklog::~KeyFrameBacklog()
{
    Clear();
}

void KeyFrameBacklog::Clear()
{
    for (AVPacket *p : m_packets)
        av_packet_free(&p);
    m_packets.clear();
    m_bytes = 0;
}

void KeyFrameBacklog::Add(const AVPacket &packet)
{
    const bool key = (packet.flags & AV_PKT_FLAG_KEY) != 0;
    // A key frame can be decoded on its own, so everything before it is dropped.
    if (key)
        Clear();
    else if (m_packets.empty())
        return; // nothing to decode it from
    // A negative size counts as zero bytes.
    const auto size = static_cast<size_t>(packet.size > 0 ? packet.size : 0);
    // Over the limit the whole list goes; later non-key packets then meet an empty list and are
    // refused until the next key frame.
    if (m_bytes + size > m_limitBytes) {
        Clear();
        return;
    }
    AVPacket *copy = av_packet_clone(&packet);
    // A failed clone would leave a gap in the chain, so the rest becomes undecodable and is
    // dropped too.
    if (copy == nullptr) {
        Clear();
        return;
    }
    m_packets.push_back(copy);
    m_bytes += size;
}

} // namespace tavlin
