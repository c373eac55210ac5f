// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns a stop request of the system (SIGTERM, SIGINT, SIGHUP: a logout, a shutdown, a service
// manager, Ctrl+C) into a call on the GUI thread, so that the station closes the way its exit
// button closes it. The handler only notes the signal, arms the time bound and writes one byte
// to a pipe, which is all a handler may safely do; a QSocketNotifier reads the pipe on the GUI
// thread. From the first signal on the close is bounded: a second signal, or the bound passing
// (SIGALRM), ends the process at once with status 128 + the first signal's number. A signal
// that was ignored when the station started (SIGHUP under nohup, SIGINT of a background job)
// stays ignored. One installed object per process; GUI thread only.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    static constexpr unsigned kDefaultBoundSeconds = 20;

    explicit StopSignals(unsigned boundSeconds = kDefaultBoundSeconds, QObject *parent = nullptr);
    // Puts the earlier handlers back and cancels the bound: the close has finished.
    ~StopSignals() override;
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // False (nothing installed) when the pipe cannot be made or another object is installed.
    bool install();
    bool isInstalled() const { return m_installed; }

signals:
    // The first stop signal arrived; emitted once.
    void stopRequested(int signalNumber);

private:
    void readPipe();
    void uninstall();

    unsigned m_boundSeconds;
    int m_readFd = -1;
    int m_writeFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_installed = false;
    bool m_emitted = false;
};
