// SPDX-License-Identifier: MIT
#pragma once

#include "JpegDecoder.h"
#include "KeyFrameBacklog.h"
#include "MotionDetector.h"
#include "RtspPacketSink.h"
#include "RtspSoundDecoder.h"
#include "RtspVideoDecoder.h"
#include "SessionHost.h"
#include "VideoScaler.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavlin
{

class GuiMailbox;
class RtspRecorder;
class RtspSoundPlayer;

// An RTSP camera's packets on their way to the pane and to the recording, on the RTSP worker.
// While the pane that shows them is on screen each video packet is decoded and the picture,
// scaled to the pane, is posted to the window thread. While it is hidden nothing is decoded:
// the packets since the last key frame are kept (up to kBacklogBytes), and the first packet
// after the pane is shown again is decoded together with them, so the pane shows the current
// picture at once. Every packet goes to the recorder too.
//
// With software motion on, every picture is decoded even while hidden, as a predicted picture
// needs the ones before it; a hidden pane's pictures skip the deblocking filter and the
// scaling, and only the brightness plane of those the detector wants is compared. Shown again,
// the pane's picture is decoded afresh from the kept packets, so it shows no skipped filter.
//
// The camera's sound is decoded only while the sound player plays, and handed to it.
class RtspPipeline : public RtspPacketSink
{
public:
    static constexpr size_t kBacklogBytes = 8 * 1024 * 1024;

    using SharedJpeg = std::shared_ptr<const std::vector<uint8_t>>;
    // The picture for the pane (null while the pane is hidden), and the same picture at the
    // stream's size as a JPEG when one was asked for (SetJpegWanted), else null.
    using ShowPicture = std::function<void(std::shared_ptr<const DecodedPicture>, SharedJpeg)>;
    using MotionFound = std::function<void()>;

    // `show` runs on the window thread from `mailbox`; `recorder` may be null.
    RtspPipeline(std::shared_ptr<GuiMailbox> mailbox, ShowPicture show,
                 std::shared_ptr<RtspRecorder> recorder);

    // Window thread: what the next picture is decoded for (DisplayTarget::decode false: none).
    void SetDisplayTarget(const DisplayTarget &target) { m_target.store(target.Packed()); }
    // Window thread, before the session starts: what runs, on the window thread from the
    // mailbox, when software motion sees a movement begin.
    void SetMotionFound(MotionFound found) { m_motionFound = std::move(found); }
    // Any thread: whether the pictures shown come with a JPEG of them (a JPEG series records).
    void SetJpegWanted(bool on) { m_jpegWanted.store(on); }
    // Any thread: the newest picture shown, at the stream's size, as a JPEG; empty when none
    // was shown yet.
    std::vector<uint8_t> NewestJpeg() const;
    // Window thread, before the session starts: where decoded sound goes (may be null).
    void SetSoundPlayer(std::shared_ptr<RtspSoundPlayer> player) { m_sound = std::move(player); }
    // Any thread: the SoftwareMotion sensitivity, 0 (off) or 1..100.
    void SetSoftwareMotion(int32_t sensitivity) { m_softwareMotion.store(sensitivity); }
    // Pictures compared for motion so far.
    uint64_t MotionCompares() const { return m_motionCompares.load(); }
    // Pictures decoded so far, and packets received.
    uint64_t PicturesDecoded() const { return m_decoded.load(); }
    uint64_t VideoPackets() const { return m_videoPackets.load(); }
    // Window thread: how long after its last packet arrived a picture reached the pane, in
    // milliseconds, that `fraction` of the pictures shown so far stayed within (-1: none yet).
    int DisplayDelayMs(double fraction) const;

    // RtspPacketSink (worker thread)
    void Opened(const AVFormatContext &input, int videoStream, int audioStream) override;
    void Packet(const AVPacket &packet) override;
    void Closed() override;

private:
    // Brings the decoder up to this packet, from the kept packets when it fell behind. True
    // when a picture came out.
    bool DecodeUpTo(const AVPacket &packet);
    void WatchForMotion(int32_t sensitivity, int64_t nowNs);
    void PlaySound(const AVPacket &packet);
    void Show(const DisplayTarget &target, int64_t arrivedNs);

    std::shared_ptr<GuiMailbox> m_mailbox;
    ShowPicture m_show;
    std::shared_ptr<RtspRecorder> m_recorder;
    MotionFound m_motionFound;
    std::shared_ptr<RtspSoundPlayer> m_sound;
    // The newest picture not yet taken by the window thread: a window thread that falls behind
    // gets the newest picture, never a queue of old ones.
    struct Newest {
        std::mutex mutex;
        std::shared_ptr<const DecodedPicture> picture;
        SharedJpeg jpeg;
        int64_t arrivedNs = 0;
        bool posted = false;
        // Window thread only: pictures shown by delay in whole milliseconds (the last slot
        // takes every longer one).
        std::array<uint64_t, 1001> delayMs{};
    };
    std::shared_ptr<Newest> m_newest = std::make_shared<Newest>();
    std::atomic<uint64_t> m_target{0};
    std::atomic<uint64_t> m_decoded{0};
    std::atomic<uint64_t> m_videoPackets{0};
    std::atomic<int32_t> m_softwareMotion{0};
    std::atomic<bool> m_jpegWanted{false};
    mutable std::mutex m_frameMutex;
    std::shared_ptr<const AVFrame> m_newestFrame; // the newest shown, at its own size
    std::atomic<uint64_t> m_motionCompares{0};

    // Worker thread only.
    RtspVideoDecoder m_decoder;
    VideoScaler m_jpegScaler;
    RtspSoundDecoder m_soundDecoder;
    KeyFrameBacklog m_backlog{kBacklogBytes};
    int m_videoStream = -1;
    int m_audioStream = -1;
    bool m_decoderCurrent = false;  // it has seen every packet since the backlog's key frame
    bool m_decoderSkipping = false; // its pictures since then left out the deblocking filter
    MotionDetector m_motion;
    bool m_motionWatching = false;
};

} // namespace tavlin
