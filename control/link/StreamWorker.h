// SPDX-License-Identifier: MIT
#pragma once

#include "BlockParser.h"
#include "SessionCore.h"
#include "StatusRecord.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavlin
{

// The body of the stream worker thread: log-in, version and capability queries, the push
// stream cut into frames and status reports, pacing, snapshot mode and retries.
class StreamWorker
{
public:
    enum Result : int32_t { Stopped = 0, Fatal = 1, RetriesExhausted = 2 };

    StreamWorker(std::shared_ptr<SessionCore> core, std::shared_ptr<WorkerRun> run);

    Result Run();

private:
    enum class Step { Top, Query, Stream };

    bool StopAsked() const { return m_run->stop.load() == 1; }
    void PostText(int32_t pane, std::string text);
    Result EndDisconnected(int32_t pane, Result result);
    // Probes until the camera answers; a failed probe counts as a retry. False with `end` set
    // when the run ends instead.
    bool AwaitProbe(std::optional<Result> &end);
    bool Retry(); // false when retries are exhausted
    void PauseBeforeReconnect();
    bool NoPictureForTooLong();
    Step LogIn(std::optional<Result> &end);
    void QueryVersionAndCapability();
    Step StreamOnce(std::optional<Result> &end);
    // Returns true when the stream must end for a snapshot.
    bool HandleFrame(int64_t requestStartMs);
    void HandleStatus(std::string_view text);
    void Pace(int64_t nowMs, const SharedFrame &frame);
    void SendFrame(const SharedFrame &frame, bool recorded);
    // A frame that pacing does not show, to the host's recording (RecordEveryPicture): posted,
    // never waited for.
    void RecordUnshown(const SharedFrame &frame);
    // SoftwareMotion: a movement the watcher sees in a valid frame is reported as the
    // camera's own motion report is.
    void WatchForMotion(const SharedFrame &frame);
    // The frame decoded for the window thread's published target, when it asks for that.
    WorkerDecodedFrame DecodeForDisplay(const SharedFrame &frame);

    std::shared_ptr<SessionCore> m_core;
    std::shared_ptr<WorkerRun> m_run;
    StatusRecord m_record;
    BlockParser m_parser;
    int32_t m_retries = 0;
    int64_t m_previousValidMs = 0;
    int64_t m_lastShownMs = 0;
    int64_t m_rateWindowStartMs = 0;
    int64_t m_pauseEndMs = 0; // the next valid frame is handed over from then on
    bool m_streamDeliveredPicture = false;
    int64_t m_lastPictureMs = 0; // the current stream's last valid picture, or its start
    std::unique_ptr<WorkerDecoder> m_decoder; // made at the first frame it decodes
    // Made at the first frame it watches; dropped when SoftwareMotion is off or the stream
    // breaks, so it never compares a camera's pictures with those from before a break.
    std::unique_ptr<MotionWatcher> m_motionWatcher;
    // Alive while the last decoded frame sent waits in the mailbox: a window thread that is
    // slower than its send limit gets the next frames undecoded rather than a growing queue
    // of decoded ones.
    std::weak_ptr<const char> m_decodedInFlight;
};

// The pause before a retry: ReconnectTryTime seconds, clamped to what 32-bit milliseconds hold.
int32_t RetryWaitMs(int32_t seconds);

// Monotonic milliseconds, the worker's tick count.
int64_t TickMs();

} // namespace tavlin
