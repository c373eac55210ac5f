// SPDX-License-Identifier: MIT
#pragma once

#include "FrameCutter.h"
#include "StatusPartFinder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavlin
{

// Splits the camera's push stream, read in fixed blocks, into status texts and JPEG frames.
// Each block is looked at for its status part first, then for its frame part.
class BlockParser
{
public:
    // The stream is read in blocks of this size; shorter reads happen only at its end.
    static constexpr size_t kBlockBytes = 2048;

    struct Result {
        bool status = false; // Status() holds a complete status text
        bool frame = false;  // Frame() holds a completed frame
    };

    explicit BlockParser(size_t maxFrameBytes = FrameCutter::kMaxFrameBytes)
        : m_frames(maxFrameBytes)
    {
    }

    Result Feed(const uint8_t *block, size_t size, int32_t exStatusEnd);

    std::string_view Status() const { return m_status.Status(); }
    const std::vector<uint8_t> &Frame() const { return m_frames.Frame(); }

    // A new stream: forget partial frames and status carries (the status length is kept).
    void StartStream();

    const FrameCutter &Frames() const { return m_frames; }

private:
    StatusPartFinder m_status;
    FrameCutter m_frames;
};

} // namespace tavlin
