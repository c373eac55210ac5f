// SPDX-License-Identifier: MIT
#pragma once

// Waiting in tests through the event loop, with a deadline. The loop sleeps between events and
// checks, so the code under test keeps the core; nothing here spins processEvents.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace testsupport
{

// How often a condition that no event announces (a worker's counter, a file on disk) is checked.
inline constexpr int kConditionCheckMs = 5;

// Runs the event loop until `condition` holds or `timeoutMs` passes; returns `condition()`.
// Needs a QCoreApplication (the test main makes one).
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

// Runs the event loop for `ms`: only to show that something does not happen, as briefly as the
// claim allows.
void runEventsFor(int ms);

// Runs the event loop until `sender` emits `signal` or `timeoutMs` passes; true when it emitted.
// A signal emitted before the call is not seen: connect-then-act tests use waitUntil instead.
template <typename Sender, typename Signal>
bool waitForSignal(const Sender *sender, Signal signal, int timeoutMs)
{
    QEventLoop loop;
    bool emitted = false;
    const auto connection = QObject::connect(sender, signal, &loop, [&] {
        emitted = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return emitted;
}

} // namespace testsupport
