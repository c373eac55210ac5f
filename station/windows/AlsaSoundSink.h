// SPDX-License-Identifier: MIT
#pragma once

#include "SoundSink.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct _snd_pcm;

// The built-in player's sound through ALSA. The device is written by a thread of its own that
// waits on the device at most kWaitMs at a time, so a flush or the destructor is never held
// up by a full device; the window thread only queues. At most kMaxQueuedMs of sound waits in
// the queue: more is dropped, as a player that fell behind would drop it.
class AlsaSoundSink final : public SoundSink
{
public:
    static constexpr int kWaitMs = 50;
    static constexpr int kMaxQueuedMs = 2000;

    // "default" is the desktop's sound output.
    explicit AlsaSoundSink(std::string device = "default");
    ~AlsaSoundSink() override;
    AlsaSoundSink(const AlsaSoundSink &) = delete;
    AlsaSoundSink &operator=(const AlsaSoundSink &) = delete;

    bool open(int sampleRate, int channels) override;
    void write(const QByteArray &pcm) override;
    void flush() override;

    // What the device has taken from the queue so far, in bytes (tests and diagnostics).
    qint64 playedBytes() const;

private:
    struct PcmCloser {
        void operator()(_snd_pcm *pcm) const;
    };
    void close();
    void run();

    std::string m_device;
    std::unique_ptr<_snd_pcm, PcmCloser> m_pcm; // written by the thread only while it runs
    int m_bytesPerFrame = 2;
    qint64 m_maxQueuedBytes = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_queue;
    qint64 m_queuedBytes = 0;
    qint64 m_playedBytes = 0;
    bool m_dropPending = false; // the device's own buffer is to be dropped too
    bool m_stop = false;
    std::thread m_thread;
};
