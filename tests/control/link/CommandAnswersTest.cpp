// SPDX-License-Identifier: MIT
#include "CommandAnswers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavlin;

namespace
{

struct TimeCase {
    const char *name;
    std::string answer;
    int32_t localMinutesWest;
    std::optional<int64_t> cameraTime;
};

class CameraTimeTest : public testing::TestWithParam<TimeCase>
{
};

TEST_P(CameraTimeTest, reads_seconds_then_stops_at_the_first_zone)
{
    EXPECT_EQ(CameraTimeFromAnswer(GetParam().answer, GetParam().localMinutesWest),
              GetParam().cameraTime);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CameraTimeTest,
    testing::Values(
        TimeCase{"same_zone", "Sec1970 = 1700000000\nTimeZone = -60\n", -60, 1700000000},
        TimeCase{"camera_east_of_us", "Sec1970 = 1000\nTimeZone = -60\n", 0, 1000 + 3600},
        TimeCase{"camera_west_of_us", "Sec1970 = 1000\nTimeZone = 300\n", -60, 1000 - 360 * 60},
        // The zone ends the reading: a later clock line is never seen.
        TimeCase{"zone_before_seconds", "TimeZone = 0\nSec1970 = 1700000000\n", 120, 120 * 60},
        TimeCase{"first_zone_wins", "Sec1970 = 10\nTimeZone = 0\nTimeZone = 60\n", 0, 10},
        TimeCase{"carriage_returns_stay_in_values", "Sec1970 = 50\r\nTimeZone = 0\r\n", 0, 50},
        TimeCase{"no_zone_gives_no_time", "Sec1970 = 1700000000\n", 0, std::nullopt},
        TimeCase{"unterminated_zone_is_no_line", "Sec1970 = 5\nTimeZone = 0", 0, std::nullopt},
        TimeCase{"key_needs_blanks_around_equals", "Sec1970=5\nTimeZone = 0\n", 0, 0},
        TimeCase{"garbled_numbers_do_not_overflow",
                 "Sec1970 = 99999999999999999999999\nTimeZone = -99999999999999\n", 0,
                 (int64_t{1} << 40) + 100000 * 60}),
    [](const testing::TestParamInfo<TimeCase> &row) { return std::string(row.param.name); });

TEST(ClockOffsetFromAnswer, is_camera_time_minus_now_unless_the_camera_time_is_zero)
{
    EXPECT_EQ(ClockOffsetFromAnswer("Sec1970 = 1000\nTimeZone = 0\n", 0, 400), 600);
    EXPECT_EQ(ClockOffsetFromAnswer("Sec1970 = 0\nTimeZone = 0\n", 0, 400), std::nullopt);
    EXPECT_EQ(ClockOffsetFromAnswer("Sec1970 = 1000\n", 0, 400), std::nullopt);
}

TEST(CameraNameFromAnswer, takes_the_last_name_line_and_nothing_without_one)
{
    EXPECT_EQ(CameraNameFromAnswer("CameraName = Door\n"), "Door");
    EXPECT_EQ(CameraNameFromAnswer("CameraName = A\nOther = x\nCameraName = B b\r\n"), "B b\r");
    EXPECT_EQ(CameraNameFromAnswer("Name = Door\n"), std::nullopt);
    EXPECT_EQ(CameraNameFromAnswer("CameraName = Door"), std::nullopt);
}

} // namespace
