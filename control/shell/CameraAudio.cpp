// SPDX-License-Identifier: MIT
#include "CameraAudio.h"

#include "AudioOutput.h"
#include "GuiMailbox.h"
#include "HttpRequestClient.h"
#include "HttpStreamClient.h"
#include "ImaAdpcmDecoder.h"
#include "ShellLog.h"
#include "UrlRedaction.h"
#include "WaitAbortable.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace tavlin
{

namespace
{

// The byte of the GetStatus.cgi body at this index must be '1' for CheckStatus to start playing.
constexpr size_t kStatusAudioOffset = 81;
// An ADPCM read is a quarter of an output block, and DecodeToPcm writes it out as one full pcm
// block.
constexpr size_t kAdpcmBlockBytes = AudioOutput::kBlockBytes / 4;

} // namespace

// Shared by the control and all its audio threads, including abandoned ones.
struct CameraAudio::Settings {
    // These are atomics because the control stores them while audio threads, including abandoned
    // ones, read them with no lock. A try number below 1 makes RetriesAllowed false.
    std::atomic<int32_t> reconnectTryNum{100};
    std::atomic<int32_t> reconnectTryTime{3};
    // SetReconnectTryTime sets this to 1 alongside a wake, and Pause clears it after each wait.
    std::atomic<int32_t> retryTimeChanged{0};
    std::atomic<bool> recordBlocks{false};
};

// One thread's run: its own stop flag and the requests a stop must abort.
struct CameraAudio::Run {
    std::string baseUrl;
    int32_t format = 0;
    // The value 1 means stop. It is set once by RequestStop and never cleared for this run.
    std::atomic<int32_t> stop{0};
    // The thread's lambda sets this after Run returns, and IsRunning reads it.
    std::atomic<bool> ended{false};
    WakeSignal wake;

    void SetRequests(std::shared_ptr<HttpRequestClient> status,
                     std::shared_ptr<HttpStreamClient> stream)
    {
        std::lock_guard lock(m_mutex);
        m_status = std::move(status);
        m_stream = std::move(stream);
    }

    // The pointers are copied under the lock and aborted outside it, so a slow Abort never holds
    // up SetRequests. The copies also keep each client alive even if the worker clears its own
    // pointers meanwhile.
    void AbortRequests()
    {
        std::shared_ptr<HttpRequestClient> status;
        std::shared_ptr<HttpStreamClient> stream;
        {
            std::lock_guard lock(m_mutex);
            status = m_status;
            stream = m_stream;
        }
        if (status)
            status->Abort();
        if (stream)
            stream->Abort();
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<HttpRequestClient> m_status;
    std::shared_ptr<HttpStreamClient> m_stream;
};

// The control's side of the posted calls: GUI thread only.
struct CameraAudio::GuiSide {
    Handlers handlers;
    // Posted reports carry their run, and only the run stored here may reach the handlers.
    std::shared_ptr<Run> current; // reports of any other run are stale
    bool detached = false;

    // A report is refused once the control is destroyed or a newer Start or a Stop has replaced
    // the run.
    bool Accepts(const std::shared_ptr<Run> &run) const { return !detached && current == run; }
};

namespace
{

// The body of one audio thread.
class AudioWorker
{
public:
    AudioWorker(std::shared_ptr<CameraAudio::Run> run,
                std::shared_ptr<CameraAudio::Settings> settings,
                std::shared_ptr<CameraAudio::GuiSide> gui, std::shared_ptr<GuiMailbox> mailbox,
                std::string device)
        : m_run(std::move(run)), m_settings(std::move(settings)), m_gui(std::move(gui)),
          m_mailbox(std::move(mailbox)), m_device(std::move(device))
    {
    }

    int32_t Run();

private:
    enum class Step { Play, Retry, RetryAfterPause, End };

    bool Stopping() const { return m_run->stop.load() == 1; }
    Step CheckStatus();
    Step OpenAnswer(HttpStreamClient &stream);
    Step Play(HttpStreamClient &stream, bool &playedAny);
    bool Pause();
    bool RetriesAllowed() const { return m_settings->reconnectTryNum.load() >= 1; }
    int32_t AudioOff(int32_t result);
    void PostBlock(const uint8_t *pcm, size_t size);
    void PostDeviceFailed();

    std::shared_ptr<CameraAudio::Run> m_run;
    std::shared_ptr<CameraAudio::Settings> m_settings;
    std::shared_ptr<CameraAudio::GuiSide> m_gui;
    std::shared_ptr<GuiMailbox> m_mailbox;
    std::string m_device;
    int32_t m_result = CameraAudio::Stopped;
    ImaAdpcmDecoder m_decoder;
};

int32_t AudioWorker::Run()
{
    // Each cycle checks the status, then streams, then pauses according to how the cycle ended.
    while (!Stopping()) {
        Step step = CheckStatus();
        bool playedAny = false;
        if (step == Step::Play) {
            auto stream = std::make_shared<HttpStreamClient>();
            // The stream is registered before stop is checked. If RequestStop ran just before
            // registration, its abort missed this stream, so the stream is aborted here instead.
            m_run->SetRequests(nullptr, stream);
            if (Stopping())
                stream->Abort();
            step = OpenAnswer(*stream);
            if (step == Step::Play)
                step = Play(*stream, playedAny);
            // The finished stream is unregistered so a later abort does not reach it.
            m_run->SetRequests(nullptr, nullptr);
        }
        // End always carries m_result. A Retry from a cycle that played nothing still waits out a
        // pause.
        if (step == Step::End)
            return m_result;
        // A camera that keeps taking the connection and giving nothing would otherwise be
        // asked again at once, over and over: only a cycle that played reconnects at once.
        if ((step == Step::RetryAfterPause || !playedAny) && !Pause())
            return m_result;
    }
    // This is reached only when stop is seen at the top of the loop.
    return CameraAudio::Stopped;
}

AudioWorker::Step AudioWorker::CheckStatus()
{
    auto client = std::make_shared<HttpRequestClient>();
    m_run->SetRequests(client, nullptr);
    std::vector<uint8_t> body;
    // No request is sent once stop is set; it counts as Aborted.
    const int32_t result =
        Stopping() ? Aborted : client->Request(m_run->baseUrl + "/GetStatus.cgi", body);
    m_run->SetRequests(nullptr, nullptr);
    if (Stopping())
        return Step::End;
    // When the camera answers but the status byte is not '1', audio is off. That ends the run as
    // Stopped, with no retry.
    if (result == Ok) {
        if (body.size() > kStatusAudioOffset && body[kStatusAudioOffset] == '1')
            return Step::Play;
        qCDebug(lcShell) << "camera audio is off at" << RedactUrl(m_run->baseUrl).c_str();
        m_result = AudioOff(CameraAudio::Stopped);
        return Step::End;
    }
    if (IsFatalResult(result)) {
        m_result = AudioOff(CameraAudio::Fatal);
        return Step::End;
    }
    // A non-fatal failure does not consult the retry count here; Pause checks it after the wait.
    return Step::RetryAfterPause;
}

AudioWorker::Step AudioWorker::OpenAnswer(HttpStreamClient &stream)
{
    // Format 1 asks for ADPCM; any other value asks for raw PCM.
    const char *query =
        m_run->format == 1 ? "/GetAudioData.cgi?Format=Adpcm" : "/GetAudioData.cgi?Format=Pcm";
    const int32_t result = stream.OpenStream(m_run->baseUrl + query);
    if (Stopping())
        return Step::End;
    if (result == Ok)
        return Step::Play;
    if (IsFatalResult(result)) {
        m_result = AudioOff(CameraAudio::Fatal);
        return Step::End;
    }
    if (!RetriesAllowed()) {
        m_result = AudioOff(CameraAudio::RetriesExhausted);
        return Step::End;
    }
    return Step::RetryAfterPause;
}

AudioWorker::Step AudioWorker::Play(HttpStreamClient &stream, bool &playedAny)
{
    // The device is opened per stream and closed when Play returns.
    AudioOutput output;
    if (!output.Open(m_device)) {
        qCWarning(lcShell) << "audio device" << m_device.c_str()
                           << "failed:" << output.ErrorText().c_str();
        PostDeviceFailed();
        m_result = AudioOff(CameraAudio::Fatal);
        return Step::End;
    }
    // Each new stream starts from fresh decoder state.
    m_decoder.Reset();
    const bool adpcm = m_run->format == 1;
    const size_t readBytes = adpcm ? kAdpcmBlockBytes : AudioOutput::kBlockBytes;
    std::array<uint8_t, AudioOutput::kBlockBytes> answer{};
    std::array<uint8_t, AudioOutput::kBlockBytes> pcm{};
    while (!Stopping()) {
        size_t got = 0;
        // A failed or short read ends the stream. The worker reconnects at once if a block was
        // played, and after a pause otherwise.
        if (!stream.Read(answer.data(), readBytes, got) || got < readBytes)
            return Stopping() ? Step::End : Step::Retry;
        if (adpcm)
            m_decoder.DecodeToPcm(answer.data(), readBytes, pcm.data());
        else
            pcm = answer;
        // The block is handed to the GUI as well as played only while block recording is on.
        if (m_settings->recordBlocks.load())
            PostBlock(pcm.data(), pcm.size());
        // A block the device refuses is dropped, as a buffer that failed to queue is.
        output.Write(pcm.data(), pcm.size(), m_run->stop);
        // This flag is set only after a full block, so a connection that gives less than one block
        // counts as having played nothing.
        playedAny = true;
    }
    return Step::End;
}

bool AudioWorker::Pause()
{
    // Seconds become milliseconds in 64 bits, with negatives read as 0. For example, 3 gives 3000
    // ms. The result is capped at INT32_MAX for the wait.
    const int64_t totalMs = int64_t(std::max(m_settings->reconnectTryTime.load(), 0)) * 1000;
    // The wait is given the stop flag, the change flag and the wake signal that RequestStop and
    // SetReconnectTryTime notify.
    WaitAbortable(static_cast<int32_t>(std::min<int64_t>(totalMs, INT32_MAX)), m_run->stop,
                  m_settings->retryTimeChanged, CameraAudio::kRetrySliceMs, &m_run->wake);
    // The change flag is cleared so the next pause runs its full time.
    m_settings->retryTimeChanged.store(0);
    if (Stopping())
        return false;
    // The try number is only compared with 1 and never counted down here, so retries go on while
    // it stays at 1 or more.
    if (!RetriesAllowed()) {
        m_result = AudioOff(CameraAudio::RetriesExhausted);
        return false;
    }
    return true;
}

// This posts the end to the GUI, which clears the current run so IsRunning turns false, then calls
// audioOff only if the run was still current. The result is returned so callers can store it in
// m_result.
int32_t AudioWorker::AudioOff(int32_t result)
{
    m_mailbox->Post([gui = m_gui, run = m_run, result] {
        if (!gui->Accepts(run))
            return;
        gui->current.reset();
        if (gui->handlers.audioOff)
            gui->handlers.audioOff(result);
    });
    return result;
}

void AudioWorker::PostBlock(const uint8_t *pcm, size_t size)
{
    // The block is copied into the post because the worker reuses its pcm array on the next read.
    m_mailbox->Post([gui = m_gui, run = m_run, block = std::vector<uint8_t>(pcm, pcm + size)] {
        if (gui->Accepts(run) && gui->handlers.block)
            gui->handlers.block(block.data(), block.size());
    });
}

void AudioWorker::PostDeviceFailed()
{
    m_mailbox->Post([gui = m_gui, run = m_run] {
        if (gui->Accepts(run) && gui->handlers.deviceFailed)
            gui->handlers.deviceFailed();
    });
}

} // namespace

// ---- CameraAudio ----------------------------------------------------------------------------

CameraAudio::CameraAudio(std::shared_ptr<GuiMailbox> mailbox, Handlers handlers, std::string device)
    : m_mailbox(std::move(mailbox)), m_device(std::move(device)),
      m_settings(std::make_shared<Settings>()), m_gui(std::make_shared<GuiSide>())
{
    m_gui->handlers = std::move(handlers);
}

CameraAudio::~CameraAudio()
{
    // Marking detached first and clearing the handlers means posts still queued, or sent by
    // threads that outlive the wait, reach nothing.
    m_gui->detached = true;
    m_gui->handlers = {};
    Stop(ThreadList::kWait);
}

bool CameraAudio::Start(const std::string &baseUrl, int32_t format)
{
    // Any previous run is stopped first, so only one run is ever current.
    Stop();
    auto run = std::make_shared<Run>();
    run->baseUrl = baseUrl;
    run->format = format;
    m_run = run;
    // The run becomes current before its thread starts, so even its first report is accepted.
    m_gui->current = run;
    const ThreadList::ThreadId id = m_threads.Start(
        [run, settings = m_settings, gui = m_gui, mailbox = m_mailbox, device = m_device] {
            pthread_setname_np(pthread_self(), "tavlin-audio");
            AudioWorker worker(run, settings, gui, mailbox, device);
            const int32_t result = worker.Run();
            qCDebug(lcShell) << "audio thread ended with" << result;
            run->ended.store(true);
        });
    // An id of 0 means no thread started; the run is dropped again so IsRunning stays false.
    if (id == 0) {
        m_run.reset();
        m_gui->current.reset();
        return false;
    }
    return true;
}

void CameraAudio::RequestStop()
{
    if (!m_run)
        return;
    // The order matters: setting the flag first makes every later check see it, the wake cuts a
    // pause short, and the abort ends a blocking request.
    m_run->stop.store(1);
    m_run->wake.Notify();
    m_run->AbortRequests();
}

bool CameraAudio::Stop(std::chrono::milliseconds wait)
{
    RequestStop();
    const std::shared_ptr<Run> run = std::move(m_run);
    m_run.reset();
    // After destruction, Accepts already refuses every run, so current is left as it is.
    if (!m_gui->detached)
        m_gui->current.reset();
    // A request that started after the first abort is aborted again while we wait.
    const size_t abandoned = m_threads.StopAll(wait, [run] {
        if (run)
            run->AbortRequests();
    });
    // An abandoned thread keeps its own shared run, settings and GUI side, so it can finish
    // without this object.
    if (abandoned > 0)
        qCWarning(lcShell) << "audio thread did not end within" << wait.count() << "ms";
    return abandoned == 0;
}

bool CameraAudio::IsRunning() const
{
    // A run that has reported giving up counts as ended, even while its thread winds down.
    return m_run && m_gui->current == m_run && !m_run->ended.load();
}

void CameraAudio::SetReconnectTryNum(int32_t count)
{
    m_settings->reconnectTryNum.store(count);
}

void CameraAudio::SetReconnectTryTime(int32_t seconds)
{
    m_settings->reconnectTryTime.store(seconds);
    // The change flag plus a wake makes a pause in progress take up the new time.
    m_settings->retryTimeChanged.store(1);
    if (m_run)
        m_run->wake.Notify();
}

void CameraAudio::SetRecordBlocks(bool on)
{
    m_settings->recordBlocks.store(on);
}

} // namespace tavlin
