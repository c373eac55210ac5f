// SPDX-License-Identifier: MIT
#pragma once

#include "BlockParser.h"
#include "FrameHandOff.h"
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

    std::shared_ptr<SessionCore> m_core;
    std::shared_ptr<WorkerRun> m_run;
    StatusRecord m_record;
    BlockParser m_parser;
    int32_t m_retries = 0;
    bool m_streamDeliveredPicture = false;
    int64_t m_lastPictureMs = 0; // the current stream's last valid picture, or its start
    FrameHandOff m_handOff;
};

// The pause before a retry: ReconnectTryTime seconds, clamped to what 32-bit milliseconds hold.
int32_t RetryWaitMs(int32_t seconds);

// Monotonic milliseconds, the worker's tick count.
int64_t TickMs();

} // namespace tavlin
