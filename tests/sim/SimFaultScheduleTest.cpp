// SPDX-License-Identifier: MIT
#include "FaultScheduleRunner.h"
#include "RawClient.h"
#include "SimServer.h"

#include <gtest/gtest.h>

using namespace vxsim;
using namespace vxsim::test;

namespace
{

struct ParseCase {
    const char *name;
    const char *text;
    // The number of faults that parse must produce for the row's text.
    int faults; // -1: refused
};

class FaultScheduleParse : public ::testing::TestWithParam<ParseCase>
{
};

} // namespace

TEST_P(FaultScheduleParse, reads_valid_schedules_and_refuses_the_rest)
{
    const ParseCase &c = GetParam();
    std::string error;
    // The 2 is the number of cameras and bounds the camera field, so the rows with camera 0 and
    // camera 3 are refused.
    const std::optional<FaultSchedule> schedule = FaultSchedule::parse(c.text, 2, &error);
    // A refusal must both return no schedule and leave a message in error.
    if (c.faults < 0) {
        EXPECT_FALSE(schedule);
        EXPECT_NE(error, "");
    } else {
        // Streaming error into the assertion shows parse's message when a valid row is refused.
        ASSERT_TRUE(schedule) << error;
        EXPECT_EQ(schedule->faults().size(), size_t(c.faults));
    }
}

// Each line holds start, camera, kind and duration; blank lines and lines starting with # are
// skipped. "0 1 stall 100" then "100 1 away 100" is accepted because the first fault ends at 100,
// exactly when the second begins, while "99 1 drop 10" overlaps by one millisecond. Overlap is
// also caught when the later line starts earlier.
INSTANTIATE_TEST_SUITE_P(
    Rows, FaultScheduleParse,
    ::testing::Values(ParseCase{"empty", "", 0},
                      ParseCase{"comments_and_blanks", "# faults\n\n  \n1000 1 stall 500\n", 1},
                      ParseCase{"every_kind", "0 1 stall 1\n0 2 drop 1\n9 1 away 1\n9 2 restart 1",
                                4},
                      ParseCase{"one_camera_back_to_back", "0 1 stall 100\n100 1 away 100\n", 2},
                      ParseCase{"overlap_on_one_camera", "0 1 stall 100\n99 1 drop 10\n", -1},
                      ParseCase{"overlap_out_of_order", "500 2 drop 100\n0 2 away 1000\n", -1},
                      ParseCase{"unknown_kind", "0 1 freeze 100\n", -1},
                      ParseCase{"camera_zero", "0 0 stall 100\n", -1},
                      ParseCase{"camera_beyond_the_server", "0 3 stall 100\n", -1},
                      ParseCase{"negative_start", "-5 1 stall 100\n", -1},
                      ParseCase{"no_duration", "0 1 stall 0\n", -1},
                      ParseCase{"missing_field", "0 1 stall\n", -1},
                      ParseCase{"extra_field", "0 1 stall 100 now\n", -1}),
    [](const auto &row) { return std::string(row.param.name); });

// Output is sorted by start, camera 1 in the text becomes index 0, and endMs is start plus
// duration: 700 + 10 = 710.
TEST(FaultSchedule, sorts_faults_by_their_start)
{
    const auto schedule = FaultSchedule::parse("700 2 drop 10\n100 1 away 50\n", 2);
    ASSERT_TRUE(schedule);
    EXPECT_EQ(schedule->faults()[0].atMs, 100);
    EXPECT_EQ(schedule->faults()[0].camera, 0u);
    EXPECT_EQ(schedule->faults()[0].kind, FaultKind::Away);
    EXPECT_EQ(schedule->faults()[1].endMs(), 710);
}

namespace
{

// Two cameras of small pictures; the test steps the schedule's clock itself.
class FaultScheduleRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CameraConfig config;
        config.frameRate = 50;
        config.state.resolution = 5;
        server.addCamera(config);
        server.addCamera(config);
        ASSERT_TRUE(server.start());
    }

    // Parsing against server.size() checks camera numbers against the two cameras added. A failed
    // parse is reported, but the runner still gets an empty FaultSchedule so the test can go on to
    // its own checks.
    FaultScheduleRunner runner(const char *text)
    {
        std::optional<FaultSchedule> schedule = FaultSchedule::parse(text, server.size());
        EXPECT_TRUE(schedule);
        return FaultScheduleRunner(server, schedule ? *schedule : FaultSchedule());
    }

    // Anything other than status 200 counts as not answering.
    static bool answers(uint16_t port)
    {
        return fetch(port, "/GetStatus.cgi", "admin", "admin").status == 200;
    }

    SimServer server;
};

} // namespace

