// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavlin
{

// Reading the answers of the camera's clock and name queries. Lines follow the rule of every
// camera answer: only text followed by a line feed is a line, its key is the text before the
// first " = ", and a carriage return stays part of the value.

// The camera time of a "/GetTime.cgi" answer, in seconds since 1970 (UTC). The lines are read
// in order: "Sec1970" sets the camera's seconds T (0 until such a line), and the first
// "TimeZone" line, with the camera's zone Z and this computer's zone W (both minutes west of
// UTC), ends the reading with T + (W - Z) x 60. Empty when no "TimeZone" line came.
std::optional<int64_t> CameraTimeFromAnswer(std::string_view answer, int32_t localMinutesWest);

// The clock offset (camera time minus `nowSeconds`) a clock answer gives, or empty when the
// answer gave no camera time or a camera time of 0.
std::optional<int64_t> ClockOffsetFromAnswer(std::string_view answer, int32_t localMinutesWest,
                                             int64_t nowSeconds);

// This computer's time zone now, in minutes west of UTC (daylight saving included).
int32_t LocalMinutesWestOfUtc();

// The "CameraName" of a "/GetName.cgi" answer (the last such line); empty when it has none.
std::optional<std::string> CameraNameFromAnswer(std::string_view answer);

// The decimal number at the start of a value (sign, then digits; the rest is ignored; 0 when
// there are no digits), as the camera's own clients read numbers.
int64_t LeadingDecimal(std::string_view value);

} // namespace tavlin
