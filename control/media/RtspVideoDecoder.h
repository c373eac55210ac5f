// SPDX-License-Identifier: MIT
#pragma once

#include "JpegDecoder.h"
#include "VideoScaler.h"

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

namespace tavlin
{

// Decodes an RTSP camera's H.264 or H.265 packets and scales the newest picture to the size a
// pane shows, in the pixel layout the panes paint (DecodedPicture). Set for low delay: a picture
// comes out of the packet that carries it, not frames later.
//
// Not thread-safe: one decoder per RTSP worker.
class RtspVideoDecoder
{
public:
    RtspVideoDecoder();
    ~RtspVideoDecoder();
    RtspVideoDecoder(const RtspVideoDecoder &) = delete;
    RtspVideoDecoder &operator=(const RtspVideoDecoder &) = delete;

    // Opens the decoder for a stream. False when the codec is not known or cannot be opened.
    bool Open(const AVCodecParameters &parameters);
    bool IsOpen() const { return m_codec != nullptr; }
    // Forgets what it decoded so far: the next packet must start at a key frame.
    void Reset();
    // Feeds one packet. True when a picture came out of it (Picture then holds it).
    bool Decode(const AVPacket &packet);
    // The picture that came out last, scaled to `width` x `height` (its own size when either is
    // 0), as 32-bit blue, green, red, 0xFF rows. False when there is none.
    bool Picture(int width, int height, DecodedPicture &out);
    // The last picture's brightness plane as 8-bit grey rows, at the picture's size, valid until
    // the next Decode or Reset. False when there is no picture or it is not 8-bit YUV.
    struct Luma {
        const uint8_t *rows = nullptr;
        int width = 0;
        int height = 0;
        int bytesPerLine = 0;
    };
    bool LumaPlane(Luma &out) const;
    // Leaves out the deblocking filter: a picture that is only compared, never shown, costs
    // less. The pictures that follow come out blockier until the next Reset.
    void SetSkipDeblocking(bool skip);
    // The picture that came out last, shared without a copy (null when there is none): for
    // another thread to scale or encode while this one decodes on.
    std::shared_ptr<const AVFrame> NewestFrame() const;
    // Size of the last picture; 0 x 0 before the first.
    int Width() const;
    int Height() const;

private:
    struct CodecCloser {
        void operator()(AVCodecContext *codec) const;
    };
    struct FrameFreer {
        void operator()(AVFrame *frame) const;
    };

    std::unique_ptr<AVCodecContext, CodecCloser> m_codec;
    std::unique_ptr<AVFrame, FrameFreer> m_frame;
    std::unique_ptr<AVFrame, FrameFreer> m_received;
    VideoScaler m_scaler;
    bool m_hasPicture = false;
};

} // namespace tavlin
