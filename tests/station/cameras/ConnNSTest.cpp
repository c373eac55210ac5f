// SPDX-License-Identifier: MIT
#include "ConnNS.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace
{

struct UrlCase {
    const char *label;
    QStringList parameters;
    const char *url;
};

class ConnNSBuild : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(ConnNSBuild, builds_the_three_forms)
{
    EXPECT_EQ(ConnNS::buildURL(GetParam().parameters), QString::fromUtf8(GetParam().url));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ConnNSBuild,
    ::testing::Values(
        UrlCase{"host_and_port", {"10.0.0.5", "80"}, "http://10.0.0.5:80"},
        UrlCase{"empty_credentials", {"cam", "8080", "", ""}, "http://cam:8080"},
        UrlCase{"login_without_password", {"cam", "80", "admin", ""}, "http://admin:@cam:80"},
        UrlCase{"three_items", {"cam", "80", "admin"}, "http://admin:@cam:80"},
        UrlCase{"both", {"cam", "80", "admin", "secret"}, "http://admin:secret@cam:80"},
        UrlCase{"password_only", {"cam", "80", "", "pw"}, "http://:pw@cam:80"},
        UrlCase{"reserved_characters",
                {"cam", "80", "us:er", "p@ss:w/o?r#d%"},
                "http://us%3Aer:p%40ss%3Aw%2Fo%3Fr%23d%25@cam:80"},
        UrlCase{
            "blank_and_non_ascii", {"cam", "80", "jörg", "a b"}, "http://j%C3%B6rg:a%20b@cam:80"}),
    [](const auto &row) { return std::string(row.param.label); });

TEST(ConnNS, escaped_credentials_keep_the_authority_intact)
{
    const QString password = QStringLiteral("a@b:c/d?e#f%g");
    const QUrl url(ConnNS::buildURL({"127.0.0.1", "8081", "admin", password}));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(url.port(), 8081);
    EXPECT_EQ(url.userName(), QStringLiteral("admin"));
    EXPECT_EQ(url.password(QUrl::FullyDecoded), password);
}

} // namespace
