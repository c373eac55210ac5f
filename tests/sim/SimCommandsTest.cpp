// SPDX-License-Identifier: MIT
#include "RawClient.h"
#include "SimCamera.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace vxsim;
using namespace vxsim::test;

namespace
{

// Fixture that starts a fresh SimCamera for every test, with a guest login configured besides the
// admin/admin login that send() uses.
class SimCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CameraConfig config;
        config.users = {{"guest", "guest1"}};
        // 0xFF & ~(1u << 7) is 0x7F, so bits 0 to 6 stay set and bit 7 is cleared; the refused row
        // with ResType=7 depends on that cleared bit.
        config.resolutionMask = 0xFF & ~(1u << 7); // no 1280 x 1024
        camera = std::make_unique<SimCamera>(config);
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
        // camera that failed to start.
        ASSERT_TRUE(camera->start());
    }
    // Every request sent this way uses admin/admin, so results show what the administrator may do;
    // guest requests go through fetch directly.
    Answer send(const std::string &target)
    {
        return fetch(camera->port(), target, "admin", "admin");
    }

    std::unique_ptr<SimCamera> camera;
};

// One row of the settings table: the request, an accessor that reads the affected CameraState
// field as an int, and the value that field must hold afterwards.
struct SettingCase {
    const char *name;
    const char *target;
    // A plain function pointer, so the rows can pass lambdas without captures, which convert to
    // it.
    int (*field)(const CameraState &);
    int expected;
};

class SimCommandSettings : public SimCommands, public ::testing::WithParamInterface<SettingCase>
{
};

} // namespace

TEST_P(SimCommandSettings, command_changes_what_the_status_block_reports)
{
    const SettingCase &c = GetParam();
    // Read before the request, so the +1 check catches both a missing increment and a double one.
    const int counterA = camera->state().counterA;
    EXPECT_EQ(send(c.target).status, 200);
    EXPECT_EQ(c.field(camera->state()), c.expected);
    EXPECT_EQ(camera->state().counterA, counterA + 1);
}

// Each instance is named after row.param.name, so names must be unique and valid identifiers. The
// frequency rows show that text values are stored as numbers: Outdoor gives 0 and 60 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, SimCommandSettings,
    ::testing::Values(SettingCase{"close", "/CloseCamera.cgi",
                                  [](const CameraState &s) { return int(s.open); }, 0},
                      SettingCase{"resolution", "/ChangeResolution.cgi?ResType=4",
                                  [](const CameraState &s) { return s.resolution; }, 4},
                      SettingCase{"quality", "/ChangeCompressRatio.cgi?Ratio=0",
                                  [](const CameraState &s) { return s.quality; }, 0},
                      SettingCase{"brightness", "/ChangeBrightness.cgi?Brightness=7",
                                  [](const CameraState &s) { return s.image.brightness; }, 7},
                      SettingCase{"contrast", "/ChangeContrast.cgi?Contrast=8",
                                  [](const CameraState &s) { return s.image.contrast; }, 8},
                      SettingCase{"saturation", "/ChangeSaturation.cgi?Saturation=9",
                                  [](const CameraState &s) { return s.image.saturation; }, 9},
                      SettingCase{"hue", "/ChangeHue.cgi?Hue=10",
                                  [](const CameraState &s) { return s.image.hue; }, 10},
                      SettingCase{"sharpness", "/ChangeSharpness.cgi?Sharpness=255",
                                  [](const CameraState &s) { return s.image.sharpness; }, 255},
                      SettingCase{"user_check", "/SetUserCheck.cgi?Check=true",
                                  [](const CameraState &s) { return s.userCheck; }, 1},
                      SettingCase{"motion_detection", "/SetMotionDetect.cgi?Enable=true",
                                  [](const CameraState &s) { return int(s.motionDetection); }, 1},
                      SettingCase{"frequency_outdoor", "/ChangeAECFrequency.cgi?Frequency=Outdoor",
                                  [](const CameraState &s) { return s.frequency; }, 0},
                      SettingCase{"frequency_60", "/ChangeAECFrequency.cgi?Frequency=60",
                                  [](const CameraState &s) { return s.frequency; }, 2},
                      SettingCase{"audio", "/SetAudio.cgi?Enable=true",
                                  [](const CameraState &s) { return s.serverAudio; }, 1},
                      SettingCase{"rotation", "/SetActiveXState.cgi?Rotate=3",
                                  [](const CameraState &s) { return s.rotation; }, 3}),
    [](const auto &row) { return std::string(row.param.name); });

