// SPDX-License-Identifier: MIT
// Motion in camera JPEG pictures: the 1/8 grey decode it compares, and the simulator's street
// as its camera encodes it.
#include "JpegMotionWatcher.h"
#include "GreyThumbnailDecoder.h"

#include "FrameRenderer.h"
#include "StreetScene.h"
#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavlin;

namespace
{

// Checks two stages. GreyThumbnailDecoder turns a JPEG into a grey picture an eighth of its size
// each way. JpegMotionWatcher is fed one JPEG at a time with a sensitivity and a time in
// milliseconds, and returns true when it reports motion. WatchStreet renders the simulator's
// street frame by frame into the watcher and collects the times of those reports.
struct ThumbnailCase {
    std::string name;
    int width;
    int height;
    bool grey;
    bool progressive;
    int expectWidth;
    int expectHeight;
};

class GreyThumbnailSizes : public ::testing::TestWithParam<ThumbnailCase>
{
};

TEST_P(GreyThumbnailSizes, decodes_an_eighth_of_the_picture_in_grey)
{
    const ThumbnailCase &c = GetParam();
    const Bytes jpeg = EncodeJpeg(c.width, c.height, c.grey, c.progressive, 90, 200);
    GreyThumbnailDecoder decoder;
    GreyThumbnail picture;
    ASSERT_TRUE(decoder.Decode(jpeg.data(), jpeg.size(), picture));
    // Partial blocks round up: 100x75 gives 12.5 and 9.375 eighths, expected as 13x10.
    EXPECT_EQ(picture.width, c.expectWidth);
    EXPECT_EQ(picture.height, c.expectHeight);
    // There is one value per pixel and no row padding, so the buffer holds exactly width times
    // height values.
    ASSERT_EQ(picture.pixels.size(), size_t(c.expectWidth) * size_t(c.expectHeight));
    // The test picture grows lighter to the right and downwards: dark top left, light bottom
    // right, whatever the colours were.
    EXPECT_LT(picture.pixels.front(), 60);
    EXPECT_GT(picture.pixels.back(), 150);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GreyThumbnailSizes,
    ::testing::Values(ThumbnailCase{"colour_640x480", 640, 480, false, false, 80, 60},
                      ThumbnailCase{"grey_320x240", 320, 240, true, false, 40, 30},
                      ThumbnailCase{"progressive_1280x1024", 1280, 1024, false, true, 160, 128},
                      ThumbnailCase{"size_not_a_multiple_of_8", 100, 75, false, false, 13, 10}),
    [](const ::testing::TestParamInfo<ThumbnailCase> &row) { return row.param.name; });

TEST(GreyThumbnailDecoder, refuses_damaged_pictures_and_decodes_the_next)
{
    const Bytes whole = EncodeJpeg(640, 480);
    const Bytes cut(whole.begin(), whole.begin() + long(whole.size() / 2));
    // Filler bytes behind a JPEG start-of-image marker.
    Bytes garbage(whole.size(), 0x5A);
    garbage[0] = 0xFF;
    garbage[1] = 0xD8;
    GreyThumbnailDecoder decoder;
    GreyThumbnail picture;
    EXPECT_FALSE(decoder.Decode(cut.data(), cut.size(), picture));
    EXPECT_FALSE(decoder.Decode(garbage.data(), garbage.size(), picture));
    EXPECT_FALSE(decoder.Decode(nullptr, 0, picture));
    // The whole picture comes last, so after refusing three inputs the same decoder and output
    // picture must still decode.
    ASSERT_TRUE(decoder.Decode(whole.data(), whole.size(), picture));
    EXPECT_EQ(picture.width, 80);
}

// The simulator's street as its camera sends it at 30 pictures a second, with the car from
// `carFromMs` on (< 0: none); the times of the watcher's events.
std::vector<int64_t> WatchStreet(int sensitivity, int seconds, int64_t carFromMs)
{
    vxsim::FrameRenderer renderer;
    JpegMotionWatcher watcher;
    std::vector<int64_t> events;
    for (int i = 0; i < seconds * 30; ++i) {
        // Integer milliseconds of frame i at 30 per second: frame 1 is 33, frame 2 is 66, and
        // frame 90 is exactly 3000.
        const int64_t ms = int64_t(i) * 1000 / 30;
        vxsim::FrameRenderer::Picture wanted;
        wanted.sequence = uint64_t(i);
        wanted.scene = true;
        wanted.text = false;
        // The car is drawn only during the crossing, with crossingMs counting from zero at
        // carFromMs.
        if (carFromMs >= 0 && ms >= carFromMs && ms - carFromMs < vxsim::StreetScene::kCrossingMs)
            wanted.crossingMs = int(ms - carFromMs);
        const std::vector<uint8_t> jpeg = renderer.render(wanted);
        if (watcher.Watch(jpeg, sensitivity, ms))
            events.push_back(ms);
    }
    return events;
}

TEST(JpegMotionWatcher, sees_the_street_car_within_half_a_second)
{
    const std::vector<int64_t> events = WatchStreet(50, 8, 3000);
    // Exactly one event is expected for the whole crossing: the car is reported once, not once per
    // changed frame.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_GE(events[0], 3000);
    EXPECT_LE(events[0], 3500);
}

TEST(JpegMotionWatcher, sees_nothing_in_the_still_street_at_the_highest_sensitivity)
{
    EXPECT_TRUE(WatchStreet(100, 15, -1).empty());
}

TEST(JpegMotionWatcher, skips_a_damaged_picture_without_an_event)
{
    JpegMotionWatcher watcher;
    const Bytes whole = EncodeJpeg(640, 480);
    // Pictures 9, 19, ... 59 are cut to a third: six damaged pictures among sixty, 100 ms apart.
    const Bytes cut(whole.begin(), whole.begin() + long(whole.size() / 3));
    int events = 0;
    for (int i = 0; i < 60; ++i) {
        const Bytes &jpeg = i % 10 == 9 ? cut : whole;
        events += watcher.Watch(jpeg, 100, int64_t(i) * 100);
    }
    // Neither a damaged picture nor the whole one after it may produce an event.
    EXPECT_EQ(events, 0);
}

} // namespace
