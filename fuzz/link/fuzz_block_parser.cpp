// SPDX-License-Identifier: MIT
// Feeds arbitrary push-stream bytes through the block parser, the status record and the frame
// size walk. Byte 0 picks the extended status range, byte 1 how often the rest is repeated, so
// a stream that never ends its picture pushes the frame buffer to its bound.
#include "BlockParser.h"
#include "CameraTables.h"
#include "StatusRecord.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tavlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t exEnd = data[0] % 51;
    const int32_t exStart = exEnd == 0 ? 0 : 1 + data[0] % exEnd;
    // The range is fixed for a run, so every status text has the same length.
    const size_t repeat = 1 + static_cast<size_t>(data[1] & 0x07) * 5;
    const std::vector<uint8_t> body(data + 2, data + size);

    // The stream as the worker reads it: the body repeated, cut into whole blocks.
    std::vector<uint8_t> block(BlockParser::kBlockBytes);
    // A small frame bound, so that a few repeats reach it.
    constexpr size_t kFrameBound = 64 * 1024;
    BlockParser parser(kFrameBound);
    StatusRecord record;
    size_t fill = 0;
    for (size_t r = 0; r < repeat; ++r) {
        for (const uint8_t byte : body) {
            block[fill++] = byte;
            if (fill < block.size())
                continue;
            fill = 0;
            const auto result = parser.Feed(block.data(), block.size(), exEnd);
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
    }
    return 0;
}