// Kept to this file: another file of sim_tests has its own RefusedCase.
namespace
{

// Holds only the target, because every refused row is checked against the same fixed set of
// fields.
struct RefusedCase {
    const char *name;
    const char *target;
};

class SimCommandRefused : public SimCommands, public ::testing::WithParamInterface<RefusedCase>
{
};

} // namespace

TEST_P(SimCommandRefused, bad_parameter_changes_nothing)
{
    // The whole state is copied before the request, so a 400 that still moved counterA, resolution
    // or brightness fails the row.
    const CameraState before = camera->state();
    EXPECT_EQ(send(GetParam().target).status, 400);
    const CameraState after = camera->state();
    EXPECT_EQ(after.counterA, before.counterA);
    EXPECT_EQ(after.resolution, before.resolution);
    EXPECT_EQ(after.image.brightness, before.image.brightness);
}

// ResType=7 hits the bit cleared in SetUp and ResType=8 lies past the eight-bit mask.
// Brightness=1x shows that a number with trailing text is refused, not read as 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, SimCommandRefused,
    ::testing::Values(RefusedCase{"resolution_not_supported", "/ChangeResolution.cgi?ResType=7"},
                      RefusedCase{"resolution_outside_table", "/ChangeResolution.cgi?ResType=8"},
                      RefusedCase{"brightness_too_large", "/ChangeBrightness.cgi?Brightness=256"},
                      RefusedCase{"brightness_not_a_number", "/ChangeBrightness.cgi?Brightness=1x"},
                      RefusedCase{"missing_parameter", "/SetAudio.cgi"},
                      RefusedCase{"rotation_outside_modes", "/SetActiveXState.cgi?Rotate=5"}),
    [](const auto &row) { return std::string(row.param.name); });

// The guest credentials are valid: a read such as GetName.cgi answers 200, but a setting command
// answers 401 and leaves the camera open.
TEST_F(SimCommands, settings_need_the_administrator)
{
    EXPECT_EQ(fetch(camera->port(), "/CloseCamera.cgi", "guest", "guest1").status, 401);
    EXPECT_TRUE(camera->state().open);
    EXPECT_EQ(fetch(camera->port(), "/GetName.cgi", "guest", "guest1").status, 200);
}

TEST_F(SimCommands, name_change_is_counted_and_answered)
{
    // nameCounter is separate from counterA; one SetIP.cgi with CameraName must raise it by
    // exactly one.
    const int counter = camera->state().nameCounter;
    EXPECT_EQ(send("/SetIP.cgi?CameraName=Lobby").status, 200);
    EXPECT_EQ(camera->state().nameCounter, counter + 1);
    EXPECT_EQ(send("/GetName.cgi").body, "CameraName = Lobby\n");
}

TEST_F(SimCommands, clock_set_is_counted_and_answered)
{
    // The target is an hour behind the host clock, so a camera that ignored the setting would be
    // about 3600 seconds off, far outside the 2-second tolerance below.
    const long long target = static_cast<long long>(std::time(nullptr)) - 3600;
    EXPECT_EQ(send("/SetTime.cgi?Sec1970=" + std::to_string(target) + "&TimeZone=-60").status, 200);
    // Compared with the literal 1, because the fixture gives each test a fresh camera and this
    // test sets the clock once.
    EXPECT_EQ(camera->state().clockCounter, 1);
    const std::string body = send("/GetTime.cgi").body;
    // The number starts right after "Sec1970 = " (10 characters), and stoll stops at the first
    // non-digit, so the rest of the body is ignored.
    const long long seconds = std::stoll(body.substr(body.find("Sec1970 = ") + 10));
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(target), 2.0);
    // Matching with the newline on each side keeps "-60" from matching part of another line or a
    // longer number.
    EXPECT_NE(body.find("\nTimeZone = -60\n"), std::string::npos);
}
