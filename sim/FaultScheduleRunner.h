// SPDX-License-Identifier: MIT
#pragma once

#include "FaultSchedule.h"
#include "SimConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxsim
{

class SimServer;

// Plays a fault schedule on a running server's cameras. The caller's clock drives it: each
// advanceTo() applies what is due by then, so a test steps through a schedule without waiting
// and the program calls it from a timer thread. Not thread-safe itself; the cameras it changes
// are.
class FaultScheduleRunner
{
public:
    // The server's cameras must be started; a camera that goes away comes back on its port.
    FaultScheduleRunner(SimServer &server, FaultSchedule schedule);

    // Applies every beginning and end due at elapsedMs or before, in time order (an end before
    // a beginning due at the same time). One line per change, for the simulator's log:
    // "fault <due ms> camera <n> <kind> begin|end", with " failed" when a camera could not
    // come back on its port.
    std::vector<std::string> advanceTo(int64_t elapsedMs);

    // When the next change is due; none once the schedule is played.
    std::optional<int64_t> nextDueMs() const;

private:
    struct Change {
        int64_t dueMs = 0;
        bool begin = false;
        size_t fault = 0;
    };

    bool apply(const Change &change);

    SimServer &m_server;
    FaultSchedule m_schedule;
    std::vector<Change> m_changes;
    size_t m_next = 0;
    std::vector<uint16_t> m_ports;     // per camera, taken at construction
    std::vector<Faults> m_savedFaults; // per camera, what a stall or drop replaced
};

} // namespace vxsim
