// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVPacket;

namespace tavlin
{

// One connection to an RTSP camera through libavformat. Every call that waits on the network
// is bounded: FFmpeg's interrupt callback ends it at the current deadline or as soon as the
// stop flag is set, so no call blocks without a limit.
//
// Threads: used by one worker thread; `stop` may be set from any thread.
class RtspInput
{
public:
    struct Options {
        std::string url;
        bool udp = false; // RTSP over TCP (interleaved) unless asked
        // The whole open: RTSP handshake and enough packets to know the streams.
        std::chrono::milliseconds openDeadline{5000};
    };

    explicit RtspInput(const std::atomic<bool> &stop);
    ~RtspInput();
    RtspInput(const RtspInput &) = delete;
    RtspInput &operator=(const RtspInput &) = delete;

    // Connects and reads the streams' parameters. False with a text (no password in it) when
    // the camera refuses, does not answer in time, sends no H.264/H.265 video or the stop flag
    // is set.
    bool Open(const Options &options, std::string *error);
    // Reads the next packet into `packet`, waiting at most until `deadline`. An FFmpeg error
    // code (negative) when the stream ended, broke, the deadline passed or stop was set.
    int Read(AVPacket *packet, std::chrono::steady_clock::time_point deadline);
    void Close();

    const AVFormatContext *Context() const { return m_context.get(); }
    int VideoStream() const { return m_video; }
    int AudioStream() const { return m_audio; } // -1 when the camera sends no usable sound
    // True when the interrupt callback ended the last call because its deadline passed.
    bool TimedOut() const { return m_timedOut.load(); }

private:
    static int Interrupt(void *self);
    struct ContextCloser {
        void operator()(AVFormatContext *context) const;
    };

    const std::atomic<bool> &m_stop;
    std::atomic<int64_t> m_deadlineNs{0}; // steady clock
    std::atomic<bool> m_timedOut{false};
    std::unique_ptr<AVFormatContext, ContextCloser> m_context;
    int m_video = -1;
    int m_audio = -1;
};

} // namespace tavlin
