// SPDX-License-Identifier: MIT
#pragma once

#include "GuiMailbox.h"
#include "RtspPacketSink.h"
#include "SessionHost.h"
#include "ThreadList.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tavlin
{

struct RtspRun;

// The connection of a control to an RTSP camera: runs the RTSP worker for the URL put, passes
// its packets to the sink and reports to the host as the HTTP cameras' session does: status
// texts ("Connecting ...", "Retry n", "Disconnect") and the open state (Status 1 when pictures
// arrive).
//
// Threads: every member on the thread that created the session (the control's window thread,
// which runs a Qt event loop). The worker co-owns what it touches and is abandoned, never
// killed, when it does not end within ThreadList::kWait.
class RtspSession
{
public:
    explicit RtspSession(SessionHost &host);
    ~RtspSession(); // Shutdown()
    RtspSession(const RtspSession &) = delete;
    RtspSession &operator=(const RtspSession &) = delete;

    // Where the next connection's packets go; set before SetUrl.
    void SetSink(std::shared_ptr<RtspPacketSink> sink) { m_sink = std::move(sink); }
    // Stops the running connection and starts the worker for `url` (empty: only stops).
    // Returns at once: 0 when the worker started, 1 otherwise.
    int32_t SetUrl(const std::string &url);
    std::string Url() const { return m_url; }

    void SetUdp(bool on) { m_udp = on; }
    bool Udp() const { return m_udp; }
    void SetReconnectTryNum(int32_t count);
    void SetReconnectTryTime(int32_t seconds);
    void SetNoPictureLimit(std::chrono::milliseconds limit) { m_noPictureLimit = limit; }
    void SetOpenDeadline(std::chrono::milliseconds deadline) { m_openDeadline = deadline; }

    // True from a connection's first picture until it breaks.
    bool Connected() const { return m_connected; }
    // Connections that delivered pictures, and those of them that broke since.
    uint32_t Connections() const { return m_connections; }
    uint32_t Losses() const { return m_losses; }
    // The worker's end: 0 stopped, 2 retries exhausted, -1 running or never started.
    int32_t LastWorkerResult() const;

    // Stop flags set, nothing waited for; SetUrl starts afresh.
    void RequestStop();
    // Stop, wait at most ThreadList::kWait, close the mailbox. Idempotent.
    void Shutdown();

    const std::shared_ptr<GuiMailbox> &Mailbox() const { return m_mailbox; }

private:
    void StopWorker();
    void ShowText(int32_t pane, const std::string &text);

    SessionHost &m_host;
    std::shared_ptr<GuiMailbox> m_mailbox;
    std::shared_ptr<RtspPacketSink> m_sink;
    std::shared_ptr<RtspRun> m_run;
    std::shared_ptr<std::atomic<int32_t>> m_lastResult;
    ThreadList m_threads;
    std::string m_url;
    bool m_udp = false;
    int32_t m_reconnectTryNum = 100;
    int32_t m_reconnectTryTimeS = 3;
    std::chrono::milliseconds m_noPictureLimit{20000};
    std::chrono::milliseconds m_openDeadline{5000};
    bool m_connected = false;
    bool m_reportedOpen = false;
    uint32_t m_connections = 0;
    uint32_t m_losses = 0;
    bool m_shutDown = false;
};

} // namespace tavlin
