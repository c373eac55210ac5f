// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QSocketNotifier;

// Runs one piece of slow work (listing folders, reading file headers) on a thread of its own
// and hands its results to the window thread in the order they were posted. The worker reaches
// the window thread only through a mutex-guarded queue and an eventfd a QSocketNotifier drains,
// which keeps Qt off the worker side.
//
// Destroying the job, or starting another, cancels the running work: the worker sees
// cancelled() turn true, its later posts are dropped, and the destructor waits for it. Work
// must therefore check cancelled() between items. Create and use on the window thread.
class BackgroundJob : public QObject
{
    Q_OBJECT
public:
    class Context;
    using Work = std::function<void(Context &context)>;

    explicit BackgroundJob(QObject *parent = nullptr);
    ~BackgroundJob() override;

    // Cancels and waits for the previous work, then starts this one.
    void start(Work work);
    // Cancels the running work and waits for its thread; queued results are dropped.
    void cancel();
    bool isRunning() const;

    // What the work sees on its thread.
    class Context
    {
    public:
        virtual ~Context() = default;
        virtual bool cancelled() const = 0;
        // Runs call on the window thread (dropped once the job is cancelled).
        virtual void post(std::function<void()> call) = 0;
    };

signals:
    // The work has returned and every result it posted has run.
    void finished();

private:
    struct Shared;
    void drain();
    void retireNotifier();

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    QSocketNotifier *m_notifier = nullptr;
};
