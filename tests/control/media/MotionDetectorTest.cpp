// SPDX-License-Identifier: MIT
// The motion detector against the simulator's street: its sensor noise, its passing car and
// light that changes over the whole picture, at the 1/8 size a 640 x 480 camera's pictures are
// compared at, arriving at 30 pictures a second.
#include "MotionDetector.h"

#include "StreetScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using tavlin::MotionDetector;

namespace
{

constexpr int kWidth = 80;
constexpr int kHeight = 60;
constexpr int kFramesPerSecond = 30;

// A picture's grey rows at `ms`.
using Scene = std::function<void(std::vector<uint8_t> &pixels, uint64_t sequence, int64_t ms)>;

// Light over the whole street: from `fromGain` to `toGain` times its own over `overMs` from
// `fromMs` on.
struct Light {
    double fromGain = 1.0;
    double toGain = 1.0;
    int64_t fromMs = 0;
    int64_t overMs = 1;
};

// The street with the car crossing from `carFromMs` on (< 0: no car), and from
// `secondCarFromMs` on again, under `light`.
Scene Street(int64_t carFromMs = -1, int64_t secondCarFromMs = -1, Light light = {})
{
    return [=](std::vector<uint8_t> &pixels, uint64_t sequence, int64_t ms) {
        int crossingMs = -1;
        for (const int64_t from : {carFromMs, secondCarFromMs}) {
            if (from >= 0 && ms >= from && ms - from < vxsim::StreetScene::kCrossingMs)
                crossingMs = int(ms - from);
        }
        vxsim::StreetScene::draw(pixels, kWidth, kHeight, 1, sequence, crossingMs);
        const double t = std::clamp(double(ms - light.fromMs) / double(light.overMs), 0.0, 1.0);
        const double gain = light.fromGain + (light.toGain - light.fromGain) * t;
        for (uint8_t &p : pixels)
            p = uint8_t(std::clamp(std::lround(p * gain), 0L, 255L));
    };
}

Scene StreetUnderChangingLight(Light light)
{
    return Street(-1, -1, light);
}

// The times of the events a detector raises over `seconds` of the scene.
std::vector<int64_t> EventTimes(MotionDetector &detector, const Scene &scene, int seconds)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight);
    std::vector<int64_t> events;
    for (int i = 0; i < seconds * kFramesPerSecond; ++i) {
        const int64_t ms = int64_t(i) * 1000 / kFramesPerSecond;
        scene(pixels, uint64_t(i), ms);
        if (detector.Compare(pixels.data(), kWidth, kHeight, kWidth, ms))
            events.push_back(ms);
    }
    return events;
}

struct Case {
    std::string name;
    Scene scene;
    int sensitivity;
    int seconds;
    // When each expected event's movement begins; an event must follow within kMaxDelayMs.
    std::vector<int64_t> movementsFromMs;
};

constexpr int64_t kMaxDelayMs = 500;
constexpr int64_t kCarMs = 3000; // the scene is learnt by then

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class MotionDetectorScenes : public ::testing::TestWithParam<Case>
{
};

