// SPDX-License-Identifier: MIT
#include "MotionDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavlin
{

namespace
{

constexpr int32_t kFixed = 256; // model values are kept in 1/256 grey levels
// A pixel's own noise counts this many times into its threshold: a pixel that wobbles by a
// few levels from picture to picture (sensor noise, a tree in the wind) needs more to count.
constexpr int32_t kNoiseWeight = 3;
// The running averages move by 1/2^shift of the difference per comparison. A still pixel
// follows the scene within a second or two (light that changes slowly); a changed one only
// slowly, so a passer-by is not learnt while it moves but a parked car becomes scene in
// about half a minute.
constexpr int kStillShift = 4;
constexpr int kChangedShift = 7;
constexpr int kNoiseShift = 5;
// The light's gain, in 1/2^kGainBits; what a change of light over the whole picture may be.
constexpr int kGainBits = 16;
constexpr double kGainOne = 1 << kGainBits;
constexpr double kLeastGain = 0.25;
constexpr double kMostGain = 4.0;

constexpr int32_t kLevelsAtLeast = 40; // sensitivity 1
constexpr int32_t kLevelsAtMost = 4;   // sensitivity 100
constexpr double kAreaAtLeast = 0.05;  // sensitivity 1: a twentieth of the picture
constexpr double kAreaAtMost = 0.0005; // sensitivity 100

double SensitivityFraction(int32_t sensitivity)
{
    return double(sensitivity - MotionDetector::kMinSensitivity) /
           double(MotionDetector::kMaxSensitivity - MotionDetector::kMinSensitivity);
}

} // namespace

MotionDetector::MotionDetector(int32_t sensitivity)
{
    SetSensitivity(sensitivity);
}

void MotionDetector::SetSensitivity(int32_t sensitivity)
{
    m_sensitivity = std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity);
    m_levelThreshold = LevelThreshold(m_sensitivity) * kFixed;
    m_areaThreshold = AreaThreshold(m_sensitivity);
}

int32_t MotionDetector::LevelThreshold(int32_t sensitivity)
{
    const double t = SensitivityFraction(std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity));
    return int32_t(std::lround(kLevelsAtLeast - (kLevelsAtLeast - kLevelsAtMost) * t));
}

double MotionDetector::AreaThreshold(int32_t sensitivity)
{
    const double t = SensitivityFraction(std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity));
    // Geometric, so each step of the setting changes the area by the same factor.
    return kAreaAtLeast * std::pow(kAreaAtMost / kAreaAtLeast, t);
}

bool MotionDetector::WantsPicture(int64_t nowMs) const
{
    return !m_compared || nowMs >= m_nextDueMs;
}

void MotionDetector::Reset()
{
    m_width = 0;
    m_height = 0;
    m_compared = false;
    m_movingInRow = 0;
    m_moving = false;
    m_changedShare = 0;
}

void MotionDetector::Learn(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
    m_step = 1;
    while (int64_t((width + m_step - 1) / m_step) * ((height + m_step - 1) / m_step) > kMaxCells)
        ++m_step;
    m_cols = (width + m_step - 1) / m_step;
    m_rows = (height + m_step - 1) / m_step;
    const auto cells = size_t(m_cols) * size_t(m_rows);
    m_average.assign(cells, 0);
    m_noise.assign(cells, 0);
    m_learned = 0;
    m_movingInRow = 0;
    m_moving = false;
}

bool MotionDetector::Compare(const uint8_t *grey, int32_t width, int32_t height,
                             int32_t bytesPerLine, int64_t nowMs)
{
    if (grey == nullptr || width <= 0 || height <= 0 || bytesPerLine < width)
        return false;
    if (!WantsPicture(nowMs))
        return false;
    // Keeps ten a second on average when pictures come at odd times, without bunching
    // comparisons after a gap.
    m_nextDueMs = m_compared ? std::max(m_nextDueMs + kCompareEveryMs, nowMs + kCompareEveryMs / 2)
                             : nowMs + kCompareEveryMs;
    m_compared = true;
    if (width != m_width || height != m_height)
        Learn(width, height);
    if (m_learned < kLearningCompares) {
        LearnScene(grey, bytesPerLine);
        ++m_learned;
        m_changedShare = 0;
        return false;
    }
    const int32_t changed = CountChanged(grey, bytesPerLine, FitLight(grey, bytesPerLine));
    m_changedShare = double(changed) / double(m_average.size());
    return Judge(m_changedShare > m_areaThreshold, nowMs);
}

