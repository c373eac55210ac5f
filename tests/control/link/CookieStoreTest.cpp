// SPDX-License-Identifier: MIT
#include "CookieStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace tavlin;

namespace
{

class CookieStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::string Path() const { return dir.path().toStdString() + "/sub/cookies.ini"; }
};

TEST_F(CookieStoreTest, remembers_expired_values_in_write_order)
{
    CookieStore store(Path());
    const std::string url = "http://admin:secret@10.0.0.5:8080";
    ASSERT_TRUE(store.SetCookie(url, "Audio", "1; expires = Sat, 01-Jan-2008 00:00:00 GMT"));
    ASSERT_TRUE(store.SetCookie(url, "AudioFormat", "1; expires = Sat, 01-Jan-2008 00:00:00 GMT"));
    ASSERT_TRUE(store.SetCookie(url, "Audio", "0; expires = Sat, 01-Jan-2008 00:00:00 GMT"));

    // A fresh store on the same file: the values survive, in their first-set order.
    CookieStore again(Path());
    const auto text = again.CookieText(url);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "Audio=0; AudioFormat=1");
    // Same camera, other credentials: same cookies.
    EXPECT_EQ(again.CookieText("http://10.0.0.5:8080"), text);
    EXPECT_FALSE(again.CookieText("http://10.0.0.6").has_value());
}

TEST_F(CookieStoreTest, file_never_holds_the_password)
{
    CookieStore store(Path());
    ASSERT_TRUE(store.SetCookie("http://admin:s3cr3tpw@cam", "Audio", "1"));
    std::ifstream in(Path());
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content.find("s3cr3tpw"), std::string::npos);
    EXPECT_NE(content.find("http://cam"), std::string::npos);
}

struct ParseCase {
    const char *name;
    const char *text;
    int32_t audio;
    int32_t format;
};

class AudioCookieTokens : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(AudioCookieTokens, reads_by_position)
{
    const AudioCookies c = ParseAudioCookies(GetParam().text);
    EXPECT_EQ(c.audioWanted, GetParam().audio);
    EXPECT_EQ(c.audioFormat, GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AudioCookieTokens,
    ::testing::Values(ParseCase{"both_set", "Audio=1; AudioFormat=1", 1, 1},
                      ParseCase{"names_not_looked_at", "x=0; y=1", 0, 1},
                      ParseCase{"second_missing", "Audio=1", 1, 0},
                      ParseCase{"out_of_range_gives_0", "Audio=7; AudioFormat=2", 0, 0},
                      ParseCase{"not_a_number_gives_0", "Audio=on; AudioFormat=1", 0, 1},
                      ParseCase{"empty", "", 0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
