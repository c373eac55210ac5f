// SPDX-License-Identifier: MIT
#include "CommandAnswers.h"

#include "CameraAnswer.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace tavlin
{

int64_t LeadingDecimal(std::string_view value)
{
    size_t pos = 0;
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < value.size() && (value[pos] == '-' || value[pos] == '+'))
        negative = value[pos++] == '-';
    // Saturate instead of overflowing: a garbled answer must not be undefined behaviour.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t number = 0;
    for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos) {
        const int digit = value[pos] - '0';
        if (number > (kMax - digit) / 10)
            return negative ? -kMax : kMax;
        number = number * 10 + digit;
    }
    return negative ? -number : number;
}

namespace
{
constexpr int64_t kSecondsBound = int64_t{1} << 40;
} // namespace

std::optional<int64_t> CameraTimeFromAnswer(std::string_view answer, int32_t localMinutesWest)
{
    int64_t seconds = 0;
    std::optional<int64_t> cameraTime;
    ForEachAnswerLine(answer, [&](std::string_view key, std::string_view value) {
        if (key == "Sec1970") {
            // Far beyond any real clock only in a garbled answer; keeps the sum in range.
            seconds = std::clamp<int64_t>(LeadingDecimal(value), -kSecondsBound, kSecondsBound);
        } else if (key == "TimeZone") {
            // Clamp the zone: only a garbled answer leaves the few thousand minutes of the
            // world's zones, and it must not overflow the sum.
            const int64_t zone = std::clamp<int64_t>(LeadingDecimal(value), -100000, 100000);
            cameraTime = seconds + (localMinutesWest - zone) * 60;
            return false;
        }
        return true;
    });
    return cameraTime;
}

std::optional<int64_t> ClockOffsetFromAnswer(std::string_view answer, int32_t localMinutesWest,
                                             int64_t nowSeconds)
{
    const std::optional<int64_t> cameraTime = CameraTimeFromAnswer(answer, localMinutesWest);
    if (!cameraTime || *cameraTime == 0)
        return std::nullopt;
    return *cameraTime - nowSeconds;
}

int32_t LocalMinutesWestOfUtc()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return 0;
    return static_cast<int32_t>(-local.tm_gmtoff / 60);
}

std::optional<std::string> CameraNameFromAnswer(std::string_view answer)
{
    return LastLineValue(answer, "CameraName");
}

} // namespace tavlin
