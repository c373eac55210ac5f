// SPDX-License-Identifier: MIT
#pragma once

#include "GuiMailbox.h"
#include "RtspPacketSink.h"
#include "WaitAbortable.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tavlin
{

// One RTSP connection run: what the session and its worker share. The worker co-owns it, so a
// worker that outlives its session touches nothing freed; its reports go through the mailbox,
// which the session closes when it shuts down.
struct RtspRun {
    std::string url;
    bool udp = false;
    std::chrono::milliseconds openDeadline{5000};
    std::chrono::milliseconds noPictureLimit{20000};
    std::atomic<int32_t> reconnectTryNum{100};
    std::atomic<int32_t> reconnectTryTimeS{3};

    std::atomic<bool> stop{false};
    std::atomic<int32_t> stopFlag{0};         // the same, for WaitAbortable
    std::atomic<int32_t> retryTimeChanged{0}; // a new pause wakes the waiting worker
    WakeSignal wake;

    std::shared_ptr<GuiMailbox> mailbox;
    std::shared_ptr<RtspPacketSink> sink;

    void RequestStop()
    {
        stop.store(true);
        stopFlag.store(1);
        wake.Notify();
    }
};

} // namespace tavlin
