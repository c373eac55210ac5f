// SPDX-License-Identifier: MIT
#pragma once

#include "JpegDecoder.h"

#include <memory>

struct AVFrame;
struct SwsContext;

namespace tavlin
{

// Scales a decoded video picture (any of the YUV layouts FFmpeg's decoders give) into the
// panes' pixel layout: 32-bit blue, green, red, 0xFF rows. Keeps its scaler between pictures of
// the same size.
//
// Not thread-safe: one per thread.
class VideoScaler
{
public:
    VideoScaler();
    ~VideoScaler();
    VideoScaler(const VideoScaler &) = delete;
    VideoScaler &operator=(const VideoScaler &) = delete;

    // `frame` at `width` x `height` (its own size when either is 0; never larger than it: a
    // pane larger than the picture is stretched by the painter). False when it cannot.
    bool Scale(const AVFrame &frame, int width, int height, DecodedPicture &out);

private:
    struct ScalerFreer {
        void operator()(SwsContext *scaler) const;
    };
    std::unique_ptr<SwsContext, ScalerFreer> m_scaler;
};

} // namespace tavlin
