// SPDX-License-Identifier: MIT
#include "CommandParam.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavlin;

namespace
{

struct EncodeCase {
    const char *name;
    std::string value;
    std::optional<std::string> expected; // empty: refused
};

class EncodeCommandParamTest : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(EncodeCommandParamTest, encodes_what_would_change_the_request)
{
    EXPECT_EQ(EncodeCommandParam(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, EncodeCommandParamTest,
    testing::Values(EncodeCase{"plain", "admin01", "admin01"}, EncodeCase{"empty", "", ""},
                    EncodeCase{"ampersand_would_add_a_parameter", "p&Pass=x", "p%26Pass=x"},
                    EncodeCase{"question_and_hash", "a?b#c", "a%3Fb%23c"},
                    EncodeCase{"percent_is_escaped_itself", "100%25", "100%2525"},
                    EncodeCase{"blank", "my name", "my%20name"},
                    EncodeCase{"control_characters", std::string("\t\x01\x1f\x7f", 4),
                               "%09%01%1F%7F"},
                    EncodeCase{"zero_byte", std::string("a\0b", 3), "a%00b"},
                    EncodeCase{"separators_that_keep_their_place", "a=b/c:d@e.f", "a=b/c:d@e.f"},
                    EncodeCase{"bytes_above_ascii_unchanged", "K\xc3\xa4se", "K\xc3\xa4se"},
                    EncodeCase{"carriage_return_refused", "pw\rX", std::nullopt},
                    EncodeCase{"line_feed_refused", "pw\nHost: x", std::nullopt}),
    [](const testing::TestParamInfo<EncodeCase> &row) { return std::string(row.param.name); });

TEST(IsRawRequestAllowed, passes_query_syntax_and_refuses_line_breaks)
{
    EXPECT_TRUE(IsRawRequestAllowed(""));
    EXPECT_TRUE(IsRawRequestAllowed("GetX.cgi?a=1&b=two words#frag%41"));
    EXPECT_FALSE(IsRawRequestAllowed("GetX.cgi\r\nHost: other"));
    EXPECT_FALSE(IsRawRequestAllowed("GetX.cgi\n"));
}

} // namespace
