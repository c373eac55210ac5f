// SPDX-License-Identifier: MIT
#pragma once

#include "JpegDecoder.h"
#include "RtspPipeline.h"
#include "RtspRecorder.h"
#include "RtspSession.h"
#include "RtspSoundPlayer.h"

#include <functional>
#include <memory>
#include <string>

namespace tavlin
{

// What a control runs for an RTSP camera: the session (connection and reconnection), the
// pipeline that decodes for the pane or keeps packets while it is hidden, the Matroska
// recording and the sound player. Window thread only; the pictures and recording failures
// arrive there from the session's mailbox, which Shutdown closes.
class RtspCamera
{
public:
    using ShowPicture = RtspPipeline::ShowPicture;
    using RecordFailure = std::function<void(int error)>;

    RtspCamera(SessionHost &host, ShowPicture show, RecordFailure recordFailed);
    ~RtspCamera(); // Shutdown()

    RtspSession &Session() { return m_session; }
    RtspPipeline &Pipeline() { return *m_pipeline; }
    RtspRecorder &Recorder() { return *m_recorder; }
    RtspSoundPlayer &Sound() { return *m_sound; }

    void Shutdown();

private:
    RtspSession m_session;
    std::shared_ptr<RtspRecorder> m_recorder;
    std::shared_ptr<RtspSoundPlayer> m_sound = std::make_shared<RtspSoundPlayer>();
    std::shared_ptr<RtspPipeline> m_pipeline;
};

} // namespace tavlin
