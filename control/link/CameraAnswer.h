// SPDX-License-Identifier: MIT
#pragma once

#include "SessionHost.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin
{

// Reading the short "key = value" answers of the camera's query CGIs.

// The answer text of a body: the bytes up to the first zero byte.
std::string AnswerText(const std::vector<uint8_t> &body);

// Calls `visit(key, value)` for the "key = value" lines of an answer in order until it returns
// false. Only text followed by a line feed is a line; the key is the text before the first
// " = ", the value the text after it (a carriage return before the line feed stays in the
// value); a line without " = " is passed over.
template <typename Visit> void ForEachAnswerLine(std::string_view answer, Visit &&visit)
{
    size_t begin = 0;
    for (size_t lf = answer.find('\n'); lf != std::string_view::npos;
         begin = lf + 1, lf = answer.find('\n', begin)) {
        const std::string_view line = answer.substr(begin, lf - begin);
        const size_t sep = line.find(" = ");
        if (sep != std::string_view::npos && !visit(line.substr(0, sep), line.substr(sep + 3)))
            return;
    }
}

// The value of the last line whose key is `key` (lines as above). Empty optional when no line
// has that key.
std::optional<std::string> LastLineValue(std::string_view answer, std::string_view key);

// "CamVer" of a "/GetVer.cgi?VName=Camera" answer; empty when there is none.
std::string CameraVersionFromAnswer(std::string_view answer);

// Byte-wise text comparison of the camera version with "506" (a prefix compares smaller).
bool IsVersion506(std::string_view version);

// "Resolution" and "Quality" of a "/GetCapability.cgi" answer.
CapabilityInfo ParseCapability(std::string_view answer);

// Whether the capability bitmask of a resolution index (0..7) is set; false outside 0..7.
bool CapabilityHasResolution(const CapabilityInfo &capability, int32_t index);

// Whether quality index `index` (0 "Lowest" .. 4 "Highest") is offered.
bool CapabilityHasQuality(const CapabilityInfo &capability, int32_t index);

// The log-in answer names an administrator ("administrator" or "Administrator" exactly).
bool IsAdministratorAnswer(std::string_view answer);

} // namespace tavlin
