// SPDX-License-Identifier: MIT
#include "JpegMotionWatcher.h"

namespace tavlin
{

bool JpegMotionWatcher::Watch(const std::vector<uint8_t> &jpeg, int32_t sensitivity, int64_t nowMs)
{
    m_detector.SetSensitivity(sensitivity);
    if (!m_detector.WantsPicture(nowMs))
        return false;
    // A damaged picture is skipped; the next one is compared in its place.
    if (!m_decoder.Decode(jpeg.data(), jpeg.size(), m_picture))
        return false;
    return m_detector.Compare(m_picture.pixels.data(), m_picture.width, m_picture.height,
                              m_picture.width, nowMs);
}

} // namespace tavlin
