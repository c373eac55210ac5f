// SPDX-License-Identifier: MIT
#include "VideoScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace tavlin
{
namespace
{

// The decoders give full-range pictures in the "J" formats, which the scaler takes as their
// plain twins plus a range flag.
AVPixelFormat PlainFormat(int format, bool &fullRange)
{
    // The flag is set up front and cleared only in the default case, so every J format reports
    // full range.
    fullRange = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    default:
        fullRange = false;
        return static_cast<AVPixelFormat>(format);
    }
}

} // namespace

void VideoScaler::ScalerFreer::operator()(SwsContext *scaler) const
{
    sws_freeContext(scaler);
}

VideoScaler::VideoScaler() = default;

VideoScaler::~VideoScaler() = default;

bool VideoScaler::Scale(const AVFrame &frame, int width, int height, DecodedPicture &out)
{
    if (frame.width <= 0 || frame.height <= 0)
        return false;
    // If either requested dimension is zero or negative, both fall back to the frame's own size.
    if (width <= 0 || height <= 0) {
        width = frame.width;
        height = frame.height;
    }
    // Scaling up here would only cost more.
    width = std::min(width, frame.width);
    // Each dimension is clamped on its own, so aspect is not kept. A 1920x1080 frame asked for
    // 2560x720 gives 1920x720.
    height = std::min(height, frame.height);
    bool fullRange = frame.color_range == AVCOL_RANGE_JPEG;
    bool jFormat = false;
    const AVPixelFormat format = PlainFormat(frame.format, jFormat);
    // The picture counts as full range when either the frame's range flag or its J format says so.
    fullRange = fullRange || jFormat;
    // The old context is released into sws_getCachedContext, which reuses it when every parameter
    // matches and otherwise replaces it. reset takes back whatever comes out, so after a failure
    // m_scaler is empty.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame.width, frame.height, format,
                                        width, height, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr,
                                        nullptr, nullptr));
    if (!m_scaler)
        return false;
    const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // The source range follows fullRange, and the BGRA output is always full range. The brightness
    // is 0, and contrast and saturation are 1 << 16, which is 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(m_scaler.get(), coefficients, fullRange ? 1 : 0, coefficients, 1, 0,
                             1 << 16, 1 << 16);
    out.width = width;
    out.height = height;
    // Each BGRA pixel takes 4 bytes, and rows are packed with no padding.
    out.bytesPerLine = width * 4;
    out.grey = false;
    out.scaleDenom = 1;
    out.picked = false;
    out.pixels.resize(static_cast<size_t>(out.bytesPerLine) * static_cast<size_t>(height));
    uint8_t *planes[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {out.bytesPerLine, 0, 0, 0};
    // The whole source goes in as one slice, so a result equal to `height` means every output row
    // was written.
    return sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height, planes,
                     strides) == height;
}

} // namespace tavlin