TEST_F(FaultScheduleRun, away_refuses_connections_until_it_ends_then_serves_on_its_port)
{
    // Camera 1 in the schedule text is server.camera(0). advanceTo returns one log line for each
    // begin or end reached, and at 99 none is due yet.
    const uint16_t port = server.camera(0).port();
    FaultScheduleRunner faults = runner("100 1 away 1000\n");

    EXPECT_TRUE(faults.advanceTo(99).empty());
    EXPECT_TRUE(answers(port));
    EXPECT_EQ(faults.advanceTo(100), std::vector<std::string>{"fault 100 camera 1 away begin"});
    // While away, even a bare connection to the port fails, not just the request; the other camera
    // keeps answering.
    EXPECT_FALSE(RawClient(port).connected());
    EXPECT_TRUE(answers(server.camera(1).port()));

    // Jumping straight to 5000 still logs the end at its scheduled time 1100 (100 + 1000), and
    // afterwards nextDueMs has nothing left.
    EXPECT_EQ(faults.advanceTo(5000), std::vector<std::string>{"fault 1100 camera 1 away end"});
    EXPECT_TRUE(answers(port));
    EXPECT_FALSE(faults.nextDueMs());
}

TEST_F(FaultScheduleRun, stall_holds_the_open_stream_and_leaves_new_requests_unanswered)
{
    FaultScheduleRunner faults = runner("0 1 stall 100\n");
    RawClient stream(server.camera(0).port());
    ASSERT_TRUE(stream.get("/GetData.cgi?Status=1", "admin", "admin"));
    // Seeing the first picture's content type proves that the stream is flowing before the stall
    // begins.
    ASSERT_NE(stream.readUntil("image/jpeg", 5000).find("image/jpeg"), std::string::npos);

    faults.advanceTo(0);
    // Whatever was already on its way drains first; then the stream goes quiet.
    stream.read(1 << 24, 300);
    // The zero-timeout read fixes the baseline size held; a further 300 ms wait must return the
    // same size, so nothing more arrived.
    const size_t held = stream.read(1 << 24, 0).size();
    EXPECT_EQ(stream.read(1 << 24, 300).size(), held);
    RawClient late(server.camera(0).port());
    ASSERT_TRUE(late.get("/GetStatus.cgi", "admin", "admin"));
    // The new connection is accepted and its request sent, but no reply byte comes within 300 ms.
    EXPECT_EQ(late.read(1024, 300), "");

    faults.advanceTo(100);
    // After the stall ends, the same connection carries more data and stays open, so a stall holds
    // the stream rather than closing it.
    EXPECT_GT(stream.read(1 << 24, 1000).size(), held);
    EXPECT_FALSE(stream.closedByPeer());
    EXPECT_TRUE(answers(server.camera(0).port()));
}

TEST_F(FaultScheduleRun, drop_cuts_streams_mid_picture_and_ends_cleanly)
{
    // The drop targets server.camera(1) and begins before the stream is opened, so the stream is
    // cut from its first pictures.
    FaultScheduleRunner faults = runner("0 2 drop 100\n");
    faults.advanceTo(0);
    RawClient stream(server.camera(1).port());
    ASSERT_TRUE(stream.get("/GetData.cgi?Status=1", "admin", "admin"));
    const std::string all = stream.read(1 << 24, 5000);
    EXPECT_TRUE(stream.closedByPeer());
    // Parts are split from the text after the HTTP header's blank line, and the last part must be
    // cut short.
    const std::vector<StreamPart> parts = splitStream(all.substr(all.find("\r\n\r\n") + 4));
    ASSERT_FALSE(parts.empty());
    EXPECT_FALSE(parts.back().complete);

    faults.advanceTo(100);
    // Ending the drop puts dropMidPictureAfter back to -1, the same value the last test expects
    // once every fault is over.
    EXPECT_EQ(server.camera(1).faults().dropMidPictureAfter, -1);
}

TEST_F(FaultScheduleRun, restart_comes_back_with_its_counters_reset)
{
    SimCamera &camera = server.camera(0);
    camera.setMotionDetection(true);
    camera.triggerMotion();
    ASSERT_GT(camera.state().motionCounter, 0);
    FaultScheduleRunner faults = runner("0 1 restart 50\n");

    // At 0 the camera stops; at 50 (0 + 50) it runs again with motionCounter and counterA back at
    // 0, while the motionDetection setting survives.
    faults.advanceTo(0);
    EXPECT_FALSE(camera.running());
    faults.advanceTo(50);
    EXPECT_TRUE(camera.running());
    EXPECT_EQ(camera.state().motionCounter, 0);
    EXPECT_EQ(camera.state().counterA, 0);
    EXPECT_TRUE(camera.state().motionDetection);
}

TEST_F(FaultScheduleRun, changes_due_together_apply_in_time_order_and_restore_the_camera)
{
    // The text lists drop before stall, but events are applied by time: the stall ends at 100
    // before the drop begins at 100. One advanceTo to 1000 returns all four lines, and afterwards
    // every fault field is off.
    FaultScheduleRunner faults = runner("100 1 drop 100\n0 1 stall 100\n");
    const std::vector<std::string> expected = {
        "fault 0 camera 1 stall begin", "fault 100 camera 1 stall end",
        "fault 100 camera 1 drop begin", "fault 200 camera 1 drop end"};
    EXPECT_EQ(faults.advanceTo(1000), expected);
    const Faults after = server.camera(0).faults();
    EXPECT_FALSE(after.holdStream);
    EXPECT_EQ(after.stall, StallPoint::None);
    EXPECT_EQ(after.dropMidPictureAfter, -1);
}
