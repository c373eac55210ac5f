// SPDX-License-Identifier: MIT
#include "PictureCache.h"
#include "RawClient.h"
#include "SimCamera.h"
#include "StreetScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace vxsim;
using namespace vxsim::test;
using namespace std::chrono_literals;

namespace
{

// Draws the street scene without burned-in text and with motion detection on.
CameraConfig streetCamera()
{
    CameraConfig config;
    config.scene = true;
    config.burnedInText = false;
    config.state.motionDetection = true;
    return config;
}

// Red, as the passer-by is painted, at a point of the road that it crosses half-way over.
bool passerByAtRoadCentre(const JpegInfo &picture)
{
    // Samples the middle column at 74% of the height; for a 640x480 picture that is pixel (320,
    // 355). Three channels are read, so the picture must have at least three components.
    const size_t x = static_cast<size_t>(picture.width) / 2;
    const size_t y = static_cast<size_t>(picture.height) * 74 / 100;
    const uint8_t *p = &picture.pixels[(y * picture.width + x) * picture.components];
    // Strong red means red above 140 with green and blue both below 90.
    return p[0] > 140 && p[1] < 90 && p[2] < 90;
}

JpegInfo rendered(const PictureCache::Key &key)
{
    // A fresh cache per call, so no picture rendered for an earlier key is reused.
    PictureCache cache;
    const auto jpeg = cache.picture(key, "STREET");
    return decodeJpeg(std::string(jpeg->begin(), jpeg->end()));
}

struct CrossingCase {
    const char *name;
    bool motion;
    std::chrono::milliseconds since; // from the motion event to the picture
    bool passerBy;
};

class SimStreetScene : public ::testing::TestWithParam<CrossingCase>
{
};

TEST_P(SimStreetScene, a_passer_by_crosses_the_road_only_while_a_motion_event_lasts)
{
    // One value of now serves as both the render time and the reference for lastMotion, so the
    // time since the event is exact.
    const auto now = std::chrono::steady_clock::now();
    CameraConfig config = streetCamera();
    // Without motion, lastMotion keeps its CameraConfig default.
    if (GetParam().motion)
        config.lastMotion = now - GetParam().since;
    const JpegInfo picture = rendered(PictureCache::keyFor(config, 3, now));
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(passerByAtRoadCentre(picture), GetParam().passerBy);
}

// Half of kCrossingMs after the event, the passer-by is at the centre; a second after the whole
// crossing time, it is gone.
INSTANTIATE_TEST_SUITE_P(
    Crossing, SimStreetScene,
    ::testing::Values(CrossingCase{"no_motion_yet", false, 0ms, false},
                      CrossingCase{"half_way_across", true, StreetScene::kCrossingMs * 1ms / 2,
                                   true},
                      CrossingCase{"long_gone", true, StreetScene::kCrossingMs * 1ms + 1s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SimStreetSceneNoise, two_pictures_of_a_still_street_differ_by_light_noise_only)
{
    const CameraConfig config = streetCamera();
    const JpegInfo first = rendered(PictureCache::keyFor(config, 1));
    const JpegInfo second = rendered(PictureCache::keyFor(config, 2));
    ASSERT_TRUE(first.ok && second.ok);
    ASSERT_EQ(first.pixels.size(), second.pixels.size());
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < first.pixels.size(); ++i) {
        // The bytes are promoted to int before subtracting, so the difference may be negative and
        // std::abs gives its size.
        const int delta = std::abs(first.pixels[i] - second.pixels[i]);
        differing += delta > 0;
        largest = std::max(largest, delta);
    }
    EXPECT_GT(differing, first.pixels.size() / 4); // alive, as a sensor is
    EXPECT_LT(largest, 40);                        // but nothing moved
}

// Red anywhere along the road, where the passer-by drives.
bool passerByOnTheRoad(const JpegInfo &picture)
{
    // Scans the whole row at 74% of the height, not just its centre, so a passer-by anywhere
    // across the road counts.
    const size_t y = static_cast<size_t>(picture.height) * 74 / 100;
    for (size_t x = 0; x < static_cast<size_t>(picture.width); ++x) {
        const uint8_t *p = &picture.pixels[(y * picture.width + x) * picture.components];
        if (p[0] > 140 && p[1] < 90 && p[2] < 90)
            return true;
    }
    return false;
}

// The newest whole picture the camera streams.
JpegInfo streamedPicture(SimCamera &camera)
{
    RawClient client(camera.port());
    EXPECT_TRUE(client.get("/GetData.cgi?Status=1", "admin", "secret"));
    for (int round = 0; round < 100; ++round) {
        // Each round reads up to 8 MiB, waiting up to 100 ms. After 100 rounds without a whole
        // picture, a default JpegInfo is returned.
        const std::string all = client.read(8 << 20, 100);
        // Everything before the first blank line is the HTTP header; the stream parts follow it.
        const size_t end = all.find("\r\n\r\n");
        if (end == std::string::npos)
            continue;
        const std::vector<StreamPart> parts = splitStream(all.substr(end + 4));
        // Parts are walked newest first, skipping status parts and any part cut off by the read.
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
            if (!part->status && part->complete)
                return decodeJpeg(part->bytes);
        }
    }
    return {};
}

TEST(SimStreetSceneCamera, the_camera_streams_the_passer_by_once_it_counts_a_motion_event)
{
    CameraConfig config = streetCamera();
    config.admin = {"admin", "secret"};
    config.frameRate = 30;
    SimCamera camera(config);
    ASSERT_TRUE(camera.start());
    const JpegInfo still = streamedPicture(camera);
    ASSERT_TRUE(still.ok);
    EXPECT_FALSE(passerByOnTheRoad(still));

    // streamedPicture opens a new connection, so the pictures it reads are sent after this call.
    camera.triggerMotion();
    const JpegInfo moving = streamedPicture(camera);
    ASSERT_TRUE(moving.ok);
    EXPECT_TRUE(passerByOnTheRoad(moving));
}

TEST(SimStreetSceneCamera, the_library_default_keeps_the_test_pictures)
{
    // A default configuration renders the test pictures, not the street.
    EXPECT_FALSE(PictureCache::keyFor(CameraConfig{}, 1).scene);
}

} // namespace
