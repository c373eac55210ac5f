// SPDX-License-Identifier: MIT
#include "BlockParser.h"
#include "CameraTables.h"
#include "StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

using namespace tavlin;
using namespace streambytes;

namespace
{

constexpr size_t kBlock = BlockParser::kBlockBytes;

struct Cut {
    std::vector<Bytes> frames;
    std::vector<std::string> statuses;
};

Cut FeedAll(BlockParser &parser, const Bytes &stream, int32_t exEnd = 0)
{
    Cut cut;
    for (size_t at = 0; at + kBlock <= stream.size(); at += kBlock) {
        const auto r = parser.Feed(stream.data() + at, kBlock, exEnd);
        if (r.status)
            cut.statuses.emplace_back(parser.Status());
        if (r.frame)
            cut.frames.push_back(parser.Frame());
    }
    return cut;
}

Bytes Filler(size_t n)
{
    return Bytes(n, '.');
}

// ---- Frame cutting ----------------------------------------------------------------------------

struct PlacementCase {
    const char *name;
    size_t jpegStart; // offset of FF D8 in the stream
    size_t payload;   // filler size, which moves the end marker
};

class FrameCutterPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(FrameCutterPlacement, delivers_the_picture_whole)
{
    const PlacementCase &c = GetParam();
    const Bytes jpeg = Jpeg(320, 240, c.payload);
    Bytes stream = Filler(c.jpegStart);
    Append(stream, jpeg);
    Append(stream, Filler(300));
    // The next picture's start ends the trailing garbage.
    Append(stream, Jpeg(320, 240));
    PadToBlocks(stream);

