// SPDX-License-Identifier: MIT
#include "EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace testsupport
{

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    Q_ASSERT(QCoreApplication::instance());
    QDeadlineTimer deadline(timeoutMs);
    // Each round blocks until an event comes; this timer is the event that comes at the latest,
    // for conditions that other threads change without one, and for the deadline.
    QTimer wake;
    wake.setInterval(kConditionCheckMs);
    wake.start();
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        // Handled at the caller's own loop level rather than in a nested QEventLoop, so that
        // what the caller left to its event loop (deleteLater among it) happens as it would
        // there.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runEventsFor(int ms)
{
    waitUntil([] { return false; }, ms);
}

} // namespace testsupport
