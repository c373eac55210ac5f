// SPDX-License-Identifier: MIT
// The stream session's reports reaching the control (SessionHost): status texts, pictures, the
// user level, the camera's version and capability, the settings it reports, which become
// properties and events, and the reset of that state between connections.
#include "Vistrel.h"

#include "VistrelRecording.h"
#include "VistrelUi.h"

namespace tavlin
{

void Vistrel::ResetConnectionState()
{
    m_state.camName.clear();
    m_state.open = -1;
    m_state.resolution = -1;
    m_state.quality = -1;
    m_state.userCheck = -1;
    m_state.frequency = -1;
    SetClockOffsetSeconds(0);
    m_state.serverAudio = 0;
}

void Vistrel::ShowStatusText(int32_t paneNumber, const std::string &text)
{
    if (VistrelStatusBar *bar = StatusBar())
        bar->SetPaneText(paneNumber, QString::fromStdString(text));
}

void Vistrel::ShowFrame(const std::vector<uint8_t> &jpeg, const FrameStats &stats)
{
    ShowPicture(QByteArray(reinterpret_cast<const char *>(jpeg.data()),
                           static_cast<qsizetype>(jpeg.size())),
                stats.frameRateX100, stats.shownFrames, nullptr, stats.recorded);
}

void Vistrel::ShowDecodedFrame(const std::vector<uint8_t> &jpeg, const FrameStats &stats,
                               const WorkerDecodedFrame &decoded)
{
    ShowPicture(QByteArray(reinterpret_cast<const char *>(jpeg.data()),
                           static_cast<qsizetype>(jpeg.size())),
                stats.frameRateX100, stats.shownFrames, &decoded, stats.recorded);
}

void Vistrel::RecordFrame(const std::vector<uint8_t> &jpeg)
{
    // The same condition as for a shown picture: no window, no recording.
    if (m_windowAbsent.load() || !m_display->HasPanes())
        return;
    m_recording->Recorder().RecordPicture(jpeg.data(), jpeg.size());
    UpdateAudioRecording(); // the recorder may have stopped by itself
}

bool Vistrel::WorkerRecordFrame(const SharedFrame &frame)
{
    // Stream worker thread: only the recorder, under its own lock, and only while its files are
    // written in the background (the window thread is not needed for any of it).
    if (!m_state.writeInBackground.load() || m_windowAbsent.load())
        return false;
    return m_recording->Recorder().RecordPictureInBackground(frame);
}

void Vistrel::UserLevelReported(int32_t level, const std::string &loginAnswer)
{
    m_ui->Menu().SetUserLevel(level, QString::fromStdString(loginAnswer));
}

void Vistrel::ConnectionReset()
{
    ResetConnectionState();
    TakeAudioCookies();
    if (m_commands)
        m_commands->SetCameraName({});
}

void Vistrel::CameraVersionRead(const std::string &version)
{
    m_cameraVersion = QString::fromStdString(version);
    // By value: a sink may delete the control, and the next sink still gets its text.
    Fire([text = m_cameraVersion](_IVistrelEvents &s) { return s.CamVer(text); });
}

void Vistrel::CapabilityRead(const std::string &, const CapabilityInfo &capability)
{
    m_ui->Menu().SetCapability(capability, m_session->IsVersion506());
}

void Vistrel::OpenStateReported(int32_t open, bool fireStatus)
{
    m_state.open = open;
    if (fireStatus)
        Fire([open](_IVistrelEvents &s) { return s.Status(open); });
}

void Vistrel::UserCheckReported(int32_t value)
{
    m_state.userCheck = value;
    Fire([value](_IVistrelEvents &s) { return s.UserCheck(value); });
}

void Vistrel::ResolutionChanged(int32_t index)
{
    m_state.resolution = index;
    if (ActualSize())
        ResizeToResolution(index);
    Fire([index](_IVistrelEvents &s) { return s.Resolution(index); });
}

void Vistrel::QualityChanged(int32_t index)
{
    m_state.quality = index;
    Fire([index](_IVistrelEvents &s) { return s.Quality(index); });
}

void Vistrel::ImageTuningChanged(int32_t choice, int32_t value)
{
    if (choice >= 0 && choice < static_cast<int32_t>(m_state.image.size()))
        m_state.image.at(static_cast<size_t>(choice)) = value;
    Fire([=](_IVistrelEvents &s) { return s.ImageTuning(choice, value); });
}

void Vistrel::MotionDetectSettingChanged(int32_t value)
{
    m_state.motionDetect = value;
    Fire([value](_IVistrelEvents &s) { return s.SetMotionDetect(value); });
}

void Vistrel::MotionDetected()
{
    Fire([](_IVistrelEvents &s) { return s.MotionDetect(); });
}

void Vistrel::ServerAudioReported(bool stopAudio, int32_t serverAudio)
{
    if (stopAudio) {
        StopAudioThread(CameraAudio::kStopWait);
        m_state.audio = 0;
    }
    m_state.serverAudio = serverAudio;
    Fire([serverAudio](_IVistrelEvents &s) { return s.ServerAudio(serverAudio); });
}

void Vistrel::RotationChanged(int32_t mode)
{
    m_state.rotate = mode;
}

void Vistrel::FrequencyChanged(int32_t value)
{
    m_state.frequency = value;
    Fire([value](_IVistrelEvents &s) { return s.Frequency(value); });
}

void Vistrel::ExStatusChanged(const std::string &text)
{
    m_state.exStatusText = QString::fromStdString(text);
    Fire([shown = m_state.exStatusText](_IVistrelEvents &s) { return s.ExStatus(shown); });
}

void Vistrel::WorkerPutShowText(int32_t value)
{
    // Runs on the stream worker: only the atomic store and the command start.
    if (value == 3 || value == 4)
        WorkerStartGetTime();
    if (value >= -1 && value <= 4)
        m_state.showText.store(value);
}

} // namespace tavlin
