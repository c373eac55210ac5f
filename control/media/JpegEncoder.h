// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace tavlin
{

// Encodes a decoded picture as a baseline JPEG with libjpeg-turbo: for the pictures of cameras
// that do not send JPEG (RTSP), so that SaveCurrentJpg and JPEG series have bytes to write.
class JpegEncoder
{
public:
    // `pixels`: `height` rows of `width` pixels, `bytesPerLine` apart, each pixel blue, green,
    // red and one unused byte (the panes' layout). Empty on failure.
    static std::vector<uint8_t> EncodeBgrx(const uint8_t *pixels, int width, int height,
                                           int bytesPerLine, int quality = 85);
};

} // namespace tavlin