TEST_P(MotionDetectorScenes, raises_one_event_per_movement_and_none_for_noise_or_light)
{
    const Case &c = GetParam();
    MotionDetector detector(c.sensitivity);
    const std::vector<int64_t> events = EventTimes(detector, c.scene, c.seconds);
    ASSERT_EQ(events.size(), c.movementsFromMs.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_GE(events[i], c.movementsFromMs[i]) << "event " << i;
        EXPECT_LE(events[i], c.movementsFromMs[i] + kMaxDelayMs) << "event " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Street, MotionDetectorScenes,
    ::testing::Values(
        Case{"still_street_with_sensor_noise", Street(), 50, 20, {}},
        Case{"still_street_at_the_highest_sensitivity", Street(), 100, 20, {}},
        Case{"car_crossing", Street(kCarMs), 50, 10, {kCarMs}},
        Case{"car_crossing_at_the_highest_sensitivity", Street(kCarMs), 100, 10, {kCarMs}},
        Case{"two_cars_are_two_events",
             Street(kCarMs, kCarMs + 7000),
             50,
             14,
             {kCarMs, kCarMs + 7000}},
        Case{"sensitivity_above_the_range_is_the_highest", Street(kCarMs), 1000, 10, {kCarMs}},
        Case{"lowest_sensitivity_ignores_a_small_car", Street(kCarMs), 1, 10, {}},
        Case{"sensitivity_below_the_range_is_the_lowest", Street(kCarMs), -5, 10, {}},
        Case{"dusk_falling_over_twenty_seconds",
             StreetUnderChangingLight({1.0, 0.5, 0, 20000}),
             50,
             22,
             {}},
        Case{"morning_light_over_twenty_seconds",
             StreetUnderChangingLight({0.6, 1.1, 0, 20000}),
             100,
             22,
             {}},
        Case{"camera_exposure_steps_darker",
             StreetUnderChangingLight({1.0, 0.8, 3000, 100}),
             50,
             8,
             {}},
        Case{"car_crossing_as_a_cloud_passes",
             Street(kCarMs + 1000, -1, {1.0, 0.6, kCarMs, 2000}),
             50,
             9,
             {kCarMs + 1000}}),
    [](const ::testing::TestParamInfo<Case> &row) { return row.param.name; });

TEST(MotionDetector, lowest_sensitivity_still_sees_a_change_over_much_of_the_picture)
{
    // Someone walking right past the camera: a dark shape over a fifth of the picture.
    MotionDetector detector(1);
    const Scene closeBy = [](std::vector<uint8_t> &pixels, uint64_t sequence, int64_t ms) {
        vxsim::StreetScene::draw(pixels, kWidth, kHeight, 1, sequence, -1);
        if (ms < kCarMs)
            return;
        const int left = int((ms - kCarMs) / 100) % (kWidth - 16);
        for (int y = 0; y < kHeight; ++y)
            std::fill_n(pixels.begin() + y * kWidth + left, 16, uint8_t(20));
    };
    const std::vector<int64_t> events = EventTimes(detector, closeBy, 6);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_LE(events[0], kCarMs + kMaxDelayMs);
}

TEST(MotionDetector, starts_learning_afresh_when_the_picture_size_changes)
{
    // A camera switched to another resolution is a new scene, not a movement over all of it.
    MotionDetector detector(100);
    std::vector<uint8_t> small(size_t(kWidth) * kHeight);
    std::vector<uint8_t> large(size_t(kWidth) * 2 * kHeight * 2);
    int events = 0;
    for (int i = 0; i < 10 * kFramesPerSecond; ++i) {
        const int64_t ms = int64_t(i) * 1000 / kFramesPerSecond;
        const bool isLarge = ms >= 5000;
        std::vector<uint8_t> &pixels = isLarge ? large : small;
        const int width = isLarge ? kWidth * 2 : kWidth;
        vxsim::StreetScene::draw(pixels, width, isLarge ? kHeight * 2 : kHeight, 1, uint64_t(i),
                                 -1);
        events +=
            detector.Compare(pixels.data(), width, isLarge ? kHeight * 2 : kHeight, width, ms);
    }
    EXPECT_EQ(events, 0);
}

TEST(MotionDetector, compares_a_picture_larger_than_its_grid_on_a_coarser_one)
{
    // 1280 x 1024 is beyond the grid's cells: it must still see the car, within its bounds.
    constexpr int kLargeWidth = 1280, kLargeHeight = 1024;
    MotionDetector detector(50);
    std::vector<uint8_t> pixels(size_t(kLargeWidth) * kLargeHeight);
    std::vector<int64_t> events;
    for (int i = 0; i < 6 * 10; ++i) {
        const int64_t ms = int64_t(i) * 100;
        const int crossingMs = ms >= kCarMs ? int(ms - kCarMs) : -1;
        vxsim::StreetScene::draw(pixels, kLargeWidth, kLargeHeight, 1, uint64_t(i), crossingMs);
        if (detector.Compare(pixels.data(), kLargeWidth, kLargeHeight, kLargeWidth, ms))
            events.push_back(ms);
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_LE(events[0], kCarMs + kMaxDelayMs);
}

TEST(MotionDetector, ignores_pictures_without_pixels)
{
    MotionDetector detector;
    const uint8_t pixel = 0;
    EXPECT_FALSE(detector.Compare(nullptr, kWidth, kHeight, kWidth, 0));
    EXPECT_FALSE(detector.Compare(&pixel, 0, kHeight, kWidth, 0));
    EXPECT_FALSE(detector.Compare(&pixel, kWidth, kHeight, kWidth - 1, 0));
    EXPECT_TRUE(detector.WantsPicture(0)); // none of them counted as compared
}

} // namespace
