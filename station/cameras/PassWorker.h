// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class QSocketNotifier;

// Runs one pass of file-system work at a time on a thread of its own, so that a drive that stops
// answering (a stalled network share or USB disk) holds up that thread only, never the window
// thread. The work returns the call that brings its result to the window thread; the call
// reaches it through a mutex-guarded slot and an eventfd that a QSocketNotifier drains, which
// keeps Qt off the worker side.
//
// A pass asked for while one still runs is dropped, not queued. Destroying the worker waits for
// a running pass at most closeWait; a pass still running then is abandoned: its result is
// dropped, and it touches nothing but what its work captured and the slot it shares. Create,
// use and destroy on the window thread, never from inside a result call.
class PassWorker : public QObject
{
    Q_OBJECT
public:
    using ResultCall = std::function<void()>;
    // Runs on the worker; returns the call to run on the window thread.
    using Work = std::function<ResultCall()>;

    explicit PassWorker(std::chrono::milliseconds closeWait, QObject *parent = nullptr);
    ~PassWorker() override;
    PassWorker(const PassWorker &) = delete;
    PassWorker &operator=(const PassWorker &) = delete;

    // Starts the work; false (the work dropped) while a pass runs or when no thread can be had.
    // Without an eventfd the work and its result call run at once, here.
    bool start(Work work);
    // From start until its result call has run.
    bool isRunning() const { return m_thread.joinable(); }

    // Waits at most timeout until every pass thread of the process, abandoned ones too, has
    // ended; true when none is left (tests, the end of the program).
    static bool waitForAllPasses(std::chrono::milliseconds timeout);

signals:
    // A pass's result call has run.
    void finished();

private:
    struct Shared;
    void onWake();

    std::chrono::milliseconds m_closeWait;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    QSocketNotifier *m_notifier = nullptr;
};
