// SPDX-License-Identifier: MIT
#include "StreamSession.h"

#include "CameraAnswer.h"
#include "CameraTables.h"
#include "CameraUrl.h"
#include "HttpResult.h"
#include "MjpegWorker.h"
#include "SessionCore.h"
#include "StreamWorker.h"
#include "UrlRedaction.h"

#include <thread>

namespace tavlin
{

namespace
{

// The probe ends itself at its total bound; the margin covers a loaded machine's scheduling.
constexpr std::chrono::milliseconds kProbeWait{SessionCore::kProbeTotalMs + 1000};
// Appended to each value StoreAudioCookies writes, as the cookie's expiry attribute.
constexpr const char *kCookieExpiry = "; expires = Sat, 01-Jan-2008 00:00:00 GMT";

} // namespace

// ---- SessionCore ----------------------------------------------------------------------------

void WorkerRun::SetStream(std::shared_ptr<HttpStreamClient> stream)
{
    // Set under the mutex because AbortStream reads m_stream from other threads.
    std::lock_guard lock(m_mutex);
    m_stream = std::move(stream);
}

void WorkerRun::AbortStream()
{
    // The pointer is copied under the lock and Abort is called outside it. The stream stays alive
    // through the call even if SetStream replaces it meanwhile.
    std::shared_ptr<HttpStreamClient> stream;
    {
        std::lock_guard lock(m_mutex);
        stream = m_stream;
    }
    if (stream)
        stream->Abort();
}

SessionCore::SessionCore(SessionHost *sessionHost, StreamSession *guiSide)
    : mailbox(GuiMailbox::Create()), m_host(sessionHost), m_gui(guiSide)
{
}

bool SessionCore::ProbeCamera()
{
    // The read chunk size is changed only while the client is idle; a busy client keeps its
    // current one.
    HttpRequestClient &client = clients.At(RequestClientIndex::StatusProbe);
    if (!client.IsBusy())
        client.SetReadChunkSize(85);
    std::vector<uint8_t> body;
    // Only the result matters: the body is discarded, and any result other than Ok counts as no
    // answer.
    return client.Request(baseUrl.Get() + "/GetStatus.cgi", body, kProbeTotalMs) == Ok;
}

bool SessionCore::IsCurrentRun(const StreamSession &gui, const WorkerRun *run)
{
    // SetUrl gives each connection a new WorkerRun, so a worker that holds an older one sees false
    // here.
    return gui.m_run.get() == run;
}

void SessionCore::DetachHost()
{
    // Taking m_hostMutex waits for a host call that holds it; after that m_host is null for every
    // worker.
    std::lock_guard lock(m_hostMutex);
    m_host = nullptr;
}

// ---- StreamSession --------------------------------------------------------------------------

StreamSession::StreamSession(SessionHost &host, std::shared_ptr<CookieStore> cookies)
    : m_host(host),
      m_cookies(cookies ? std::move(cookies)
                        : std::make_shared<CookieStore>(CookieStore::DefaultFilePath())),
      m_core(std::make_shared<SessionCore>(&host, this)), m_run(std::make_shared<WorkerRun>())
{
    // Starts from the same unknown values that SetUrl sets before each connection.
    ResetConnectionState();
}

StreamSession::~StreamSession()
{
    Shutdown();
}

void StreamSession::StopThreads()
{
    // The lambda keeps its own shared pointers to the core and to the run that is current at this
    // call, so it stays valid while StopAll uses it.
    const auto abortAll = [core = m_core, run = m_run] {
        core->clients.AbortAll();
        run->AbortStream();
    };
    // Aborting first ends blocked requests and the stream read before StopAll starts waiting for
    // the threads.
    abortAll();
    m_threads.StopAll(ThreadList::kWait, abortAll);
}

void StreamSession::RequestStop()
{
    // Unlike Stop, this also aborts the requests and the stream in flight; it still waits for no
    // thread.
    Stop();
    m_core->clients.AbortAll();
    m_run->AbortStream();
}

void StreamSession::Stop()
{
    // Only sets flags and wakes waiters; nothing here waits, and each thread sees the stop at its
    // next check.
    m_run->stop.store(1);
    m_core->audioStop.store(1);
    m_core->wake.Notify();
    m_core->mailbox->Interrupt();
}

void StreamSession::Shutdown()
{
    // m_shutDown makes a second call do nothing, such as the destructor's call after an explicit
    // Shutdown.
    if (m_shutDown)
        return;
    m_shutDown = true;
    Stop();
    m_threads.Close();
    m_probes.Close();
    // Stream threads are waited for here; the probes get a zero wait below.
    StopThreads();
    m_probes.StopAll(std::chrono::milliseconds(0));
    // A worker still running past its limit may be inside a host call; wait for that call, and
    // from now on it reaches neither the host nor us.
    m_core->DetachHost();
    m_core->mailbox->Close();
}

void StreamSession::ShowText(int32_t pane, const std::string &text)
{
    // Every pane text passes through here and is dropped while the control has no window, as the
    // host requires.
    if (WindowPresent())
        m_host.ShowStatusText(pane, text);
}

void StreamSession::ResetConnectionState()
{
    // -1 marks each value as unknown, so the first value the camera reports counts as a change.
    m_core->userLevel.store(0);
    m_core->loginAnswer.Set({});
    m_core->reportedOpenState.store(-1);
    m_resolution = -1;
    m_quality = -1;
    m_userCheck = -1;
    m_frequency = -1;
    m_version506 = false;
    m_core->frameRate.store(0);
    m_core->shownFrames.store(0);
    m_serverAudio = 0;
    m_twoLevelQuality = false;
}

bool StreamSession::Probe()
{
    struct ProbeState {
        std::atomic<bool> succeeded{false};
    };
    // Shared with the probe thread, so the result stays valid if that thread outlives this call.
    auto state = std::make_shared<ProbeState>();
    const ThreadList::ThreadId id = m_probes.Start([core = m_core, state] {
        if (core->ProbeCamera())
            state->succeeded.store(true);
    });
    // An id of 0 means no thread started, and the camera counts as not answering.
    if (id == 0)
        return false;
    if (!m_probes.WaitFor(id, kProbeWait)) {
        // The request keeps its own bound; this one only guards the window thread. The probe
        // owns what it touches, so it may end whenever its request does.
        m_core->clients.At(RequestClientIndex::StatusProbe).Abort();
        m_probes.Reap(id, std::chrono::milliseconds(0));
        return false;
    }
    m_probes.Reap(id);
    return state->succeeded.load();
}

int32_t StreamSession::SetUrl(const std::string &url)
{
    // After Shutdown no connection is made. The result is 1 for not connected and 0 for a started
    // worker.
    if (m_shutDown)
        return 1;
    ShowText(StatusPanes::Misc, "Disconnecting " + RedactUrl(m_core->baseUrl.Get()));
    // The old connection is torn down, with its stream threads waited for, before the URL changes,
    // so no old worker reports against the new URL.
    Stop();
    m_host.StopAudio();
    StopThreads();
    ShowText(StatusPanes::Misc, "Disconnected.");

    m_core->baseUrl.Set(url);
    // The camera kind is fixed here for this connection; a later change of m_cameraKind takes
    // effect at the next SetUrl.
    m_urlKind = m_cameraKind;
    // Workers of the old connection keep the old run, so IsCurrentRun turns false for them.
    m_run = std::make_shared<WorkerRun>();
    m_core->audioStop.store(0);
    m_core->lastWorkerResult.store(-1);

    // Without a cookie for this URL, the audio settings keep their previous values.
    if (const auto text = m_cookies->CookieText(url)) {
        const AudioCookies audio = ParseAudioCookies(*text);
        m_audioWanted = audio.audioWanted;
        m_audioFormat = audio.audioFormat;
    }
    ResetConnectionState();
    m_host.ConnectionReset();
    ShowText(StatusPanes::Misc, "Connecting " + RedactUrl(url));

    // An empty URL leaves the session disconnected after the reset, with no worker.
    if (url.empty())
        return 1;
    if (const std::string refusal = urlRefusal(url); !refusal.empty()) {
        ShowText(StatusPanes::Misc, refusal);
        return 1;
    }
    const bool designCamera = m_urlKind == kDesignCamera;
    // probeFirst hands the probe to the connection when it runs in the background. Otherwise Probe
    // runs here and blocks this thread up to kProbeWait, and a camera that does not answer ends
    // SetUrl with 1.
    m_run->probeFirst = designCamera && m_connectInBackground;
    if (designCamera && !m_connectInBackground && !Probe())
        return 1;

    const ThreadList::ThreadId id = m_threads.Start(StreamSource());
    if (id == 0)
        return 1;
    // Audio starts here only for a connection made in the foreground; a background one starts
    // audio in OnProbeAnswered.
    if (designCamera && m_audioWanted == 1 && !m_connectInBackground)
        m_host.StartAudio();
    return 0;
}

std::function<void()> StreamSession::StreamSource() const
{
    // No Qt in the workers: they stay out of Qt, whose locks ThreadSanitizer cannot see.
    if (m_urlKind == kMjpegCamera) {
        // Each worker is built inside its thread from copies of the core and run pointers, so the
        // session may replace m_run while the worker runs. Its result lands in lastWorkerResult,
        // which SetUrl reset to -1.
        return [core = m_core, run = m_run] {
            MjpegWorker worker(core, run);
            core->lastWorkerResult.store(worker.Run());
        };
    }
    return [core = m_core, run = m_run] {
        StreamWorker worker(core, run);
        core->lastWorkerResult.store(worker.Run());
    };
}

void StreamSession::OnProbeAnswered()
{
    if (m_audioWanted == 1)
        m_host.StartAudio();
}

void StreamSession::OnMjpegConnected()
{
    // An MJPEG camera reports no state of its own: its answered stream is an open camera, so
    // hosts that wait for the open state learn of it as they do from the other cameras.
    ShowText(StatusPanes::Misc, RedactUrl(m_core->baseUrl.Get()));
    // Read before 1 is stored, so Status fires only when the camera was not already open.
    const int32_t open = m_core->reportedOpenState.load();
    ShowText(StatusPanes::Status, "Open");
    m_core->reportedOpenState.store(1);
    m_host.OpenStateReported(1, open != 1);
}

std::string StreamSession::Url() const
{
    return m_core->baseUrl.Get();
}

void StreamSession::SetWorkerDecoderFactory(std::function<std::unique_ptr<WorkerDecoder>()> make)
{
    m_core->makeWorkerDecoder = std::move(make);
}

void StreamSession::SetMotionWatcherFactory(std::function<std::unique_ptr<MotionWatcher>()> make)
{
    m_core->makeMotionWatcher = std::move(make);
}

void StreamSession::SetSoftwareMotion(int32_t sensitivity)
{
    m_core->softwareMotion.store(sensitivity);
}

int32_t StreamSession::SoftwareMotion() const
{
    return m_core->softwareMotion.load();
}

void StreamSession::SetDisplayTarget(const DisplayTarget &target)
{
    // Packed into one word, so the worker never reads a half-updated target.
    m_core->displayTarget.store(target.Packed());
}

uint64_t StreamSession::FramesDecodedOnWorker() const
{
    return m_core->framesDecodedOnWorker.load();
}

void StreamSession::SetRecordEveryPicture(bool on)
{
    m_core->recordEveryPicture.store(on ? 1 : 0);
}

bool StreamSession::RecordEveryPicture() const
{
    return m_core->recordEveryPicture.load() != 0;
}

uint64_t StreamSession::FramesNotRecorded() const
{
    return m_core->framesNotRecorded.load();
}

void StreamSession::SetWindowPresent(bool present)
{
    // Stored inverted: 0 means a window is present.
    m_core->windowAbsent.store(present ? 0 : 1);
}

bool StreamSession::WindowPresent() const
{
    return m_core->windowAbsent.load() == 0;
}

int32_t StreamSession::ShowIntervalTime() const
{
    return m_core->showIntervalTime.load();
}

void StreamSession::SetShowIntervalTime(int32_t ms)
{
    m_core->showIntervalTime.store(ms);
    // The flag marks the new value for the worker, and the wake rouses a worker that is waiting.
    m_core->intervalChanged.store(1);
    m_core->wake.Notify();
}

int32_t StreamSession::ReconnectTryNum() const
{
    return m_core->reconnectTryNum.load();
}

void StreamSession::SetReconnectTryNum(int32_t count)
{
    m_core->reconnectTryNum.store(count);
}

int32_t StreamSession::ReconnectTryTime() const
{
    return m_core->reconnectTryTime.load();
}

void StreamSession::SetReconnectTryTime(int32_t seconds)
{
    m_core->reconnectTryTime.store(seconds);
    // The same flag-and-wake pattern as SetShowIntervalTime, for the retry time.
    m_core->retryTimeChanged.store(1);
    m_core->wake.Notify();
}

void StreamSession::SetNoPictureLimitMs(int32_t ms)
{
    m_core->noPictureLimitMs.store(ms);
}

void StreamSession::SetExStatusRange(int32_t start, int32_t end)
{
    // The worker may read the pair between the two stores; it sees the full range at the next
    // block.
    m_core->exStatusStart.store(start);
    m_core->exStatusEnd.store(end);
}

int32_t StreamSession::ExStatusStart() const
{
    return m_core->exStatusStart.load();
}

int32_t StreamSession::ExStatusEnd() const
{
    return m_core->exStatusEnd.load();
}

int32_t StreamSession::UserLevel() const
{
    return m_core->userLevel.load();
}

std::string StreamSession::LoginAnswer() const
{
    return m_core->loginAnswer.Get();
}

std::string StreamSession::StatusText() const
{
    return m_core->statusText.Get();
}

std::vector<uint8_t> StreamSession::LatestFrame() const
{
    SharedFrame frame;
    {
        // Only the pointer is copied under the lock; the bytes are copied after it is released.
        // With no frame yet, the result is an empty vector.
        std::lock_guard lock(m_core->frameMutex);
        frame = m_core->latestFrame;
    }
    return frame ? *frame : std::vector<uint8_t>();
}

std::string StreamSession::CameraVersion() const
{
    return m_core->cameraVersion.Get();
}

std::string StreamSession::CapabilityText() const
{
    return m_core->capabilityText.Get();
}

int32_t StreamSession::FrameRate() const
{
    return m_core->frameRate.load();
}

uint32_t StreamSession::ShownFrames() const
{
    return m_core->shownFrames.load();
}

std::string StreamSession::ExStatusText() const
{
    return m_core->exStatusText.Get();
}

int32_t StreamSession::LastWorkerResult() const
{
    return m_core->lastWorkerResult.load();
}

uint64_t StreamSession::FramesCut() const
{
    return m_core->framesCut.load();
}

uint64_t StreamSession::FramesDropped() const
{
    return m_core->framesDropped.load();
}

int32_t StreamSession::OpenState() const
{
    return m_core->reportedOpenState.load();
}

bool StreamSession::StoreAudioCookies(int32_t audio, int32_t audioFormat)
{
    const std::string url = m_core->baseUrl.Get();
    // Both cookies are tried even when the first one fails; the result is true only when both were
    // stored.
    const bool audioStored =
        m_cookies->SetCookie(url, "Audio", std::to_string(audio) + kCookieExpiry);
    const bool formatStored =
        m_cookies->SetCookie(url, "AudioFormat", std::to_string(audioFormat) + kCookieExpiry);
    return audioStored && formatStored;
}

RequestClientTable &StreamSession::Clients()
{
    return m_core->clients;
}

const std::shared_ptr<GuiMailbox> &StreamSession::Mailbox() const
{
    return m_core->mailbox;
}

std::atomic<int32_t> &StreamSession::AudioStopFlag()
{
    return m_core->audioStop;
}

// ---- GUI-thread handlers --------------------------------------------------------------------

void StreamSession::OnStatusText(int32_t pane, const std::string &text)
{
    ShowText(pane, text);
}

void StreamSession::OnUserLevel(int32_t flag)
{
    // Flag 0 means administrator: flag 0 gives level 2, and any other flag gives level 1.
    const int32_t level = flag != 0 ? 1 : 2;
    m_core->userLevel.store(level);
    ShowText(StatusPanes::Misc, RedactUrl(m_core->baseUrl.Get()));
    m_host.UserLevelReported(level, m_core->loginAnswer.Get());
}

void StreamSession::OnVersion()
{
    const std::string version = m_core->cameraVersion.Get();
    // Kept for the resolution pane text, which ResolutionText builds with it.
    m_version506 = tavlin::IsVersion506(version);
    m_host.CameraVersionRead(version);
}

void StreamSession::TakeCameraVersion(const std::string &version)
{
    // Stores the version without telling the host, unlike OnVersion.
    m_core->cameraVersion.Set(version);
    m_version506 = tavlin::IsVersion506(version);
}

void StreamSession::OnCapability()
{
    const std::string text = m_core->capabilityText.Get();
    const CapabilityInfo capability = ParseCapability(text);
    // A capability answer with no Quality line switches the quality pane to the two-level texts.
    m_twoLevelQuality = !capability.hasQuality;
    m_host.CapabilityRead(text, capability);
}

void StreamSession::OnStatusReport(const StatusReport &report)
{
    using Kind = StatusReport::Kind;
    switch (report.kind) {
    case Kind::OpenState: {
        const int32_t state = report.a;
        // The state before this report decides whether Status fires: for an open camera only on a
        // change, and for a close whenever the new digit differs from it.
        const int32_t open = m_core->reportedOpenState.load();
        bool alive = true;
        // 1 is open and 2 is no news; any other digit, a garbled one included, is shown as closed.
        if (state == 1) {
            ShowText(StatusPanes::Status, "Open");
            m_core->reportedOpenState.store(1);
            alive = HostCall([&](SessionHost &host) { host.OpenStateReported(1, open != 1); });
        } else if (state != 2) {
            ShowText(StatusPanes::Status, "Close");
            m_core->reportedOpenState.store(0);
            alive = HostCall([&](SessionHost &host) { host.OpenStateReported(0, state != open); });
        }
        // A false HostCall ends the handler before it touches the session again.
        if (!alive)
            return;
        if (report.b != 2) {
            m_userCheck = report.b;
            m_host.UserCheckReported(report.b);
        }
        break;
    }
    case Kind::Motion:
        if (report.a == 1) {
            // The record reports the setting only when counter A moves; this check also drops a
            // repeat of the value already held.
            if (report.b != m_motionDetect) {
                m_motionDetect = report.b;
                m_host.MotionDetectSettingChanged(report.b);
            }
        } else {
            m_host.MotionDetected();
        }
        break;
    case Kind::ExStatus:
        m_host.ExStatusChanged(m_core->exStatusText.Get());
        break;
    case Kind::Frequency:
        if (report.a != m_frequency) {
            m_frequency = report.a;
            m_host.FrequencyChanged(report.a);
        }
        break;
    case Kind::UserLevel:
        OnUserLevel(report.a);
        break;
    case Kind::ServerAudio:
        // Only 0 and 1 are stored. Another digit reports the previous value, and only 0 stops
        // audio.
        if (report.a == 0 || report.a == 1)
            m_serverAudio = report.a;
        m_host.ServerAudioReported(report.a == 0, m_serverAudio);
        break;
    case Kind::Rotation:
        if (report.a != m_rotation) {
            m_rotation = report.a;
            ShowText(StatusPanes::RotatePane, RotationText(report.a));
            m_host.RotationChanged(report.a);
        }
        break;
    case Kind::ClockChanged:
    case Kind::NameChanged:
        break; // handled on the worker
    }
}

void StreamSession::OnFrameInfo(const FrameInfo &info)
{
    // The indexes start at -1 and a byte is 0..255, so the first frame info after a reset always
    // reports both.
    if (info.resolution != m_resolution) {
        m_resolution = info.resolution;
        const int32_t index = m_resolution;
        if (!HostCall([index](SessionHost &host) { host.ResolutionChanged(index); }))
            return;
    }
    // The pane texts are rewritten on every frame info, whether or not the values changed.
    ShowText(StatusPanes::Res, ResolutionText(m_resolution, m_version506));
    if (info.quality != m_quality) {
        m_quality = info.quality;
        const int32_t index = m_quality;
        if (!HostCall([index](SessionHost &host) { host.QualityChanged(index); }))
            return;
    }
    ShowText(StatusPanes::Qua, QualityText(m_quality, m_twoLevelQuality));
    // Returns false only when the host call failed; an unchanged value returns true, so the chain
    // goes on.
    const auto tune = [this](int32_t &stored, uint8_t value, int32_t choice) {
        if (value == stored)
            return true;
        stored = value;
        return HostCall([=](SessionHost &host) { host.ImageTuningChanged(choice, value); });
    };
    // Each may be the host's last event before it deletes the control: stop at the first.
    tune(m_brightness, info.brightness, 4) && tune(m_contrast, info.contrast, 3) &&
        tune(m_saturation, info.saturation, 2) && tune(m_hue, info.hue, 1) &&
        tune(m_sharpness, info.sharpness, 0);
}

void StreamSession::OnFrame(const SharedFrame &frame, const FrameStats &stats,
                            const WorkerDecodedFrame &decoded)
{
    // Frames are not shown while the control has no window.
    if (!WindowPresent())
        return;
    // A frame decoded on the worker goes to ShowDecodedFrame, which by default falls back to
    // ShowFrame.
    if (decoded.target.decode)
        m_host.ShowDecodedFrame(*frame, stats, decoded);
    else
        m_host.ShowFrame(*frame, stats);
}

void StreamSession::OnRecordFrame(const SharedFrame &frame)
{
    if (WindowPresent())
        m_host.RecordFrame(*frame);
}

} // namespace tavlin
