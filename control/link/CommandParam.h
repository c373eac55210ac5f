// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlin
{

// A text argument of a camera command, made safe to insert into the command's query.
//
// A value holding "&", "?", "#", "%", a blank or another control character would change the
// request it is inserted into (a password with "&" would add a parameter); these are
// percent-encoded, which the camera decodes. Everything else, bytes above 0x7F included, goes
// as it is. Empty when the value holds a carriage return or a line feed: those are refused.
std::optional<std::string> EncodeCommandParam(std::string_view value);

// A raw pass-through request (ExCmd, JspExCmd) goes as the caller wrote it, query syntax
// included; only a carriage return or a line feed, which could split the request, is refused.
bool IsRawRequestAllowed(std::string_view request);

} // namespace tavlin
