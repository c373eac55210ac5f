// SPDX-License-Identifier: MIT
#pragma once

#include "StationTimer.h"

// Every 60 s once someone has logged in: connects every camera that is not connected (no
// address, an invalid port or an unreachable camera simply stay for the next pass).
class ReconnectTimer : public StationTimer
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 60000;
    explicit ReconnectTimer(QObject *parent = nullptr) : StationTimer(kIntervalMs, parent) {}

protected:
    void pass() override;
};
