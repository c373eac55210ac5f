// SPDX-License-Identifier: MIT
#include "CameraAnswer.h"

#include <gtest/gtest.h>

using namespace tavlin;

namespace
{

struct VersionCase {
    const char *name;
    const char *answer;
    const char *version;
};

class CameraVersionLines : public ::testing::TestWithParam<VersionCase>
{
};

// The rows pin the parsing rules. Only lines ending in '\n' count. Key and value split at the
// first " = ", so "CamVer=506" matches nothing and "CamVer = 506\r\n" keeps the '\r' as "506\r".
TEST_P(CameraVersionLines, takes_last_camver_line)
{
    EXPECT_EQ(CameraVersionFromAnswer(GetParam().answer), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CameraVersionLines,
    ::testing::Values(VersionCase{"plain", "CamVer = 507\n", "507"},
                      VersionCase{"among_others", "Name = x\nCamVer = 506\nWeb = 2\n", "506"},
                      VersionCase{"last_wins", "CamVer = 1\nCamVer = 2\n", "2"},
                      VersionCase{"unterminated_line_ignored", "CamVer = 1\nCamVer = 2", "1"},
                      VersionCase{"carriage_return_kept", "CamVer = 506\r\n", "506\r"},
                      VersionCase{"first_separator_splits", "CamVer = a = b\n", "a = b"},
                      VersionCase{"no_spaces_no_key", "CamVer=506\n", ""},
                      VersionCase{"key_must_match_whole", "XCamVer = 9\n", ""},
                      VersionCase{"empty", "", ""}),
    [](const auto &row) { return std::string(row.param.name); });

// "6" and "5060" pass while "50" and "1000" fail, so the check looks at the text and not at the
// number 506.
TEST(CameraAnswer, version_506_is_a_text_comparison)
{
    EXPECT_TRUE(IsVersion506("506"));
    EXPECT_TRUE(IsVersion506("6"));
    EXPECT_TRUE(IsVersion506("5060"));
    EXPECT_FALSE(IsVersion506("50"));
    EXPECT_FALSE(IsVersion506("1000"));
    EXPECT_FALSE(IsVersion506(""));
}

TEST(CameraAnswer, capability_masks_and_missing_quality)
{
    const CapabilityInfo full = ParseCapability("Resolution = 40\nQuality = 31\n");
    // 40 = bits 5 and 3: 640 x 480 (index 3) and 320 x 240 (index 2).
    EXPECT_TRUE(CapabilityHasResolution(full, 3));
    EXPECT_TRUE(CapabilityHasResolution(full, 2));
    EXPECT_FALSE(CapabilityHasResolution(full, 0));
    EXPECT_FALSE(CapabilityHasResolution(full, 8));
    EXPECT_TRUE(full.hasQuality);
    EXPECT_TRUE(CapabilityHasQuality(full, 4));

    // 511 has nine bits set, and the expected 0xFF shows bit 8 dropped. With no Quality line,
    // hasQuality stays false.
    const CapabilityInfo twoLevel = ParseCapability("Resolution = 511\n");
    EXPECT_FALSE(twoLevel.hasQuality);
    EXPECT_EQ(twoLevel.resolutionMask, 0xFFu); // low 8 bits only
}

// Only the first letter may change case; a trailing space, a plural or all capitals fail.
TEST(CameraAnswer, administrator_answer_is_exact)
{
    EXPECT_TRUE(IsAdministratorAnswer("Administrator"));
    EXPECT_TRUE(IsAdministratorAnswer("administrator"));
    EXPECT_FALSE(IsAdministratorAnswer("administrator "));
    EXPECT_FALSE(IsAdministratorAnswer("Administrators"));
    EXPECT_FALSE(IsAdministratorAnswer("ADMINISTRATOR"));
}

TEST(CameraAnswer, answer_text_ends_at_first_zero_byte)
{
    // A zero byte ends the text, and an answer without one keeps every byte.
    EXPECT_EQ(AnswerText({'a', 'b', 0, 'c'}), "ab");
    EXPECT_EQ(AnswerText({'a', 'b'}), "ab");
}

} // namespace
