// SPDX-License-Identifier: MIT
#pragma once

#include "CookieStore.h"
#include "GuiMailbox.h"
#include "RequestClientTable.h"
#include "SessionHost.h"
#include "StatusRecord.h"
#include "ThreadList.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavlin
{

struct SessionCore;
struct WorkerRun;

// The stream session of one control: connects to the camera when the URL is set, keeps the
// connection, turns the push stream into frames and status reports, and reports to its host.
//
// Threads: every member is called on the thread that created the session (the control's GUI
// thread), which must run a Qt event loop for the reports to arrive. The session's workers
// co-own what they touch; a worker that does not end within its time limit is abandoned and
// can finish after the session is gone without touching freed memory.
class StreamSession
{
public:
    static constexpr int32_t kDefaultShowIntervalTimeMs = 60;
    static constexpr int32_t kDefaultReconnectTryNum = 100;
    static constexpr int32_t kDefaultReconnectTryTimeS = 3;

    // `cookies`: where the audio settings of each camera are kept; the default store when
    // null. The host must outlive the session.
    explicit StreamSession(SessionHost &host, std::shared_ptr<CookieStore> cookies = nullptr);
    ~StreamSession(); // Shutdown()
    StreamSession(const StreamSession &) = delete;
    StreamSession &operator=(const StreamSession &) = delete;

    // The `URL` put: disconnects, stores the URL, probes the camera and starts the stream
    // worker. Returns 0 when the worker was started, 1 otherwise (empty or unreachable URL).
    // Blocks up to 3000 ms for the old threads plus the probe (up to about 5 s when the camera
    // takes the connection but does not answer).
    int32_t SetUrl(const std::string &url);
    std::string Url() const;

    // The kind of camera the next SetUrl names (the control's `CameraKind`): kDesignCamera, the
    // camera family the session was made for, or kMjpegCamera, whose URL is the full stream
    // address. An MJPEG camera is never probed: SetUrl starts its worker at once, and a camera
    // that does not answer is retried as a broken stream is.
    static constexpr int32_t kDesignCamera = 0;
    static constexpr int32_t kMjpegCamera = 1;
    void SetCameraKind(int32_t kind) { m_cameraKind = kind; }
    int32_t CameraKind() const { return m_cameraKind; }
    // The kind of the URL put last.
    int32_t UrlKind() const { return m_urlKind; }

    // With it, SetUrl starts the worker at once and the worker probes the camera first: the
    // put does not wait for the camera, and a failed probe counts as a retry. Off by default.
    void SetConnectInBackground(bool on) { m_connectInBackground = on; }
    bool ConnectInBackground() const { return m_connectInBackground; }

    // Decoding shown frames on the stream worker: `make` builds a worker's decoder on that
    // worker. Set before the first URL; it must touch nothing of the host (a worker may be
    // abandoned and outlive it).
    void SetWorkerDecoderFactory(std::function<std::unique_ptr<WorkerDecoder>()> make);
    // Call before the first URL put, like the decoder factory.
    void SetMotionWatcherFactory(std::function<std::unique_ptr<MotionWatcher>()> make);
    // 0: no motion detection of the control's own; 1..100: its sensitivity. Takes effect at
    // the next picture.
    void SetSoftwareMotion(int32_t sensitivity);
    int32_t SoftwareMotion() const;
    // What the worker decodes the next shown frame for; the default decodes nothing. The host
    // publishes a new target whenever the pane that shows the next frame changes, hides or
    // resizes. A frame decoded for a target the host has since replaced arrives all the same
    // (the host checks that it fits).
    void SetDisplayTarget(const DisplayTarget &target);
    // Frames the worker decoded for display since the session was made.
    uint64_t FramesDecodedOnWorker() const;

    // With it, every valid frame reaches the host in the order it came: the frames pacing
    // shows through ShowFrame, the others through RecordFrame, posted without waiting. Off by
    // default: only shown frames reach the host.
    void SetRecordEveryPicture(bool on);
    bool RecordEveryPicture() const;
    // Unshown frames not handed over for recording because the window thread had not yet
    // handled SessionCore::kRecordQueueFrames of them.
    uint64_t FramesNotRecorded() const;

    // The control's window exists: frames are paced and shown, status texts shown.
    void SetWindowPresent(bool present);
    bool WindowPresent() const;

    // The control's window went away: ask the worker and the audio thread to end.
    void Stop();

    // Asks everything the session runs to end (stop flags set, requests aborted) and returns at
    // once; a later Shutdown then finds the threads ended or ending. SetUrl starts afresh.
    void RequestStop();

    // Teardown: stop flags, abort every request, wait at most 3000 ms for the threads (then
    // abandon them), let go of the host and close the mailbox. Idempotent.
    void Shutdown();

    // Properties (values already checked by the control).
    int32_t ShowIntervalTime() const;
    void SetShowIntervalTime(int32_t ms);
    int32_t ReconnectTryNum() const;
    void SetReconnectTryNum(int32_t count);
    int32_t ReconnectTryTime() const;
    void SetReconnectTryTime(int32_t seconds);
    // A stream that delivers no valid picture for this long (default 20000 ms, or three
    // ShowIntervalTimes if that is longer) counts as broken and is reconnected.
    void SetNoPictureLimitMs(int32_t ms);
    // The watched extended status range, 1 <= start <= end <= 50, or 0 and 0 for none.
    void SetExStatusRange(int32_t start, int32_t end);
    int32_t ExStatusStart() const;
    int32_t ExStatusEnd() const;

    // Session state.
    int32_t UserLevel() const; // 0 not known, 1 ordinary user, 2 administrator
    std::string LoginAnswer() const;
    std::string StatusText() const;
    std::vector<uint8_t> LatestFrame() const;
    std::string CameraVersion() const;
    std::string CapabilityText() const;
    bool IsVersion506() const { return m_version506; }
    // A version the camera gave to a later query: stored, and the version-506 flag follows it,
    // as at the connection.
    void TakeCameraVersion(const std::string &version);
    bool TwoLevelQuality() const { return m_twoLevelQuality; }
    int32_t FrameRate() const; // shown frames per second x 100
    uint32_t ShownFrames() const;
    int32_t AudioWanted() const { return m_audioWanted; }
    int32_t AudioFormat() const { return m_audioFormat; }
    std::string ExStatusText() const;
    // The stream worker's exit: 0 stopped, 1 fatal request result, 2 retries exhausted, -1
    // still running or never started.
    int32_t LastWorkerResult() const;
    // Frames cut from the stream, and those dropped as invalid.
    uint64_t FramesCut() const;
    uint64_t FramesDropped() const;

    // Values the camera reported (-1 not known).
    int32_t OpenState() const;
    int32_t ResolutionIndex() const { return m_resolution; }
    int32_t QualityIndex() const { return m_quality; }
    int32_t UserCheck() const { return m_userCheck; }
    int32_t MotionDetect() const { return m_motionDetect; }
    int32_t Frequency() const { return m_frequency; }
    int32_t Brightness() const { return m_brightness; }
    int32_t Contrast() const { return m_contrast; }
    int32_t Saturation() const { return m_saturation; }
    int32_t Hue() const { return m_hue; }
    int32_t Sharpness() const { return m_sharpness; }
    int32_t ServerAudio() const { return m_serverAudio; }
    int32_t Rotation() const { return m_rotation; }

    // Saves the audio settings for the current URL ("Audio" first, "AudioFormat" second), as
    // the control does when it is destroyed.
    bool StoreAudioCookies(int32_t audio, int32_t audioFormat);

    // Parts the control's other work shares.
    RequestClientTable &Clients();
    ThreadList &Threads() { return m_threads; }
    const std::shared_ptr<GuiMailbox> &Mailbox() const;
    // For the camera commands, whose threads co-own the clients, base URL and mailbox.
    std::shared_ptr<SessionCore> SharedCore() const { return m_core; }
    std::atomic<int32_t> &AudioStopFlag();

private:
    friend class StreamWorker;
    friend class FrameHandOff;
    friend class MjpegWorker;
    friend struct SessionCore;

    // GUI-thread handlers of the worker's reports.
    void OnStatusText(int32_t pane, const std::string &text);
    void OnUserLevel(int32_t flag);
    void OnVersion();
    void OnCapability();
    void OnStatusReport(const StatusReport &report);
    void OnFrameInfo(const FrameInfo &info);
    void OnFrame(const SharedFrame &frame, const FrameStats &stats,
                 const WorkerDecodedFrame &decoded);
    void OnProbeAnswered();
    void OnMjpegConnected();
    void OnRecordFrame(const SharedFrame &frame);

    void ShowText(int32_t pane, const std::string &text);
    // Runs a host call that may fire an event of the control. False when the host deleted
    // its control, and with it this session, inside that event: touch nothing then.
    template <typename F> bool HostCall(F &&f)
    {
        const std::weak_ptr<char> alive = m_alive;
        f(m_host);
        return !alive.expired();
    }
    void StopThreads();
    bool Probe();
    // The worker body that reads the camera kind's stream, chosen when the URL is put.
    std::function<void()> StreamSource() const;
    void ResetConnectionState();

    SessionHost &m_host;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    std::shared_ptr<CookieStore> m_cookies;
    std::shared_ptr<SessionCore> m_core;
    std::shared_ptr<WorkerRun> m_run;
    ThreadList m_threads;
    ThreadList m_probes;
    bool m_shutDown = false;
    bool m_connectInBackground = false;
    int32_t m_cameraKind = kDesignCamera; // of the URL put next
    int32_t m_urlKind = kDesignCamera;    // of the URL put last

    int32_t m_audioWanted = 0;
    int32_t m_audioFormat = 0;
    bool m_version506 = false;
    bool m_twoLevelQuality = false;
    int32_t m_resolution = -1;
    int32_t m_quality = -1;
    int32_t m_userCheck = -1;
    int32_t m_motionDetect = -1;
    int32_t m_frequency = -1;
    int32_t m_brightness = -1;
    int32_t m_contrast = -1;
    int32_t m_saturation = -1;
    int32_t m_hue = -1;
    int32_t m_sharpness = -1;
    int32_t m_serverAudio = 0;
    int32_t m_rotation = 0;
};

} // namespace tavlin
