// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

namespace tavlin
{

// Decodes an RTSP camera's sound (AAC, G.711 A-law or µ-law) to 16-bit PCM, the samples of all
// channels interleaved, at the stream's own rate and channel count.
//
// Not thread-safe: one decoder per RTSP worker.
class RtspSoundDecoder
{
public:
    RtspSoundDecoder();
    ~RtspSoundDecoder();
    RtspSoundDecoder(const RtspSoundDecoder &) = delete;
    RtspSoundDecoder &operator=(const RtspSoundDecoder &) = delete;

    // False when the codec is not known or cannot be opened.
    bool Open(const AVCodecParameters &parameters);
    bool IsOpen() const { return m_codec != nullptr; }
    void Close();
    // Feeds one packet and appends what came out of it to `pcm`. False when the decoder refused
    // the packet (a damaged one: the next may decode again).
    bool Decode(const AVPacket &packet, std::vector<int16_t> &pcm);
    // Of the sound decoded last; 0 before the first.
    unsigned SampleRate() const { return m_sampleRate; }
    unsigned Channels() const { return m_channels; }

private:
    struct CodecCloser {
        void operator()(AVCodecContext *codec) const;
    };
    struct FrameFreer {
        void operator()(AVFrame *frame) const;
    };
    bool Append(const AVFrame &frame, std::vector<int16_t> &pcm);

    std::unique_ptr<AVCodecContext, CodecCloser> m_codec;
    std::unique_ptr<AVFrame, FrameFreer> m_frame;
    unsigned m_sampleRate = 0;
    unsigned m_channels = 0;
};

} // namespace tavlin
