// SPDX-License-Identifier: MIT
#include "UrlParts.h"

#include <gtest/gtest.h>

namespace tavlin
{
namespace
{

struct SplitCase {
    const char *name;
    std::string url;
    bool splits;
    UrlParts expected;
};

class SplitUrlTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitUrlTest, splits_into_parts)
{
    const SplitCase &row = GetParam();
    UrlParts parts;
    ASSERT_EQ(SplitUrl(row.url, parts), row.splits) << row.url;
    if (!row.splits)
        return;
    EXPECT_EQ(parts.scheme, row.expected.scheme);
    EXPECT_EQ(parts.host, row.expected.host);
    EXPECT_EQ(parts.port, row.expected.port);
    EXPECT_EQ(parts.object, row.expected.object);
    EXPECT_EQ(parts.userName, row.expected.userName);
    EXPECT_EQ(parts.password, row.expected.password);
}

UrlParts Parts(std::string scheme, std::string host, uint16_t port, std::string object,
               std::string user = {}, std::string password = {})
{
    return UrlParts{std::move(scheme), std::move(host),     std::move(object),
                    std::move(user),   std::move(password), port};
}

const std::string k255(255, 'a');
const std::string k256(256, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, SplitUrlTest,
    testing::Values(
        SplitCase{"stream_url", "http://cam.local/GetData.cgi?Status=1", true,
                  Parts("http", "cam.local", 80, "/GetData.cgi?Status=1")},
        SplitCase{"explicit_port", "http://10.0.0.5:8080/GetStatus.cgi", true,
                  Parts("http", "10.0.0.5", 8080, "/GetStatus.cgi")},
        SplitCase{"credentials", "http://admin:secret@10.0.0.5:81/GetMyself.cgi", true,
                  Parts("http", "10.0.0.5", 81, "/GetMyself.cgi", "admin", "secret")},
        SplitCase{"escaped_credentials_decoded", "http://ad%6Din:p%40ss%3Aw@host/", true,
                  Parts("http", "host", 80, "/", "admin", "p@ss:w")},
        SplitCase{"raw_at_in_password", "http://u:p@ss@host/x", true,
                  Parts("http", "host", 80, "/x", "u", "p@ss")},
        SplitCase{"user_without_password", "http://guest@host/", true,
                  Parts("http", "host", 80, "/", "guest", "")},
        SplitCase{"lone_percent_stays", "http://u:100%@host/", true,
                  Parts("http", "host", 80, "/", "u", "100%")},
        SplitCase{"https_default_port_any_case", "HTTPS://Cam/", true,
                  Parts("https", "Cam", 443, "/")},
        SplitCase{"empty_port_is_default", "http://host:/x", true, Parts("http", "host", 80, "/x")},
        SplitCase{"no_path", "http://host", true, Parts("http", "host", 80, "")},
        SplitCase{"query_without_path", "http://host?a=1", true, Parts("http", "host", 80, "?a=1")},
        SplitCase{"object_keeps_its_escapes", "http://host/Set.cgi?Name=a%26b&x=%3F", true,
                  Parts("http", "host", 80, "/Set.cgi?Name=a%26b&x=%3F")},
        SplitCase{"escaped_host_decoded", "http://%31%32%37.0.0.1:9/", true,
                  Parts("http", "127.0.0.1", 9, "/")},
        SplitCase{"ipv6_literal", "http://[::1]:8080/x", true, Parts("http", "::1", 8080, "/x")},
        SplitCase{"longest_parts",
                  "http://" + k255 + ":" + k255 + "@" + k255 + "/" + k255.substr(1) + "?" +
                      k255.substr(1),
                  true,
                  Parts("http", k255, 80, "/" + k255.substr(1) + "?" + k255.substr(1), k255, k255)},
        SplitCase{"host_too_long", "http://" + k256 + "/", false, {}},
        SplitCase{"user_too_long", "http://" + k256 + ":p@h/", false, {}},
        SplitCase{"password_too_long", "http://u:" + k256 + "@h/", false, {}},
        SplitCase{"path_too_long", "http://h/" + k255, false, {}},
        SplitCase{"extra_too_long", "http://h/?" + k255, false, {}},
        SplitCase{"scheme_too_long", std::string(101, 'h') + "://h/", false, {}},
        SplitCase{"empty", "", false, {}},
        SplitCase{"no_scheme", "cam.local/GetData.cgi", false, {}},
        SplitCase{"unsupported_scheme", "ftp://host/", false, {}},
        SplitCase{"empty_host", "http:///x", false, {}},
        SplitCase{"port_zero", "http://h:0/", false, {}},
        SplitCase{"port_too_large", "http://h:65536/", false, {}},
        SplitCase{"port_not_a_number", "http://h:8o/", false, {}},
        SplitCase{"escaped_at_in_host", "http://evil%40other/", false, {}},
        SplitCase{"blank_in_host", "http://ca m/", false, {}},
        SplitCase{"zero_byte_in_password", "http://u:a%00b@h/", false, {}},
        SplitCase{"unclosed_ipv6_bracket", "http://[::1/x", false, {}}),
    [](const testing::TestParamInfo<SplitCase> &row) { return std::string(row.param.name); });

} // namespace
} // namespace tavlin
