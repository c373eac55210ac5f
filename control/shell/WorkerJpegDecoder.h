// SPDX-License-Identifier: MIT
#pragma once

#include "JpegDecoder.h"
#include "SessionHost.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tavlin
{

// A picture the stream worker decoded for a pane.
struct WorkerPicture : DisplayPicture {
    DecodedPicture picture;
};

// The control's decoder on its stream worker: the window thread's JpegDecoder with the same
// limits, at the scale the pane asks for. The pixel buffers of pictures the panes let go of
// come back for the next decodes, so a running stream allocates no picture memory. Worker
// thread only; the pictures it made may be released on any thread, also after it is gone.
class WorkerJpegDecoder final : public WorkerDecoder
{
public:
    WorkerJpegDecoder();

    SharedDisplayPicture Decode(const std::vector<uint8_t> &jpeg,
                                const DisplayTarget &target) override;

    // Picture memory kept for reuse: the shown picture, the one in flight and the decoder's
    // own scratch buffer are all a running stream needs.
    static constexpr size_t kPooledBuffers = 2;

private:
    struct BufferPool {
        std::mutex mutex;
        std::vector<std::vector<uint8_t>> buffers;

        std::vector<uint8_t> Take();
        void Give(std::vector<uint8_t> buffer);
    };

    JpegDecoder m_decoder;
    std::shared_ptr<BufferPool> m_pool;
};

} // namespace tavlin
