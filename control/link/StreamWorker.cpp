// SPDX-License-Identifier: MIT
#include "StreamWorker.h"

#include "CameraAnswer.h"
#include "CameraTables.h"
#include "HttpResult.h"
#include "StreamSession.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace tavlin
{

namespace
{

constexpr int32_t kRetrySliceMs = 300;
constexpr int32_t kSnapshotSliceMs = 100;
constexpr int32_t kSnapshotAboveMs = 999;
// A stream without a valid picture for this many show intervals (and at least the session's
// no-picture limit) counts as broken.
constexpr int64_t kNoPictureIntervals = 3;

void SleepMs(int64_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool IsValidFrame(const std::vector<uint8_t> &frame)
{
    if (frame.size() < 2 || frame[0] != 0xFF || frame[1] != 0xD8)
        return false;
    // A frame cut at its end marker ends with it; only another cut needs the whole search.
    const bool endsWithMarker = frame[frame.size() - 2] == 0xFF && frame.back() == 0xD9;
    if (!endsWithMarker && FindJpegMarkers(frame.data(), frame.size()).end < 0)
        return false;
    return FrameSizeIndex(frame.data(), frame.size()) != -1;
}

} // namespace

int32_t RetryWaitMs(int32_t seconds)
{
    constexpr int32_t kLongestS = INT32_MAX / 1000;
    return std::clamp(seconds, 0, kLongestS) * 1000;
}

int64_t TickMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

StreamWorker::StreamWorker(std::shared_ptr<SessionCore> core, std::shared_ptr<WorkerRun> run)
    : m_core(core), m_run(run), m_handOff(std::move(core), std::move(run))
{
}

void StreamWorker::PostText(int32_t pane, std::string text)
{
    m_core->statusText.Set(text);
    m_core->PostGui(m_run, [pane, text = std::move(text)](StreamSession &gui) {
        gui.OnStatusText(pane, text);
    });
}

StreamWorker::Result StreamWorker::EndDisconnected(int32_t pane, Result result)
{
    if (result != Stopped)
        m_core->userLevel.store(0);
    PostText(pane, "Disconnect");
    return result;
}

bool StreamWorker::Retry()
{
    ++m_retries;
    const int32_t waitMs = RetryWaitMs(m_core->reconnectTryTime.load());
    WaitAbortable(waitMs, m_run->stop, m_core->retryTimeChanged, kRetrySliceMs, &m_core->wake);
    m_core->retryTimeChanged.store(0);
    PostText(StatusPanes::Index, "Retry " + std::to_string(m_retries));
    if (m_retries > m_core->reconnectTryNum.load()) {
        m_core->userLevel.store(0);
        PostText(StatusPanes::Index, "Disconnect");
        return false;
    }
    return true;
}

bool StreamWorker::AwaitProbe(std::optional<Result> &end)
{
    for (;;) {
        if (StopAsked()) {
            end = EndDisconnected(StatusPanes::Misc, Stopped);
            return false;
        }
        if (m_core->ProbeCamera()) {
            m_core->PostGui(m_run, [](StreamSession &gui) { gui.OnProbeAnswered(); });
            m_retries = 0;
            return true;
        }
        if (!StopAsked() && !Retry()) {
            end = RetriesExhausted;
            return false;
        }
    }
}

StreamWorker::Step StreamWorker::LogIn(std::optional<Result> &end)
{
    HttpRequestClient &client = m_core->clients.At(RequestClientIndex::LoginProbe);
    if (!client.IsBusy())
        client.SetReadChunkSize(75);
    std::vector<uint8_t> body;
    const int32_t result = client.Request(m_core->baseUrl.Get() + "/GetMyself.cgi", body);
    if (result == Ok) {
        std::string answer = AnswerText(body);
        const int32_t flag = IsAdministratorAnswer(answer) ? 0 : 1;
        m_core->loginAnswer.Set(std::move(answer));
        m_core->PostGui(m_run, [flag](StreamSession &gui) { gui.OnUserLevel(flag); });
        if (m_record.Current().openState == 0) {
            // A closed camera sends no pictures: look again in a second. By then the GUI side
            // has taken the user level, so the log-in is not repeated.
            WaitAbortable(1000, m_run->stop, m_run->stop, 100, &m_core->wake);
            return Step::Top;
        }
        m_retries = 0;
        return Step::Query;
    }
    // A request that failed because we are stopping is neither fatal nor worth a retry: the
    // top of the loop ends the worker.
    if (StopAsked())
        return Step::Top;
    if (IsFatalResult(result)) {
        end = EndDisconnected(StatusPanes::Misc, Fatal);
        return Step::Top;
    }
    if (!Retry())
        end = RetriesExhausted;
    return Step::Top;
}

void StreamWorker::QueryVersionAndCapability()
{
    m_core->WithHost([](SessionHost &host) { host.WorkerPutShowText(3); });

    const std::string base = m_core->baseUrl.Get();
    std::vector<uint8_t> body;
    HttpRequestClient &version = m_core->clients.At(RequestClientIndex::Version);
    if (!version.IsBusy())
        version.SetReadChunkSize(75);
    if (version.Request(base + "/GetVer.cgi?VName=Camera", body) == Ok) {
        m_core->cameraVersion.Set(CameraVersionFromAnswer(AnswerText(body)));
        m_core->SendGui([](StreamSession &gui) { gui.OnVersion(); }, m_run);
    }
    HttpRequestClient &capability = m_core->clients.At(RequestClientIndex::Capability);
    if (!capability.IsBusy())
        capability.SetReadChunkSize(75);
    if (capability.Request(base + "/GetCapability.cgi", body) == Ok) {
        m_core->capabilityText.Set(AnswerText(body));
        m_core->SendGui([](StreamSession &gui) { gui.OnCapability(); }, m_run);
    }
}

StreamWorker::Step StreamWorker::StreamOnce(std::optional<Result> &end)
{
    const int64_t requestStartMs = TickMs();
    auto stream = std::make_shared<HttpStreamClient>();
    m_run->SetStream(stream);
    // A stop that came before the client was known must still reach it.
    if (StopAsked())
        stream->Abort();
    const int32_t result = stream->OpenStream(m_core->baseUrl.Get() + "/GetData.cgi?Status=1");
    if (result != Ok) {
        m_run->SetStream(nullptr);
        if (StopAsked())
            return Step::Top;
        if (IsFatalResult(result))
            end = EndDisconnected(StatusPanes::Misc, Fatal);
        else if (!Retry())
            end = RetriesExhausted;
        return Step::Top;
    }
    m_retries = 0;
    m_parser.StartStream();
    m_streamDeliveredPicture = false;
    m_lastPictureMs = TickMs();

    for (;;) {
        // Whatever has arrived, up to the end of the current block: a picture is handed over
        // as soon as its end marker is in, not when the camera sends the next one.
        size_t got = 0;
        const bool ok = stream->ReadSome(m_parser.Space(), m_parser.SpaceBytes(), got);
        if (!ok || got == 0 || NoPictureForTooLong()) {
            // The camera ended or broke the stream, or it never completes a picture: log in
            // again, no retry counted.
            m_core->userLevel.store(0);
            m_run->SetStream(nullptr);
            m_handOff.ForgetMotion();
            if (!m_streamDeliveredPicture)
                PauseBeforeReconnect();
            return Step::Top;
        }
        if (StopAsked()) {
            m_run->SetStream(nullptr);
            end = EndDisconnected(StatusPanes::Misc, Stopped);
            return Step::Top;
        }
        const BlockParser::Result parsed = m_parser.Arrived(got, m_core->exStatusEnd.load());
        if (parsed.status && !parsed.frameFirst)
            HandleStatus(m_parser.Status());
        if (parsed.frame && HandleFrame(requestStartMs)) {
            m_run->SetStream(nullptr);
            return Step::Stream; // snapshot: a new request for the next frame
        }
        if (parsed.status && parsed.frameFirst)
            HandleStatus(m_parser.Status());
    }
}

bool StreamWorker::NoPictureForTooLong()
{
    const int64_t nowMs = TickMs();
    // A closed camera sends its status but no pictures, and that is no fault.
    if (m_record.Current().openState == 0)
        m_lastPictureMs = nowMs;
    const int64_t limitMs = std::max<int64_t>(
        m_core->noPictureLimitMs.load(), kNoPictureIntervals * m_core->showIntervalTime.load());
    return nowMs - m_lastPictureMs > limitMs;
}

void StreamWorker::PauseBeforeReconnect()
{
    // A camera that accepts the stream and ends it (or spoils it) before a single picture
    // would otherwise be asked again at once, forever: log-in, queries and stream in a tight
    // loop. It waits as a retry does.
    const int32_t waitMs = RetryWaitMs(m_core->reconnectTryTime.load());
    WaitAbortable(waitMs, m_run->stop, m_core->retryTimeChanged, kRetrySliceMs, &m_core->wake);
    m_core->retryTimeChanged.store(0);
}

void StreamWorker::HandleStatus(std::string_view text)
{
    const auto reports = m_record.Update(text, m_core->reportedOpenState.load(),
                                         m_core->exStatusStart.load(), m_core->exStatusEnd.load());
    for (const StatusReport &report : reports) {
        switch (report.kind) {
        case StatusReport::Kind::ExStatus:
            m_core->exStatusText.Set(report.text);
            [[fallthrough]];
        case StatusReport::Kind::OpenState:
        case StatusReport::Kind::Motion:
        case StatusReport::Kind::Frequency:
        case StatusReport::Kind::UserLevel:
        case StatusReport::Kind::ServerAudio:
        case StatusReport::Kind::Rotation:
            m_core->PostGui(m_run, [report](StreamSession &gui) { gui.OnStatusReport(report); });
            break;
        case StatusReport::Kind::ClockChanged:
            m_core->WithHost([](SessionHost &host) { host.WorkerStartGetTime(); });
            break;
        case StatusReport::Kind::NameChanged:
            SleepMs(50);
            m_core->WithHost([](SessionHost &host) { host.WorkerStartCameraNameQuery(); });
            break;
        }
    }
}

bool StreamWorker::HandleFrame(int64_t requestStartMs)
{
    const auto frame = std::make_shared<const std::vector<uint8_t>>(m_parser.TakeFrame());
    {
        std::lock_guard lock(m_core->frameMutex);
        m_core->latestFrame = frame;
    }
    m_core->framesCut.fetch_add(1);
    if (!IsValidFrame(*frame)) {
        m_core->framesDropped.fetch_add(1);
        return false;
    }
    m_streamDeliveredPicture = true;
    m_lastPictureMs = TickMs();
    m_handOff.WatchForMotion(frame);
    m_handOff.AwaitPause();
    const FrameInfo info = m_record.CurrentFrameInfo();
    m_core->PostGui(m_run, [info](StreamSession &gui) { gui.OnFrameInfo(info); });
    m_handOff.HandOver(frame);

    const int32_t interval = m_core->showIntervalTime.load();
    if (interval <= kSnapshotAboveMs)
        return false;
    const int64_t elapsed = TickMs() - requestStartMs;
    if (interval > elapsed) {
        WaitAbortable(static_cast<int32_t>(interval - elapsed), m_run->stop,
                      m_core->intervalChanged, kSnapshotSliceMs, &m_core->wake);
    }
    m_core->intervalChanged.store(0);
    return true;
}

StreamWorker::Result StreamWorker::Run()
{
    std::optional<Result> end;
    if (m_run->probeFirst && !AwaitProbe(end))
        return *end;
    Step step = Step::Top;
    while (!end) {
        if (step == Step::Top) {
            if (StopAsked())
                return EndDisconnected(StatusPanes::Misc, Stopped);
            step = m_core->userLevel.load() == 0 ? LogIn(end) : Step::Query;
            continue;
        }
        if (step == Step::Query) {
            QueryVersionAndCapability();
            step = Step::Stream;
        }
        if (StopAsked()) {
            step = Step::Top;
            continue;
        }
        step = StreamOnce(end);
    }
    return *end;
}

} // namespace tavlin
