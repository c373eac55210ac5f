// SPDX-License-Identifier: MIT
#include "FaultScheduleRunner.h"

#include "SimServer.h"

#include <algorithm>

namespace vxsim
{

// Ports are read now, while the cameras run, so a camera stopped by Away or Restart comes back on
// the same port. Each fault yields two changes, a beginning and an end.
FaultScheduleRunner::FaultScheduleRunner(SimServer &server, FaultSchedule schedule)
    : m_server(server), m_schedule(std::move(schedule)), m_savedFaults(server.size())
{
    for (size_t i = 0; i < server.size(); ++i)
        m_ports.push_back(server.camera(i).port());
    const std::vector<ScheduledFault> &faults = m_schedule.faults();
    for (size_t i = 0; i < faults.size(); ++i) {
        m_changes.push_back({faults[i].atMs, true, i});
        m_changes.push_back({faults[i].endMs(), false, i});
    }
    // At equal times ends sort before beginnings. A fault that starts exactly when the previous
    // one on its camera ends, which parse allows, therefore finds the camera already restored.
    std::stable_sort(m_changes.begin(), m_changes.end(), [](const Change &a, const Change &b) {
        return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : (!a.begin && b.begin);
    });
}

// Reads only m_next and m_changes.
std::optional<int64_t> FaultScheduleRunner::nextDueMs() const
{
    if (m_next >= m_changes.size())
        return std::nullopt;
    return m_changes[m_next].dueMs;
}

std::vector<std::string> FaultScheduleRunner::advanceTo(int64_t elapsedMs)
{
    std::vector<std::string> lines;
    // m_next only moves forward, so each change is applied once, and a call with an earlier time
    // than before applies nothing.
    for (; m_next < m_changes.size() && m_changes[m_next].dueMs <= elapsedMs; ++m_next) {
        const Change &change = m_changes[m_next];
        const ScheduledFault &fault = m_schedule.faults()[change.fault];
        // The change is applied before its line is built, so the line can carry " failed".
        const bool ok = apply(change);
        lines.push_back("fault " + std::to_string(change.dueMs) + " camera " +
                        std::to_string(fault.camera + 1) + " " +
                        FaultSchedule::kindName(fault.kind) + (change.begin ? " begin" : " end") +
                        (ok ? "" : " failed"));
    }
    return lines;
}

bool FaultScheduleRunner::apply(const Change &change)
{
    const ScheduledFault &fault = m_schedule.faults()[change.fault];
    SimCamera &camera = m_server.camera(fault.camera);
    switch (fault.kind) {
    case FaultKind::Stall:
    case FaultKind::Drop:
        if (change.begin) {
            // The camera's current faults are saved at the beginning and restored as they were at
            // the end. Faults set on the camera in between are overwritten. One slot per camera
            // suffices because parse rejects overlaps.
            m_savedFaults[fault.camera] = camera.faults();
            Faults faults = m_savedFaults[fault.camera];
            if (fault.kind == FaultKind::Stall) {
                faults.holdStream = true;
                faults.stall = StallPoint::BeforeHeaders;
            } else {
                // Drop changes only dropMidPictureAfter; the other saved faults stay as they were.
                faults.dropMidPictureAfter = 0;
            }
            camera.setFaults(faults);
        } else {
            camera.setFaults(m_savedFaults[fault.camera]);
        }
        return true;
    case FaultKind::Away:
    case FaultKind::Restart:
        // The beginning stops the camera and always reports success.
        if (change.begin) {
            camera.stop();
            return true;
        }
        // Only these four counters are zeroed; the rest of the state, settings included, is put
        // back unchanged.
        if (fault.kind == FaultKind::Restart) {
            // A rebooted camera keeps its settings but counts from zero again.
            CameraState state = camera.state();
            state.motionCounter = 0;
            state.counterA = 0;
            state.clockCounter = 0;
            state.nameCounter = 0;
            camera.setState(state);
        }
        // Coming back on the recorded port is the only step whose failure is reported.
        return camera.start(m_ports[fault.camera]);
    }
    // Reached only for a value outside the four kinds.
    return false;
}

} // namespace vxsim
