// SPDX-License-Identifier: MIT
#include "DriveForecast.h"

#include <gtest/gtest.h>

namespace
{

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using State = DriveForecast::State;

constexpr qint64 kGB = 1000LL * 1000 * 1000;
const QString kDrive = QStringLiteral("/media/rec");

// Samples every storage pass (5 s) from time zero for the given time, the free space falling at
// a constant rate.
void fill(DriveForecast &forecast, seconds from, seconds duration, qint64 freeAtStart,
          double bytesPerDay, qint64 required = 0, const QString &drive = kDrive)
{
    for (seconds t{0}; t <= duration; t += seconds(5)) {
        const double written = bytesPerDay * double(t.count()) / 86400.0;
        forecast.addSample(drive, {from + t, freeAtStart - qint64(written), required});
    }
}

struct Case {
    const char *name;
    seconds duration;
    qint64 freeAtStart;
    double bytesPerDay;
    qint64 required;
    State state;
    seconds span;
};

class DriveForecastCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(DriveForecastCases, MeasuresTheRateAndTheDaysLeft)
{
    const Case &c = GetParam();
    DriveForecast forecast;
    fill(forecast, seconds(1000), c.duration, c.freeAtStart, c.bytesPerDay, c.required);
    const DriveForecast::Estimate estimate = forecast.estimate(kDrive);
    ASSERT_EQ(estimate.state, c.state);
    if (c.state == State::TooFewSamples)
        return;
    EXPECT_EQ(estimate.span, c.span);
    EXPECT_NEAR(estimate.bytesPerDay, c.bytesPerDay, 1e-6 * std::abs(c.bytesPerDay) + 1);
    if (c.state != State::Filling)
        return;
    const double freeNow =
        double(c.freeAtStart) - c.bytesPerDay * double(c.duration.count()) / 86400;
    const double expected = std::max(0.0, (freeNow - double(c.required)) / c.bytesPerDay);
    EXPECT_NEAR(estimate.daysLeft, expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, DriveForecastCases,
    ::testing::Values(Case{"FillingOverAnHourOfThree", hours(3), 100 * kGB, 10.0 * kGB, 10 * kGB,
                           State::Filling, hours(1)},
                      Case{"FillingOverTheDayOnceADayExists", hours(30), 100 * kGB, 3.1 * kGB,
                           5 * kGB, State::Filling, hours(24)},
                      Case{"FillingOverWhatItHasPastTheMinimum", minutes(20), 100 * kGB, 50.0 * kGB,
                           0, State::Filling, minutes(20)},
                      Case{"ThresholdAlreadyCrossed", hours(2), 4 * kGB, 1.0 * kGB, 10 * kGB,
                           State::Filling, hours(1)},
                      Case{"Freeing", hours(2), 50 * kGB, -5.0 * kGB, 0, State::NotFilling,
                           hours(1)},
                      Case{"Steady", hours(2), 50 * kGB, 0, 0, State::NotFilling, hours(1)},
                      Case{"TooFewSamplesUnderTheMinimumSpan", minutes(9), 100 * kGB, 10.0 * kGB, 0,
                           State::TooFewSamples, seconds(0)}),
    [](const ::testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

TEST(DriveForecastTest, ALaterFasterHourOutweighsTheSlowerHoursBefore)
{
    DriveForecast forecast;
    fill(forecast, seconds(0), hours(3), 100 * kGB, 1.0 * kGB);
    const qint64 freeAfter = 100 * kGB - qint64(1.0 * kGB * 3 / 24);
    fill(forecast, hours(3), hours(1), freeAfter, 24.0 * kGB);
    const DriveForecast::Estimate estimate = forecast.estimate(kDrive);
    ASSERT_EQ(estimate.state, State::Filling);
    // Samples are kept a minute apart: the change of rate blurs over at most that minute.
    EXPECT_NEAR(estimate.bytesPerDay, 24.0 * kGB, 0.01 * 24 * kGB);
}

TEST(DriveForecastTest, DrivesAreMeasuredApartAndAClockSetBackStartsAfresh)
{
    DriveForecast forecast;
    const QString other = QStringLiteral("/mnt/usb");
    fill(forecast, seconds(0), hours(2), 100 * kGB, 10.0 * kGB);
    fill(forecast, seconds(0), hours(2), 100 * kGB, -1.0 * kGB, 0, other);
    EXPECT_EQ(forecast.estimate(kDrive).state, State::Filling);
    EXPECT_EQ(forecast.estimate(other).state, State::NotFilling);
    EXPECT_EQ(forecast.estimate(QStringLiteral("/unknown")).state, State::TooFewSamples);
    EXPECT_EQ(forecast.drives(), QStringList({kDrive, other}));

    forecast.addSample(kDrive, {minutes(30), 90 * kGB, 0});
    EXPECT_EQ(forecast.estimate(kDrive).state, State::TooFewSamples);
    forecast.forget(other);
    EXPECT_EQ(forecast.drives(), QStringList({kDrive}));
}

} // namespace
