// SPDX-License-Identifier: MIT
#include "StatusRecord.h"
#include "StreamBytes.h"

#include <gtest/gtest.h>

using namespace tavlin;
using namespace streambytes;
using Kind = StatusReport::Kind;

namespace
{

// Field offsets of the camera's status text.
constexpr size_t kOpen = 0, kBrightness = 15, kResolution = 21, kQuality = 22, kUserFlag = 23,
                 kCounterA = 24, kUserCheck = 31, kSaturation = 57, kMotion = 60,
                 kMotionEnabled = 72, kFrequency = 73, kServerAudio = 81, kClock = 82, kName = 84,
                 kRotation = 86;

std::vector<Kind> Kinds(const std::vector<StatusReport> &reports)
{
    std::vector<Kind> kinds;
    for (const auto &r : reports)
        kinds.push_back(r.kind);
    return kinds;
}

class StatusRecordTest : public ::testing::Test
{
protected:
    std::vector<StatusReport> Update(const std::string &text)
    {
        return record.Update(text, controlOpen, exStart, exEnd);
    }
    StatusRecord record;
    int32_t controlOpen = -1;
    int32_t exStart = 0;
    int32_t exEnd = 0;
};

TEST_F(StatusRecordTest, first_block_reports_everything_in_order)
{
    std::string s = StatusText();
    Put(s, kUserCheck, 1, 1);
    Put(s, kFrequency, 1, 2);
    Put(s, kUserFlag, 1, 1);
    Put(s, kServerAudio, 1, 1);
    Put(s, kRotation, 1, 3);
    Put(s, kMotionEnabled, 1, 1);
    Put(s, kMotion, 6, 42);
    const auto reports = Update(s);
    const std::vector<StatusReport> expected{
        {Kind::OpenState, 1, 2}, {Kind::OpenState, 2, 1}, {Kind::Motion, 1, 1},
        {Kind::Frequency, 2},    {Kind::UserLevel, 1},    {Kind::NameChanged},
        {Kind::ServerAudio, 1},  {Kind::Rotation, 3},
    };
    EXPECT_EQ(reports, expected); // no motion event and no clock query on the first block
}

TEST_F(StatusRecordTest, unchanged_block_reports_nothing)
{
    const std::string s = StatusText();
    Update(s);
    controlOpen = 1; // the control took the open state
    EXPECT_TRUE(Update(s).empty());
}

TEST_F(StatusRecordTest, motion_counts_only_while_detection_is_enabled)
{
    std::string s = StatusText();
    Put(s, kMotion, 6, 1);
    Update(s);
    controlOpen = 1;
    Put(s, kMotion, 6, 2); // detection off: not seen
    EXPECT_TRUE(Update(s).empty());

    Put(s, kMotionEnabled, 1, 1);
    Put(s, kCounterA, 6, 1); // the camera bumps counter A with the setting
    Put(s, kMotion, 6, 3);
    // The first counter seen while enabled is remembered, not reported.
    EXPECT_EQ(Kinds(Update(s)), (std::vector<Kind>{Kind::Motion}));
    Put(s, kMotion, 6, 4);
    const auto reports = Update(s);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (StatusReport{Kind::Motion, 0, 0}));
}

TEST_F(StatusRecordTest, detection_flag_is_noticed_only_with_counter_a)
{
    std::string s = StatusText();
    Update(s);
    controlOpen = 1;
    Put(s, kMotionEnabled, 1, 1); // flag alone: not noticed
    Put(s, kMotion, 6, 0);
    EXPECT_TRUE(Update(s).empty());
    Put(s, kCounterA, 6, 7);
    EXPECT_EQ(Update(s), (std::vector<StatusReport>{{Kind::Motion, 1, 1}}));
    Put(s, kCounterA, 6, 8); // counter A moves, flag same: nothing
    EXPECT_TRUE(Update(s).empty());
}

TEST_F(StatusRecordTest, clock_name_and_level_changes)
{
    std::string s = StatusText();
    Put(s, kUserFlag, 1, 1);
    Update(s);
    controlOpen = 1;
    Put(s, kUserFlag, 1, 0);
    Put(s, kClock, 2, 1);
    Put(s, kName, 2, 5);
    EXPECT_EQ(Kinds(Update(s)),
              (std::vector<Kind>{Kind::UserLevel, Kind::ClockChanged, Kind::NameChanged}));
}

TEST_F(StatusRecordTest, rotation_above_4_is_never_reported)
{
    std::string s = StatusText();
    Put(s, kRotation, 1, 7);
    for (const auto &r : Update(s))
        EXPECT_NE(r.kind, Kind::Rotation);
    Put(s, kRotation, 1, 4);
    const auto reports = Update(s);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (StatusReport{Kind::Rotation, 4}));
}

TEST_F(StatusRecordTest, extended_range_watches_its_characters)
{
    exStart = 1;
    exEnd = 3;
    std::string s = StatusText(108);
    s.replace(100, 8, "xABCyyyy");
    auto reports = Update(s);
    ASSERT_EQ(reports[3].kind, Kind::ExStatus);
    EXPECT_EQ(reports[3].text, "ABC");
    controlOpen = 1;
    s[107] = 'z'; // outside the range
    EXPECT_TRUE(Update(s).empty());
    s[102] = 'Q';
    reports = Update(s);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, "AQC");
}

TEST_F(StatusRecordTest, frame_info_carries_fields_cut_to_8_bits)
{
    EXPECT_EQ(record.CurrentFrameInfo(), FrameInfo{}); // before any status text
    std::string s = StatusText();
    Put(s, kBrightness, 3, 300);
    Put(s, kResolution, 1, 3);
    Put(s, kQuality, 1, 4);
    Put(s, kSaturation, 3, 77);
    s[kOpen + 1] = '1';
    Update(s);
    const FrameInfo info = record.CurrentFrameInfo();
    EXPECT_EQ(info.brightness, 300 & 0xFF);
    EXPECT_EQ(info.resolution, 3);
    EXPECT_EQ(info.quality, 4);
    EXPECT_EQ(info.saturation, 77);
}

TEST_F(StatusRecordTest, non_digit_fields_read_as_their_code)
{
    std::string s = StatusText();
    s[kResolution] = ' '; // blank: ' ' - '0' = -16
    Update(s);
    EXPECT_EQ(record.Current().resolution, -16);
}

} // namespace
