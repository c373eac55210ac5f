// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tavlin
{

// `url` with the password of its "user:password@" part replaced by "****", for every text a
// person sees or a log keeps. A URL without a password comes back unchanged. When in doubt
// (a raw "/" inside the password) more is hidden rather than less.
std::string RedactUrl(std::string_view url);

} // namespace tavlin
