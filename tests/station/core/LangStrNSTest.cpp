// SPDX-License-Identifier: MIT
#include "CoreFixture.h"

namespace
{

class LangStrNSTest : public CoreFixture
{
protected:
    // Writes a [Default] section into the file the fixture named as the language file.
    void writeLang(const QByteArray &entries)
    {
        writeFile(AppPaths::langFile(), "[Default]\n" + entries);
    }
};

// A text found once is cached and later edits do not reach it. A key that came back empty is
// looked up in the file again, so 8 picks up Eight.
TEST_F(LangStrNSTest, a_text_found_is_kept_and_an_empty_one_is_asked_again)
{
    writeLang("7S=Seven\n");
    EXPECT_EQ(LangStrNS::getString(7), QStringLiteral("Seven"));
    EXPECT_EQ(LangStrNS::getString(8), QString());

    writeLang("7S=Changed\n8S=Eight\n");
    EXPECT_EQ(LangStrNS::getString(7), QStringLiteral("Seven")); // from the cache
    EXPECT_EQ(LangStrNS::getString(8), QStringLiteral("Eight")); // read again
}

// A 200-character short text comes back as 127 characters, while the message of the same number
// keeps all 200.
TEST_F(LangStrNSTest, short_texts_are_cut_to_127_characters_and_messages_are_not)
{
    const QByteArray text(200, 'a');
    writeLang("3S=" + text + "\n3M=" + text + "\n");
    EXPECT_EQ(LangStrNS::getString(3).size(), 127);
    EXPECT_EQ(LangStrNS::getMessage(3).size(), 200);
}

// Number 6 reads 6S through getString and 6M through getMessage.
TEST_F(LangStrNSTest, strings_and_messages_have_separate_keys)
{
    writeLang("6S=Short\n6M=Message\n");
    EXPECT_EQ(LangStrNS::getString(6), QStringLiteral("Short"));
    EXPECT_EQ(LangStrNS::getMessage(6), QStringLiteral("Message"));
}

// The fixture names a language file but nothing writes it, so every lookup comes back empty.
TEST_F(LangStrNSTest, missing_file_gives_empty_texts)
{
    EXPECT_EQ(LangStrNS::getString(1), QString());
    EXPECT_EQ(LangStrNS::getMessage(6), QString());
}

TEST(LangFile, shipped_file_has_every_key_the_station_uses)
{
    // Not a fixture test: it points at the shipped file directly.
    LangStrNS::setLangFile(QStringLiteral(VARNEX_TEST_DATA_DIR "/../../etc/lang_str.ini"));
    // Each number listed must have a non-empty S text; numbers left out of the list are not
    // checked.
    const std::vector<int> strings{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                   29, 30, 31, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46,
                                   47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,
                                   61, 62, 63, 64, 75, 76, 82, 83, 84, 85, 86, 87, 88, 89};
    for (int n : strings)
        EXPECT_FALSE(LangStrNS::getString(qint16(n)).isEmpty()) << n << "S";
    // The same check for M keys.
    const std::vector<int> messages{3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                    15, 16, 18, 20, 21, 23, 24, 25, 26, 27, 28, 30,
                                    31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
    for (int n : messages)
        EXPECT_FALSE(LangStrNS::getMessage(qint16(n)).isEmpty()) << n << "M";
    // Clears the language file so later tests do not read the shipped one.
    LangStrNS::setLangFile({});
}

} // namespace
