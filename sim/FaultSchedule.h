// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxsim
{

// What goes wrong with a camera for a while.
enum class FaultKind {
    Stall,   // the camera hangs: open streams send nothing, new requests get no answer
    Drop,    // every stream is cut in the middle of its next picture
    Away,    // the camera is off the network: its port refuses connections
    Restart, // like Away, and the camera comes back with its counters reset, as after a reboot
};

struct ScheduledFault {
    int64_t atMs = 0;  // from the start of the schedule
    size_t camera = 0; // index, 0 for the first camera
    FaultKind kind = FaultKind::Stall;
    int64_t durationMs = 0;

    int64_t endMs() const { return atMs + durationMs; }
};

// A finite list of faults read from text, one per line:
//   AT_MS CAMERA KIND DURATION_MS
// CAMERA counts from 1; KIND is stall, drop, away or restart. Blank lines and lines starting
// with "#" are skipped. Faults of one camera may not overlap, so each ends before the next of
// that camera begins and every camera ends the schedule as it started.
class FaultSchedule
{
public:
    // Null with a one-line reason (naming the line) when the text is not a valid schedule for
    // that many cameras.
    static std::optional<FaultSchedule> parse(std::string_view text, size_t cameraCount,
                                              std::string *error = nullptr);

    // In the order of their start.
    const std::vector<ScheduledFault> &faults() const { return m_faults; }

    static const char *kindName(FaultKind kind);

private:
    std::vector<ScheduledFault> m_faults;
};

} // namespace vxsim
