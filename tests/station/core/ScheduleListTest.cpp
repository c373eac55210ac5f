// SPDX-License-Identifier: MIT
#include "ScheduleList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace
{

struct ParseCase {
    const char *name;
    const char *text;
    std::vector<ScheduleFields> items;
    bool ok;
};

std::ostream &operator<<(std::ostream &os, const ParseCase &c)
{
    return os << c.name;
}

class ScheduleListParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ScheduleListParse, reads_items_by_the_list_rules)
{
    const ParseCase &c = GetParam();
    // Each case checks both the items kept and whether the whole text was read without fault.
    const ScheduleList::ParseResult result = ScheduleList::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(result.items, c.items);
    EXPECT_EQ(result.ok, c.ok);
}

// Six fields in list order; -1 is also what a non-numeric field reads as.
const ScheduleFields kMonday8{0, 8, -1, -1, 2, 3600};

INSTANTIATE_TEST_SUITE_P(
    Rows, ScheduleListParse,
    ::testing::Values(
        ParseCase{"empty", "", {}, true}, ParseCase{"blanks", "   \t ", {}, true},
        ParseCase{"one_item", "0,8,-1,-1,2,3600", {kMonday8}, true},
        ParseCase{"blanks_everywhere",
                  "  0 , 8,-1 ,-1,  2 ,3600 ; 5,6,-1,-1,-1,10  ",
                  {kMonday8, {5, 6, -1, -1, -1, 10}},
                  true},
        ParseCase{"non_numeric_field_reads_any", "x,8,*,,2,abc", {{-1, 8, -1, -1, 2, -1}}, true},
        ParseCase{"extra_fields_ignored", "0,8,-1,-1,2,3600,99,98", {kMonday8}, true},
        ParseCase{"short_item_ends_list_keeping_earlier",
                  "0,8,-1,-1,2,3600;1,2,3;5,6,-1,-1,-1,10",
                  {kMonday8},
                  false},
        ParseCase{"trailing_separator_ends_list", "0,8,-1,-1,2,3600;", {kMonday8}, false},
        ParseCase{
            "minute_over_16_bits_ends_list", "0,8,-1,-1,2,3600;40000,0,0,0,0,0", {kMonday8}, false},
        ParseCase{
            "duration_fits_32_bits", "0,0,0,0,0,2147483647", {{0, 0, 0, 0, 0, 2147483647}}, true},
        ParseCase{"duration_over_32_bits_ends_list", "0,0,0,0,0,2147483648", {}, false},
        ParseCase{"fraction_rounds_half_to_even",
                  "2.5,3.5,-1,-1,-1,10.4",
                  {{2, 4, -1, -1, -1, 10}},
                  true}),
    [](const auto &row) { return std::string(row.param.name); });

// Twelve items with minutes 0 to 11 yield the first eleven, ending at minute 10, and the dropped
// item does not make ok false.
TEST(ScheduleList, takes_only_the_first_eleven_items)
{
    QStringList items;
    for (int i = 0; i < 12; ++i)
        items << QStringLiteral("%1,0,-1,-1,-1,60").arg(i);
    const ScheduleList::ParseResult result = ScheduleList::parse(items.join(';'));
    ASSERT_EQ(result.items.size(), 11u);
    EXPECT_EQ(result.items.back().minute, 10);
    EXPECT_TRUE(result.ok);
}

TEST(ScheduleList, writes_items_and_reads_them_back)
{
    // format joins fields with commas and items with semicolons, and parsing the result gives the
    // same items back; no items format to an empty string.
    const std::vector<ScheduleFields> items{{5, 6, -1, -1, -1, 10}, {7, -1, 1, 1, -1, 20}};
    const QString text = ScheduleList::format(items);
    EXPECT_EQ(text, QStringLiteral("5,6,-1,-1,-1,10;7,-1,1,1,-1,20"));
    EXPECT_EQ(ScheduleList::parse(text).items, items);
    EXPECT_EQ(ScheduleList::format({}), QString());
}

} // namespace
