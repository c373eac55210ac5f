// SPDX-License-Identifier: MIT
#include "AlsaSoundSink.h"

#include <alsa/asoundlib.h>

#include <cerrno>

// snd_pcm_drop discards the frames still in the device instead of draining them, so closing does
// not wait for them to play.
void AlsaSoundSink::PcmCloser::operator()(_snd_pcm *pcm) const
{
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
}

AlsaSoundSink::AlsaSoundSink(std::string device) : m_device(std::move(device)) {}

AlsaSoundSink::~AlsaSoundSink()
{
    close();
}

// Any earlier thread and device are stopped first. A rate or channel count of zero or less then
// fails with the sink closed.
bool AlsaSoundSink::open(int sampleRate, int channels)
{
    close();
    if (sampleRate <= 0 || channels <= 0)
        return false;
    snd_pcm_t *raw = nullptr;
    // Non-blocking: a device another program holds answers at once instead of stalling.
    if (snd_pcm_open(&raw, m_device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    m_pcm.reset(raw);
    // The 1 passed to snd_pcm_set_params allows ALSA to resample. The latency is 250 ms of sound
    // in the device.
    constexpr unsigned kLatencyUs = 250000;
    if (snd_pcm_set_params(raw, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                           unsigned(channels), unsigned(sampleRate), 1, kLatencyUs) < 0) {
        m_pcm.reset();
        return false;
    }
    // S16_LE is 2 bytes per sample. Example: 48000 Hz stereo gives 4 bytes per frame and 48000 × 4
    // × 2000 / 1000 = 384000 bytes of queue.
    m_bytesPerFrame = 2 * channels;
    m_maxQueuedBytes = qint64(sampleRate) * m_bytesPerFrame * kMaxQueuedMs / 1000;
    // m_stop is cleared and m_pcm is set before the thread starts, so run() sees the new device
    // and does not stop at once.
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void AlsaSoundSink::close()
{
    // Only a successful open leaves a joinable thread. m_stop is set under the mutex, so the wait
    // predicate in run() cannot miss it.
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // The device is closed only after the thread has joined, so run() never uses a closed handle.
    m_pcm.reset();
    m_queue.clear();
    m_queuedBytes = 0;
}

void AlsaSoundSink::write(const QByteArray &pcm)
{
    // Writes before a successful open, or after a failed one, are ignored.
    if (pcm.isEmpty() || !m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // A block that would exceed the limit is dropped whole. Later, smaller blocks may still
        // fit.
        if (m_queuedBytes + pcm.size() > m_maxQueuedBytes)
            return;
        m_queue.push_back(pcm);
        m_queuedBytes += pcm.size();
    }
    m_wake.notify_all();
}

void AlsaSoundSink::flush()
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_queuedBytes = 0;
        // The queue empties here at once. The device's own buffer is dropped by the worker thread,
        // the only thread that touches the device while it runs.
        m_dropPending = true;
    }
    m_wake.notify_all();
}

qint64 AlsaSoundSink::playedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_playedBytes;
}

void AlsaSoundSink::run()
{
    snd_pcm_t *pcm = m_pcm.get();
    QByteArray piece;
    qint64 done = 0; // bytes of `piece` the device has taken
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // The thread waits for a new piece only once the current one is finished. A partly
            // written piece goes on without waiting, but a pending stop or flush is still seen
            // first.
            if (done >= piece.size()) {
                m_wake.wait(lock, [this] { return m_stop || m_dropPending || !m_queue.empty(); });
                if (!m_stop && !m_dropPending) {
                    piece = std::move(m_queue.front());
                    m_queue.pop_front();
                    m_queuedBytes -= piece.size();
                    done = 0;
                }
            }
            // Stop is checked before flush, so close wins over a pending drop.
            if (m_stop)
                return;
            if (m_dropPending) {
                m_dropPending = false;
                piece.clear();
                done = 0;
                // The ALSA calls run with the lock released, so write() and flush() never wait on
                // the device.
                lock.unlock();
                snd_pcm_drop(pcm);
                snd_pcm_prepare(pcm);
                continue;
            }
        }
        // Only whole frames are written; a trailing partial frame gives 0 frames.
        const auto frames = snd_pcm_uframes_t((piece.size() - done) / m_bytesPerFrame);
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, piece.constData() + done, frames);
        // The device is non-blocking: EAGAIN means its buffer is full. The thread waits at most
        // kWaitMs, then loops, checking stop and flush again.
        if (written == -EAGAIN) {
            snd_pcm_wait(pcm, kWaitMs);
        } else if (written < 0) {
            // An underrun (the queue ran dry) or a suspended device: start again.
            if (snd_pcm_recover(pcm, int(written), 1) < 0) {
                piece.clear();
                done = 0;
            }
        } else {
            done += qint64(written) * m_bytesPerFrame;
            // With 0 frames, snd_pcm_writei takes nothing, so the piece is marked done. Example:
            // 10 bytes of stereo (4 bytes per frame) write 2 frames (done = 8), then frames = 0
            // and done = 10.
            if (frames == 0)
                done = piece.size(); // less than one frame left
            std::lock_guard lock(m_mutex);
            // Only the frames the device accepted are counted.
            m_playedBytes += qint64(written) * m_bytesPerFrame;
        }
    }
}
