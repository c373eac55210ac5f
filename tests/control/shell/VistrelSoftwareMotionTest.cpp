// SPDX-License-Identifier: MIT
// A control that watches the pictures of a camera that reports no motion: the simulator's
// street, whose car crosses at every motion trigger, sent without a single status block.
#include "CameraFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using tavlin::VResult;

namespace
{

// Four seconds of car, then three of still street: more than the two seconds that end a
// movement, so each crossing is a movement of its own.
constexpr int kCrossingEveryMs = 7000;

// The street camera at 30 pictures a second with its clock printed in, a car every seven
// seconds, and no status blocks: the camera's own motion reports never reach the control.
vxsim::CameraConfig streetWithoutReports()
{
    vxsim::CameraConfig config = cameraConfig();
    config.frameRate = 30;
    config.scene = true;
    config.state.motionDetection = true; // what makes the simulator's car cross
    config.motionPeriodMs = kCrossingEveryMs;
    config.faults.statusEvery = 0;
    return config;
}

struct Case {
    std::string name;
    int32_t softwareMotion;
    bool shown;
    bool expectMotion;
    bool mjpeg = false; // the same street as a plain MJPEG-over-HTTP camera (CameraKind 1)
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class VistrelSoftwareMotion : public CameraFixture, public ::testing::WithParamInterface<Case>
{
};

TEST_P(VistrelSoftwareMotion, fires_motion_detect_for_the_crossing_car_only_when_asked)
{
    const Case &c = GetParam();
    vxsim::CameraConfig config = streetWithoutReports();
    config.mjpeg.on = c.mjpeg;
    startCamera(config);
    makeControl();
    if (!c.shown) {
        ASSERT_TRUE(pumpUntil([&] { return control->WindowExists(); }));
        control->hide();
    }
    ASSERT_EQ(control->put_SoftwareMotion(c.softwareMotion), VResult::ok());
    if (c.mjpeg) {
        ASSERT_EQ(control->put_CameraKind(1), VResult::ok());
        const QString url = QStringLiteral("http://admin:%1@127.0.0.1:%2/video.mjpg")
                                .arg(QString::fromLatin1(kAdminPassword))
                                .arg(camera->port());
        ASSERT_EQ(control->put_URL(url), VResult::ok());
    } else {
        connectAs(2);
    }
    ASSERT_TRUE(pumpUntil([&] { return control->PicturesReceived() > 0; }));

    const int crossingsBefore = camera->state().motionCounter;
    const auto events = [&] { return sinkA.named("MotionDetect").size(); };
    if (!c.expectMotion) {
        // A whole crossing after the one that began as the control connected, and the start
        // of the next.
        ASSERT_TRUE(pumpUntil([&] { return camera->state().motionCounter >= crossingsBefore + 2; },
                              3 * kCrossingEveryMs));
        EXPECT_EQ(events(), 0);
        return;
    }
    // A deadline only: a loaded machine may starve the simulator of a picture or two.
    ASSERT_TRUE(pumpUntil([&] { return events() >= 2; }, 4 * kCrossingEveryMs)) << events();
    // One event per crossing (the first, half learnt, may or may not count), never one per
    // picture of a crossing.
    EXPECT_LE(events(), camera->state().motionCounter - crossingsBefore + 1);
    EXPECT_EQ(sinkB.named("MotionDetect").size(), events());
}

INSTANTIATE_TEST_SUITE_P(Street, VistrelSoftwareMotion,
                         ::testing::Values(Case{"off_by_default_reports_nothing", 0, true, false},
                                           Case{"on_in_a_shown_pane", 50, true, true},
                                           Case{"on_in_a_hidden_pane", 50, false, true},
                                           Case{"mjpeg_camera_off", 0, true, false, true},
                                           Case{"mjpeg_camera_in_a_hidden_pane", 50, false, true,
                                                true}),
                         [](const ::testing::TestParamInfo<Case> &row) { return row.param.name; });

TEST(VistrelSoftwareMotionProperty, is_off_until_the_host_asks_and_takes_0_to_100)
{
    tavlin::Vistrel control;
    int32_t value = -1;
    ASSERT_EQ(control.get_SoftwareMotion(&value), VResult::ok());
    EXPECT_EQ(value, 0);
    EXPECT_EQ(control.put_SoftwareMotion(101), VResult::sFalse());
    EXPECT_EQ(control.put_SoftwareMotion(-1), VResult::sFalse());
    EXPECT_EQ(control.put_SoftwareMotion(100), VResult::ok());
    ASSERT_EQ(control.get_SoftwareMotion(&value), VResult::ok());
    EXPECT_EQ(value, 100);
}

} // namespace
