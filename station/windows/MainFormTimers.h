// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// The main window's own timers: the clock (every second) and the button refresh (every ten
// seconds; the record button each time, the viewer-select buttons every second time, so every
// twenty seconds). The camera engine owns the reconnect, schedule and storage timers.
class MainFormTimers : public QObject
{
    Q_OBJECT
public:
    static constexpr int kClockMs = 1000;
    static constexpr int kRefreshMs = 10000;

    explicit MainFormTimers(QObject *parent = nullptr);

    void start();
    void stop();
    // Tests set a clock of their own; empty restores the real one.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // One tick of each timer, as the timers run them.
    void clockTick();
    void refreshTick();
    int refreshCount() const { return m_refreshCount; }

signals:
    void clockTextChanged(const QString &clockText);
    void recToggleRefreshDue();
    void viewerButtonRefreshDue(int viewer);

private:
    std::function<QDateTime()> m_clock;
    QTimer m_clockTimer;
    QTimer m_refreshTimer;
    int m_refreshCount = 0; // 0..99, wraps
};
