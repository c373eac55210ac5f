// SPDX-License-Identifier: MIT
#pragma once

#include "FrameHandOff.h"
#include "SessionCore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavlin
{

class HttpStreamClient;

// The body of the stream worker for an MJPEG-over-HTTP camera: one GET of the camera's stream
// address (credentials by Basic or Digest), its `multipart/x-mixed-replace` answer cut into
// pictures, or one picture per request from a camera that answers with a single `image/jpeg`.
// The waits, retries and status texts are those of the stream worker of the camera family the
// control was made for: a refused connection is a retry ("Retry n" after ReconnectTryTime), an
// ended or broken stream is opened again, a stream without a picture for the no-picture limit
// counts as broken, a fatal answer (bad credentials) ends the worker with "Disconnect".
class MjpegWorker
{
public:
    enum Result : int32_t { Stopped = 0, Fatal = 1, RetriesExhausted = 2 };

    MjpegWorker(std::shared_ptr<SessionCore> core, std::shared_ptr<WorkerRun> run);

    Result Run();

    // The largest single picture a snapshot camera may answer with.
    static constexpr size_t kMaxPictureBytes = 4 * 1024 * 1024;

private:
    bool StopAsked() const { return m_run->stop.load() == 1; }
    void PostText(int32_t pane, std::string text);
    Result EndDisconnected(Result result);
    bool Retry(); // false when retries are exhausted
    void PauseBeforeReconnect();
    bool NoPictureForTooLong();
    // One connection: opened, read until it ends or breaks. Sets `end` when the run ends.
    void StreamOnce(std::optional<Result> &end);
    void ReadPictures(HttpStreamClient &stream, const std::string &contentType);
    void ReadSinglePicture(HttpStreamClient &stream);
    void HandleFrame(std::vector<uint8_t> &&picture);

    std::shared_ptr<SessionCore> m_core;
    std::shared_ptr<WorkerRun> m_run;
    FrameHandOff m_handOff;
    int32_t m_retries = 0;
    bool m_reportedConnected = false;
    bool m_streamDeliveredPicture = false;
    int64_t m_lastPictureMs = 0;
};

} // namespace tavlin
