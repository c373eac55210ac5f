// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlin
{

// A text argument of a camera command, made safe to insert into the command's query.
//
// Every byte outside the unreserved characters (letters, digits, "-", ".", "_", "~") is
// percent-encoded, which the camera decodes: a "&" would add a parameter, a "+" would reach a
// form-decoding camera as a blank. Empty when the value holds a carriage return or a line feed:
// those are refused.
std::optional<std::string> EncodeCommandParam(std::string_view value);

// A raw pass-through request (ExCmd, JspExCmd) goes as the caller wrote it, query syntax
// included; only a carriage return or a line feed, which could split the request, is refused.
bool IsRawRequestAllowed(std::string_view request);

} // namespace tavlin
