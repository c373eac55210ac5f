// SPDX-License-Identifier: MIT
// CameraKind 2: the control's RTSP camera. Its pictures come decoded from the RTSP worker and
// take the panes' usual display path; its recording is Matroska files beside the AVI files.
#include "Vistrel.h"

#include "JpegEncoder.h"
#include "PicturePane.h"
#include "RtspCamera.h"
#include "VistrelRecording.h"

#include <cstring>

namespace tavlin
{

VResult Vistrel::get_CameraKind(int32_t *kind)
{
    *kind = m_state.cameraKind;
    return VResult::ok();
}

VResult Vistrel::put_CameraKind(int32_t kind)
{
    if (kind < 0 || kind > 2)
        return VResult::sFalse();
    m_state.cameraKind = kind;
    if (kind == 2)
        EnsureRtsp();
    else
        m_session->SetCameraKind(kind); // the design's camera or an MJPEG one
    return VResult::ok();
}

VResult Vistrel::get_RtspTransport(int32_t *transport)
{
    *transport = m_state.rtspTransport;
    return VResult::ok();
}

VResult Vistrel::put_RtspTransport(int32_t transport)
{
    if (transport != 0 && transport != 1)
        return VResult::sFalse();
    m_state.rtspTransport = transport;
    return VResult::ok();
}

void Vistrel::EnsureRtsp()
{
    if (!m_rtsp) {
        m_rtsp = std::make_unique<RtspCamera>(
            *this,
            [this](std::shared_ptr<const DecodedPicture> picture, RtspPipeline::SharedJpeg jpeg) {
                ShowRtspPicture(std::move(picture), std::move(jpeg));
            },
            [this](int error) {
                PostRecordWarning(QStringLiteral("Record"),
                                  QStringLiteral("Recording stopped: %1")
                                      .arg(QString::fromLocal8Bit(std::strerror(error))));
            });
        m_rtsp->Pipeline().SetSoftwareMotion(m_session->SoftwareMotion());
        PublishRtspTarget();
    }
}

VResult Vistrel::PutRtspUrl(const QString &url)
{
    // The other kind's connection ends first.
    if (!m_session->Url().empty())
        m_session->SetUrl({});
    EnsureRtsp();
    RtspSession &session = m_rtsp->Session();
    session.SetUdp(m_state.rtspTransport == 1);
    session.SetReconnectTryNum(m_session->ReconnectTryNum());
    session.SetReconnectTryTime(m_session->ReconnectTryTime());
    if (url.isEmpty() || !url.startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive)) {
        session.SetUrl({});
        return VResult::sFalse();
    }
    return session.SetUrl(url.toStdString()) == 0 ? VResult::ok() : VResult::sFalse();
}

void Vistrel::StopRtsp()
{
    if (m_rtsp)
        m_rtsp->Shutdown();
}

void Vistrel::ShowRtspPicture(std::shared_ptr<const DecodedPicture> picture,
                              std::shared_ptr<const std::vector<uint8_t>> jpeg)
{
    if (picture && (m_windowAbsent.load() || !m_display->ShowDecodedPicture(std::move(picture))))
        return;
    if (jpeg) {
        // A JPEG series: the camera's picture at its own size, as the JPEG cameras' are.
        m_recording->Recorder().RecordPicture(jpeg->data(), jpeg->size());
        UpdateAudioRecording(); // the recorder may have stopped by itself
    }
    PublishRtspTarget();
}

void Vistrel::PublishRtspTarget()
{
    if (!m_rtsp)
        return;
    DisplayTarget target;
    if (!m_windowAbsent.load())
        target = m_display->NextPaneTarget();
    m_rtsp->Pipeline().SetDisplayTarget(target);
    m_rtsp->Pipeline().SetJpegWanted(m_recording->Recorder().Download());
}

VResult Vistrel::SaveRtspJpg(const QString &fileName)
{
    // The newest picture shown, at the camera's size: encoded only when asked for.
    if (!m_rtsp)
        return VResult::sFalse();
    const std::vector<uint8_t> jpeg = m_rtsp->Pipeline().NewestJpeg();
    if (jpeg.empty())
        return VResult::sFalse();
    return CaptureRecorder::SaveCurrentJpg(fileName, jpeg.data(), jpeg.size()) == 0
               ? VResult::ok()
               : VResult::sFalse();
}

VResult Vistrel::PutRtspAudio(int32_t on)
{
    // The camera's sound comes with its pictures: playing it needs no request of its own.
    EnsureRtsp();
    if (on == 1) {
        if (!m_rtsp->Sound().Start())
            return VResult::sFalse();
    } else if (on == 0) {
        m_rtsp->Sound().Stop();
    }
    m_state.audio = on;
    return VResult::ok();
}

bool Vistrel::RtspRecording() const
{
    return m_rtsp && m_rtsp->Recorder().Recording();
}

bool Vistrel::PutRtspAvi(bool on)
{
    if (!m_rtsp)
        return false;
    RtspRecorder &recorder = m_rtsp->Recorder();
    if (!on) {
        recorder.Stop();
        return true;
    }
    const CaptureRecorder &settings = m_recording->Recorder();
    if (!CaptureRecorder::IsValidPrefix(settings.AviPre()))
        return false;
    recorder.Start({settings.AviPath(), settings.AviPre(), settings.JpgNumInAvi()});
    return true;
}

} // namespace tavlin
