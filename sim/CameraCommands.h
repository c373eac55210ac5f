// SPDX-License-Identifier: MIT
#pragma once

#include "SimConfig.h"

#include <optional>
#include <string>

namespace vxsim::CameraCommands
{

struct Result {
    int status = 200;
    std::string body;
};

// The bit of a resolution index in the "Resolution" capability mask.
unsigned resolutionBit(int index);

// Runs one of the camera's setting and query CGIs against its configuration (called with the
// camera's lock held). Setting commands need the administrator. Nothing when `path` is not a
// command; parameters arrive as sent, without percent-decoding, as the control sends them.
std::optional<Result> run(const std::string &path, const std::string &query, CameraConfig &config,
                          bool administrator);

} // namespace vxsim::CameraCommands
