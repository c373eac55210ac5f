// SPDX-License-Identifier: MIT
#include "RtspPipeline.h"

#include "GuiMailbox.h"
#include "RtspRecorder.h"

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

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

RtspPipeline::RtspPipeline(std::shared_ptr<GuiMailbox> mailbox, ShowPicture show,
                           std::shared_ptr<RtspRecorder> recorder)
    : m_mailbox(std::move(mailbox)), m_show(std::move(show)), m_recorder(std::move(recorder))
{
}

void RtspPipeline::Opened(const AVFormatContext &input, int videoStream, int audioStream)
{
    m_videoStream = videoStream;
    m_audioStream = audioStream;
    m_backlog.Clear();
    m_decoderCurrent = false;
    m_decoder.Open(*input.streams[videoStream]->codecpar);
    if (m_recorder)
        m_recorder->Opened(input, videoStream, audioStream);
}

void RtspPipeline::Packet(const AVPacket &packet)
{
    // The recorder gets every packet, sound included, before the video filter and whether or not
    // the picture is shown.
    if (m_recorder)
        m_recorder->Packet(packet);
    if (packet.stream_index != m_videoStream)
        return;
    // The time is taken on arrival, so the measured delay covers decoding and the wait in the
    // mailbox.
    const int64_t arrivedNs = NowNs();
    m_videoPackets.fetch_add(1);
    m_backlog.Add(packet);
    const DisplayTarget target = DisplayTarget::FromPacked(m_target.load());
    // m_target is read once per packet, so one packet is handled against one pane size and one
    // visibility.
    if (!target.decode) {
        // Hidden: the decoder falls behind and catches up from the backlog when shown.
        m_decoderCurrent = false;
        return;
    }
    bool got = false;
    // A current decoder needs only the new packet; otherwise it is reset and the whole backlog is
    // replayed, and `got` then reflects only the last packet decoded.
    if (m_decoderCurrent) {
        got = m_decoder.Decode(packet);
    } else {
        if (m_backlog.Packets().empty())
            return; // wait for a key frame
        m_decoder.Reset();
        for (const AVPacket *kept : m_backlog.Packets())
            got = m_decoder.Decode(*kept);
        m_decoderCurrent = true;
    }
    if (got)
        Show(target, arrivedNs);
}

void RtspPipeline::Show(const DisplayTarget &target, int64_t arrivedNs)
{
    // A fresh picture each time, so the one the window thread may be showing is never written
    // over.
    auto picture = std::make_shared<DecodedPicture>();
    if (!m_decoder.Picture(target.paneWidth, target.paneHeight, *picture))
        return;
    m_decoded.fetch_add(1);
    const std::lock_guard<std::mutex> lock(m_newest->mutex);
    m_newest->picture = std::move(picture);
    m_newest->arrivedNs = arrivedNs;
    // While a post is pending, later pictures only replace the newest one, so the window thread
    // sees at most one post at a time and shows only the latest picture.
    if (m_newest->posted)
        return;
    m_newest->posted = true;
    // The task holds its own copies of the callback and the shared state, so it stays valid
    // however long it waits in the mailbox.
    m_mailbox->Post([show = m_show, newest = m_newest] {
        std::shared_ptr<const DecodedPicture> taken;
        int64_t arrived = 0;
        {
            const std::lock_guard<std::mutex> taking(newest->mutex);
            taken = std::move(newest->picture);
            arrived = newest->arrivedNs;
            newest->posted = false;
        }
        if (!taken)
            return;
        show(taken);
        // Delays beyond the histogram's range land in its last bucket, and a negative delay lands
        // in bucket 0.
        const int64_t delayMs = (NowNs() - arrived) / 1000000;
        ++newest->delayMs[static_cast<size_t>(
            std::clamp<int64_t>(delayMs, 0, int64_t(newest->delayMs.size()) - 1))];
    });
}

int RtspPipeline::DisplayDelayMs(double fraction) const
{
    uint64_t total = 0;
    for (uint64_t n : m_newest->delayMs)
        total += n;
    // -1 means no picture has been shown yet.
    if (total == 0)
        return -1;
    uint64_t seen = 0;
    for (size_t ms = 0; ms < m_newest->delayMs.size(); ++ms) {
        seen += m_newest->delayMs[ms];
        if (double(seen) >= fraction * double(total))
            return static_cast<int>(ms);
    }
    return static_cast<int>(m_newest->delayMs.size() - 1);
}

void RtspPipeline::Closed()
{
    // The decoder is marked stale, so the first packet shown after the next Opened rebuilds it
    // from the backlog.
    m_backlog.Clear();
    m_decoderCurrent = false;
    if (m_recorder)
        m_recorder->Closed();
}

} // namespace tavlin
