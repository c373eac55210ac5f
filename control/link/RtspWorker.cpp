// SPDX-License-Identifier: MIT
#include "RtspWorker.h"

#include "RtspInput.h"
#include "StatusPane.h"
#include "UrlRedaction.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

namespace tavlin
{
namespace
{

// The slice length, in milliseconds, handed to WaitAbortable for the pause between retries.
constexpr int32_t kRetrySliceMs = 300;

struct PacketDeleter {
    // av_packet_free drops the packet's data reference and frees the packet.
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

} // namespace

RtspWorker::RtspWorker(std::shared_ptr<RtspRun> run, Reports reports)
    : m_run(std::move(run)), m_reports(std::move(reports))
{
}

void RtspWorker::Post(std::function<void()> call)
{
    m_run->mailbox->Post(std::move(call));
}

RtspWorker::Result RtspWorker::Run()
{
    while (!m_run->stop.load()) {
        if (Connection()) {
            // A connection that delivered pictures resets the count, so ReconnectTryNum limits
            // failures in a row only.
            m_retries = 0;
            // A stop during the connection ends the run without a loss report.
            if (m_run->stop.load())
                break;
            Post(m_reports.lost);
        }
        if (!Retry())
            return m_run->stop.load() ? Stopped : RetriesExhausted;
    }
    return Stopped;
}

bool RtspWorker::Connection()
{
    // A fresh input per attempt shares the run's stop flag, so a stop cuts even the open handshake
    // short.
    RtspInput input(m_run->stop);
    std::string error;
    RtspInput::Options options;
    options.url = m_run->url;
    options.udp = m_run->udp;
    options.openDeadline = m_run->openDeadline;
    if (!input.Open(options, &error)) {
        if (!m_run->stop.load()) {
            // The text function is copied into the posted call so that the call does not refer to
            // this worker.
            auto text = m_reports.text;
            Post([text, error] { text(StatusPanes::Misc, error); });
        }
        return false;
    }
    RtspPacketSink &sink = *m_run->sink;
    sink.Opened(*input.Context(), input.VideoStream(), input.AudioStream());

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    bool pictures = false;
    // Only video packets push this deadline forward, so a connection that sends sound but no
    // picture for noPictureLimit ends as stalled.
    auto pictureDeadline = std::chrono::steady_clock::now() + m_run->noPictureLimit;
    // When av_packet_alloc fails the pointer is null, the loop is skipped and the connection ends
    // with no pictures.
    while (packet && !m_run->stop.load()) {
        if (input.Read(packet.get(), pictureDeadline) < 0)
            break;
        if (packet->stream_index == input.VideoStream()) {
            pictureDeadline = std::chrono::steady_clock::now() + m_run->noPictureLimit;
            if (!pictures) {
                pictures = true;
                Post(m_reports.connected);
            }
        }
        sink.Packet(*packet);
        // Unreferenced after the sink so the packet can take the next read; a sink that keeps the
        // data beyond the call needs its own reference.
        av_packet_unref(packet.get());
    }
    // Reached on every path after a successful open, so Opened is always matched by Closed.
    sink.Closed();
    return pictures;
}

bool RtspWorker::Retry()
{
    ++m_retries;
    // Seconds become milliseconds in 64 bits and are clamped to INT32_MAX: 3 s becomes 3000 ms,
    // and a huge setting stays in range.
    const int64_t pauseMs = int64_t{m_run->reconnectTryTimeS.load()} * 1000;
    // Only an early end with the stop flag set ends the worker; any other early end, such as a
    // changed pause, goes on to the retry.
    if (WaitAbortable(static_cast<int32_t>(std::min<int64_t>(pauseMs, INT32_MAX)), m_run->stopFlag,
                      m_run->retryTimeChanged, kRetrySliceMs, &m_run->wake) &&
        m_run->stop.load())
        return false;
    // Cleared so the next pause is not cut short by the same change.
    m_run->retryTimeChanged.store(0);
    auto text = m_reports.text;
    Post([text, n = m_retries] { text(StatusPanes::Index, "Retry " + std::to_string(n)); });
    // With reconnectTryNum 100, the 101st retry posts "Retry 101", then "Disconnect", and ends the
    // worker.
    if (m_retries > m_run->reconnectTryNum.load()) {
        Post([text] { text(StatusPanes::Index, "Disconnect"); });
        return false;
    }
    return true;
}

} // namespace tavlin
