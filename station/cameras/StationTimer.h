// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

// A pass the main window runs at a fixed interval on the GUI thread. The pass itself is public,
// so tests run it directly (with StationClock set) instead of waiting for the timer. A pass that
// lets window messages run cannot start again inside itself.
class StationTimer : public QObject
{
    Q_OBJECT
public:
    explicit StationTimer(int intervalMs, QObject *parent = nullptr);

    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }

    // One pass now; nothing when a pass is already running.
    void runPass();

protected:
    virtual void pass() = 0;

private:
    QTimer m_timer;
    bool m_inPass = false;
};
