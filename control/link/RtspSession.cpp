// SPDX-License-Identifier: MIT
#include "RtspSession.h"

#include "RtspRun.h"
#include "RtspWorker.h"
#include "StatusPane.h"
#include "UrlRedaction.h"

namespace tavlin
{

// m_lastResult starts at -1, the value LastWorkerResult reports while no worker has ended.
RtspSession::RtspSession(SessionHost &host)
    : m_host(host), m_mailbox(GuiMailbox::Create()),
      m_lastResult(std::make_shared<std::atomic<int32_t>>(-1))
{
}

RtspSession::~RtspSession()
{
    Shutdown();
}

void RtspSession::ShowText(int32_t pane, const std::string &text)
{
    m_host.ShowStatusText(pane, text);
}

int32_t RtspSession::SetUrl(const std::string &url)
{
    // After Shutdown the threads and the mailbox are closed, so no worker may start.
    if (m_shutDown)
        return 1;
    // The old worker is stopped first, waiting at most ThreadList::kWait; a worker abandoned there
    // keeps only its own RtspRun.
    StopWorker();
    m_url = url;
    m_connected = false;
    if (url.empty()) {
        ShowText(StatusPanes::Misc, "Disconnected.");
        return 1;
    }
    ShowText(StatusPanes::Misc, "Connecting " + RedactUrl(url));
    // Without a sink the status already says Connecting, but no worker starts and 1 is returned.
    if (!m_sink)
        return 1;

    // A fresh RtspRun per URL takes copies of the settings; the retry settings are atomics the
    // setters below may change while the worker runs.
    m_run = std::make_shared<RtspRun>();
    m_run->url = url;
    m_run->udp = m_udp;
    m_run->openDeadline = m_openDeadline;
    m_run->noPictureLimit = m_noPictureLimit;
    m_run->reconnectTryNum.store(m_reconnectTryNum);
    m_run->reconnectTryTimeS.store(m_reconnectTryTimeS);
    m_run->mailbox = m_mailbox;
    m_run->sink = m_sink;
    // A new result cell, so an earlier abandoned worker stores its end into its own old cell and
    // not into this run's.
    m_lastResult = std::make_shared<std::atomic<int32_t>>(-1);

    // The reports run on the window thread from the mailbox, which Shutdown closes before the
    // session goes: `this` is alive whenever one runs. A report of a replaced run is dropped.
    const std::weak_ptr<RtspRun> forRun = m_run;
    // After StopWorker resets m_run, or a later SetUrl replaces it, the lock no longer matches and
    // every report of this run does nothing.
    auto current = [this, forRun] { return !forRun.expired() && forRun.lock() == m_run; };
    RtspWorker::Reports reports;
    reports.text = [this, current](int32_t pane, const std::string &text) {
        if (current())
            ShowText(pane, text);
    };
    reports.connected = [this, current] {
        if (!current())
            return;
        m_connected = true;
        ++m_connections;
        ShowText(StatusPanes::Misc, RedactUrl(m_url));
        ShowText(StatusPanes::Index, {});
        ShowText(StatusPanes::Status, "Open");
        // The second argument is true only for the session's first connected report, since
        // m_reportedOpen never goes back to false.
        m_host.OpenStateReported(1, !m_reportedOpen);
        m_reportedOpen = true;
    };
    reports.lost = [this, current] {
        if (!current())
            return;
        m_connected = false;
        ++m_losses;
        ShowText(StatusPanes::Misc, "Lost " + RedactUrl(m_url));
    };
    const ThreadList::ThreadId id =
        m_threads.Start([run = m_run, reports = std::move(reports), result = m_lastResult] {
            RtspWorker worker(run, reports);
            result->store(worker.Run());
        });
    // An id of 0 means the thread was not started.
    return id == 0 ? 1 : 0;
}

void RtspSession::SetReconnectTryNum(int32_t count)
{
    m_reconnectTryNum = count;
    if (m_run)
        m_run->reconnectTryNum.store(count);
}

void RtspSession::SetReconnectTryTime(int32_t seconds)
{
    m_reconnectTryTimeS = seconds;
    if (m_run) {
        m_run->reconnectTryTimeS.store(seconds);
        // The worker is woken so a pause already under way can take the new length; the try count
        // is simply read at the next retry.
        m_run->retryTimeChanged.store(1);
        m_run->wake.Notify();
    }
}

int32_t RtspSession::LastWorkerResult() const
{
    return m_lastResult->load();
}

void RtspSession::RequestStop()
{
    if (m_run)
        m_run->RequestStop();
}

void RtspSession::StopWorker()
{
    RequestStop();
    m_threads.StopAll(ThreadList::kWait);
    // Dropping m_run makes every report still queued from this run a no-op.
    m_run.reset();
    m_connected = false;
}

void RtspSession::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    StopWorker();
    m_threads.Close();
    // The mailbox closes last, after the worker was stopped, so no report runs on a session that
    // is going away.
    m_mailbox->Close();
}

} // namespace tavlin
