// SPDX-License-Identifier: MIT
#include "CameraFO.h"

#include <gtest/gtest.h>

namespace
{

struct NameCase {
    const char *label;
    const char *fileName;
    const char *prefix;
    bool parses;
    const char *cameraNum;
    qint32 flags;
};

const CameraFO::ParsedName kTime{{}, 0, 2005, 1, 31, 12, 30, 45, 123};

class CameraFOParse : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(CameraFOParse, reads_the_names_the_control_writes)
{
    const NameCase &c = GetParam();
    const auto parsed =
        CameraFO::parseFileName(QString::fromLatin1(c.fileName), QString::fromLatin1(c.prefix));
    ASSERT_EQ(parsed.has_value(), c.parses);
    if (!c.parses)
        return;
    CameraFO::ParsedName expected = kTime;
    expected.cameraNum = QString::fromLatin1(c.cameraNum);
    expected.flags = c.flags;
    EXPECT_EQ(*parsed, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CameraFOParse,
    ::testing::Values(
        NameCase{"motion", "r-3_!1__2005_1_31_12_30_45_123.avi", "r-", true, "3", 1},
        NameCase{"end", "r-3_!0_End2005_1_31_12_30_45_123.avi", "r-", true, "3", 0},
        NameCase{"res_change", "r-3_!0_ResChange2005_1_31_12_30_45_123.avi", "r-", true, "3", 0},
        NameCase{"change_res", "r-3_!0_ChangeRes2005_1_31_12_30_45_123.avi", "r-", true, "3", 0},
        NameCase{"end_then_res_change", "r-3_!0_EndResChange2005_1_31_12_30_45_123.avi", "r-", true,
                 "3", 0},
        NameCase{"snapshot", "s-16_!0__2005_1_31_12_30_45_123.jpg", "s-", true, "16", 0},
        NameCase{"empty_camera_number", "r-_!0__2005_1_31_12_30_45_123.avi", "r-", true, "", 0},
        NameCase{"no_bang", "r-3_0__2005_1_31_12_30_45_123.avi", "r-", false, "", 0},
        NameCase{"other_prefix", "s-3_!0__2005_1_31_12_30_45_123.jpg", "r-", false, "", 0},
        NameCase{"flags_not_numeric", "r-3_!x__2005_1_31_12_30_45_123.avi", "r-", false, "", 0},
        NameCase{"missing_number", "r-3_!0__2005_1_31_12_30_45.avi", "r-", false, "", 0},
        NameCase{"no_extension", "r-3_!0__2005_1_31_12_30_45_123", "r-", false, "", 0},
        NameCase{"year_too_large", "r-3_!0__99999_1_31_12_30_45_123.avi", "r-", false, "", 0},
        NameCase{"foreign_file", "holiday.avi", "r-", false, "", 0}),
    [](const auto &row) { return std::string(row.param.label); });

TEST(CameraFO, prefixes_carry_number_and_trigger_flags)
{
    EXPECT_EQ(CameraFO::videoPrefix(3, 0), QStringLiteral("r-3_!0_"));
    EXPECT_EQ(CameraFO::videoPrefix(5, 1), QStringLiteral("r-5_!1_"));
    EXPECT_EQ(CameraFO::snapshotPrefix(16, 1), QStringLiteral("s-16_!1_"));
    // What the control writes behind a prefix parses back to the same camera and flags.
    const auto parsed =
        CameraFO::parseVideoFileName(CameraFO::videoPrefix(12, 1) + "_2026_12_13_8_0_1_9.avi");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->cameraNum, QStringLiteral("12"));
    EXPECT_EQ(parsed->flags, 1);
}

} // namespace

namespace
{

struct SubFolderCase {
    const char *label;
    const char *name;
    bool video;    // camera 3's video sub-folder
    bool snapshot; // camera 3's snapshot sub-folder
};

class CameraFOSubFolder : public ::testing::TestWithParam<SubFolderCase>
{
};

// Only the names the control makes for camera 3's prefixes: prefix, then 1, 2, ...
TEST_P(CameraFOSubFolder, knows_only_the_cameras_own_prefix_sub_folders)
{
    const SubFolderCase &c = GetParam();
    EXPECT_EQ(CameraFO::isVideoSubFolder(QString::fromLatin1(c.name), 3), c.video);
    EXPECT_EQ(CameraFO::isSnapshotSubFolder(QString::fromLatin1(c.name), 3), c.snapshot);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CameraFOSubFolder,
    ::testing::Values(SubFolderCase{"first", "r-3_!0_1", true, false},
                      SubFolderCase{"motion_twelfth", "r-3_!1_12", true, false},
                      SubFolderCase{"snapshot", "s-3_!0_2", false, true},
                      SubFolderCase{"zero", "r-3_!0_0", false, false},
                      SubFolderCase{"leading_zero", "r-3_!0_01", false, false},
                      SubFolderCase{"no_number", "r-3_!0_", false, false},
                      SubFolderCase{"trailing_text", "r-3_!0_1x", false, false},
                      SubFolderCase{"other_camera", "r-13_!0_1", false, false},
                      SubFolderCase{"flags_not_numeric", "r-3_!x_1", false, false},
                      SubFolderCase{"a_recording_name", "r-3_!0__2026_1_1_0_0_0_0", false, false},
                      SubFolderCase{"foreign", "old", false, false}),
    [](const auto &row) { return std::string(row.param.label); });

} // namespace
