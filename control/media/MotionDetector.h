// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace tavlin
{

// Finds movement in a camera's pictures by comparing small grey pictures with a background
// model, for cameras that do not report motion themselves.
//
// Feed it every picture (or every one it wants, see WantsPicture) as 8-bit grey rows, as small
// as the picture allows: the 1/8 DCT scale of a JPEG picture, a low-resolution decode of a
// video stream. Compare returns true for the picture that begins a movement and false for
// every other, so one movement is one event.
//
// The model: a running average of each pixel and a running average of how far each pixel
// strays from it (its noise). A pixel has changed when it differs from its average by more
// than a threshold that the sensitivity sets plus a few times its noise, after what the whole
// picture shares (the light getting brighter or darker: a gain and an offset fitted over all
// pixels) is taken off. A picture moves when the changed pixels cover more than a share of the
// picture that the sensitivity sets; two such comparisons in a row begin a movement, which lasts
// until kQuietMs pass without one.
//
// Memory: buffers for at most kMaxCells pixels, made when the picture size changes (larger
// pictures are sampled on a coarser grid); nothing is allocated per picture. One thread at a
// time; times are the caller's monotonic milliseconds.
class MotionDetector
{
public:
    static constexpr int32_t kMinSensitivity = 1;
    static constexpr int32_t kMaxSensitivity = 100;
    // At most one comparison per this many milliseconds: ten a second see a walking person
    // or a passing car at once and cost a third of comparing every picture of a 30/s camera.
    static constexpr int64_t kCompareEveryMs = 100;
    // A movement ends after this long without a comparison that moved.
    static constexpr int64_t kQuietMs = 2000;
    // Comparisons that only learn the scene after a start or a change of picture size.
    static constexpr int32_t kLearningCompares = 5;
    // Moving comparisons in a row that begin a movement: one alone may be a damaged picture.
    static constexpr int32_t kMovingComparesToBegin = 2;
    static constexpr int32_t kMaxCells = 320 * 240;

    explicit MotionDetector(int32_t sensitivity = 50);

    // 1 (only large, strong changes) .. 100 (small, faint ones); other values are clamped.
    void SetSensitivity(int32_t sensitivity);
    int32_t Sensitivity() const { return m_sensitivity; }

    // Whether a picture arriving at `nowMs` would be compared: a caller that must decode a
    // picture first skips the decode when it is not.
    bool WantsPicture(int64_t nowMs) const;

    // Compares the grey picture of `width` x `height` pixels, rows `bytesPerLine` apart, that
    // arrived at `nowMs`. True when it begins a movement. A picture that comes too soon after
    // the last one compared (WantsPicture) or has no pixels is ignored.
    bool Compare(const uint8_t *grey, int32_t width, int32_t height, int32_t bytesPerLine,
                 int64_t nowMs);

    // Whether a movement is under way.
    bool Moving() const { return m_moving; }
    // The share of the picture (0..1) that changed in the last comparison.
    double ChangedShare() const { return m_changedShare; }

    // Forgets the scene: the next picture starts learning afresh.
    void Reset();

    // What the sensitivity sets, in grey levels and in a share of the picture.
    static int32_t LevelThreshold(int32_t sensitivity);
    static double AreaThreshold(int32_t sensitivity);

private:
    // A new model for pictures of this size.
    void Learn(int32_t width, int32_t height);
    void LearnScene(const uint8_t *grey, int32_t bytesPerLine);
    // What the light did to the whole picture since the model: picture = gain x model + offset.
    struct LightChange {
        int32_t gain;   // in 1/65536
        int32_t offset; // in 1/256 grey levels
    };
    LightChange FitLight(const uint8_t *grey, int32_t bytesPerLine) const;
    // Counts the changed pixels and moves the model towards the picture.
    int32_t CountChanged(const uint8_t *grey, int32_t bytesPerLine, const LightChange &light);
    bool Judge(bool moved, int64_t nowMs);

    int32_t m_sensitivity = 50;
    int32_t m_levelThreshold = 0; // in 1/256 grey levels
    double m_areaThreshold = 0;

    int32_t m_width = 0; // of the pictures the model is for
    int32_t m_height = 0;
    int32_t m_step = 1; // the grid's pixels are every m_step-th of the picture's
    int32_t m_cols = 0;
    int32_t m_rows = 0;
    std::vector<int32_t> m_average; // per cell, in 1/256 grey levels
    std::vector<int32_t> m_noise;   // mean distance from the average, in 1/256 grey levels
    int64_t m_noiseSum = 0;         // of m_noise
    int32_t m_learned = 0;          // comparisons since the model started

    bool m_compared = false;
    int64_t m_nextDueMs = 0;
    int32_t m_movingInRow = 0;
    bool m_moving = false;
    int64_t m_lastMovedMs = 0;
    double m_changedShare = 0;
};

} // namespace tavlin
