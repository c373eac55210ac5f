// SPDX-License-Identifier: MIT
#include "RtspPipeline.h"

#include "GuiMailbox.h"
#include "JpegEncoder.h"
#include "RtspRecorder.h"
#include "RtspSoundPlayer.h"

#include <algorithm>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include <chrono>

namespace tavlin
{
namespace
{

// steady_clock is monotonic, so the measured display delays cannot jump with changes to the wall
// clock.
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The recorder may be null. Opened, Packet and Closed each check it before use.
RtspPipeline::RtspPipeline(std::shared_ptr<GuiMailbox> mailbox, ShowPicture show,
                           std::shared_ptr<RtspRecorder> recorder)
    : m_mailbox(std::move(mailbox)), m_show(std::move(show)), m_recorder(std::move(recorder))
{
}

// A new stream starts with an empty backlog and a decoder that is not current, so DecodeUpTo
// rebuilds from the packets that follow.
void RtspPipeline::Opened(const AVFormatContext &input, int videoStream, int audioStream)
{
    m_videoStream = videoStream;
    m_audioStream = audioStream;
    m_backlog.Clear();
    m_decoderCurrent = false;
    m_decoder.Open(*input.streams[videoStream]->codecpar);
    // A sound the decoder does not open is left out; the pictures go on.
    if (audioStream < 0 || !m_soundDecoder.Open(*input.streams[audioStream]->codecpar))
        m_soundDecoder.Close();
    if (m_recorder)
        m_recorder->Opened(input, videoStream, audioStream);
}

// Every packet reaches the recorder first, whatever the pane, motion or JPEG settings are.
void RtspPipeline::Packet(const AVPacket &packet)
{
    if (m_recorder)
        m_recorder->Packet(packet);
    if (packet.stream_index == m_audioStream && m_audioStream >= 0) {
        PlaySound(packet);
        return;
    }
    if (packet.stream_index != m_videoStream)
        return;
    const int64_t arrivedNs = NowNs();
    m_videoPackets.fetch_add(1);
    m_backlog.Add(packet);
    const DisplayTarget target = DisplayTarget::FromPacked(m_target.load());
    const int32_t sensitivity = m_softwareMotion.load();
    // Turning motion detection off resets the detector. A later restart then does not compare
    // against a stale picture.
    if (sensitivity <= 0 && m_motionWatching) {
        m_motionWatching = false;
        m_motion.Reset();
    }
    const bool jpegWanted = m_jpegWanted.load();
    if (!target.decode && sensitivity <= 0 && !jpegWanted) {
        // Hidden: the decoder falls behind and catches up from the backlog when shown.
        m_decoderCurrent = false;
        return;
    }
    // A JPEG series records the camera's picture as it is, shown or not.
    const bool skipping = !target.decode && !jpegWanted;
    // Frames decoded without deblocking would spoil the pane's picture, so the decoder is rebuilt
    // from the backlog with the filter on.
    if (m_decoderSkipping && !skipping)
        m_decoderCurrent = false; // shown again: decode the pane's picture with its filter
    m_decoder.SetSkipDeblocking(skipping);
    m_decoderSkipping = skipping;
    if (!DecodeUpTo(packet))
        return;
    if (sensitivity > 0)
        WatchForMotion(sensitivity, arrivedNs);
    if (target.decode || jpegWanted)
        Show(target, arrivedNs);
}

// A current decoder takes just this packet. Otherwise the decoder is reset and the whole backlog
// is replayed, and only the last decode decides the result.
bool RtspPipeline::DecodeUpTo(const AVPacket &packet)
{
    if (m_decoderCurrent)
        return m_decoder.Decode(packet);
    if (m_backlog.Packets().empty())
        return false; // wait for a key frame
    m_decoder.Reset();
    bool got = false;
    for (const AVPacket *kept : m_backlog.Packets())
        got = m_decoder.Decode(*kept);
    m_decoderCurrent = true;
    return got;
}

void RtspPipeline::WatchForMotion(int32_t sensitivity, int64_t nowNs)
{
    m_motionWatching = true;
    m_motion.SetSensitivity(sensitivity);
    // Converts nanoseconds to milliseconds, for example 2,500,000,000 ns gives 2500 ms.
    const int64_t nowMs = nowNs / 1000000;
    if (!m_motion.WantsPicture(nowMs))
        return;
    RtspVideoDecoder::Luma luma;
    if (!m_decoder.LumaPlane(luma))
        return;
    // The detector samples a large picture on a coarse grid itself: the plane is read in place.
    m_motionCompares.fetch_add(1);
    // The motion callback runs on the window thread through the mailbox, not on this worker.
    if (m_motion.Compare(luma.rows, luma.width, luma.height, luma.bytesPerLine, nowMs) &&
        m_motionFound)
        m_mailbox->Post(m_motionFound);
}

void RtspPipeline::PlaySound(const AVPacket &packet)
{
    // Audio packets are dropped here unless the player is playing and the decoder opened. They
    // have still reached the recorder.
    if (!m_sound || !m_sound->Playing() || !m_soundDecoder.IsOpen())
        return;
    std::vector<int16_t> pcm;
    if (m_soundDecoder.Decode(packet, pcm) && !pcm.empty())
        m_sound->Push(m_soundDecoder.SampleRate(), m_soundDecoder.Channels(), std::move(pcm));
}

namespace
{

// An unsuccessful scale gives an empty vector, which Show treats as no JPEG.
std::vector<uint8_t> EncodeJpeg(VideoScaler &scaler, const AVFrame &frame)
{
    DecodedPicture full;
    if (!scaler.Scale(frame, 0, 0, full))
        return {};
    return JpegEncoder::EncodeBgrx(full.pixels.data(), full.width, full.height, full.bytesPerLine);
}

} // namespace

// Coalesces output into one shared slot with at most one mailbox task pending. When the worker
// outpaces the window thread, newer content overwrites older content instead of queueing.
void RtspPipeline::Show(const DisplayTarget &target, int64_t arrivedNs)
{
    // A hidden pane gets no picture, only the JPEG of a series.
    std::shared_ptr<DecodedPicture> picture;
    if (target.decode) {
        picture = std::make_shared<DecodedPicture>();
        if (!m_decoder.Picture(target.paneWidth, target.paneHeight, *picture))
            return;
        m_decoded.fetch_add(1);
    }
    std::shared_ptr<const AVFrame> frame = m_decoder.NewestFrame();
    SharedJpeg jpeg;
    if (m_jpegWanted.load() && frame) {
        auto encoded = std::make_shared<std::vector<uint8_t>>(EncodeJpeg(m_jpegScaler, *frame));
        if (!encoded->empty())
            jpeg = std::move(encoded);
    }
    if (!picture && !jpeg)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_frameMutex);
        // The newest frame has its own mutex because NewestJpeg reads it from another thread.
        m_newestFrame = std::move(frame);
    }
    const std::lock_guard<std::mutex> lock(m_newest->mutex);
    m_newest->picture = std::move(picture);
    m_newest->jpeg = std::move(jpeg);
    m_newest->arrivedNs = arrivedNs;
    // A task is already pending, and it will take this newer content when it runs.
    if (m_newest->posted)
        return;
    m_newest->posted = true;
    m_mailbox->Post([show = m_show, newest = m_newest] {
        std::shared_ptr<const DecodedPicture> taken;
        SharedJpeg takenJpeg;
        int64_t arrived = 0;
        {
            const std::lock_guard<std::mutex> taking(newest->mutex);
            taken = std::move(newest->picture);
            takenJpeg = std::move(newest->jpeg);
            arrived = newest->arrivedNs;
            newest->posted = false;
        }
        if (!taken && !takenJpeg)
            return;
        show(taken, std::move(takenJpeg));
        // The delay runs from the packet's arrival until after show returns. It is counted in
        // whole milliseconds, and values past the last bucket go into that bucket.
        const int64_t delayMs = (NowNs() - arrived) / 1000000;
        ++newest->delayMs[static_cast<size_t>(
            std::clamp<int64_t>(delayMs, 0, int64_t(newest->delayMs.size()) - 1))];
    });
}

