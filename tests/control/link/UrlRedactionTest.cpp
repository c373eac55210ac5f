// SPDX-License-Identifier: MIT
#include "UrlRedaction.h"

#include <gtest/gtest.h>

namespace tavlin
{
namespace
{

struct RedactCase {
    const char *name;
    const char *url;
    const char *shown;
};

class RedactUrlTest : public testing::TestWithParam<RedactCase>
{
};

TEST_P(RedactUrlTest, hides_the_password_only)
{
    EXPECT_EQ(RedactUrl(GetParam().url), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RedactUrlTest,
    testing::Values(
        RedactCase{"password", "http://admin:secret@10.0.0.5:81/GetData.cgi?Status=1",
                   "http://admin:****@10.0.0.5:81/GetData.cgi?Status=1"},
        RedactCase{"no_credentials", "http://10.0.0.5:81/x", "http://10.0.0.5:81/x"},
        RedactCase{"user_only", "http://admin@host/", "http://admin@host/"},
        RedactCase{"empty_password", "http://admin:@host/", "http://admin:@host/"},
        RedactCase{"at_in_query_only", "http://host/x?mail=a@b", "http://host/x?mail=a@b"},
        RedactCase{"raw_at_in_password", "http://u:p@ss@host/", "http://u:****@host/"},
        RedactCase{"raw_slash_in_password", "http://u:pa/ss@host/x", "http://u:****@host/x"},
        RedactCase{"raw_question_mark_in_password", "http://u:p?w@host/", "http://u:****@host/"},
        RedactCase{"escaped_password", "http://u:p%40w@host/", "http://u:****@host/"},
        RedactCase{"no_scheme", "u:pw@host/", "u:****@host/"}, RedactCase{"empty", "", ""}),
    [](const testing::TestParamInfo<RedactCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace tavlin
