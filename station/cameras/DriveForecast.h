// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <map>
#include <optional>

// How fast each recording drive fills and when it will run short. Fed one sample of a drive's
// free bytes per storage pass; the net rate is measured over the last day once a day of samples
// exists, else over the last hour once an hour exists, else over all it has, but only once that
// covers kMinSpan: a few seconds of samples say more about one file being closed than about the
// drive. Plain values, no widgets and no clock of its own: the caller says when each sample was
// taken.
class DriveForecast
{
public:
    using Seconds = std::chrono::seconds;
    static constexpr Seconds kMinSpan{std::chrono::minutes(10)};
    static constexpr Seconds kHour{std::chrono::hours(1)};
    static constexpr Seconds kDay{std::chrono::hours(24)};
    // Samples closer together than this are not kept: a day of 5 s passes would be 17280 each.
    static constexpr Seconds kKeepEvery{std::chrono::minutes(1)};

    struct Sample {
        Seconds time{0}; // since any fixed point, the same for every sample
        qint64 freeBytes = 0;
        qint64 requiredBytes = 0; // the free space the drive must keep (the alarm threshold)
    };

    enum class State {
        TooFewSamples, // less than kMinSpan measured
        NotFilling,    // the drive holds steady or frees space
        Filling,
    };
    struct Estimate {
        State state = State::TooFewSamples;
        double bytesPerDay = 0; // net bytes written per day; negative when freeing
        double daysLeft = 0;    // until the free space reaches the threshold; 0 when it has
        Seconds span{0};        // what the rate was measured over
    };

    void addSample(const QString &drive, const Sample &sample);
    Estimate estimate(const QString &drive) const;
    // Drives sampled so far, in name order.
    QStringList drives() const;
    // Forgets a drive no camera records to any more.
    void forget(const QString &drive);

private:
    std::map<QString, std::deque<Sample>> m_samples;
};
