// SPDX-License-Identifier: MIT
#include "KeyFrameBacklog.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Lets `Packet` release through av_packet_free, which takes the pointer's address and nulls it.
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFreer>;

// A packet with a payload of `sizeBytes` bytes and the given key flag. Its pts serves only as an
// identity for `kept`.
Packet packet(int sizeBytes, bool key, int64_t pts)
{
    Packet p(av_packet_alloc());
    av_new_packet(p.get(), sizeBytes);
    p->flags = key ? AV_PKT_FLAG_KEY : 0;
    p->pts = pts;
    return p;
}

// The pts of every retained packet, in order, so a test can compare the backlog with a plain list.
std::vector<int64_t> kept(const tavlin::KeyFrameBacklog &backlog)
{
    std::vector<int64_t> out;
    for (const AVPacket *p : backlog.Packets())
        out.push_back(p->pts);
    return out;
}

// A limit of 1000 is never reached here. Packet 1 comes before any key frame and is not kept, and
// key frame 4 discards 2 and 3. The size counted is 10 + 10 = 20.
TEST(KeyFrameBacklog, keeps_the_packets_since_the_newest_key_frame)
{
    tavlin::KeyFrameBacklog backlog(1000);
    backlog.Add(*packet(10, false, 1)); // nothing to decode it from
    backlog.Add(*packet(10, true, 2));
    backlog.Add(*packet(10, false, 3));
    EXPECT_EQ(kept(backlog), (std::vector<int64_t>{2, 3}));
    backlog.Add(*packet(10, true, 4));
    backlog.Add(*packet(10, false, 5));
    EXPECT_EQ(kept(backlog), (std::vector<int64_t>{4, 5}));
    EXPECT_EQ(backlog.SizeBytes(), 20u);
}

// A limit of 100 bytes: 60 + 60 = 120 would exceed it, so the backlog clears to zero. Packet 3 is
// refused because no key frame precedes it, and key frame 4 starts a new run.
TEST(KeyFrameBacklog, past_its_limit_drops_everything_until_the_next_key_frame)
{
    tavlin::KeyFrameBacklog backlog(100);
    backlog.Add(*packet(60, true, 1));
    backlog.Add(*packet(60, false, 2)); // would pass the limit: a part could not be decoded
    EXPECT_TRUE(kept(backlog).empty());
    EXPECT_EQ(backlog.SizeBytes(), 0u);
    backlog.Add(*packet(10, false, 3));
    EXPECT_TRUE(kept(backlog).empty());
    backlog.Add(*packet(10, true, 4));
    EXPECT_EQ(kept(backlog), (std::vector<int64_t>{4}));
}

} // namespace
