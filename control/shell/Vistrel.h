// SPDX-License-Identifier: MIT
#pragma once

#include "CameraAudio.h"
#include "CameraCommands.h"
#include "IVistrel.h"
#include "SessionHost.h"
#include "SinkList.h"
#include "StreamSession.h"
#include "VistrelDisplay.h"
#include "VistrelState.h"
#include "VistrelStatusBar.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavlin
{

class CaptureRecorder;
class PicturePane;
class RtspCamera;
class VistrelRecording;
class VistrelUi;

// The camera viewer control: one camera's pictures in one pane or a 2x2, 3x3 or 4x4 grid,
// with a status bar, configured through IVistrel and reporting through _IVistrelEvents.
// It owns its stream session, which reports back through SessionHost.
//
// This class is the interface's side: it checks and dispatches the members, keeps the
// property values (VistrelState), fires the events and drives the camera. What it shows is its
// display widget's (VistrelDisplay), laid over the whole control.
//
// Window thread = the thread that created the control (the host's GUI thread).
class Vistrel : public QWidget, public IVistrel, public SessionHost, public CommandHost
{
    Q_OBJECT
public:
    explicit Vistrel(QWidget *parent = nullptr);
    ~Vistrel() override;

    // ---- display state the menus of the control and the tests reach ------------------
    bool WindowExists() const { return !m_windowAbsent.load(); }
    int PaneCount() const { return m_display->PaneCount(); }
    PicturePane *Pane(int index) const { return m_display->Pane(index); }
    VistrelStatusBar *StatusBar() const { return m_display->StatusBar(); }
    int CurrentPane() const { return m_display->CurrentPane(); }
    // Pictures handed to the display since creation, and those of them decoded and shown.
    uint64_t PicturesReceived() const { return m_display->PicturesReceived(); }
    uint64_t PicturesDisplayed() const { return m_display->PicturesDisplayed(); }
    bool Zoomed() const { return m_display->Zoomed(); }
    int UserLevel() const { return m_session->UserLevel(); }
    StreamSession &Session() { return *m_session; }
    // Capture recording: the recorder takes the camera audio blocks too.
    VistrelRecording &Recording() { return *m_recording; }
    // Fires RecordWarning once the current handler has returned.
    void PostRecordWarning(const QString &caption, const QString &text);
    CaptureRecorder &Recorder();
    // The control's own menus and dialogs.
    VistrelUi &Ui() { return *m_ui; }
    // The splits command of the menus: n x n panes (1..4); ignored in actual-size mode or
    // when it selects the current count.
    void SelectSplits(int n);
    // "Actual size" of the View menu: one pane, the control sized to the camera's resolution.
    void SetActualSize(bool on);
    bool ActualSize() const { return m_display->ActualSize(); }
    // "Resizable" of the View menu: a sizing border around the content that the user drags
    // to resize the control. Kept across re-creations of the window.
    void SetResizable(bool on) { m_display->SetResizable(on); }
    bool Resizable() const { return m_display->Resizable(); }
    // "StatusBar" of the View menu: the bar's own visible flag.
    void SetStatusBarVisible(bool on);
    bool StatusBarVisible() const { return m_display->StatusBarVisible(); }
    // The camera clock minus the computer clock, in seconds (set by the camera time query).
    void SetClockOffsetSeconds(int64_t seconds) { m_display->SetClockOffsetSeconds(seconds); }

    // ---- IVistrel -----------------------------------------------------------------------
    QWidget *widget() override { return this; }
    VResult Advise(_IVistrelEvents *sink, uint32_t *cookie) override;
    VResult Unadvise(uint32_t cookie) override;
    VResult AdvisePropertyNotify(IVistrelPropertyNotifySink *sink, uint32_t *cookie) override;
    VResult UnadvisePropertyNotify(uint32_t cookie) override;
    VResult SaveState(QByteArray *state) override;
    VResult LoadState(const QByteArray &state) override;

    // The members of VistrelMembers.h; the properties' bodies are in VistrelProperties.cpp.
#define VISTREL_PROPERTY(Name, dispid, Type, value)                                                \
    VResult get_##Name(Type *value) override;                                                      \
    VResult put_##Name(PropertyArg<Type> value) override;
#define VISTREL_PROPERTY_PUT_FIRST VISTREL_PROPERTY
#define VISTREL_PROPERTY_PUT_ONLY(Name, dispid, Type, value)                                       \
    VResult put_##Name(PropertyArg<Type> value) override;
#define VISTREL_METHOD(Name, dispid, parameters) VResult Name parameters override;
#include "VistrelMembers.h"

    // ---- SessionHost --------------------------------------------------------------------
    void ShowStatusText(int32_t pane, const std::string &text) override;
    void ShowFrame(const std::vector<uint8_t> &jpeg, const FrameStats &stats) override;
    void ShowDecodedFrame(const std::vector<uint8_t> &jpeg, const FrameStats &stats,
                          const WorkerDecodedFrame &decoded) override;
    void RecordFrame(const std::vector<uint8_t> &jpeg) override;
    void UserLevelReported(int32_t level, const std::string &loginAnswer) override;
    void CameraVersionRead(const std::string &version) override;
    void CapabilityRead(const std::string &text, const CapabilityInfo &capability) override;
    void OpenStateReported(int32_t open, bool fireStatus) override;
    void UserCheckReported(int32_t value) override;
    void ResolutionChanged(int32_t index) override;
    void QualityChanged(int32_t index) override;
    void ImageTuningChanged(int32_t choice, int32_t value) override;
    void MotionDetectSettingChanged(int32_t value) override;
    void MotionDetected() override;
    void ServerAudioReported(bool stopAudio, int32_t serverAudio) override;
    void RotationChanged(int32_t mode) override;
    void FrequencyChanged(int32_t value) override;
    void ExStatusChanged(const std::string &text) override;
    void ConnectionReset() override;
    void WorkerPutShowText(int32_t value) override;
    void WorkerStartGetTime() override;
    void WorkerStartCameraNameQuery() override;
    bool WorkerRecordFrame(const SharedFrame &frame) override;
    void StopAudio() override;
    void StartAudio() override;

    // True while the camera audio thread runs (it has not ended or given up).
    bool AudioThreadRunning() const;

    // ---- CommandHost (VistrelCommands.cpp) ----------------------------------------------
    void UsersAnswered(int32_t origin, const std::string &text) override;
    void MailAnswered(const std::string &text) override;
    void PPPoEAnswered(const std::string &text) override;
    void ModemAnswered(const std::string &text) override;
    void FtpAnswered(const std::string &text) override;
    void LogAnswered(const std::string &text) override;
    void IpAnswered(const std::string &text) override;
    void TimeAnswered(const std::string &text, std::optional<int64_t> clockOffsetSeconds) override;
    void CameraNameAnswered(const std::string &name) override;
    void CameraVersionAnswered(const std::string &version) override;
    void ExCmdAnswered(int32_t sizeBytes) override;

    // The display steps for one picture (also what the stream session's frames run through).
    // `decoded`: the stream worker's decode of it, shown when it still fits the pane.
    // `recorded`: the recording has it already (the stream worker recorded it).
    void ShowPicture(const QByteArray &jpeg, int frameRateX100, uint32_t shownFrames,
                     const WorkerDecodedFrame *decoded = nullptr, bool recorded = false);

    QSize sizeHint() const override;

    // The RTSP camera's side (VistrelRtsp.cpp); null until a URL of CameraKind 2 is put.
    RtspCamera *Rtsp() const
    {
        return m_rtsp.get();
    }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum ImageValue { Sharpness = 0, Hue = 1, Saturation = 2, Contrast = 3, Brightness = 4 };

    // Fires an event at every sink. False when a sink's host deleted the control inside it:
    // the caller then returns at once and touches nothing of the control.
    template <typename F> bool Fire(F &&f) { return m_sinks.ForEach(std::forward<F>(f)); }
    // Fires an event from the control's own queue, for events that arise inside a Qt handler
    // (a mouse press, a menu command, the window's creation): a host may delete the control in
    // any event, and Qt must not return into a deleted widget. Dropped once the control is
    // being destroyed.
    template <typename F> void FireSoon(F f)
    {
        m_session->Mailbox()->Post([this, f = std::move(f)]() mutable { Fire(f); });
    }
    // Fires a query answer's event with the answer text.
    void FireAnswer(VResult (_IVistrelEvents::*answerEvent)(const QString &),
                    const std::string &text);
    bool IsAdmin() const { return m_session->UserLevel() == 2; }
    VResult AdminOrError() const;
    // The camera commands reach only the camera family the control was made for; the other
    // kinds refuse them with a status text that says so.
    bool CameraCommandsApply() const;
    VResult NotForThisCamera();
    // Checks for the administrator, then starts the command.
    template <typename Start> VResult AdminCommand(Start &&start);
    void CreateCommands();
    VResult PutImageValue(ImageValue which, int32_t value);
    void ResetConnectionState();

    // Camera audio (VistrelAudio.cpp).
    void SetupAudio();
    void StartAudioThread();
    void StopAudioThread(std::chrono::milliseconds wait);
    void UpdateAudioRecording();
    void ShowAudioDeviceFailed();
    void TakeAudioCookies();

    // CameraKind 2 (VistrelRtsp.cpp).
    void EnsureRtsp();
    VResult PutRtspUrl(const QString &url);
    void StopRtsp();
    void ShowRtspPicture(std::shared_ptr<const DecodedPicture> picture,
                         std::shared_ptr<const std::vector<uint8_t>> jpeg);
    bool PutRtspAvi(bool on);
    bool RtspRecording() const;
    VResult SaveRtspJpg(const QString &fileName);
    VResult PutRtspAudio(int32_t on);
    void PublishRtspTarget();

    void OnWindowCreated();
    void OnWindowDestroyed();
    // Tells the stream worker what to decode the next picture for (DecodeInBackground): the
    // pane that shows it, while that pane is on screen.
    void PublishDisplayTarget();
    // Rebuilds the panes and fires `Layout`: at once when the host asked for it (a property
    // put), from the control's queue otherwise.
    enum class LayoutEvent { Now, Soon };
    void SetupPanes(int count, LayoutEvent event = LayoutEvent::Soon);
    // Actual size: the control as wide as the camera's picture at a resolution index.
    void ResizeToResolution(int index);

    SinkList<_IVistrelEvents> m_sinks;
    SinkList<IVistrelPropertyNotifySink> m_propertySinks;

    // The property values.
    VistrelState m_state;
    // The display widget, a child laid over the whole control.
    VistrelDisplay *m_display = nullptr;
    QSize m_rememberedSize;
    std::atomic<bool> m_windowAbsent{true};

    // Session state reported to the window thread.
    QString m_cameraVersion;
    QByteArray m_newestPicture;

    std::unique_ptr<VistrelRecording> m_recording;
    std::unique_ptr<VistrelUi> m_ui;

    // The camera commands; they start their threads through the session's thread list.
    std::unique_ptr<CameraCommands> m_commands;
    std::unique_ptr<CameraAudio> m_cameraAudio; // hands its blocks to m_recording

    // Last: the sessions report to this control until its destructor has run.
    std::unique_ptr<RtspCamera> m_rtsp;
    std::unique_ptr<StreamSession> m_session;
};

} // namespace tavlin
