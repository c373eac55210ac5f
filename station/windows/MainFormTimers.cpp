// SPDX-License-Identifier: MIT
#include "MainFormTimers.h"

#include "GeneralDate.h"

namespace
{
constexpr int kViewers = 16;
constexpr int kRefreshWrap = 100;
} // namespace

MainFormTimers::MainFormTimers(Handlers handlers, QObject *parent)
    : QObject(parent), m_handlers(std::move(handlers))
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
    if (m_handlers.showClock)
        m_handlers.showClock(
            GeneralDate::toText(m_clock ? m_clock() : QDateTime::currentDateTime()));
}

void MainFormTimers::refreshTick()
{
    if (m_handlers.refreshRecToggle)
        m_handlers.refreshRecToggle();
    if (m_refreshCount % 2 == 0 && m_handlers.refreshHledBtn) {
        for (int i = 0; i < kViewers; ++i)
            m_handlers.refreshHledBtn(i);
    }
    m_refreshCount = (m_refreshCount + 1) % kRefreshWrap;
}
