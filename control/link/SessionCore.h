// SPDX-License-Identifier: MIT
#pragma once

#include "GuiMailbox.h"
#include "HttpStreamClient.h"
#include "RequestClientTable.h"
#include "SessionHost.h"
#include "StatusPane.h"
#include "WaitAbortable.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavlin
{

class StreamSession;

// A text with a lock of its own.
class LockedText
{
public:
    std::string Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    void Set(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_text = std::move(text);
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

// One connection run of the stream worker, from one URL put to the next. Each run has its own
// stop flag, so a worker abandoned by an earlier URL keeps seeing its stop even after the next
// URL has started a new run.
struct WorkerRun {
    std::atomic<int32_t> stop{0};
    // The run begins with the status probe instead of the URL put waiting for it.
    bool probeFirst = false; // set before the worker starts

    void SetStream(std::shared_ptr<HttpStreamClient> stream);
    void AbortStream();

private:
    std::mutex m_mutex;
    std::shared_ptr<HttpStreamClient> m_stream;
};

// Everything the session's worker threads touch. Shared between the session (GUI thread) and
// its workers, so an abandoned worker only ever touches memory it co-owns.
struct SessionCore {
    explicit SessionCore(SessionHost *sessionHost, StreamSession *guiSide);

    // Flags changed atomically; the worker reads them between steps.
    std::atomic<int32_t> audioStop{0};
    std::atomic<int32_t> windowAbsent{1};
    std::atomic<int32_t> userLevel{0};
    std::atomic<int32_t> showIntervalTime{60};
    std::atomic<int32_t> intervalChanged{0};
    std::atomic<int32_t> reconnectTryNum{100};
    std::atomic<int32_t> reconnectTryTime{3};
    std::atomic<int32_t> retryTimeChanged{0};
    // A stream that brings no valid picture for this long (or three show intervals, if
    // longer) is broken. Above the stream's 10 s receive time-out, which ends a silent one.
    std::atomic<int32_t> noPictureLimitMs{20000};
    std::atomic<int32_t> exStatusStart{0};
    std::atomic<int32_t> exStatusEnd{0};
    std::atomic<int32_t> reportedOpenState{-1}; // written by the GUI side, compared by the worker
    std::atomic<int32_t> frameRate{0};
    std::atomic<uint32_t> shownFrames{0};
    std::atomic<int32_t> lastWorkerResult{-1};
    std::atomic<uint64_t> framesCut{0};
    std::atomic<uint64_t> framesDropped{0};

    LockedText baseUrl;
    LockedText statusText;
    LockedText loginAnswer;
    LockedText cameraVersion;
    LockedText capabilityText;
    LockedText exStatusText;

    std::mutex frameMutex;
    SharedFrame latestFrame; // the last frame cut, valid or not

    // What the worker decodes the next shown frame for (DisplayTarget::Packed), published by
    // the window thread; 0 decodes nothing.
    std::atomic<uint64_t> displayTarget{0};
    // Makes the worker's decoder; set before the first worker starts, then only read.
    std::function<std::unique_ptr<WorkerDecoder>()> makeWorkerDecoder;
    std::atomic<uint64_t> framesDecodedOnWorker{0};

    // SoftwareMotion: 0 off, 1..100 the sensitivity of the worker's own motion detection.
    std::atomic<int32_t> softwareMotion{0};
    // Makes the worker's motion watcher; set before the first worker starts, then only read.
    std::function<std::unique_ptr<MotionWatcher>()> makeMotionWatcher;

    // Frames that pacing does not show go to the host's recording too (RecordEveryPicture).
    std::atomic<int32_t> recordEveryPicture{0};
    // Unshown frames posted for recording and not yet handled by the window thread: a window
    // thread that stops handling them gets no more than kRecordQueueFrames of them.
    // Shared with the calls in the mailbox, whose end (run or dropped) counts it down.
    std::shared_ptr<std::atomic<int32_t>> recordFramesQueued =
        std::make_shared<std::atomic<int32_t>>(0);
    std::atomic<uint64_t> framesNotRecorded{0};
    static constexpr int32_t kRecordQueueFrames = 64;

    RequestClientTable clients;
    std::shared_ptr<GuiMailbox> mailbox;
    WakeSignal wake; // woken when a flag that WaitAbortable watches is set

    // Posts a call of the GUI side on behalf of `run`; runs on the GUI thread unless the
    // mailbox was closed, and only while `run` is still the session's current run: a report
    // of a connection the host has since replaced never reaches the new one.
    template <typename F> void PostGui(const std::shared_ptr<WorkerRun> &run, F &&f)
    {
        mailbox->Post(ForRun(run, std::forward<F>(f)));
    }

    // Runs a call of the GUI side and waits for it, until the run stops or the mailbox closes.
    // Dropped like a post when `run` is no longer current.
    template <typename F>
    GuiMailbox::SendResult SendGui(F &&f, const std::shared_ptr<WorkerRun> &run)
    {
        return mailbox->Send(ForRun(run, std::forward<F>(f)), kSendWait,
                             [run] { return run->stop.load() == 1; });
    }

    // The status probe: "/GetStatus.cgi" answered within kProbeTotalMs, headers and body.
    bool ProbeCamera();
    static constexpr int kProbeTotalMs = 5000;

    // A GUI thread that has not handled a sent call by then is stuck; the worker goes on.
    static constexpr std::chrono::milliseconds kSendWait{10000};

    // Calls the host from a worker thread; does nothing once the session has let go of it.
    template <typename F> void WithHost(F &&f)
    {
        std::lock_guard lock(m_hostMutex);
        if (m_host != nullptr)
            f(*m_host);
    }
    void DetachHost();

private:
    template <typename F> std::function<void()> ForRun(const std::shared_ptr<WorkerRun> &run, F &&f)
    {
        StreamSession *gui = m_gui;
        return [gui, run, f = std::forward<F>(f)]() mutable {
            if (IsCurrentRun(*gui, run.get()))
                f(*gui);
        };
    }
    static bool IsCurrentRun(const StreamSession &gui, const WorkerRun *run);

    std::mutex m_hostMutex;
    SessionHost *m_host;
    StreamSession *m_gui; // dereferenced only on the GUI thread, through the mailbox
};

} // namespace tavlin
