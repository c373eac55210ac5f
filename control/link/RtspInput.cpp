// SPDX-License-Identifier: MIT
#include "RtspInput.h"

#include "FfmpegLog.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace tavlin
{
namespace
{

// Deadlines are kept as steady-clock nanosecond counts so a single std::atomic<int64_t> can hold
// them, and Interrupt compares now against the same scale.
int64_t ToNs(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

bool IsVideoWeShow(AVCodecID id)
{
    // Only these two codecs make a stream eligible as the video; Open fails when none of the
    // streams has one.
    return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC;
}

bool IsSoundWeKeep(AVCodecID id)
{
    // Sound in any other codec is discarded like any unused stream.
    return id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_PCM_ALAW || id == AV_CODEC_ID_PCM_MULAW;
}

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror writes FFmpeg's text for the code into the buffer, which the returned
    // std::string copies.
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

void RtspInput::ContextCloser::operator()(AVFormatContext *context) const
{
    // avformat_close_input takes the pointer's address because it also nulls it; here that nulls
    // only this local copy.
    avformat_close_input(&context);
}

RtspInput::RtspInput(const std::atomic<bool> &stop) : m_stop(stop)
{
    FfmpegLog::Install();
}

RtspInput::~RtspInput() = default;

// FFmpeg polls this during blocking calls, and a nonzero return makes the call fail. Stop is
// checked first, so m_timedOut is set only when the deadline really passed.
int RtspInput::Interrupt(void *self)
{
    auto *input = static_cast<RtspInput *>(self);
    if (input->m_stop.load())
        return 1;
    // With openDeadline 5000 ms, any check more than 5 s after Open began returns 1, and TimedOut
    // then lets the caller tell a time-out from a refusal.
    if (ToNs(std::chrono::steady_clock::now()) > input->m_deadlineNs.load()) {
        input->m_timedOut.store(true);
        return 1;
    }
    return 0;
}

bool RtspInput::Open(const Options &options, std::string *error)
{
    // Closing first releases an earlier context and puts both stream indexes back to -1, which the
    // stream search below relies on.
    Close();
    m_timedOut.store(false);
    // This one deadline covers both avformat_open_input and avformat_find_stream_info.
    m_deadlineNs.store(ToNs(std::chrono::steady_clock::now() + options.openDeadline));

    AVFormatContext *context = avformat_alloc_context();
    if (context == nullptr) {
        *error = "Out of memory";
        return false;
    }
    context->interrupt_callback.callback = &RtspInput::Interrupt;
    // Installed before opening so that the RTSP handshake itself can be cut short.
    context->interrupt_callback.opaque = this;
    // A live view wants the newest picture, not a smooth one: no reordering buffer, no long
    // analysis of the stream.
    context->flags |= AVFMT_FLAG_NOBUFFER;
    // Probing stops after 512 KiB of data or two seconds of stream time, since AV_TIME_BASE is one
    // second.
    context->probesize = 512 * 1024;
    context->max_analyze_duration = 2 * AV_TIME_BASE;

    AVDictionary *dict = nullptr;
    av_dict_set(&dict, "rtsp_transport", options.udp ? "udp" : "tcp", 0);
    // The socket's own limit, in microseconds: a second guard under the interrupt callback.
    av_dict_set_int(
        &dict, "timeout",
        std::chrono::duration_cast<std::chrono::microseconds>(options.openDeadline).count(), 0);
    av_dict_set(&dict, "allowed_media_types", "video+audio", 0);
    const int opened = avformat_open_input(&context, options.url.c_str(), nullptr, &dict);
    // avformat_open_input takes the options it uses out of dict; whatever remains is freed here.
    av_dict_free(&dict);
    if (opened < 0) {
        // avformat_open_input frees the context on failure.
        *error = m_timedOut.load() ? "No answer" : ErrorText(opened);
        return false;
    }
    // From here m_context owns the context, so every later failure releases it through Close.
    m_context.reset(context);
    const int found = avformat_find_stream_info(context, nullptr);
    if (found < 0) {
        *error = m_timedOut.load() ? "No answer" : ErrorText(found);
        Close();
        return false;
    }
    // The first eligible video stream and the first kept sound stream are chosen; all other
    // streams, further matches included, are marked so the demuxer drops their packets.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters *p = context->streams[i]->codecpar;
        if (m_video < 0 && IsVideoWeShow(p->codec_id))
            m_video = static_cast<int>(i);
        else if (m_audio < 0 && IsSoundWeKeep(p->codec_id))
            m_audio = static_cast<int>(i);
        else
            context->streams[i]->discard = AVDISCARD_ALL;
    }
    if (m_video < 0) {
        *error = "No H.264 or H.265 video";
        Close();
        return false;
    }
    return true;
}

int RtspInput::Read(AVPacket *packet, std::chrono::steady_clock::time_point deadline)
{
    // Without an open context there is nothing to read, so an error code is returned instead.
    if (!m_context)
        return AVERROR(EINVAL);
    // Each read clears the flag and sets its own deadline, so TimedOut describes only this call.
    m_timedOut.store(false);
    m_deadlineNs.store(ToNs(deadline));
    return av_read_frame(m_context.get(), packet);
}

void RtspInput::Close()
{
    // Closing sends TEARDOWN; a camera that does not answer it must not hold the worker.
    m_deadlineNs.store(ToNs(std::chrono::steady_clock::now() + std::chrono::milliseconds(1000)));
    m_context.reset();
    // Back to -1 so the next Open's search starts over.
    m_video = -1;
    m_audio = -1;
}

} // namespace tavlin
