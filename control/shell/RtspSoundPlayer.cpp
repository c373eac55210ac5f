// SPDX-License-Identifier: MIT
#include "RtspSoundPlayer.h"

#include "AudioOutput.h"

#include <condition_variable>
#include <deque>

namespace tavlin
{

struct RtspSoundPlayer::Run {
    struct Block {
        unsigned sampleRate = 0;
        unsigned channels = 0;
        std::vector<int16_t> pcm;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Block> queue;
    std::atomic<int32_t> stop{0};
    std::atomic<uint64_t> framesPlayed{0};
    std::atomic<uint64_t> blocksDropped{0};
    std::atomic<bool> deviceFailed{false};

    // Stop is set under the queue mutex, so a Play that has just checked the wait predicate cannot
    // miss it and sleep forever; the notify then follows outside the lock.
    void RequestStop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stop.store(1);
        }
        wake.notify_all();
    }

    // Takes blocks one at a time in queue order and returns only when stop is 1. A stop wins over
    // blocks still queued: they are never played.
    void Play(Output &output)
    {
        unsigned openRate = 0;
        unsigned openChannels = 0;
        bool open = false;
        for (;;) {
            Block block;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stop.load() == 1 || !queue.empty(); });
                if (stop.load() == 1)
                    return;
                block = std::move(queue.front());
                queue.pop_front();
            }
            // The rate and channel count start at 0, so the first block with a real format opens
            // the output. After that the output is opened again only when the format changes.
            if (block.sampleRate != openRate || block.channels != openChannels) {
                // A format the output refused is not tried again for every block.
                openRate = block.sampleRate;
                openChannels = block.channels;
                open = output.Open(openRate, openChannels);
                deviceFailed.store(!open);
            }
            // Skips blocks while the output is not open, and blocks with zero channels, whose
            // frame count would divide by zero.
            if (!open || block.channels == 0)
                continue;
            // Counts frames, not samples: 960 stereo samples are 480 frames. Write gets `stop`, so
            // a wait on a full device ends when the run is stopped.
            const size_t frames = block.pcm.size() / block.channels;
            if (output.Write(block.pcm.data(), frames, stop))
                framesPlayed.fetch_add(frames);
        }
    }
};

namespace
{

class AlsaOutput final : public RtspSoundPlayer::Output
{
public:
    explicit AlsaOutput(std::string device) : m_device(std::move(device)) {}
    bool Open(unsigned sampleRate, unsigned channels) override
    {
        // Keeps the channel count so Write can turn frames into bytes: 480 frames × 2 channels × 2
        // bytes gives 1920.
        m_channels = channels;
        return m_output.Open(m_device, sampleRate, channels);
    }
    bool Write(const int16_t *pcm, size_t sampleFrames, const std::atomic<int32_t> &stop) override
    {
        return m_output.Write(reinterpret_cast<const uint8_t *>(pcm),
                              sampleFrames * m_channels * sizeof(int16_t), stop);
    }

private:
    std::string m_device;
    unsigned m_channels = 1;
    AudioOutput m_output;
};

} // namespace

RtspSoundPlayer::MakeOutput RtspSoundPlayer::Alsa(std::string device)
{
    // Each call of the returned function makes a fresh output on its own copy of `device`.
    return [device = std::move(device)]() -> std::unique_ptr<Output> {
        return std::make_unique<AlsaOutput>(device);
    };
}

RtspSoundPlayer::RtspSoundPlayer(MakeOutput makeOutput) : m_makeOutput(std::move(makeOutput)) {}

RtspSoundPlayer::~RtspSoundPlayer()
{
    Stop();
}

void RtspSoundPlayer::SetOutput(MakeOutput makeOutput)
{
    m_makeOutput = std::move(makeOutput);
}

std::shared_ptr<RtspSoundPlayer::Run> RtspSoundPlayer::CurrentRun() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_run;
}

bool RtspSoundPlayer::Start()
{
    // A running player keeps its run; no second thread starts.
    if (m_playing.load())
        return true;
    auto run = std::make_shared<Run>();
    // The thread co-owns `run` and captures a copy of the factory, so a later SetOutput affects
    // only the next run.
    const ThreadList::ThreadId id = m_threads.Start([run, make = m_makeOutput] {
        // The device is opened and closed on this thread, so a device that hangs holds only it.
        const std::unique_ptr<Output> output = make ? make() : nullptr;
        if (!output) {
            run->deviceFailed.store(true);
            return;
        }
        run->Play(*output);
    });
    // When no thread started, m_run is left unchanged and m_playing stays false.
    if (id == 0)
        return false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_run = std::move(run);
    }
    m_playing.store(true);
    return true;
}

void RtspSoundPlayer::Stop()
{
    std::shared_ptr<Run> run;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // m_run is taken out first, so Push finds no run and drops blocks while the thread winds
        // down.
        run = std::move(m_run);
    }
    m_playing.store(false);
    if (run)
        run->RequestStop();
    m_threads.StopAll(ThreadList::kWait);
}

void RtspSoundPlayer::Push(unsigned sampleRate, unsigned channels, std::vector<int16_t> pcm)
{
    const std::shared_ptr<Run> run = CurrentRun();
    if (!run || pcm.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(run->mutex);
        // At kQueueBlocks (48) waiting, the oldest block goes before the new one is added, so the
        // queue never grows beyond 48.
        if (run->queue.size() >= kQueueBlocks) {
            run->queue.pop_front();
            run->blocksDropped.fetch_add(1);
        }
        run->queue.push_back({sampleRate, channels, std::move(pcm)});
    }
    run->wake.notify_one();
}

uint64_t RtspSoundPlayer::FramesPlayed() const
{
    const std::shared_ptr<Run> run = CurrentRun();
    // The counters belong to the current run: after Stop, or before any Start, they read 0 and
    // false.
    return run ? run->framesPlayed.load() : 0;
}

uint64_t RtspSoundPlayer::BlocksDropped() const
{
    const std::shared_ptr<Run> run = CurrentRun();
    return run ? run->blocksDropped.load() : 0;
}

bool RtspSoundPlayer::DeviceFailed() const
{
    const std::shared_ptr<Run> run = CurrentRun();
    return run && run->deviceFailed.load();
}

} // namespace tavlin