    BlockParser parser;
    const Cut cut = FeedAll(parser, stream);
    ASSERT_FALSE(cut.frames.empty());
    EXPECT_EQ(cut.frames.front(), jpeg);
}

// The picture header is 53 bytes before the filler, plus 2 for the end marker.
INSTANTIATE_TEST_SUITE_P(
    Markers, FrameCutterPlacement,
    ::testing::Values(PlacementCase{"inside_blocks", 100, 5000},
                      PlacementCase{"start_marker_split", kBlock - 1, 5000},
                      PlacementCase{"start_at_block_begin", kBlock, 5000},
                      PlacementCase{"end_marker_split", 100, 2 * kBlock - 100 - 53 - 1},
                      PlacementCase{"end_marker_at_block_end", 100, 2 * kBlock - 100 - 53 - 2},
                      PlacementCase{"both_markers_split", kBlock - 1,
                                    3 * kBlock - (kBlock - 1) - 53 - 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(FrameCutter, picture_within_one_block_is_not_its_own_frame)
{
    // The cut follows the camera's framing: a picture starting and ending in one block is
    // joined to what came before it, so it never comes out alone.
    const Bytes small = Jpeg(320, 240, 200);
    Bytes stream = Filler(100);
    Append(stream, small);
    PadToBlocks(stream);
    BlockParser parser;
    const Cut cut = FeedAll(parser, stream);
    for (const Bytes &frame : cut.frames)
        EXPECT_NE(frame, small);
}

TEST(FrameCutter, endless_picture_stays_bounded_and_resyncs)
{
    FrameCutter cutter;
    Bytes block(kBlock, 0x55);
    const Bytes jpeg = Jpeg(320, 240, 100);
    std::copy(jpeg.begin(), jpeg.begin() + 20, block.begin()); // a start, never an end
    ASSERT_FALSE(cutter.Feed(block.data(), block.size()));
    const Bytes filler(kBlock, 0x55);
    const size_t blocks = FrameCutter::kMaxFrameBytes / kBlock * 3;
    for (size_t i = 0; i < blocks; ++i)
        ASSERT_FALSE(cutter.Feed(filler.data(), filler.size()));
    EXPECT_GE(cutter.OverflowCount(), 1u);

    // A normal picture afterwards comes through as it is.
    Bytes stream = Filler(10);
    const Bytes next = Jpeg(320, 240, 5000);
    Append(stream, next);
    Append(stream, Filler(10));
    PadToBlocks(stream);
    std::vector<Bytes> frames;
    for (size_t at = 0; at < stream.size(); at += kBlock) {
        if (cutter.Feed(stream.data() + at, kBlock))
            frames.push_back(cutter.Frame());
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], next);
}

TEST(FrameCutter, vector_scan_agrees_with_portable_scan)
{
    // Random blocks rich in FF, D8, D9 and the marker's bytes, at every length near the
    // vector widths.
    std::mt19937 random(11);
    const uint8_t alphabet[] = {0xFF, 0xD8, 0xD9, 'C', '\n', 0x00, 0x12};
    for (int round = 0; round < 4000; ++round) {
        const size_t size = round < 200 ? static_cast<size_t>(round) : random() % 2100;
        Bytes block(size);
        for (uint8_t &b : block)
            b = random() % 4 == 0 ? alphabet[random() % 7] : static_cast<uint8_t>(random());
        if (size > 40 && random() % 3 == 0)
            std::copy(kMarker.begin(), kMarker.end(), block.begin() + random() % (size - 28));
        const JpegMarkers fast = FindJpegMarkers(block.data(), size);
        const JpegMarkers plain = FindJpegMarkersPortable(block.data(), size);
        ASSERT_EQ(fast.start, plain.start) << "size " << size;
        ASSERT_EQ(fast.end, plain.end) << "size " << size;
        ASSERT_EQ(FindStatusMarker(block.data(), size),
                  FindStatusMarkerPortable(block.data(), size))
            << "size " << size;
    }
}

// ---- Status part ------------------------------------------------------------------------------

TEST(StatusPartFinder, joins_status_split_over_blocks)
{
    std::string status = StatusText();
    Put(status, 15, 3, 123);
    Bytes stream = Filler(kBlock - kMarker.size() - 40); // 40 status bytes in block 0
    Append(stream, kMarker);
    Append(stream, status);
    PadToBlocks(stream);
    BlockParser parser;
    const Cut cut = FeedAll(parser, stream);
    ASSERT_EQ(cut.statuses.size(), 1u);
    EXPECT_EQ(cut.statuses[0], status);
}

TEST(StatusPartFinder, loses_status_whose_marker_is_split)
{
    Bytes stream = Filler(kBlock - 10);
    Append(stream, kMarker);
    Append(stream, StatusText());
    PadToBlocks(stream);
    BlockParser parser;
    EXPECT_TRUE(FeedAll(parser, stream).statuses.empty());
}

TEST(StatusPartFinder, a_new_stream_starts_with_an_empty_status_buffer)
{
    // The old stream broke off 40 bytes into a status text; the new one sends a whole text.
    std::string old = StatusText();
    Put(old, 0, 2, 0); // closed
    Bytes first = Filler(kBlock - kMarker.size() - 40);
    Append(first, kMarker);
    Append(first, old.substr(0, 40));
    std::string fresh = StatusText();
    Put(fresh, 60, 6, 4711);
    Bytes second = Filler(10);
    Append(second, kMarker);
    Append(second, fresh);
    PadToBlocks(second);

    BlockParser parser;
    ASSERT_FALSE(parser.Feed(first.data(), kBlock, 0).status);
    parser.StartStream();
    ASSERT_TRUE(parser.Feed(second.data(), kBlock, 0).status);
    EXPECT_EQ(parser.Status(), fresh);
}

TEST(StatusPartFinder, extended_range_lengthens_status_for_good)
{
    std::string status = StatusText(108);
    status[101] = 'a';
    status[102] = 'b';
    status[103] = 'c';
    Bytes part = Filler(10);
    Append(part, kMarker);
    Append(part, status);
    PadToBlocks(part);

    StatusPartFinder finder;
    ASSERT_TRUE(finder.Feed(part.data(), part.size(), 3));
    EXPECT_EQ(finder.Status(), status);
    // Clearing the range later keeps the longer read.
    ASSERT_TRUE(finder.Feed(part.data(), part.size(), 0));
    EXPECT_EQ(finder.Length(), 108);
    EXPECT_EQ(finder.Status().size(), 108u);
}

// ---- Recorded capture -------------------------------------------------------------------------

Bytes LoadCapture()
{
    std::ifstream in(VARNEX_TEST_DATA_DIR "/push_stream_320x240.bin", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The complete pictures and status texts of a capture, found by its part headers.
Cut Reference(const Bytes &capture)
{
    Cut ref;
    const std::string text(capture.begin(), capture.end());
    const std::string jpegHead = "Content-Type: image/jpeg\r\nContent-Length: ";
    for (size_t at = text.find(jpegHead); at != std::string::npos;
         at = text.find(jpegHead, at + 1)) {
        const size_t lengthAt = at + jpegHead.size();
        const size_t length = std::stoul(text.substr(lengthAt, 10));
        const size_t body = text.find("\r\n\r\n", lengthAt) + 4;
        if (body + length <= capture.size())
            ref.frames.emplace_back(capture.begin() + body, capture.begin() + body + length);
    }
    return ref;
}

TEST(BlockParser, recorded_capture_cuts_every_picture_at_any_alignment)
{
    const Bytes capture = LoadCapture();
    ASSERT_GT(capture.size(), 100000u) << "capture missing";
    const Cut ref = Reference(capture);
    ASSERT_GT(ref.frames.size(), 10u);

    std::mt19937 random(7);
    std::vector<size_t> shifts{0, 1, 2, 27, 28, 1000, kBlock - 1};
    for (int i = 0; i < 8; ++i)
        shifts.push_back(random() % kBlock);
    for (const size_t shift : shifts) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        Bytes stream = Filler(shift);
        Append(stream, capture);
        BlockParser parser;
        const Cut cut = FeedAll(parser, stream);

        // Pictures: every complete one, byte for byte, except one cut by the end of the data.
        std::vector<Bytes> valid;
        for (const Bytes &f : cut.frames) {
            if (f.size() > 2 && f[0] == 0xFF && f[1] == 0xD8 &&
                FrameSizeIndex(f.data(), f.size()) == 2)
                valid.push_back(f);
        }
        ASSERT_GE(valid.size() + 1, ref.frames.size());
        for (size_t k = 0; k < valid.size(); ++k)
            EXPECT_EQ(valid[k], ref.frames[k]) << "picture " << k;

        // Status texts: all whose marker does not straddle a block edge.
        size_t expected = 0;
        const std::string text(stream.begin(), stream.end());
        const size_t fed = stream.size() / kBlock * kBlock;
        for (size_t m = text.find(kMarker); m != std::string::npos; m = text.find(kMarker, m + 1)) {
            const bool split = m / kBlock != (m + kMarker.size() - 1) / kBlock;
            if (!split && m + kMarker.size() + 87 <= fed)
                ++expected;
        }
        EXPECT_EQ(cut.statuses.size(), expected);
        for (const std::string &s : cut.statuses)
            EXPECT_EQ(s.substr(0, 2), "01");
    }
}

// ---- Intake as the bytes arrive ---------------------------------------------------------------

// How many bytes the next read brings, given the offset inside the current block (the parser
// caps it at the block's end).
using ReadSizes = std::function<size_t(size_t inBlock)>;

Cut FeedArrivals(BlockParser &parser, const Bytes &stream, const ReadSizes &next, int32_t exEnd = 0)
{
    Cut cut;
    for (size_t at = 0; at < stream.size();) {
        const size_t inBlock = kBlock - parser.SpaceBytes();
        const size_t n = std::min({next(inBlock), parser.SpaceBytes(), stream.size() - at});
        std::memcpy(parser.Space(), stream.data() + at, n);
        at += n;
        const auto r = parser.Arrived(n, exEnd);
        if (r.status && !r.frameFirst)
            cut.statuses.emplace_back(parser.Status());
        if (r.frame)
            cut.frames.push_back(parser.Frame());
        if (r.status && r.frameFirst)
            cut.statuses.emplace_back(parser.Status());
    }
    return cut;
}

// Random bytes thick with FF, D8, D9, status markers and short pictures, so that every carry
// and quirk of the block rules (markers split over blocks, pictures inside one block, a D9
// carry followed by a later end marker, statuses split or lost) turns up.
Bytes HostileStream(unsigned seed, size_t blocks)
{
    std::mt19937 random(seed);
    Bytes stream;
    while (stream.size() < blocks * kBlock) {
        switch (random() % 8) {
        case 0:
            Append(stream, Jpeg(320, 240, random() % 3000));
            break;
        case 1:
            Append(stream, kMarker);
            Append(stream, StatusText());
            break;
        case 2:
            Append(stream, kMarker.substr(0, random() % kMarker.size()));
            break;
        default: {
            const uint8_t alphabet[] = {0xFF, 0xD8, 0xD9, 0x00, '.'};
            for (size_t n = random() % 600; n > 0; --n)
                stream.push_back(random() % 3 == 0 ? alphabet[random() % 5]
                                                   : static_cast<uint8_t>(random()));
        }
        }
    }
    stream.resize(blocks * kBlock);
    return stream;
}

struct IntakeCase {
    const char *name;
    std::function<Bytes()> stream;
    size_t splitStride = 1; // every block split at every `splitStride`th position
    size_t frameBound = FrameCutter::kMaxFrameBytes;
    int32_t exEnd = 0;
};

class ArrivingIntake : public ::testing::TestWithParam<IntakeCase>
{
protected:
    void ExpectSameCut(const Bytes &stream, const Cut &reference, const ReadSizes &next,
                       const std::string &how)
    {
        BlockParser parser(GetParam().frameBound);
        const Cut cut = FeedArrivals(parser, stream, next, GetParam().exEnd);
        ASSERT_EQ(cut.frames.size(), reference.frames.size()) << how;
        for (size_t k = 0; k < cut.frames.size(); ++k)
            ASSERT_EQ(cut.frames[k], reference.frames[k]) << how << ", frame " << k;
        ASSERT_EQ(cut.statuses, reference.statuses) << how;
    }
};

TEST_P(ArrivingIntake, cuts_what_whole_blocks_cut_however_the_bytes_arrive)
{
    const IntakeCase &c = GetParam();
    const Bytes stream = c.stream();
    ASSERT_EQ(stream.size() % kBlock, 0u);
    BlockParser blockwise(c.frameBound);
    const Cut reference = FeedAll(blockwise, stream, c.exEnd);
    ASSERT_FALSE(reference.frames.empty());

    ExpectSameCut(
        stream, reference, [](size_t) { return kBlock; }, "whole blocks");
    ExpectSameCut(
        stream, reference, [](size_t) { return size_t{1}; }, "one byte at a time");
    for (size_t split = 1; split < kBlock; split += c.splitStride) {
        // Every block arrives in two reads, cut at `split`.
        ExpectSameCut(
            stream, reference,
            [split](size_t inBlock) { return inBlock < split ? split - inBlock : kBlock; },
            "split at " + std::to_string(split));
    }
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        const size_t most = size_t{1} << (random() % 12);
        ExpectSameCut(
            stream, reference, [&](size_t) { return 1 + random() % most; },
            "random reads up to " + std::to_string(most));
    }
}

// The capture behind `shift` filler bytes, cut to whole blocks: its first 24 blocks (about
// ten pictures) keep the sweep over every split quick under the sanitizers.
Bytes ShiftedCapture(size_t shift)
{
    Bytes stream = Filler(shift);
    Append(stream, LoadCapture());
    stream.resize(std::min<size_t>(stream.size() / kBlock, 24) * kBlock);
    return stream;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ArrivingIntake,
    ::testing::Values(
        IntakeCase{"capture", [] { return ShiftedCapture(0); }},
        IntakeCase{"capture_shifted_by_one", [] { return ShiftedCapture(1); }, 7},
        IntakeCase{"capture_shifted_into_a_marker", [] { return ShiftedCapture(2030); }, 7},
        IntakeCase{"capture_with_extended_status", [] { return ShiftedCapture(700); }, 7,
                   FrameCutter::kMaxFrameBytes, 20},
        IntakeCase{"hostile", [] { return HostileStream(1, 24); }, 3},
        IntakeCase{"hostile_with_overflowing_frames", [] { return HostileStream(2, 24); }, 3,
                   3000}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ArrivingIntake, hands_over_a_picture_once_its_end_marker_is_in)
{
    // One picture, then silence: block-at-a-time intake would wait for the block to fill.
    Bytes stream = Filler(100);
    const Bytes jpeg = Jpeg(320, 240, 5000);
    Append(stream, jpeg);
    BlockParser parser;
    bool frame = false;
    for (size_t at = 0; at < stream.size();) {
        const size_t n = std::min(parser.SpaceBytes(), stream.size() - at);
        std::memcpy(parser.Space(), stream.data() + at, n);
        at += n;
        frame = parser.Arrived(n, 0).frame;
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(parser.Frame(), jpeg);
}

TEST(ArrivingIntake, a_new_stream_forgets_a_partly_arrived_block)
{
    const Bytes jpeg = Jpeg(320, 240, 5000);
    BlockParser parser;
    Bytes junk(300, 0x11);
    junk[0] = 0xFF; // the start of a picture the old stream never finished
    junk[1] = 0xD8;
    std::memcpy(parser.Space(), junk.data(), junk.size());
    parser.Arrived(junk.size(), 0);
    parser.StartStream();

    Bytes stream = jpeg;
    Append(stream, Filler(10));
    std::vector<Bytes> frames;
    for (size_t at = 0; at < stream.size();) {
        const size_t n = std::min(parser.SpaceBytes(), stream.size() - at);
        std::memcpy(parser.Space(), stream.data() + at, n);
        at += n;
        if (parser.Arrived(n, 0).frame)
            frames.push_back(parser.Frame());
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], jpeg);
}

} // namespace
