// SPDX-License-Identifier: MIT
#include "StationTimer.h"

StationTimer::StationTimer(int intervalMs, QObject *parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, &StationTimer::runPass);
}

void StationTimer::runPass()
{
    // Set before pass() and cleared after it, so a timeout that pass() lets through returns here
    // at once.
    if (m_inPass)
        return;
    m_inPass = true;
    pass();
    m_inPass = false;
}