std::vector<uint8_t> RtspPipeline::NewestJpeg() const
{
    std::shared_ptr<const AVFrame> frame;
    {
        const std::lock_guard<std::mutex> lock(m_frameMutex);
        // Only the pointer is copied under the lock. Encoding happens outside it.
        frame = m_newestFrame;
    }
    if (!frame)
        return {};
    VideoScaler scaler; // the caller's thread: the worker's scalers are its own
    return EncodeJpeg(scaler, *frame);
}

// Returns the smallest delay bucket whose running count reaches fraction of all samples, or -1
// with no samples. For example, counts {2, 1, 1} with fraction 0.5 give a threshold of 2, reached
// at 0 ms.
int RtspPipeline::DisplayDelayMs(double fraction) const
{
    uint64_t total = 0;
    for (uint64_t n : m_newest->delayMs)
        total += n;
    if (total == 0)
        return -1;
    uint64_t seen = 0;
    for (size_t ms = 0; ms < m_newest->delayMs.size(); ++ms) {
        seen += m_newest->delayMs[ms];
        if (double(seen) >= fraction * double(total))
            return static_cast<int>(ms);
    }
    // This is reached only when fraction exceeds 1.
    return static_cast<int>(m_newest->delayMs.size() - 1);
}

void RtspPipeline::Closed()
{
    m_backlog.Clear();
    m_decoderCurrent = false;
    m_soundDecoder.Close();

    // A camera back after a break may look at another scene.
    m_motion.Reset();
    if (m_recorder)
        m_recorder->Closed();
}

} // namespace tavlin
