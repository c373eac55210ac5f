// SPDX-License-Identifier: MIT
#pragma once

#include "MessageBoxNotice.h"
#include "SingleInstance.h"

// The station's run from start to end, as a list of stages. Each stage says whether the start
// goes on; a stage that ends it has already told the operator why. Later stages (cameras,
// windows) are added in run() in their order.
class StationApp
{
public:
    StationApp();
    ~StationApp();
    StationApp(const StationApp &) = delete;
    StationApp &operator=(const StationApp &) = delete;

    // Runs the stages, then the event loop while a window is up; the process's exit code.
    int run();

private:
    // One station per user: a later start brings the running one to the front and ends.
    bool claimInstance();
    // The configuration store. A refused start (another station, an unreadable configuration)
    // tells the operator and ends; a load that failed tells the operator and goes on.
    bool openConfiguration();
    void reportRefusal();
    // The event loop runs as long as some window is up.
    int runWindows();

    MessageBoxNotice m_notice;
    SingleInstance m_instance;
};
