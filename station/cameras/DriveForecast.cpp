// SPDX-License-Identifier: MIT
#include "DriveForecast.h"

#include <QStringList>

#include <algorithm>

void DriveForecast::addSample(const QString &drive, const Sample &sample)
{
    std::deque<Sample> &samples = m_samples[drive];
    // A clock set back would make spans negative: what came before it no longer measures.
    if (!samples.empty() && sample.time < samples.back().time)
        samples.clear();
    // The newest sample always counts; the one before it stays only if it is kept for history.
    if (samples.size() >= 2 && sample.time - samples[samples.size() - 2].time < kKeepEvery)
        samples.back() = sample;
    else
        samples.push_back(sample);
    // Keep one sample at or before a day ago, so a full day can be measured.
    while (samples.size() >= 2 && sample.time - samples[1].time >= kDay)
        samples.pop_front();
}

DriveForecast::Estimate DriveForecast::estimate(const QString &drive) const
{
    Estimate result;
    const auto found = m_samples.find(drive);
    if (found == m_samples.end() || found->second.size() < 2)
        return result;
    const std::deque<Sample> &samples = found->second;
    const Sample &newest = samples.back();
    const Seconds covered = newest.time - samples.front().time;
    if (covered < kMinSpan)
        return result;
    const Seconds window = covered >= kDay ? kDay : covered >= kHour ? kHour : covered;
    // Samples are kept a minute apart, so the window's start lies between two of them: the free
    // space there is taken on the line between the two.
    const Seconds startTime = newest.time - window;
    const Sample *before = &samples.front();
    const Sample *after = &newest;
    for (const Sample &sample : samples) {
        if (sample.time > startTime) {
            after = &sample;
            break;
        }
        before = &sample;
    }
    double startFree = double(before->freeBytes);
    if (after->time > before->time) {
        const double part = double((startTime - before->time).count()) /
                            double((after->time - before->time).count());
        startFree += part * (double(after->freeBytes) - double(before->freeBytes));
    }
    result.span = window;
    const double written = startFree - double(newest.freeBytes);
    result.bytesPerDay = written * double(kDay.count()) / double(result.span.count());
    if (result.bytesPerDay <= 0) {
        result.state = State::NotFilling;
        return result;
    }
    result.state = State::Filling;
    const double headroom = double(newest.freeBytes) - double(newest.requiredBytes);
    result.daysLeft = std::max(0.0, headroom / result.bytesPerDay);
    return result;
}

QStringList DriveForecast::drives() const
{
    QStringList names;
    for (const auto &[name, samples] : m_samples)
        names << name;
    return names;
}

void DriveForecast::forget(const QString &drive)
{
    m_samples.erase(drive);
}
