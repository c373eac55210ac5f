// SPDX-License-Identifier: MIT
#include "MainFormTimers.h"

#include "GeneralDate.h"

namespace
{
// The number of viewer-select buttons signalled on each even refresh tick.
constexpr int kViewers = 16;
constexpr int kRefreshWrap = 100;
} // namespace

MainFormTimers::MainFormTimers(QObject *parent) : QObject(parent)
{
    m_clockTimer.setInterval(kClockMs);
    m_refreshTimer.setInterval(kRefreshMs);
    connect(&m_clockTimer, &QTimer::timeout, this, &MainFormTimers::clockTick);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MainFormTimers::refreshTick);
}

void MainFormTimers::start()
{
    m_clockTimer.start();
    m_refreshTimer.start();
}

void MainFormTimers::stop()
{
    m_clockTimer.stop();
    m_refreshTimer.stop();
}

void MainFormTimers::clockTick()
{
    // An empty m_clock, which is the default, falls back to the real current time.
    emit clockTextChanged(GeneralDate::toText(m_clock ? m_clock() : QDateTime::currentDateTime()));
}

void MainFormTimers::refreshTick()
{
    emit recToggleRefreshDue();
    if (m_refreshCount % 2 == 0) {
        for (int i = 0; i < kViewers; ++i)
            emit viewerButtonRefreshDue(i);
    }
    // The wrap value 100 is even, so the parity keeps alternating across the wrap: tick 99 is odd
    // and the next tick is 0, which is even.
    m_refreshCount = (m_refreshCount + 1) % kRefreshWrap;
}
