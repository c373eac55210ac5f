// SPDX-License-Identifier: MIT
#include "LangIds.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// One name from the id lists with the number it expands to.
struct Name {
    std::string name;
    int number;
};

// Each row of the X-macro lists becomes a Name with its identifier spelled as text, so a failure
// can print it.
#define VARNEX_LANG_ROW(name, number) Name{#name, number},
const std::vector<Name> kTextNames = {VARNEX_LANG_TEXTS(VARNEX_LANG_ROW)};
const std::vector<Name> kMessageNames = {VARNEX_LANG_MESSAGES(VARNEX_LANG_ROW)};
#undef VARNEX_LANG_ROW

// The keys of the shipped file's [Default] section with their texts, for one suffix ('S', 'M').
std::map<int, QString> shippedTexts(QChar suffix)
{
    // The shipped language file, reached relative to the test data folder.
    QFile file(QStringLiteral(VARNEX_TEST_DATA_DIR "/../../etc/lang_str.ini"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Matches lines such as 12S=Close for suffix S, capturing number and text; an M line does not
    // match, so each call sees one kind of key only.
    const QRegularExpression entry(QStringLiteral("^(\\d+)%1=(.*)$").arg(suffix));
    std::map<int, QString> texts;
    while (!file.atEnd()) {
        // Lines are trimmed first, so surrounding blanks do not stop a match; a later line with
        // the same number overwrites the earlier one.
        const auto match = entry.match(QString::fromUtf8(file.readLine()).trimmed());
        if (match.hasMatch())
            texts[match.captured(1).toInt()] = match.captured(2);
    }
    return texts;
}

struct ListCase {
    const char *label;
    const std::vector<Name> *names;
    char suffix;
};

class LangIds : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(LangIds, every_name_has_a_text_in_the_shipped_file)
{
    const auto texts = shippedTexts(QLatin1Char(GetParam().suffix));
    for (const Name &n : *GetParam().names) {
        const auto found = texts.find(n.number);
        // A name whose number has no line in the file fails at once, printed as name = number
        // followed by the suffix.
        ASSERT_NE(found, texts.end()) << n.name << " = " << n.number << GetParam().suffix;
        EXPECT_FALSE(found->second.isEmpty()) << n.name;
    }
}

TEST_P(LangIds, every_text_of_the_shipped_file_has_exactly_one_name)
{
    // Groups names by number, so two names sharing one number show up as a vector of size two.
    std::map<int, std::vector<std::string>> namesOf;
    for (const Name &n : *GetParam().names)
        namesOf[n.number].push_back(n.name);
    for (const auto &[number, names] : namesOf)
        EXPECT_EQ(names.size(), 1u) << number << GetParam().suffix << " has " << names.size()
                                    << " names, the first " << names.front();
    // The reverse direction: each numbered text in the file must have some name in the list.
    for (const auto &[number, text] : shippedTexts(QLatin1Char(GetParam().suffix)))
        EXPECT_TRUE(namesOf.count(number))
            << number << GetParam().suffix << " (" << text.toStdString() << ") has no name";
}

// Both tests run once for the short texts with suffix S and once for the messages with suffix M,
// each run named by its label.
INSTANTIATE_TEST_SUITE_P(Station, LangIds,
                         ::testing::Values(ListCase{"short_texts", &kTextNames, 'S'},
                                           ListCase{"messages", &kMessageNames, 'M'}),
                         [](const auto &row) { return std::string(row.param.label); });

// The date picker counts months and week days on from the first one's number.
TEST(LangIdsOrder, months_and_week_days_are_numbered_in_calendar_order)
{
    // January to December spans 11 and Sunday to Saturday spans 6, so adding an offset to the
    // first id reaches the right one.
    EXPECT_EQ(LangText::kDecember - LangText::kJanuary, 11);
    EXPECT_EQ(LangText::kSaturday - LangText::kSunday, 6);
}

} // namespace
