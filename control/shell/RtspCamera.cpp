// SPDX-License-Identifier: MIT
#include "RtspCamera.h"

#include "GuiMailbox.h"

namespace tavlin
{

RtspCamera::RtspCamera(SessionHost &host, ShowPicture show, RecordFailure recordFailed)
    : m_session(host)
{
    // The recorder reports from the worker; the report reaches the window thread by the
    // session's mailbox, dropped once the camera has shut down.
    std::weak_ptr<GuiMailbox> mailbox = m_session.Mailbox();
    m_recorder = std::make_shared<RtspRecorder>([mailbox, recordFailed](int error) {
        if (const auto box = mailbox.lock())
            box->Post([recordFailed, error] { recordFailed(error); });
    });
    m_pipeline = std::make_shared<RtspPipeline>(m_session.Mailbox(), std::move(show), m_recorder);
    // The same report a camera's own motion counter gives, so the host cannot tell them apart.
    m_pipeline->SetMotionFound([&host] { host.MotionDetected(); });
    m_pipeline->SetSoundPlayer(m_sound);
    m_session.SetSink(m_pipeline);
}

RtspCamera::~RtspCamera()
{
    Shutdown();
}

void RtspCamera::Shutdown()
{
    m_session.Shutdown();
    m_sound->Stop();
    // The file in progress is completed here, not by whichever thread lets go of it last.
    m_recorder->Stop();
}

} // namespace tavlin
