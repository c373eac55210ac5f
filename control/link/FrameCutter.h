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

    const std::vector<uint8_t> &Frame() const { return m_frame; }

    // Stream start: empty buffer, no carry.
    void Reset();

    // Partial frames dropped because they outgrew the bound.
    uint64_t OverflowCount() const { return m_overflows; }

private:
    void Append(const uint8_t *data, size_t size);
    void StartOrContinue(const uint8_t *block, size_t size, ptrdiff_t start);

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
