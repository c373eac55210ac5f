// SPDX-License-Identifier: MIT
#include "CommandParam.h"
#include "SecretText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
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
                    EncodeCase{"ampersand_would_add_a_parameter", "p&Pass=x", "p%26Pass%3Dx"},
                    EncodeCase{"question_and_hash", "a?b#c", "a%3Fb%23c"},
                    EncodeCase{"percent_is_escaped_itself", "100%25", "100%2525"},
                    EncodeCase{"blank", "my name", "my%20name"},
                    EncodeCase{"control_characters", std::string("\t\x01\x1f\x7f", 4),
                               "%09%01%1F%7F"},
                    EncodeCase{"zero_byte", std::string("a\0b", 3), "a%00b"},
                    EncodeCase{"separators", "a=b/c:d@e;f", "a%3Db%2Fc%3Ad%40e%3Bf"},
                    EncodeCase{"plus_would_be_a_blank", "p+w", "p%2Bw"},
                    EncodeCase{"unreserved_marks_stay", "a-b.c_d~e", "a-b.c_d~e"},
                    EncodeCase{"bytes_above_ascii", "K\xc3\xa4se", "K%C3%A4se"},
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

namespace
{

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps; empty if not found.
std::string MappingFlags(const void *address)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t begin = 0;
        uintptr_t end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find('-') < 17) {
            inside = at >= begin && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

TEST(SecretText, hands_its_text_out_once_and_keeps_it_out_of_core_dumps)
{
    tavlin::SecretText secret;
    secret.Set("/SetUser.cgi?User=bob&Pass=s3cret");
    EXPECT_FALSE(secret.Empty());
    EXPECT_NE(MappingFlags(secret.Storage()).find(" dd"), std::string::npos)
        << MappingFlags(secret.Storage());
    EXPECT_EQ(secret.Take(), "/SetUser.cgi?User=bob&Pass=s3cret");
    EXPECT_TRUE(secret.Empty());
    EXPECT_EQ(secret.Take(), "");

    // The bytes themselves are gone, not only the length.
    const auto *bytes = static_cast<const char *>(secret.Storage());
    EXPECT_EQ(std::string(bytes, 33).find("s3cret"), std::string::npos);

    secret.Set(std::string(10000, 'x')); // outgrows its first page
    EXPECT_EQ(secret.Take().size(), 10000u);
}

} // namespace
