// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vxsim
{

// MD5 of `bytes` as 32 lower-case hex digits: what HTTP Digest authentication (RFC 7616,
// algorithm MD5) hashes with. Only for the simulated camera's logins, never for anything that
// needs a sound hash.
std::string md5Hex(std::string_view bytes);

} // namespace vxsim
