// SPDX-License-Identifier: MIT
#include "RtspVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace tavlin
{
void RtspVideoDecoder::CodecCloser::operator()(AVCodecContext *codec) const
{
    avcodec_free_context(&codec);
}

void RtspVideoDecoder::FrameFreer::operator()(AVFrame *frame) const
{
    av_frame_free(&frame);
}

RtspVideoDecoder::RtspVideoDecoder() : m_frame(av_frame_alloc()), m_received(av_frame_alloc()) {}

RtspVideoDecoder::~RtspVideoDecoder() = default;

bool RtspVideoDecoder::Open(const AVCodecParameters &parameters)
{
    m_codec.reset();
    m_hasPicture = false;
    const AVCodec *codec = avcodec_find_decoder(parameters.codec_id);
    if (codec == nullptr || !m_frame || !m_received)
        return false;
    std::unique_ptr<AVCodecContext, CodecCloser> context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), &parameters) < 0)
        return false;
    // Low delay: a picture leaves the decoder with its own packet. One thread per camera: a
    // station shows many cameras at once, and frame threads would each hold a picture back.
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context->flags2 |= AV_CODEC_FLAG2_FAST;
    // RTSP hands over a picture cut in slices now and then, one packet each: the decoder puts a
    // picture out once its last slice is in, not a half picture per packet.
    context->flags2 |= AV_CODEC_FLAG2_CHUNKS;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    m_codec = std::move(context);
    return true;
}

void RtspVideoDecoder::Reset()
{
    if (m_codec)
        avcodec_flush_buffers(m_codec.get());
}

bool RtspVideoDecoder::Decode(const AVPacket &packet)
{
    if (!m_codec)
        return false;
    if (avcodec_send_packet(m_codec.get(), &packet) < 0)
        return false;
    bool got = false;
    // Drain: with low delay there is at most one picture, but a decoder may still hand two.
    // Each receive clears the frame it is given first, so the newest is kept aside.
    while (avcodec_receive_frame(m_codec.get(), m_received.get()) == 0) {
        av_frame_unref(m_frame.get());
        av_frame_move_ref(m_frame.get(), m_received.get());
        got = true;
        m_hasPicture = true;
    }
    return got;
}

bool RtspVideoDecoder::LumaPlane(Luma &out) const
{
    if (!m_hasPicture || m_frame->width <= 0 || m_frame->height <= 0)
        return false;
    const AVPixFmtDescriptor *format =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(m_frame->format));
    // The first plane of every planar or semi-planar YUV format is the brightness.
    if (format == nullptr || (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) != 0 ||
        (format->flags & AV_PIX_FMT_FLAG_PLANAR) == 0 || format->comp[0].depth != 8 ||
        format->comp[0].plane != 0 || format->comp[0].step != 1)
        return false;
    out.rows = m_frame->data[0];
    out.width = m_frame->width;
    out.height = m_frame->height;
    out.bytesPerLine = m_frame->linesize[0];
    return out.rows != nullptr && out.bytesPerLine >= out.width;
}

void RtspVideoDecoder::SetSkipDeblocking(bool skip)
{
    if (m_codec)
        m_codec->skip_loop_filter = skip ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
}

int RtspVideoDecoder::Width() const
{
    return m_hasPicture ? m_frame->width : 0;
}

int RtspVideoDecoder::Height() const
{
    return m_hasPicture ? m_frame->height : 0;
}

bool RtspVideoDecoder::Picture(int width, int height, DecodedPicture &out)
{
    return m_hasPicture && m_scaler.Scale(*m_frame, width, height, out);
}

std::shared_ptr<const AVFrame> RtspVideoDecoder::NewestFrame() const
{
    if (!m_hasPicture)
        return nullptr;
    // A new reference to the same buffers: no pixel is copied, and the decoder takes other
    // buffers for the pictures that follow.
    return std::shared_ptr<const AVFrame>(av_frame_clone(m_frame.get()),
                                          [](AVFrame *frame) { av_frame_free(&frame); });
}

} // namespace tavlin
