// SPDX-License-Identifier: MIT
#include "FrameHandOff.h"

#include "StreamSession.h"
#include "StreamWorker.h"

#include <chrono>
#include <thread>

namespace tavlin
{

namespace
{

constexpr uint32_t kFrameRateWindow = 10;
constexpr int32_t kShowEveryFrameUpToMs = 35;
constexpr int32_t kSnapshotAboveMs = 999;

} // namespace

FrameHandOff::FrameHandOff(std::shared_ptr<SessionCore> core, std::shared_ptr<WorkerRun> run)
    : m_core(std::move(core)), m_run(std::move(run))
{
}

void FrameHandOff::AwaitPause()
{
    const int64_t waitMs = m_pauseEndMs - TickMs();
    if (waitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
}

void FrameHandOff::HandOver(const SharedFrame &frame)
{
    const int64_t nowMs = TickMs();
    if (m_core->windowAbsent.load() == 0)
        Pace(nowMs, frame);
    m_pauseEndMs = TickMs() + kHandOffPauseMs;
    std::this_thread::yield();
}

void FrameHandOff::Pace(int64_t nowMs, const SharedFrame &frame)
{
    const int64_t gap = nowMs - m_previousValidMs;
    m_previousValidMs = nowMs;
    const int32_t interval = m_core->showIntervalTime.load();
    const bool show = (interval >= 0 && interval <= kShowEveryFrameUpToMs) ||
                      interval > kSnapshotAboveMs || nowMs + gap / 2 - m_lastShownMs >= interval;
    bool recorded = false;
    if (m_core->recordEveryPicture.load() != 0) {
        // Recorded here when the host can, so a shown frame and the unshown ones keep their
        // order without the window thread.
        m_core->WithHost([&](SessionHost &host) { recorded = host.WorkerRecordFrame(frame); });
        if (!show && !recorded)
            RecordUnshown(frame);
    }
    if (!show)
        return;
    m_lastShownMs = nowMs;
    SendFrame(frame, recorded);
    const uint32_t shown = m_core->shownFrames.fetch_add(1) + 1;
    if (shown % kFrameRateWindow == 1) {
        if (m_rateWindowStartMs != 0 && nowMs > m_rateWindowStartMs) {
            m_core->frameRate.store(
                static_cast<int32_t>(kFrameRateWindow * 100000 / (nowMs - m_rateWindowStartMs)));
        }
        m_rateWindowStartMs = nowMs;
    }
}

WorkerDecodedFrame FrameHandOff::DecodeForDisplay(const SharedFrame &frame)
{
    WorkerDecodedFrame decoded;
    const DisplayTarget target = DisplayTarget::FromPacked(m_core->displayTarget.load());
    if (!target.decode || !m_core->makeWorkerDecoder || !m_decodedInFlight.expired())
        return decoded;
    if (!m_decoder)
        m_decoder = m_core->makeWorkerDecoder();
    if (!m_decoder)
        return decoded;
    decoded.target = target;
    decoded.picture = m_decoder->Decode(*frame, target);
    m_core->framesDecodedOnWorker.fetch_add(1);
    return decoded;
}

void FrameHandOff::SendFrame(const SharedFrame &frame, bool recorded)
{
    const FrameStats stats{m_core->shownFrames.load(), m_core->frameRate.load(), recorded};
    WorkerDecodedFrame decoded = DecodeForDisplay(frame);
    std::shared_ptr<const char> inFlight;
    if (decoded.target.decode) {
        inFlight = std::make_shared<const char>();
        m_decodedInFlight = inFlight;
    }
    m_core->SendGui([frame, stats, decoded = std::move(decoded), inFlight = std::move(inFlight)](
                        StreamSession &gui) { gui.OnFrame(frame, stats, decoded); },
                    m_run);
}

void FrameHandOff::RecordUnshown(const SharedFrame &frame)
{
    // The window thread records it between the frames it shows, in the order they came. One
    // that has stopped handling its mailbox gets no growing queue: the frames beyond the bound
    // are counted, not recorded.
    const std::shared_ptr<std::atomic<int32_t>> &queued = m_core->recordFramesQueued;
    if (queued->load() >= SessionCore::kRecordQueueFrames) {
        m_core->framesNotRecorded.fetch_add(1);
        return;
    }
    queued->fetch_add(1);
    // Counted down when the call has run or was dropped with the mailbox.
    std::shared_ptr<void> inQueue(nullptr, [queued](void *) { queued->fetch_sub(1); });
    m_core->PostGui(m_run, [frame, inQueue = std::move(inQueue)](StreamSession &gui) {
        gui.OnRecordFrame(frame);
    });
}

void FrameHandOff::WatchForMotion(const SharedFrame &frame)
{
    const int32_t sensitivity = m_core->softwareMotion.load();
    if (sensitivity <= 0 || !m_core->makeMotionWatcher) {
        m_motionWatcher.reset();
        return;
    }
    if (!m_motionWatcher)
        m_motionWatcher = m_core->makeMotionWatcher();
    if (!m_motionWatcher || !m_motionWatcher->Watch(*frame, sensitivity, TickMs()))
        return;
    // The same report a camera's motion counter gives, so the control and its host cannot
    // tell the two apart.
    const StatusReport report{StatusReport::Kind::Motion, 0, 0};
    m_core->PostGui(m_run, [report](StreamSession &gui) { gui.OnStatusReport(report); });
}

} // namespace tavlin
