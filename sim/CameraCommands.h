// SPDX-License-Identifier: MIT
#pragma once

#include "SimConfig.h"

#include <optional>
#include <string>
#include <string_view>

namespace vxsim::CameraCommands
{

struct Result {
    int status = 200;
    std::string body;
};

// Who sent a command: the signed-in account ("" for an anonymous request of a camera that
// does not ask for credentials).
struct Caller {
    bool administrator = false;
    std::string user;
};

// The answer of a refused command: "<status> <reason>\n".
Result refused(int status);

// Counts a change of the camera's settings in counter A, as the camera does for each setting.
void countChange(CameraState &state);

// Adds a line to the camera's log, stamped with the camera's clock.
void note(CameraConfig &config, const Caller &caller, std::string_view what);

// The bit of a resolution index in the "Resolution" capability mask.
unsigned resolutionBit(int index);

// Runs one of the camera's setting and query CGIs against its configuration (called with the
// camera's lock held). Setting commands need the administrator. Nothing when `path` is not a
// command. Parameter values are percent-decoded, as the control encodes them.
std::optional<Result> run(const std::string &path, const std::string &query, CameraConfig &config,
                          const Caller &caller);

} // namespace vxsim::CameraCommands
