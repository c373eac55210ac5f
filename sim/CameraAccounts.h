// SPDX-License-Identifier: MIT
#pragma once

#include "CameraCommands.h"
#include "QueryParams.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vxsim::CameraAccounts
{

// Ordinary accounts a camera holds besides its administrator.
constexpr size_t kMaxUsers = 16;

// "/GetUser.cgi", "/SetUser.cgi?User=&Pass=" and "/DelUser.cgi?User=" against the camera's
// accounts; nothing for another path. Each answers the users text: "Administrator = <name>"
// and one "User = <name>" line per ordinary account, never a password.
//
// The administrator manages every ordinary account; the administrator account itself stays as
// configured (setting or deleting it is refused with 403). An ordinary user may change only
// his own password, and is answered with his own line only: the other names are not his to
// see. A changed account signs in with its new password at once.
std::optional<CameraCommands::Result> run(const std::string &path, const QueryParams &params,
                                          CameraConfig &config,
                                          const CameraCommands::Caller &caller);

} // namespace vxsim::CameraAccounts
