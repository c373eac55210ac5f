// SPDX-License-Identifier: MIT
// Feeds arbitrary push-stream bytes through the block parser, the status record and the frame
// size walk, two ways at once: whole blocks, and bytes as a network would deliver them (reads
// of random sizes). Both must cut the same frames and status texts; the arriving intake may
// add what the short last block of a stream already decides. Byte 0 picks the extended status
// range, byte 1 how often the rest is repeated (so a stream that never ends its picture pushes
// the frame buffer to its bound), byte 2 seeds the read sizes and the points where a new
// stream starts.
#include "BlockParser.h"
#include "CameraTables.h"
#include "StatusRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace tavlin;

namespace
{

// A small frame bound, so that a few repeats reach it.
constexpr size_t kFrameBound = 64 * 1024;

struct Cut {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::string> statuses;
};

void Check(const BlockParser &parser, const BlockParser::Result &result, int32_t exEnd,
           StatusRecord &record, int32_t exStart)
{
    if (result.status) {
        const size_t expected = exEnd > 0 ? static_cast<size_t>(exEnd) + 105 : 87;
        if (parser.Status().size() != expected)
            std::abort();
        record.Update(parser.Status(), -1, exStart, exEnd);
    }
    if (result.frame) {
        const auto &frame = parser.Frame();
        if (frame.size() > kFrameBound)
            std::abort();
        const int32_t index = FrameSizeIndex(frame.data(), frame.size());
        if (index < -1 || index > 7)
            std::abort();
        (void)record.CurrentFrameInfo();
    }
}

void Take(const BlockParser &parser, const BlockParser::Result &result, Cut &cut)
{
    if (result.status && !result.frameFirst)
        cut.statuses.emplace_back(parser.Status());
    if (result.frame)
        cut.frames.push_back(parser.Frame());
    if (result.status && result.frameFirst)
        cut.statuses.emplace_back(parser.Status());
}

// The whole-block cut must be where the arriving cut starts; the short last block may add
// one frame and one status text at most.
void Compare(const Cut &blocks, const Cut &arriving)
{
    if (arriving.frames.size() < blocks.frames.size() ||
        arriving.frames.size() > blocks.frames.size() + 1 ||
        arriving.statuses.size() < blocks.statuses.size() ||
        arriving.statuses.size() > blocks.statuses.size() + 1)
        std::abort();
    for (size_t k = 0; k < blocks.frames.size(); ++k) {
        if (blocks.frames[k] != arriving.frames[k])
            std::abort();
    }
    for (size_t k = 0; k < blocks.statuses.size(); ++k) {
        if (blocks.statuses[k] != arriving.statuses[k])
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const int32_t exEnd = data[0] % 51;
    const int32_t exStart = exEnd == 0 ? 0 : 1 + data[0] % exEnd;
    // The range is fixed for a run, so every status text has the same length.
    const size_t repeat = 1 + static_cast<size_t>(data[1] & 0x07) * 5;
    std::minstd_rand random(data[2] + 1u);
    std::vector<uint8_t> stream;
    for (size_t r = 0; r < repeat; ++r)
        stream.insert(stream.end(), data + 3, data + size);

    constexpr size_t kBlock = BlockParser::kBlockBytes;
    BlockParser blockwise(kFrameBound);
    BlockParser arriving(kFrameBound);
    StatusRecord record;
    StatusRecord arrivingRecord;
    for (size_t start = 0; start < stream.size();) {
        // A stream of random length; the camera ends it wherever it likes.
        const size_t length = std::min(stream.size() - start, size_t{1} + random() % (kBlock * 40));
        const uint8_t *bytes = stream.data() + start;
        start += length;

        Cut blocks;
        blockwise.StartStream();
        for (size_t at = 0; at + kBlock <= length; at += kBlock) {
            const auto result = blockwise.Feed(bytes + at, kBlock, exEnd);
            Check(blockwise, result, exEnd, record, exStart);
            Take(blockwise, result, blocks);
        }

        Cut cut;
        arriving.StartStream();
        const size_t most = size_t{1} << (random() % 12);
        for (size_t at = 0; at < length;) {
            const size_t n =
                std::min({size_t{1} + random() % most, arriving.SpaceBytes(), length - at});
            std::memcpy(arriving.Space(), bytes + at, n);
            at += n;
            const auto result = arriving.Arrived(n, exEnd);
            Check(arriving, result, exEnd, arrivingRecord, exStart);
            Take(arriving, result, cut);
        }
        Compare(blocks, cut);
    }
    return 0;
}
