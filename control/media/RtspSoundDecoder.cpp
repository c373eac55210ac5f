// SPDX-License-Identifier: MIT
#include "RtspSoundDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>

namespace tavlin
{
namespace
{

// The float is clamped to [-1, 1], scaled by 32767 and rounded to nearest. For example, 0.25 gives
// 8191.75 and becomes 8192, and 1.3 clamps to 32767.
int16_t FromFloat(double sample)
{
    // AAC decoders overshoot full scale now and then: clip, never wrap.
    return static_cast<int16_t>(std::lrint(std::clamp(sample, -1.0, 1.0) * 32767.0));
}

// Sample `i` of channel `c`, whichever layout the decoder gives.
int16_t SampleAt(const AVFrame &frame, AVSampleFormat format, int channels, int c, int i)
{
    // A planar format keeps each channel in its own plane, indexed by sample. A packed format
    // keeps one interleaved plane, so right-channel sample 3 of stereo sits at 3 * 2 + 1 = 7.
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const uint8_t *plane = frame.extended_data[planar ? c : 0];
    const int index = planar ? i : i * channels + c;
    // av_get_packed_sample_fmt folds each planar variant onto its packed twin, so one switch reads
    // both layouts.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t *>(plane)[index];
    case AV_SAMPLE_FMT_S32:
        return static_cast<int16_t>(reinterpret_cast<const int32_t *>(plane)[index] >> 16);
    case AV_SAMPLE_FMT_FLT:
        return FromFloat(reinterpret_cast<const float *>(plane)[index]);
    case AV_SAMPLE_FMT_DBL:
        return FromFloat(reinterpret_cast<const double *>(plane)[index]);
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit audio is centred on 128: 255 becomes 127 << 8 = 32512, and 0 becomes
        // -32768.
        return static_cast<int16_t>((int(plane[index]) - 128) << 8);
    default:
        // Any other sample format yields silence rather than a failure.
        return 0;
    }
}

} // namespace

void RtspSoundDecoder::CodecCloser::operator()(AVCodecContext *codec) const
{
    avcodec_free_context(&codec);
}

void RtspSoundDecoder::FrameFreer::operator()(AVFrame *frame) const
{
    av_frame_free(&frame);
}

RtspSoundDecoder::RtspSoundDecoder() : m_frame(av_frame_alloc()) {}

RtspSoundDecoder::~RtspSoundDecoder() = default;

bool RtspSoundDecoder::Open(const AVCodecParameters &parameters)
{
    // Closing first means a failed Open leaves the decoder closed, with rate and channels back at
    // 0, rather than still holding the previous stream.
    Close();
    const AVCodec *codec = avcodec_find_decoder(parameters.codec_id);
    if (codec == nullptr || !m_frame)
        return false;
    // Until avcodec_open2 succeeds, the context is owned here, and CodecCloser frees it on every
    // early return; only a fully opened context is moved into m_codec.
    std::unique_ptr<AVCodecContext, CodecCloser> context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), &parameters) < 0)
        return false;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    m_codec = std::move(context);
    return true;
}

void RtspSoundDecoder::Close()
{
    m_codec.reset();
    m_sampleRate = 0;
    m_channels = 0;
}

bool RtspSoundDecoder::Decode(const AVPacket &packet, std::vector<int16_t> &pcm)
{
    if (!m_codec || avcodec_send_packet(m_codec.get(), &packet) < 0)
        return false;
    // One packet may yield zero or several frames, so frames are received until the decoder has
    // none ready. The unref gives the next receive a clean frame. A frame that Append rejects adds
    // nothing to `pcm`.
    while (avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0) {
        Append(*m_frame, pcm);
        av_frame_unref(m_frame.get());
    }
    return true;
}

bool RtspSoundDecoder::Append(const AVFrame &frame, std::vector<int16_t> &pcm)
{
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const int channels = frame.ch_layout.nb_channels;
    // The frame is checked before the rate and channel count are stored, so a malformed frame
    // leaves them at the values of the last good frame.
    if (channels <= 0 || frame.sample_rate <= 0 || frame.nb_samples <= 0)
        return false;
    m_sampleRate = static_cast<unsigned>(frame.sample_rate);
    m_channels = static_cast<unsigned>(channels);
    // Samples go out interleaved: all channels of sample i come before sample i + 1. A stereo
    // frame of 1024 samples appends 2048 values.
    pcm.reserve(pcm.size() + size_t(frame.nb_samples) * size_t(channels));
    for (int i = 0; i < frame.nb_samples; ++i)
        for (int c = 0; c < channels; ++c)
            pcm.push_back(SampleAt(frame, format, channels, c, i));
    return true;
}

} // namespace tavlin
