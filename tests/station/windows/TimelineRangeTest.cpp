// SPDX-License-Identifier: MIT
#include "TimelineRange.h"

#include <gtest/gtest.h>

namespace
{

// The shortest range is one hour, as the case names say. kDay is 24 of them, and the cases below
// reach a longest range of seven days.
constexpr qint64 kHour = TimelineRange::kShortestMs;
constexpr qint64 kDay = 24 * kHour;

struct ZoomCase {
    const char *name;
    qint64 lengthMs;
    double factor;
    double anchorFraction; // where the anchor stands in the range before the zoom
    qint64 expectedLengthMs;
};

class TimelineRangeZoomTest : public ::testing::TestWithParam<ZoomCase>
{
};

TEST_P(TimelineRangeZoomTest, zooms_within_the_limits_keeping_the_anchor_in_place)
{
    const ZoomCase &c = GetParam();
    // The first argument is the end of the range, as the constructor test below shows. The anchor
    // is the time at the given fraction.
    TimelineRange range(100 * kDay, c.lengthMs);
    const qint64 anchor = range.timeAt(c.anchorFraction);

    range.zoom(c.factor, anchor);

    EXPECT_EQ(range.lengthMs(), c.expectedLengthMs);
    // Zooming must leave the anchor at the same fraction of the range, up to rounding.
    EXPECT_NEAR(range.fractionOf(anchor), c.anchorFraction, 1e-6);
}

// Lengths are clamped: 2 h x 0.01 = 72 s is raised to one hour, and 6 days x 100 is lowered to
// seven days. A range already at a limit stays there.
INSTANTIATE_TEST_SUITE_P(
    Zooms, TimelineRangeZoomTest,
    ::testing::Values(ZoomCase{"in_by_half_at_the_middle", kDay, 0.5, 0.5, kDay / 2},
                      ZoomCase{"in_near_the_left_edge", kDay, 0.5, 0.1, kDay / 2},
                      ZoomCase{"out_near_the_right_edge", kDay, 2.0, 0.9, 2 * kDay},
                      ZoomCase{"in_stops_at_one_hour", 2 * kHour, 0.01, 0.3, kHour},
                      ZoomCase{"out_stops_at_seven_days", 6 * kDay, 100.0, 0.7, 7 * kDay},
                      ZoomCase{"in_at_one_hour_stays", kHour, 0.5, 0.25, kHour},
                      ZoomCase{"out_at_seven_days_stays", 7 * kDay, 2.0, 0.75, 7 * kDay}),
    [](const ::testing::TestParamInfo<ZoomCase> &row) { return std::string(row.param.name); });

TEST(TimelineRange, a_new_range_is_held_within_the_limits)
{
    // A length of 1 ms is raised to an hour and 30 days is lowered to seven. The end stays where
    // it was given.
    EXPECT_EQ(TimelineRange(kDay, 1).lengthMs(), kHour);
    EXPECT_EQ(TimelineRange(kDay, 30 * kDay).lengthMs(), 7 * kDay);
    EXPECT_EQ(TimelineRange(10 * kDay, kDay).endMs(), 10 * kDay);
}

TEST(TimelineRange, a_factor_that_is_no_number_changes_nothing)
{
    TimelineRange range(10 * kDay, kDay);
    const TimelineRange before = range;
    // Zero, negative, NaN and infinite factors each leave the range equal to its copy.
    range.zoom(0.0, range.timeAt(0.5));
    range.zoom(-1.0, range.timeAt(0.5));
    range.zoom(std::numeric_limits<double>::quiet_NaN(), range.timeAt(0.5));
    range.zoom(std::numeric_limits<double>::infinity(), range.timeAt(0.5));
    EXPECT_EQ(range, before);
}

TEST(TimelineRange, an_anchor_outside_the_range_zooms_around_the_nearer_edge)
{
    TimelineRange range(10 * kDay, kDay);
    // An anchor at day 20, past the end at day 10, acts as the end itself: the end stays put while
    // the length halves.
    range.zoom(0.5, 20 * kDay);
    EXPECT_EQ(range.endMs(), 10 * kDay);
    EXPECT_EQ(range.lengthMs(), kDay / 2);
}

} // namespace
