// SPDX-License-Identifier: MIT
#include "WorkerJpegDecoder.h"

#include <utility>

namespace tavlin
{

std::vector<uint8_t> WorkerJpegDecoder::BufferPool::Take()
{
    std::lock_guard lock(mutex);
    if (buffers.empty())
        return {};
    std::vector<uint8_t> buffer = std::move(buffers.back());
    buffers.pop_back();
    return buffer;
}

void WorkerJpegDecoder::BufferPool::Give(std::vector<uint8_t> buffer)
{
    if (buffer.capacity() == 0)
        return;
    std::lock_guard lock(mutex);
    if (buffers.size() < kPooledBuffers)
        buffers.push_back(std::move(buffer));
}

WorkerJpegDecoder::WorkerJpegDecoder() : m_pool(std::make_shared<BufferPool>()) {}

SharedDisplayPicture WorkerJpegDecoder::Decode(const std::vector<uint8_t> &jpeg,
                                               const DisplayTarget &target)
{
    auto made = std::make_unique<WorkerPicture>();
    // The decoder hands this buffer to its scratch picture and the scratch buffer to us.
    made->picture.pixels = m_pool->Take();
    if (!m_decoder.Decode(jpeg.data(), jpeg.size(), made->picture, target.CoverWidth(),
                          target.CoverHeight(), target.PickWidth(), target.PickHeight())) {
        m_pool->Give(std::move(made->picture.pixels));
        return nullptr;
    }
    return SharedDisplayPicture(made.release(), [pool = m_pool](const DisplayPicture *shown) {
        // Made here as a mutable WorkerPicture: its buffer may be taken back.
        auto *picture = const_cast<WorkerPicture *>(static_cast<const WorkerPicture *>(shown));
        pool->Give(std::move(picture->picture.pixels));
        delete picture;
    });
}

} // namespace tavlin
