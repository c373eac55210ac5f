// SPDX-License-Identifier: MIT
#pragma once

#include "GreyThumbnailDecoder.h"
#include "MotionDetector.h"
#include "SessionHost.h"

namespace tavlin
{

// Motion in a JPEG camera's pictures: each picture the detector wants is decoded to grey at
// 1/8 of its size and compared; the others are not decoded at all.
class JpegMotionWatcher final : public MotionWatcher
{
public:
    bool Watch(const std::vector<uint8_t> &jpeg, int32_t sensitivity, int64_t nowMs) override;

    const MotionDetector &Detector() const { return m_detector; }

private:
    GreyThumbnailDecoder m_decoder;
    GreyThumbnail m_picture;
    MotionDetector m_detector;
};

} // namespace tavlin
