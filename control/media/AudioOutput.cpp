// SPDX-License-Identifier: MIT
#include "AudioOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>

namespace tavlin
{

namespace
{

struct HwParamsFree {
    // The deleters free the parameter blocks on every return path of Configure.
    void operator()(snd_pcm_hw_params_t *p) const { snd_pcm_hw_params_free(p); }
};
struct SwParamsFree {
    void operator()(snd_pcm_sw_params_t *p) const { snd_pcm_sw_params_free(p); }
};

std::string Failure(const char *what, int error)
{
    return std::string(what) + ": " + snd_strerror(error);
}

} // namespace

void AudioOutput::PcmCloser::operator()(_snd_pcm *pcm) const
{
    // Drop discards frames that are still queued instead of playing them out before the close.
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
}

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() = default;

bool AudioOutput::Open(const std::string &device, unsigned sampleRate, unsigned channels)
{
    // Closing first releases any earlier device, so Open can be called again to switch devices.
    Close();
    m_sampleRate = sampleRate;
    // A channel count of 0 becomes 1, so the frame size in Write is never zero.
    m_channels = std::max(channels, 1u);
    m_error.clear();
    snd_pcm_t *raw = nullptr;
    // Non-blocking: a device held by another program answers at once instead of blocking the
    // open until it is free.
    const int error = snd_pcm_open(&raw, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error < 0) {
        m_error = Failure("open", error);
        return false;
    }
    m_pcm.reset(raw);
    if (!Configure()) {
        // Resetting closes the device through PcmCloser, so IsOpen turns false while m_error keeps
        // the reason.
        m_pcm.reset();
        return false;
    }
    return true;
}

bool AudioOutput::Configure()
{
    snd_pcm_t *pcm = m_pcm.get();
    snd_pcm_hw_params_t *hwRaw = nullptr;
    if (snd_pcm_hw_params_malloc(&hwRaw) < 0) {
        m_error = "no memory for the device parameters";
        return false;
    }
    const std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree> hw(hwRaw);
    // The same 16 ms blocks at any rate.
    snd_pcm_uframes_t period = kBlockFrames * m_sampleRate / kSampleRate;
    // At 48000 Hz the period is 128 * 48000 / 8000 = 768 frames, which makes the buffer 768 * 40 =
    // 30720 frames.
    snd_pcm_uframes_t buffer = period * kBlockCount;
    // Each call runs only if the ones before it succeeded, so the first error is the one reported.
    int error = snd_pcm_hw_params_any(pcm, hw.get());
    if (error >= 0)
        error = snd_pcm_hw_params_set_access(pcm, hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED);
    if (error >= 0)
        error = snd_pcm_hw_params_set_format(pcm, hw.get(), SND_PCM_FORMAT_S16_LE);
    if (error >= 0)
        error = snd_pcm_hw_params_set_channels(pcm, hw.get(), m_channels);
    if (error >= 0)
        error = snd_pcm_hw_params_set_rate(pcm, hw.get(), m_sampleRate, 0);
    if (error < 0) {
        m_error = Failure(("format " + std::to_string(m_sampleRate) + " Hz 16-bit, " +
                           std::to_string(m_channels) + " channel(s)")
                              .c_str(),
                          error);
        return false;
    }
    // The block and queue sizes are wishes: a device may round them to what it can do.
    int dir = 0;
    // The results are ignored, since the device may round these values. The period holds the value
    // actually chosen, and that value is used as avail_min below.
    snd_pcm_hw_params_set_period_size_near(pcm, hw.get(), &period, &dir);
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw.get(), &buffer);
    if ((error = snd_pcm_hw_params(pcm, hw.get())) < 0) {
        m_error = Failure("hardware parameters", error);
        return false;
    }

    snd_pcm_sw_params_t *swRaw = nullptr;
    if (snd_pcm_sw_params_malloc(&swRaw) < 0) {
        m_error = "no memory for the device parameters";
        return false;
    }
    const std::unique_ptr<snd_pcm_sw_params_t, SwParamsFree> sw(swRaw);
    error = snd_pcm_sw_params_current(pcm, sw.get());
    if (error >= 0)
        error = snd_pcm_sw_params_set_start_threshold(pcm, sw.get(), 1);
    if (error >= 0)
        error = snd_pcm_sw_params_set_avail_min(pcm, sw.get(), period);
    if (error >= 0)
        error = snd_pcm_sw_params(pcm, sw.get());
    if (error < 0) {
        m_error = Failure("software parameters", error);
        return false;
    }
    if ((error = snd_pcm_prepare(pcm)) < 0) {
        m_error = Failure("prepare", error);
        return false;
    }
    return true;
}

bool AudioOutput::Write(const uint8_t *pcm, size_t bytes, const std::atomic<int32_t> &stop)
{
    if (!m_pcm)
        return false;
    const size_t frameBytes = size_t{2} * m_channels;
    // A trailing partial frame is dropped; 257 bytes of mono sound give 128 frames.
    const snd_pcm_uframes_t frames = bytes / frameBytes;
    snd_pcm_uframes_t done = 0;
    while (done < frames) {
        // The stop flag is checked before every write, so a stop is seen within one wait slice.
        if (stop.load() == 1)
            return false;
        const snd_pcm_sframes_t n =
            snd_pcm_writei(m_pcm.get(), pcm + done * frameBytes, frames - done);
        if (n >= 0) {
            // A short write advances the position, and the loop then writes the rest.
            done += static_cast<snd_pcm_uframes_t>(n);
            continue;
        }
        if (n == -EAGAIN) {
            // Every block is queued: sleep until one has been played (or a slice passed).
            const int waited = snd_pcm_wait(m_pcm.get(), kWaitSliceMs);
            // A failed wait is passed to recovery, and only if that also fails does Write give up.
            if (waited >= 0 || snd_pcm_recover(m_pcm.get(), waited, 1) >= 0)
                continue;
            m_error = Failure("wait", waited);
            return false;
        }
        // An underrun (the camera fell behind) or a suspend: start again with this block.
        const int recovered = snd_pcm_recover(m_pcm.get(), static_cast<int>(n), 1);
        if (recovered < 0) {
            m_error = Failure("write", recovered);
            return false;
        }
    }
    return true;
}

void AudioOutput::Close()
{
    m_pcm.reset();
}

} // namespace tavlin
