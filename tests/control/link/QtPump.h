// SPDX-License-Identifier: MIT
#pragma once

// A QCoreApplication for the tests that need the GUI-thread side, and an event pump.

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <functional>

namespace qtpump
{

inline QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "link_session_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
inline bool PumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    App();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

} // namespace qtpump
