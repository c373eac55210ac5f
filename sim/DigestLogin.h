// SPDX-License-Identifier: MIT
#pragma once

#include "HttpExchange.h"
#include "SimConfig.h"

#include <optional>
#include <string>

namespace vxsim::DigestLogin
{

// The simulated camera's realm and nonce. The nonce is fixed: the simulator checks the
// client's arithmetic, not replays.
constexpr const char *kRealm = "camera";
constexpr const char *kNonce = "5f2b8c0e9d7a4b61a3c2e1f0d9b8a7c6";

// The header of a 401 that asks for Digest credentials (MD5, qop "auth"), with its line end.
std::string challenge();

// The account that `request`'s "Authorization: Digest ..." header proves (RFC 7616, algorithm
// MD5, with or without qop "auth"), or nothing when it proves none: another scheme, another
// realm or nonce, a uri other than the request's target, or a wrong response.
std::optional<std::string> check(const HttpExchange::Request &request, const CameraConfig &config);

} // namespace vxsim::DigestLogin
