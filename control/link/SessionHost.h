// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavlin
{

// Decoded "/GetCapability.cgi" answer (see CapabilityInfo.h for the parsing).
struct CapabilityInfo {
    // Low 8 bits of "Resolution": bit 7 1280x1024, bit 6 index 6, bit 5 640x480, bit 4 352x288,
    // bit 3 320x240, bit 2 176x144, bit 1 160x120, bit 0 128x96. 0 when the line is missing.
    uint32_t resolutionMask = 0;
    // Bits 4..0 of "Quality": "Highest", "High", "Medium", "Low", "Lowest".
    uint32_t qualityMask = 0;
    bool hasResolution = false;
    // False when the answer has no "Quality" line: the camera knows only two quality levels.
    bool hasQuality = false;
};

// A frame cut from the stream: shared and never changed once cut, so it travels to the GUI
// thread and stays the latest frame without a copy.
using SharedFrame = std::shared_ptr<const std::vector<uint8_t>>;

// A picture decoded for display on the stream worker (see WorkerDecoder). Shared and never
// changed once made, so it travels to the window thread with its frame; what it holds is the
// host's affair.
class DisplayPicture
{
public:
    virtual ~DisplayPicture() = default;
};
using SharedDisplayPicture = std::shared_ptr<const DisplayPicture>;

// What the stream worker decodes the next shown frame for, as the window thread last
// published it: nothing (`decode` false: decoding in the background is off, or the pane that
// shows the next frame is hidden), or a decode for a pane of `paneWidth` x `paneHeight`: at the
// smallest DCT scale that still covers the pane (`atShownSize`) or at full size, keeping only the
// pixels the pane's stretch shows (`pick`) or the whole picture.
struct DisplayTarget {
    bool decode = false;
    bool atShownSize = false;
    bool pick = false;
    int32_t paneWidth = 0;
    int32_t paneHeight = 0;

    bool operator==(const DisplayTarget &) const = default;

    // What JpegDecoder::Decode takes: 0 x 0 for full size, or for the whole picture.
    int32_t CoverWidth() const { return atShownSize ? paneWidth : 0; }
    int32_t CoverHeight() const { return atShownSize ? paneHeight : 0; }
    int32_t PickWidth() const { return pick ? paneWidth : 0; }
    int32_t PickHeight() const { return pick ? paneHeight : 0; }

    // One 64-bit word, so that it travels through one atomic: bits 62, 61 and 60 the flags,
    // then the pane size in two 30-bit fields (a widget is at most 16777215 pixels either way).
    uint64_t Packed() const
    {
        constexpr uint64_t kField = 0x3FFFFFFFu;
        return (decode ? uint64_t{1} << 62 : 0) | (atShownSize ? uint64_t{1} << 61 : 0) |
               (pick ? uint64_t{1} << 60 : 0) |
               ((uint64_t(uint32_t(paneWidth)) & kField) << 30) |
               (uint64_t(uint32_t(paneHeight)) & kField);
    }
    static DisplayTarget FromPacked(uint64_t packed)
    {
        constexpr uint64_t kField = 0x3FFFFFFFu;
        return {(packed >> 62 & 1) != 0, (packed >> 61 & 1) != 0, (packed >> 60 & 1) != 0,
                int32_t((packed >> 30) & kField), int32_t(packed & kField)};
    }
};

// A frame's decode on the stream worker: made for `target`; `picture` is null when the decoder
// rejected the frame (the window thread's own decode would reject it too).
struct WorkerDecodedFrame {
    DisplayTarget target;
    SharedDisplayPicture picture;
};

// Decodes frames for display on the stream worker thread. Made by the host's factory on the
// worker that uses it, used and destroyed there only.
class WorkerDecoder
{
public:
    WorkerDecoder() = default;
    WorkerDecoder(const WorkerDecoder &) = delete;
    WorkerDecoder &operator=(const WorkerDecoder &) = delete;
    virtual ~WorkerDecoder() = default;

    // The picture decoded for `target` (whose `decode` is set), or null when the decoder
    // rejects it. Bounded in time and memory like the window thread's decode.
    virtual SharedDisplayPicture Decode(const std::vector<uint8_t> &jpeg,
                                        const DisplayTarget &target) = 0;
};

// Watches a stream's pictures for movement on the stream worker, for a camera that does not
// report motion itself (SoftwareMotion). Made by the host's factory on the worker that uses
// it, used and destroyed there only.
class MotionWatcher
{
public:
    MotionWatcher() = default;
    MotionWatcher(const MotionWatcher &) = delete;
    MotionWatcher &operator=(const MotionWatcher &) = delete;
    virtual ~MotionWatcher() = default;

    // Looks at a valid frame that arrived at `nowMs` (monotonic milliseconds), with the
    // sensitivity 1..100. True when it begins a movement: report motion once. Cheap for the
    // frames it does not compare; bounded in time and memory like the display's decode.
    virtual bool Watch(const std::vector<uint8_t> &jpeg, int32_t sensitivity, int64_t nowMs) = 0;
};

// Counters that go with a shown frame.
struct FrameStats {
    // Frames shown since the last URL change, not counting this one.
    uint32_t shownFrames = 0;
    // Shown frames per second x 100, measured over the last 10 shown frames; 0 until known.
    int32_t frameRateX100 = 0;
    // The host's recording has the frame already (WorkerRecordFrame): show it only.
    bool recorded = false;
};

// What a stream session needs of the control that owns it.
//
// The session owns no widget. It reports camera state and progress through this interface;
// the control implements it and decides what to paint, which menus to change and which events
// to fire. The control owns the session and outlives it; the session never keeps a pointer to
// the host past its own destruction, and no method is called after the session's destructor
// has returned.
//
// Threads: every method in the "GUI thread" group is called on the thread that created the
// session (the control's window thread), through the session's mailbox, in the order the
// camera produced the reports. The methods in the "worker thread" group are called on the
// stream worker thread and must only store values and start command threads (they must not
// wait for the GUI thread).
//
// Reported values (open state, resolution index, ...) are kept by the session, which decides
// whether a report is a change; the host reads them back through StreamSession's getters.
class SessionHost
{
public:
    SessionHost() = default;
    SessionHost(const SessionHost &) = delete;
    SessionHost &operator=(const SessionHost &) = delete;
    virtual ~SessionHost() = default;

    // ---- GUI thread -----------------------------------------------------------------------

    // Show text in status-bar pane `pane` (0..6; pane 0 is "Status", 5 "Index", 6 "Misc").
    // Texts never contain a password. Only called while the control has a window.
    virtual void ShowStatusText(int32_t pane, const std::string &text) = 0;

    // Display and record one frame (the latest frame, valid JPEG). The stream worker waits
    // until this returns (or the session stops), so keep it to decode, paint, record.
    // Only called while the control has a window.
    virtual void ShowFrame(const std::vector<uint8_t> &jpeg, const FrameStats &stats) = 0;

    // The same for a frame the stream worker decoded for display (the host published a
    // DisplayTarget that asked for it). The host shows `decoded.picture` when it still fits
    // the pane, and decodes the bytes itself otherwise.
    virtual void ShowDecodedFrame(const std::vector<uint8_t> &jpeg, const FrameStats &stats,
                                  const WorkerDecodedFrame &decoded)
    {
        (void)decoded;
        ShowFrame(jpeg, stats);
    }

    // A frame that pacing did not show, for recording only (RecordEveryPicture): record it
    // as received, without decoding it. Frames arrive here and in ShowFrame in the order the
    // camera sent them. Only called while the control has a window.
    virtual void RecordFrame(const std::vector<uint8_t> &jpeg) { (void)jpeg; }

    // The camera said who is logged in, or its status block changed the user level flag.
    // `level`: 1 ordinary user, 2 administrator. `loginAnswer`: the "/GetMyself.cgi" answer
    // (menu text "Welcome! " + answer). The session has already shown the URL in pane 6.
    virtual void UserLevelReported(int32_t level, const std::string &loginAnswer) = 0;

    // The camera version was read at connection (fire `CamVer` with it).
    virtual void CameraVersionRead(const std::string &version) = 0;

    // The capability answer was read at connection (build the Resolution/Quality submenus).
    virtual void CapabilityRead(const std::string &text, const CapabilityInfo &capability) = 0;

    // Open state report: `open` is 1 (menu item "Close") or 0 (menu item "Open").
    // `fireStatus`: fire `Status` with `open`. Pane 0 text is already shown by the session.
    virtual void OpenStateReported(int32_t open, bool fireStatus) = 0;

    // User check flag reported (fire `UserCheck`).
    virtual void UserCheckReported(int32_t value) = 0;

    // Resolution index changed (check mark, actual-size resize, fire `Resolution`).
    // May be outside 0..7. Pane 1 text is shown by the session.
    virtual void ResolutionChanged(int32_t index) = 0;

    // Quality index changed (check mark, fire `Quality`). Pane 2 text is shown by the session.
    virtual void QualityChanged(int32_t index) = 0;

    // An image value changed (fire `ImageTuning`): choice 0 sharpness, 1 hue, 2 saturation,
    // 3 contrast, 4 brightness; value 0..255.
    virtual void ImageTuningChanged(int32_t choice, int32_t value) = 0;

    // The camera's motion-detection setting changed (fire `SetMotionDetect`).
    virtual void MotionDetectSettingChanged(int32_t value) = 0;

    // The camera detected motion (fire `MotionDetect`).
    virtual void MotionDetected() = 0;

    // Server audio report. `stopAudio`: the camera turned audio off: stop the audio thread and
    // set the `Audio` property to 0. Then fire `ServerAudio` with `serverAudio`.
    virtual void ServerAudioReported(bool stopAudio, int32_t serverAudio) = 0;

    // Rotation mode changed (rotation menu check marks). Pane 4 text is shown by the session.
    virtual void RotationChanged(int32_t mode) = 0;

    // Light frequency changed (fire `Frequency`).
    virtual void FrequencyChanged(int32_t value) = 0;

    // The watched extended status text changed (fire `ExStatus`).
    virtual void ExStatusChanged(const std::string &text) = 0;

    // A new URL is being applied: forget what belonged to the old camera (camera name, clock
    // offset, raw-command results) and remove the Resolution and Quality submenus.
    virtual void ConnectionReset() {}

    // A new URL is being applied: stop the audio thread (wait for it at most 3000 ms).
    virtual void StopAudio() {}

    // The stream worker has started and the camera's cookies asked for audio: start it.
    virtual void StartAudio() {}

    // ---- stream worker thread -------------------------------------------------------------

    // The control's own `ShowText` put with this value (3 after log-in; starts GetTime).
    virtual void WorkerPutShowText(int32_t value) = 0;

    // The camera's clock changed: start the GetTime command.
    virtual void WorkerStartGetTime() = 0;

    // The camera's name changed: start the camera-name query command.
    virtual void WorkerStartCameraNameQuery() = 0;

    // With RecordEveryPicture: record a valid frame on this thread, when the host can do that
    // without its window thread (and without waiting for a disk). False: the host cannot, and
    // the frame reaches it through ShowFrame or RecordFrame as usual. The frame is shared, so
    // that a host writing it later keeps it without a copy.
    virtual bool WorkerRecordFrame(const SharedFrame &frame)
    {
        (void)frame;
        return false;
    }
};

} // namespace tavlin
