// SPDX-License-Identifier: MIT
// The property table of the Vistrel control: the gets, and the puts the control answers itself
// or hands to its session, recorder and display. The puts that change a camera setting are in
// VistrelCommands.cpp, the audio and recording ones in VistrelAudio.cpp and VistrelRecording.cpp.
#include "Vistrel.h"

#include "MotionDetector.h"
#include "PicturePane.h"
#include "RtspCamera.h"
#include "VistrelRecording.h"
#include "VistrelUi.h"

namespace tavlin
{

// The edit is allowed only if every property sink agrees. Because of the &&, once one sink
// refuses, the later sinks are not asked at all. The put then returns S_FALSE, and the color, the
// sinks and the picture are left untouched.
VResult Vistrel::put_BackColor(uint32_t oleColor)
{
    bool allowed = true;
    // Each sink sees only a still-true `allowed`. The first false answer ends the asking for the
    // rest of the loop.
    m_propertySinks.ForEach([&](IVistrelPropertyNotifySink &s) {
        allowed = allowed && s.OnRequestEdit(dispid::BackColor);
    });
    if (!allowed)
        return VResult::sFalse();
    m_state.backColor = oleColor;
    // OnChanged goes out only after the new value is stored, so a sink that calls get_BackColor
    // from its handler reads the new color. update() then schedules the repaint with it.
    m_propertySinks.ForEach([](IVistrelPropertyNotifySink &s) { s.OnChanged(dispid::BackColor); });
    update();
    return VResult::ok();
}

VResult Vistrel::get_BackColor(uint32_t *oleColor)
{
    *oleColor = m_state.backColor;
    return VResult::ok();
}

// The width is read from the widget itself, not from a stored property, so it reflects any resize,
// including one made by put_CamWidth.
VResult Vistrel::get_CamWidth(int32_t *pixels)
{
    *pixels = width();
    return VResult::ok();
}

VResult Vistrel::put_CamWidth(int32_t pixels)
{
    // A zero or negative width is refused, and so is any width while ActualSize() holds. Either
    // way the put returns S_FALSE and the display is not resized.
    if (pixels <= 0 || ActualSize())
        return VResult::sFalse();
    m_display->ResizeToWidth(pixels);
    return VResult::ok();
}

// Any height is accepted and dropped. Only put_CamWidth changes the control's size.
VResult Vistrel::put_CamHeight(int32_t)
{
    return VResult::ok();
}

VResult Vistrel::get_URL(QString *url)
{
    *url = m_state.url;
    return VResult::ok();
}

VResult Vistrel::put_URL(const QString &url)
{
    m_ui->Menu().RemoveCapability(); // the camera reports its own again on connecting
    // The URL is stored before the kind is checked, so get_URL returns it even when connecting
    // fails.
    m_state.url = url;
    // Camera kind 2 hands the URL to the RTSP session through PutRtspUrl and hides the camera menu
    // items. The other kinds go through m_session below.
    if (m_state.cameraKind == 2) {
        m_ui->Menu().SetCameraItemsShown(false);
        return PutRtspUrl(url);
    }
    // For the non-RTSP kinds, an RTSP session left over from kind 2 is given an empty URL before
    // the session takes the new one.
    if (m_rtsp)
        m_rtsp->Session().SetUrl({});
    const int32_t started = m_session->SetUrl(url.toStdString());
    // The camera items are shown only when the session classifies the new URL as kDesignCamera.
    m_ui->Menu().SetCameraItemsShown(m_session->UrlKind() == StreamSession::kDesignCamera);
    // SetUrl returns 0 when it started. Any other value gives S_FALSE, but the URL stays stored.
    return started == 0 ? VResult::ok() : VResult::sFalse();
}

VResult Vistrel::get_Layout(int32_t *count)
{
    *count = PaneCount();
    return VResult::ok();
}

// gridSize is the side of a square grid, so 1..4 gives 1, 4, 9 or 16 panes. With a window the
// panes are laid out at once; without one, only the split count is recorded on the display.
VResult Vistrel::put_Layout(int32_t gridSize)
{
    if (gridSize < 1 || gridSize > 4)
        return VResult::sFalse();
    if (WindowExists())
        SetupPanes(gridSize * gridSize, LayoutEvent::Now);
    else
        m_display->SetSplits(gridSize * gridSize);
    return VResult::ok();
}

// The generated getters write through the out pointer unchecked and always return ok. The value is
// converted with static_cast to int32_t.
#define VISTREL_GET(Name, member)                                                                  \
    VResult Vistrel::get_##Name(int32_t *value)                                                    \
    {                                                                                              \
        *value = static_cast<int32_t>(member);                                                     \
        return VResult::ok();                                                                      \
    }
#define VISTREL_GET_TEXT(Name, member)                                                             \
    VResult Vistrel::get_##Name(QString *value)                                                    \
    {                                                                                              \
        *value = member;                                                                           \
        return VResult::ok();                                                                      \
    }
#define VISTREL_PUT_TEXT(Name, member)                                                             \
    VResult Vistrel::put_##Name(const QString &value)                                              \
    {                                                                                              \
        member = value;                                                                            \
        return VResult::ok();                                                                      \
    }

// Some getters read the session's live settings, the rest read the control's m_state. Atomic
// members such as showText are read with load().
VISTREL_GET(ShowIntervalTime, m_session->ShowIntervalTime())
VISTREL_GET(ReconnectTryNum, m_session->ReconnectTryNum())
VISTREL_GET(ReconnectTryTime, m_session->ReconnectTryTime())
VISTREL_GET(Rotate, m_state.rotate)
VISTREL_GET(Open, m_state.open)
VISTREL_GET(Quality, m_state.quality)
VISTREL_GET(Resolution, m_state.resolution)
VISTREL_GET(Brightness, m_state.image[Brightness])
VISTREL_GET(Contrast, m_state.image[Contrast])
VISTREL_GET(Saturation, m_state.image[Saturation])
VISTREL_GET(Hue, m_state.image[Hue])
VISTREL_GET(Sharpness, m_state.image[Sharpness])
VISTREL_GET(UserCheck, m_state.userCheck)
VISTREL_GET(MotionDetect, m_state.motionDetect)
VISTREL_GET_TEXT(CamName, m_state.camName)
VISTREL_GET(ShowText, m_state.showText.load())
VISTREL_GET(Frequency, m_state.frequency)
VISTREL_GET(Audio, m_state.audio)
VISTREL_GET(StatusBarCtrl, m_state.statusBarCtrl)
VISTREL_GET(DateFormat, m_state.dateFormat)
VISTREL_GET(TimeFormat, m_state.timeFormat)
VISTREL_GET(ServerAudio, m_state.serverAudio)
VISTREL_GET(AutoFrame, m_state.autoFrame)
VISTREL_GET(ConnectInBackground, m_session->ConnectInBackground() ? 1 : 0)

VISTREL_GET(DecodeAtShownSize, m_state.decodeAtShownSize ? 1 : 0)

VResult Vistrel::put_DecodeAtShownSize(int32_t on)
{
    // The on/off puts accept only 0 or 1. For example, 2 or -1 returns S_FALSE and leaves the
    // state unchanged.
    if (on != 0 && on != 1)
        return VResult::sFalse();
    m_state.decodeAtShownSize = on == 1;
    // The new flag is pushed to every existing pane before the display target is republished, so
    // the panes and the published target agree.
    for (PicturePane *p : m_display->Panes())
        p->SetDecodeAtShownSize(m_state.decodeAtShownSize);
    PublishDisplayTarget();
    return VResult::ok();
}

VISTREL_GET(DecodeInBackground, m_state.decodeInBackground ? 1 : 0)

VResult Vistrel::put_DecodeInBackground(int32_t on)
{
    if (on != 0 && on != 1)
        return VResult::sFalse();
    // Unlike DecodeAtShownSize, this flag is only stored and republished; no pane is told
    // directly.
    m_state.decodeInBackground = on == 1;
    PublishDisplayTarget();
    return VResult::ok();
}

VISTREL_GET(RecordEveryPicture, m_session->RecordEveryPicture() ? 1 : 0)

VResult Vistrel::put_RecordEveryPicture(int32_t on)
{
    if (on != 0 && on != 1)
        return VResult::sFalse();
    m_session->SetRecordEveryPicture(on == 1);
    return VResult::ok();
}

VISTREL_GET(WriteInBackground, m_state.writeInBackground.load() ? 1 : 0)

VResult Vistrel::put_WriteInBackground(int32_t on)
{
    if (on != 0 && on != 1)
        return VResult::sFalse();
    // The recorder is switched first, and then the atomic mirror that get_WriteInBackground reads
    // is updated.
    m_recording->SetWriteInBackground(on == 1);
    m_state.writeInBackground.store(on == 1);
    return VResult::ok();
}

VISTREL_GET(RecordWarningEvents, m_recording->WarningsAsEvents() ? 1 : 0)

VResult Vistrel::put_RecordWarningEvents(int32_t on)
{
    if (on != 0 && on != 1)
        return VResult::sFalse();
    // No copy is kept in m_state. The getter reads the flag back from the recording object.
    m_recording->SetWarningsAsEvents(on == 1);
    return VResult::ok();
}

void Vistrel::PostRecordWarning(const QString &caption, const QString &text)
{
    // The caption and text are captured by value because FireSoon fires the event later, from the
    // control's queue.
    FireSoon([caption, text](_IVistrelEvents &s) { return s.RecordWarning(caption, text); });
}

VISTREL_GET(FitOverlayText, m_state.fitOverlayText ? 1 : 0)

VResult Vistrel::put_FitOverlayText(int32_t on)
{
    if (on != 0 && on != 1)
        return VResult::sFalse();
    m_state.fitOverlayText = on == 1;
    for (PicturePane *p : m_display->Panes())
        p->SetFitText(m_state.fitOverlayText);
    return VResult::ok();
}

VISTREL_GET(SoftwareMotion, m_session->SoftwareMotion())

VResult Vistrel::put_SoftwareMotion(int32_t sensitivity)
{
    // The valid range is 0..MotionDetector::kMaxSensitivity. The value goes to the session and, if
    // it exists, the RTSP pipeline. An RTSP camera created later copies the session's value in
    // EnsureRtsp.
    if (sensitivity < 0 || sensitivity > MotionDetector::kMaxSensitivity)
        return VResult::sFalse();
    m_session->SetSoftwareMotion(sensitivity);
    if (m_rtsp)
        m_rtsp->Pipeline().SetSoftwareMotion(sensitivity);
    return VResult::ok();
}

VResult Vistrel::put_ConnectInBackground(int32_t on)
{
    if (on != 0 && on != 1)
        return VResult::sFalse();
    m_session->SetConnectInBackground(on == 1);
    return VResult::ok();
}

VResult Vistrel::put_ShowIntervalTime(int32_t ms)
{
    // Only negative values are refused, and they get an error message rather than S_FALSE; 0 is
    // accepted.
    if (ms < 0)
        return VResult::error(QStringLiteral("IntervalTime is greater than 0"));
    m_session->SetShowIntervalTime(ms);
    return VResult::ok();
}

VResult Vistrel::put_ReconnectTryNum(int32_t count)
{
    if (count < 0)
        return VResult::error(QStringLiteral("ReconnectTryNum is no less than 0"));
    // The count goes to the session, to the RTSP session if one exists, and to the camera audio.
    // PutRtspUrl copies the session's count into the RTSP session again each time it connects.
    m_session->SetReconnectTryNum(count);
    if (m_rtsp)
        m_rtsp->Session().SetReconnectTryNum(count);
    m_cameraAudio->SetReconnectTryNum(count);
    return VResult::ok();
}

VResult Vistrel::put_ReconnectTryTime(int32_t seconds)
{
    if (seconds < 0)
        return VResult::error(QStringLiteral("ReconnectTryTime is no less than 0"));
    m_session->SetReconnectTryTime(seconds);
    if (m_rtsp)
        m_rtsp->Session().SetReconnectTryTime(seconds);
    m_cameraAudio->SetReconnectTryTime(seconds);
    return VResult::ok();
}

VResult Vistrel::put_Avi(int32_t on)
{
    // The value is stored before either recorder is asked, so it stays set even when the put
    // fails.
    m_state.avi = on;
    if (m_state.cameraKind == 2 && m_rtsp)
        return PutRtspAvi(on != 0) ? VResult::ok() : VResult::sFalse();
    // UpdateAudioRecording runs after the recorder has taken the value, so the audio follows
    // whatever state the recorder ended up in.
    const bool accepted = m_recording->Recorder().SetAvi(on != 0).ok;
    UpdateAudioRecording();
    return accepted ? VResult::ok() : VResult::sFalse();
}

VResult Vistrel::put_ShowText(int32_t mode)
{
    // Modes -1..2 reset the clock offset to 0. Modes 3 and 4 call GetTime before storing the mode.
    // Any other value returns S_FALSE and keeps the old mode.
    if (mode >= -1 && mode <= 2) {
        m_state.showText.store(mode);
        SetClockOffsetSeconds(0);
        return VResult::ok();
    }
    if (mode == 3 || mode == 4) {
        GetTime();
        m_state.showText.store(mode);
        return VResult::ok();
    }
    return VResult::sFalse();
}

VResult Vistrel::put_AutoFrame(int32_t on)
{
    // Any value is stored as given, while the recorder only sees whether it is nonzero.
    m_state.autoFrame = on;
    m_recording->Recorder().SetAutoFrame(on != 0);
    UpdateAudioRecording();
    return VResult::ok();
}

VResult Vistrel::get_FontColor(uint32_t *oleColor)
{
    *oleColor = m_state.fontColor;
    return VResult::ok();
}

VResult Vistrel::put_FontColor(uint32_t oleColor)
{
    // Unlike BackColor, the font color is stored with no sink notification and no repaint.
    m_state.fontColor = oleColor;
    return VResult::ok();
}

VResult Vistrel::put_StatusBarCtrl(int32_t mode)
{
    // Accepted ranges are 0..2 here, 0..9 for DateFormat and 0..3 for TimeFormat. Anything outside
    // returns S_FALSE and leaves the stored value.
    if (mode < 0 || mode > 2)
        return VResult::sFalse();
    m_state.statusBarCtrl = mode;
    return VResult::ok();
}

VResult Vistrel::put_DateFormat(int32_t format)
{
    if (format < 0 || format > 9)
        return VResult::sFalse();
    m_state.dateFormat = format;
    return VResult::ok();
}

VResult Vistrel::put_TimeFormat(int32_t format)
{
    if (format < 0 || format > 3)
        return VResult::sFalse();
    m_state.timeFormat = format;
    return VResult::ok();
}

} // namespace tavlin
