// SPDX-License-Identifier: MIT
// The control's camera audio: the Audio and AudioFormat properties, the audio thread's start
// and stop around URL changes, camera reports and teardown, and its reports on this thread.
#include "Vistrel.h"

#include "CookieStore.h"
#include "ShellLog.h"
#include "VistrelRecording.h"

#include <QMessageBox>

namespace tavlin
{

void Vistrel::SetupAudio()
{
    CameraAudio::Handlers handlers;
    handlers.block = [this](const uint8_t *pcm, size_t size) {
        m_recording->Recorder().RecordAudio(pcm, size);
    };
    handlers.deviceFailed = [this] { ShowAudioDeviceFailed(); };
    handlers.audioOff = [this](int32_t) { m_state.audio = 0; };
    m_cameraAudio =
        std::make_unique<CameraAudio>(m_session->Mailbox(), std::move(handlers), "default");
    m_cameraAudio->SetReconnectTryNum(m_session->ReconnectTryNum());
    m_cameraAudio->SetReconnectTryTime(m_session->ReconnectTryTime());
    UpdateAudioRecording();
}

void Vistrel::StartAudioThread()
{
    m_cameraAudio->Start(m_session->Url(), m_state.audioFormat);
}

void Vistrel::StopAudioThread(std::chrono::milliseconds wait)
{
    m_cameraAudio->Stop(wait);
}

bool Vistrel::AudioThreadRunning() const
{
    return m_cameraAudio->IsRunning();
}

void Vistrel::UpdateAudioRecording()
{
    // The recorder decides again for every block; this only spares the thread's hand-off
    // while nothing records or keeps sound for a recording to come.
    m_cameraAudio->SetRecordBlocks(m_recording->Recorder().WantsSound());
}

void Vistrel::ShowAudioDeviceFailed()
{
    qCWarning(lcShell) << "no sound device for the camera audio";
    // Shown without blocking this thread: the pictures go on while the box is up.
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Audio"),
                                QStringLiteral("Open Audio device failed"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("audioDeviceFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

VResult Vistrel::put_Audio(int32_t on)
{
    if (m_state.cameraKind == 2)
        return PutRtspAudio(on);
    // The camera's audio stream belongs to the camera family the control was made for.
    if (on == 1 && !CameraCommandsApply())
        return NotForThisCamera();
    if (on == 1) {
        StopAudioThread(CameraAudio::kStopWait);
        StartAudioThread();
    } else if (on == 0) {
        StopAudioThread(CameraAudio::kStopWait);
    }
    m_state.audio = on;
    return VResult::ok();
}

VResult Vistrel::get_AudioFormat(QString *format)
{
    *format = m_state.audioFormat == 1 ? QStringLiteral("Adpcm") : QStringLiteral("Pcm");
    return VResult::ok();
}

VResult Vistrel::put_AudioFormat(const QString &format)
{
    int32_t selected = -1;
    if (format.compare(QLatin1String("pcm"), Qt::CaseInsensitive) == 0)
        selected = 0;
    else if (format.compare(QLatin1String("adpcm"), Qt::CaseInsensitive) == 0)
        selected = 1;
    if (selected < 0 || selected == m_state.audioFormat)
        return VResult::ok();
    StopAudioThread(CameraAudio::kStopWait);
    m_state.audioFormat = selected;
    if (m_state.audio == 1)
        StartAudioThread();
    return VResult::ok();
}

// ---- the session's audio hooks ----------------------------------------------------------

void Vistrel::StopAudio()
{
    StopAudioThread(ThreadList::kWait);
}

void Vistrel::StartAudio()
{
    StartAudioThread();
}

void Vistrel::TakeAudioCookies()
{
    // The camera's stored settings become the properties; without any, they stay as they are.
    if (CookieStore(CookieStore::DefaultFilePath()).CookieText(m_session->Url())) {
        m_state.audio = m_session->AudioWanted();
        m_state.audioFormat = m_session->AudioFormat();
    }
}

} // namespace tavlin
