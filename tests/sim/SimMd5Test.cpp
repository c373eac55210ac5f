// SPDX-License-Identifier: MIT
#include "Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct Md5Case {
    const char *name;
    // A std::string, so rows built with std::string(56, 'x') carry their full length.
    std::string input;
    const char *hex;
};

class SimMd5 : public ::testing::TestWithParam<Md5Case>
{
};

// Compares md5Hex's output with the expected text exactly, so the digest must come out as 32
// lowercase hex characters.
TEST_P(SimMd5, matches_the_reference_digest)
{
    EXPECT_EQ(vxsim::md5Hex(GetParam().input), GetParam().hex);
}

// The test suite of RFC 1321, and inputs that end right at and past a block's padding room.
INSTANTIATE_TEST_SUITE_P(
    Reference, SimMd5,
    ::testing::Values(
        Md5Case{"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        Md5Case{"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
        Md5Case{"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        Md5Case{"message_digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        Md5Case{"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        Md5Case{"digits_80",
                "1234567890123456789012345678901234567890"
                "1234567890123456789012345678901234567890",
                "57edf4a22be3c955ac49da2e2107b67a"},
        Md5Case{"bytes_56", std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        Md5Case{"bytes_64", std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
