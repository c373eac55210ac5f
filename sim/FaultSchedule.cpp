// SPDX-License-Identifier: MIT
#include "FaultSchedule.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

namespace vxsim
{

namespace
{

// The one table for both directions: kindOf parses with it and kindName prints with it, so a kind
// added here is read and named alike.
constexpr std::array<std::pair<FaultKind, const char *>, 4> kKinds = {{
    {FaultKind::Stall, "stall"},
    {FaultKind::Drop, "drop"},
    {FaultKind::Away, "away"},
    {FaultKind::Restart, "restart"},
}};

// Exact and case-sensitive: "Stall" is rejected as an unknown fault.
std::optional<FaultKind> kindOf(const std::string &name)
{
    for (const auto &[kind, text] : kKinds) {
        if (name == text)
            return kind;
    }
    return std::nullopt;
}

// Fills the reason only when the caller asked for one. The false result lets callers write `return
// fail(...)`, but parse ignores it.
bool fail(std::string *error, size_t line, const std::string &why)
{
    if (error != nullptr)
        *error = "fault schedule line " + std::to_string(line) + ": " + why;
    return false;
}

} // namespace

// "?" only for a value missing from kKinds.
const char *FaultSchedule::kindName(FaultKind kind)
{
    for (const auto &[each, text] : kKinds) {
        if (each == kind)
            return text;
    }
    return "?";
}

std::optional<FaultSchedule> FaultSchedule::parse(std::string_view text, size_t cameraCount,
                                                  std::string *error)
{
    FaultSchedule schedule;
    std::istringstream lines{std::string(text)};
    std::string line;
    // Every line is counted, blank and comment lines included, so reported numbers match the
    // text's own lines.
    for (size_t number = 1; std::getline(lines, line); ++number) {
        std::istringstream fields(line);
        std::string first;
        // A line of only whitespace has no first word and is skipped. '#' counts only as the first
        // character of the first word; a "#" after the four fields is an extra token and fails the
        // line.
        if (!(fields >> first) || first[0] == '#')
            continue;
        // Re-reads the line from its start. clear() drops the end-of-file state a one-word line
        // leaves, so the four-field read fails only on the content.
        fields.str(line);
        fields.clear();
        long long at = 0, camera = 0, duration = 0;
        std::string kind, rest;
        // Needs exactly four fields. "100 1 stall 500 x" fails on the extra token, and a
        // non-number fails the read.
        if (!(fields >> at >> camera >> kind >> duration) || (fields >> rest)) {
            fail(error, number, "expected AT_MS CAMERA KIND DURATION_MS");
            return std::nullopt;
        }
        const std::optional<FaultKind> parsedKind = kindOf(kind);
        if (!parsedKind) {
            fail(error, number, "unknown fault \"" + kind + "\"");
            return std::nullopt;
        }
        // camera < 1 is tested before the unsigned cast, so a negative number cannot wrap into a
        // valid index.
        if (camera < 1 || static_cast<unsigned long long>(camera) > cameraCount) {
            fail(error, number, "no camera " + std::to_string(camera));
            return std::nullopt;
        }
        // A fault may start at 0 ms but must last at least 1 ms.
        if (at < 0 || duration <= 0) {
            fail(error, number, "times must not be negative, durations above 0");
            return std::nullopt;
        }
        schedule.m_faults.push_back(
            {at, static_cast<size_t>(camera - 1), *parsedKind, static_cast<int64_t>(duration)});
    }
    // A stable sort keeps the text's order among faults with the same start.
    std::stable_sort(
        schedule.m_faults.begin(), schedule.m_faults.end(),
        [](const ScheduledFault &a, const ScheduledFault &b) { return a.atMs < b.atMs; });
    // Overlaps, camera by camera: in start order, each fault must begin after the one before
    // it on that camera has ended.
    std::vector<int64_t> busyUntil(cameraCount, -1);
    // Starting from -1 lets a first fault at 0 pass. Example: camera 2 stalls at 100 ms for 50 ms,
    // busy until 150; a fault at 149 overlaps, one at 150 is accepted.
    for (const ScheduledFault &fault : schedule.m_faults) {
        if (fault.atMs < busyUntil[fault.camera]) {
            if (error != nullptr)
                *error = "fault schedule: faults of camera " + std::to_string(fault.camera + 1) +
                         " overlap at " + std::to_string(fault.atMs) + " ms";
            return std::nullopt;
        }
        // Kept per camera, since the list is in start order across all cameras.
        busyUntil[fault.camera] = fault.endMs();
    }
    return schedule;
}

} // namespace vxsim