void MotionDetector::LearnScene(const uint8_t *grey, int32_t bytesPerLine)
{
    // Plain means over the first pictures: the model is usable after a few of them.
    const int32_t seen = m_learned;
    int64_t noiseSum = 0;
    size_t cell = 0;
    for (int32_t row = 0; row < m_rows; ++row) {
        const uint8_t *line = grey + size_t(row) * size_t(m_step) * size_t(bytesPerLine);
        for (int32_t col = 0; col < m_cols; ++col, ++cell) {
            const int32_t value = int32_t(line[size_t(col) * size_t(m_step)]) * kFixed;
            if (seen == 0) {
                m_average[cell] = value;
                continue;
            }
            const int32_t distance = std::abs(value - m_average[cell]);
            m_noise[cell] += (distance - m_noise[cell]) / seen;
            m_average[cell] += (value - m_average[cell]) / (seen + 1);
            noiseSum += m_noise[cell];
        }
    }
    m_noiseSum = noiseSum;
}

MotionDetector::LightChange MotionDetector::FitLight(const uint8_t *grey,
                                                     int32_t bytesPerLine) const
{
    // Least squares over the whole picture: picture = gain x average + offset. A movement
    // covers too little of the picture to pull the fit far; light that changes changes all of it.
    double sumA = 0, sumAA = 0, sumP = 0, sumAP = 0;
    size_t cell = 0;
    for (int32_t row = 0; row < m_rows; ++row) {
        const uint8_t *line = grey + size_t(row) * size_t(m_step) * size_t(bytesPerLine);
        for (int32_t col = 0; col < m_cols; ++col, ++cell) {
            const double a = m_average[cell];
            const double p = double(line[size_t(col) * size_t(m_step)]) * kFixed;
            sumA += a;
            sumAA += a * a;
            sumP += p;
            sumAP += a * p;
        }
    }
    const auto n = double(m_average.size());
    const double spread = n * sumAA - sumA * sumA;
    double gain = 1.0;
    // A picture of one grey has no gain to fit: its offset alone says what the light did.
    if (spread > n * n * double(kFixed * kFixed))
        gain = std::clamp((n * sumAP - sumA * sumP) / spread, kLeastGain, kMostGain);
    const double offset = (sumP - gain * sumA) / n;
    return {int32_t(std::lround(gain * kGainOne)), int32_t(std::lround(offset))};
}

int32_t MotionDetector::CountChanged(const uint8_t *grey, int32_t bytesPerLine,
                                     const LightChange &light)
{
    // A pixel whose noise the few pictures seen so far make look smaller than the picture's
    // own would make every sensor wobble a change: the picture's mean noise is the least.
    const int32_t noiseFloor = int32_t(m_noiseSum / int64_t(m_noise.size()));
    int64_t noiseSum = 0;
    int32_t changed = 0;
    size_t cell = 0;
    for (int32_t row = 0; row < m_rows; ++row) {
        const uint8_t *line = grey + size_t(row) * size_t(m_step) * size_t(bytesPerLine);
        for (int32_t col = 0; col < m_cols; ++col, ++cell) {
            const int32_t value = int32_t(line[size_t(col) * size_t(m_step)]) * kFixed;
            int32_t &average = m_average[cell];
            int32_t &noise = m_noise[cell];
            const int32_t expected =
                int32_t((int64_t(average) * light.gain) >> kGainBits) + light.offset;
            const int32_t distance = std::abs(value - expected);
            if (distance > m_levelThreshold + kNoiseWeight * std::max(noise, noiseFloor)) {
                ++changed;
                average += (value - average) >> kChangedShift;
            } else {
                average += (value - average) >> kStillShift;
                noise += (distance - noise) >> kNoiseShift;
            }
            noiseSum += noise;
        }
    }
    m_noiseSum = noiseSum;
    return changed;
}

bool MotionDetector::Judge(bool moved, int64_t nowMs)
{
    if (moved) {
        ++m_movingInRow;
        m_lastMovedMs = nowMs;
    } else {
        m_movingInRow = 0;
    }
    if (m_moving) {
        if (nowMs - m_lastMovedMs >= kQuietMs)
            m_moving = false;
        return false;
    }
    if (m_movingInRow < kMovingComparesToBegin)
        return false;
    m_moving = true;
    return true;
}

} // namespace tavlin
