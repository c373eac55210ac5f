// SPDX-License-Identifier: MIT
#pragma once

#include "ThreadList.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavlin
{

class GuiMailbox;

// The audio thread of one control: while sound is wanted it asks the camera whether its
// audio is on ("/GetStatus.cgi", byte 81 = '1'), reads the endless "/GetAudioData.cgi"
// answer in 16 ms blocks (256 bytes of PCM, or 64 bytes of IMA ADPCM decoded to 256 bytes,
// the decoder starting afresh with every answer), plays them through AudioOutput and offers
// each block to AVI recording.
//
// The thread ends on Stop, when the camera's audio is off, on a fatal request result
// (bad URL, refused credentials, abort, busy), when retries are not allowed
// (ReconnectTryNum < 1) or when no sound device opens. Network errors while playing reconnect
// at once; a failed status request or a cycle that played nothing waits ReconnectTryTime
// seconds first.
//
// Threads: every member is called on the control's GUI thread, which runs a Qt event loop;
// the handlers are called there, through the mailbox. At most one thread runs; each run has
// its own stop flag and co-owns what it touches, so a thread abandoned after its wait limit
// never touches freed memory and never plays again (its stop flag stays set).
class CameraAudio
{
public:
    // How the thread ended.
    enum Result : int32_t { Stopped = 0, Fatal = 1, RetriesExhausted = 2 };

    struct Handlers {
        // A block of PCM for recording (only while SetRecordBlocks(true)).
        std::function<void(const uint8_t *pcm, size_t size)> block;
        // No sound device could be opened for the format (show "Open Audio device failed").
        std::function<void()> deviceFailed;
        // The thread ended on its own and turned sound off (`Audio` becomes 0).
        std::function<void(int32_t result)> audioOff;
    };

    static constexpr std::chrono::milliseconds kStopWait{4000};
    static constexpr int32_t kRetrySliceMs = 300;

    // `device`: the ALSA PCM name; "default" is the computer's sound output.
    CameraAudio(std::shared_ptr<GuiMailbox> mailbox, Handlers handlers,
                std::string device = "default");
    ~CameraAudio(); // Stop(3000 ms); no handler is called afterwards
    CameraAudio(const CameraAudio &) = delete;
    CameraAudio &operator=(const CameraAudio &) = delete;

    // Stops a running thread (Stop), then starts one for `baseUrl` in `format` (0 PCM,
    // 1 ADPCM). False when the thread could not be started.
    bool Start(const std::string &baseUrl, int32_t format);

    // Sets the thread's stop flag, aborts its requests and waits at most `wait` for it;
    // abandons it after that. True when no thread is left running.
    bool Stop(std::chrono::milliseconds wait = kStopWait);

    // Asks the thread to stop without waiting (the control's window went away).
    void RequestStop();

    // True from Start until the thread has ended, was stopped, or its audioOff was handled.
    bool IsRunning() const;

    // Retry settings, read by the thread at every use. A new retry time ends a running wait.
    void SetReconnectTryNum(int32_t count);
    void SetReconnectTryTime(int32_t seconds);

    // Whether blocks go to the `block` handler (`AutoFrame` and `Avi` both on). The handler is
    // the authority: a block that crosses a change is judged there.
    void SetRecordBlocks(bool on);

    // Threads abandoned so far (a device or camera that did not let go in time).
    size_t AbandonedCount() const { return m_threads.AbandonedCount(); }

    struct Settings;
    struct Run;
    struct GuiSide;

private:
    std::shared_ptr<GuiMailbox> m_mailbox;
    std::string m_device;
    std::shared_ptr<Settings> m_settings;
    std::shared_ptr<GuiSide> m_gui;
    std::shared_ptr<Run> m_run;
    ThreadList m_threads;
};

} // namespace tavlin
