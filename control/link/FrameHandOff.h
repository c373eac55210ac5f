// SPDX-License-Identifier: MIT
#pragma once

#include "SessionCore.h"

#include <cstdint>
#include <memory>

namespace tavlin
{

// The stream worker's hand-over of valid pictures to the window thread, whatever kind of camera
// they came from: the software motion watch (SoftwareMotion), pacing by ShowIntervalTime, the
// decode for display, recording of the pictures pacing does not show (RecordEveryPicture), the
// shown-frame count and the measured rate.
// Used on one stream worker thread only.
class FrameHandOff
{
public:
    FrameHandOff(std::shared_ptr<SessionCore> core, std::shared_ptr<WorkerRun> run);

    // At most one valid frame per kHandOffPauseMs reaches the window thread. The pause follows
    // a hand-over, so a picture that arrives on its own is never held back; only one that comes
    // within the pause waits for its end here.
    void AwaitPause();
    // Shows (when pacing lets it) and records a valid frame while the control has a window.
    void HandOver(const SharedFrame &frame);
    // SoftwareMotion: a movement the watcher sees in a valid frame is reported as the camera's
    // own motion report is. Called before pacing, which may leave the frame out: motion is
    // watched in every picture, also while no pane shows it.
    void WatchForMotion(const SharedFrame &frame);
    // The stream broke: the next stream's pictures are never compared with this one's.
    void ForgetMotion() { m_motionWatcher.reset(); }

    static constexpr int64_t kHandOffPauseMs = 10;

private:
    void Pace(int64_t nowMs, const SharedFrame &frame);
    void SendFrame(const SharedFrame &frame, bool recorded);
    // A frame that pacing does not show, to the host's recording (RecordEveryPicture): posted,
    // never waited for.
    void RecordUnshown(const SharedFrame &frame);
    // The frame decoded for the window thread's published target, when it asks for that.
    WorkerDecodedFrame DecodeForDisplay(const SharedFrame &frame);

    std::shared_ptr<SessionCore> m_core;
    std::shared_ptr<WorkerRun> m_run;
    int64_t m_previousValidMs = 0;
    int64_t m_lastShownMs = 0;
    int64_t m_rateWindowStartMs = 0;
    int64_t m_pauseEndMs = 0;                 // the next valid frame is handed over from then on
    std::unique_ptr<WorkerDecoder> m_decoder; // made at the first frame it decodes
    // Made at the first frame it watches; dropped when SoftwareMotion is off or the stream
    // breaks.
    std::unique_ptr<MotionWatcher> m_motionWatcher;
    // Alive while the last decoded frame sent waits in the mailbox: a window thread that is
    // slower than its send limit gets the next frames undecoded rather than a growing queue
    // of decoded ones.
    std::weak_ptr<const char> m_decodedInFlight;
};

} // namespace tavlin
