// SPDX-License-Identifier: MIT
#pragma once

#include "ThreadList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavlin
{

// Plays an RTSP camera's decoded sound on a thread of its own, so the RTSP worker never waits
// on the sound device: the worker pushes blocks of PCM, the player's thread writes them to the
// output in order, opening it again whenever the rate or channel count changes. At most
// kQueueBlocks wait; beyond that the oldest is dropped, so what is heard stays close to live.
//
// Threads: Start, Stop and SetOutput on the control's window thread; Push, Playing and the
// counters from any thread. Each run co-owns what its thread touches, so a thread abandoned
// after ThreadList::kWait touches nothing freed.
class RtspSoundPlayer
{
public:
    static constexpr size_t kQueueBlocks = 48;

    // Where the sound goes. Made on the player's thread and used only there.
    class Output
    {
    public:
        virtual ~Output() = default;
        virtual bool Open(unsigned sampleRate, unsigned channels) = 0;
        // Waits while the output is full; false on a device error or when `stop` became 1.
        virtual bool Write(const int16_t *pcm, size_t sampleFrames,
                           const std::atomic<int32_t> &stop) = 0;
    };
    using MakeOutput = std::function<std::unique_ptr<Output>()>;

    // The computer's sound output through ALSA (`device`, "default" the desktop's).
    static MakeOutput Alsa(std::string device = "default");

    explicit RtspSoundPlayer(MakeOutput makeOutput = Alsa());
    ~RtspSoundPlayer(); // Stop()
    RtspSoundPlayer(const RtspSoundPlayer &) = delete;
    RtspSoundPlayer &operator=(const RtspSoundPlayer &) = delete;

    // The output of the runs started from now on.
    void SetOutput(MakeOutput makeOutput);
    // Starts the player's thread (a running one goes on). False when no thread could start.
    bool Start();
    // Stops the thread, waiting at most ThreadList::kWait.
    void Stop();
    bool Playing() const { return m_playing.load(); }

    // Queues `pcm` (samples of `channels` interleaved, `sampleRate` a second) for playing.
    // Ignored while the player is stopped.
    void Push(unsigned sampleRate, unsigned channels, std::vector<int16_t> pcm);

    // Sample frames written to the output, and blocks dropped because the queue was full.
    uint64_t FramesPlayed() const;
    uint64_t BlocksDropped() const;
    // True when the output of the current run refused to open.
    bool DeviceFailed() const;

    struct Run;

private:
    std::shared_ptr<Run> CurrentRun() const;

    MakeOutput m_makeOutput;
    mutable std::mutex m_mutex; // guards m_run against Push from the RTSP worker
    std::shared_ptr<Run> m_run;
    std::atomic<bool> m_playing{false};
    ThreadList m_threads;
};

} // namespace tavlin
