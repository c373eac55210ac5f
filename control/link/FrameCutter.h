// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavlin
{

// Cuts JPEG frames out of the push stream, one fixed-size block at a time.
//
// Markers are searched inside each block only; a start or end marker split over two blocks is
// caught through the "previous block ended with FF" carry. At most one frame completes per
// block. A frame that both starts and ends within one block is not delivered as its own frame
// (the camera never sends pictures that small; the cut follows the camera's framing, not JPEG).
//
// The frame buffer is bounded (kMaxFrameBytes unless told otherwise): a stream that never ends a
// picture would otherwise grow it without limit. On overflow the partial frame is discarded and
// nothing is collected until the next start-of-image marker.
class FrameCutter
{
public:
    static constexpr size_t kMaxFrameBytes = 4 * 1024 * 1024;

    explicit FrameCutter(size_t maxFrameBytes = kMaxFrameBytes) : m_maxFrameBytes(maxFrameBytes) {}

    // Processes one block. Returns true when a frame completed; it is then in Frame() until the
    // next call.
    bool Feed(const uint8_t *block, size_t size);

    // Feed in two steps, for a block whose bytes are still arriving. The frame a block
    // completes depends only on its bytes up to its first end marker (and the FF carry), so it
    // can be taken before the rest of the block is in:
    //   CompleteAt: the block's first FF D9 is at `end`; its bytes 0..end+1 have arrived.
    //   CompleteByCarry: the whole block has arrived and holds no FF D9.
    // Both return true when a frame completed (then in Frame()). FinishBlock then starts or
    // continues the next frame with the whole block and its first FF D8 (`start`, -1 if none).
    bool CompleteAt(const uint8_t *block, size_t end);
    bool CompleteByCarry(const uint8_t *block, size_t size);
    void FinishBlock(const uint8_t *block, size_t size, ptrdiff_t start);

    const std::vector<uint8_t> &Frame() const { return m_frame; }
    // Moves the completed frame out; the next frame's buffer is sized like it.
    std::vector<uint8_t> TakeFrame();

    // Stream start: empty buffer, no carry.
    void Reset();

    // Partial frames dropped because they outgrew the bound.
    uint64_t OverflowCount() const { return m_overflows; }

private:
    void Append(const uint8_t *data, size_t size);
    bool Complete();

    size_t m_maxFrameBytes;
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_frame;
    bool m_endedWithFF = false;
    bool m_discarding = false;
    uint64_t m_overflows = 0;
};

// Positions of the first FF D8 and the first FF D9 in a block, -1 when absent.
struct JpegMarkers {
    ptrdiff_t start = -1;
    ptrdiff_t end = -1;
};
JpegMarkers FindJpegMarkers(const uint8_t *block, size_t size);
// The same without vector instructions (used where AVX2 is missing; tests compare the two).
JpegMarkers FindJpegMarkersPortable(const uint8_t *block, size_t size);

} // namespace tavlin
