// SPDX-License-Identifier: MIT
#pragma once

#include "FrameCutter.h"
#include "StatusPartFinder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavlin
{

// Splits the camera's push stream into status texts and JPEG frames, on the stream's fixed
// 2048-byte blocks: markers are searched inside each block only, and each block is looked at
// for its status part first, then for its frame part.
//
// Two ways in, which cut the same frames and status texts:
//   - Feed: one whole block at a time.
//   - Space/Arrived: bytes as the network delivers them. The parser still works on the
//     stream's block boundaries, but reports a frame as soon as the bytes that decide it are
//     in (its end marker), and a status text as soon as its last byte is, without waiting for
//     the rest of the block. Within one arrival the two come in the order of their bytes in
//     the stream.
class BlockParser
{
public:
    static constexpr size_t kBlockBytes = 2048;

    struct Result {
        bool status = false;     // Status() holds a complete status text
        bool frame = false;      // Frame() holds a completed frame
        bool frameFirst = false; // both: the frame's bytes came before the status text's end
    };

    explicit BlockParser(size_t maxFrameBytes = FrameCutter::kMaxFrameBytes)
        : m_frames(maxFrameBytes)
    {
    }

    Result Feed(const uint8_t *block, size_t size, int32_t exStatusEnd);

    // Where the next bytes of the stream go, and how many the current block still takes
    // (1 to kBlockBytes): a read never runs past a block boundary.
    uint8_t *Space() { return m_block.data() + m_filled; }
    size_t SpaceBytes() const { return kBlockBytes - m_filled; }
    // `size` (at most SpaceBytes()) new bytes were written at Space().
    Result Arrived(size_t size, int32_t exStatusEnd);

    std::string_view Status() const { return m_status.Status(); }
    const std::vector<uint8_t> &Frame() const { return m_frames.Frame(); }
    std::vector<uint8_t> TakeFrame() { return m_frames.TakeFrame(); }

    // A new stream: forget partial frames, status carries and a partly arrived block (the
    // status length is kept).
    void StartStream();

    const FrameCutter &Frames() const { return m_frames; }

private:
    void StartBlock();

    StatusPartFinder m_status;
    FrameCutter m_frames;

    // The block being filled by Arrived, and what its bytes so far have decided.
    std::array<uint8_t, kBlockBytes> m_block{};
    size_t m_filled = 0;
    int32_t m_blockExStatusEnd = 0;
    bool m_statusDone = false;
    bool m_frameDone = false;
    const uint8_t *m_marker = nullptr; // the block's first status marker, once wholly in
    size_t m_markerSearchFrom = 0;     // no complete marker starts before this
    size_t m_endSearchFrom = 0;        // no FF D9 starts before this
};

} // namespace tavlin
