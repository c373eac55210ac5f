// SPDX-License-Identifier: MIT
#pragma once

#include "RtspRun.h"

#include <functional>
#include <memory>
#include <string>

namespace tavlin
{

// The RTSP worker thread's body: connects, hands packets to the sink, and reconnects what
// breaks. A connection that cannot be made, or that ends or stalls (no picture for the
// no-picture limit) counts as a retry after a pause of ReconnectTryTime; once a connection has
// delivered pictures the count starts again. More than ReconnectTryNum retries in a row end the
// worker.
class RtspWorker
{
public:
    enum Result { Stopped = 0, RetriesExhausted = 2 };

    // What the worker tells the window thread; each is posted through the run's mailbox.
    struct Reports {
        std::function<void(int32_t pane, std::string text)> text;
        std::function<void()> connected; // the first picture of a connection arrived
        std::function<void()> lost;      // a connection that delivered pictures broke
    };

    RtspWorker(std::shared_ptr<RtspRun> run, Reports reports);
    Result Run();

private:
    // One connection: true when it delivered a picture before it ended.
    bool Connection();
    // The pause before a retry; false when the worker is to end (stopped or retries spent).
    bool Retry();
    void Post(std::function<void()> call);

    std::shared_ptr<RtspRun> m_run;
    Reports m_reports;
    int32_t m_retries = 0;
};

} // namespace tavlin
