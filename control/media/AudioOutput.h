// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct _snd_pcm;

namespace tavlin
{

// Camera sound to the computer's sound output through ALSA: 16-bit mono PCM at 8000 samples
// a second (or the rate and channels an RTSP camera's sound has, interleaved), queued in blocks
// of 16 ms (128 samples at 8000/s) with room for 40 blocks (640 ms) ahead of what is heard.
// Playback starts with the first queued block, as the sound is wanted at once; a late block leaves
// a gap and playback goes on.
//
// Write waits while all 40 blocks are queued. The wait sleeps in ALSA (poll on the device) in
// slices, so a stop is seen within one slice and a waiting thread uses no CPU.
//
// Not thread-safe; owned by the audio thread.
class AudioOutput
{
public:
    static constexpr unsigned kSampleRate = 8000;
    static constexpr size_t kBlockFrames = 128;
    static constexpr size_t kBlockBytes = kBlockFrames * 2;
    static constexpr size_t kBlockCount = 40;
    static constexpr int kWaitSliceMs = 50;

    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // Opens the ALSA PCM `device` ("default", "null", "file:'/tmp/out.raw',raw", ...) for the
    // format above, at `sampleRate` with `channels`. False, with ErrorText, when the device
    // does not exist, is busy or refuses the format; never blocks on a busy device.
    bool Open(const std::string &device, unsigned sampleRate = kSampleRate, unsigned channels = 1);

    // Queues whole sample frames of `pcm` (16-bit little-endian, channels interleaved). False when
    // the block could not be queued (a device error that recovery did not cure) or `stop` became 1
    // while waiting.
    bool Write(const uint8_t *pcm, size_t bytes, const std::atomic<int32_t> &stop);

    // Drops what is still queued and closes the device.
    void Close();

    bool IsOpen() const { return m_pcm != nullptr; }
    const std::string &ErrorText() const { return m_error; }

private:
    struct PcmCloser {
        void operator()(_snd_pcm *pcm) const;
    };

    bool Configure();

    std::unique_ptr<_snd_pcm, PcmCloser> m_pcm;
    std::string m_error;
    unsigned m_sampleRate = kSampleRate;
    unsigned m_channels = 1;
};

} // namespace tavlin
