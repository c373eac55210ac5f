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

struct StreamUrlCase {
    const char *label;
    const char *address;
    const char *login;
    const char *password;
    const char *url;
};

class ConnNSStreamUrl : public ::testing::TestWithParam<StreamUrlCase>
{
};

TEST_P(ConnNSStreamUrl, puts_the_encoded_login_before_the_host)
{
    const StreamUrlCase &c = GetParam();
    EXPECT_EQ(ConnNS::buildStreamURL(QString::fromUtf8(c.address), QString::fromUtf8(c.login),
                                     QString::fromUtf8(c.password)),
              QString::fromUtf8(c.url));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ConnNSStreamUrl,
    ::testing::Values(StreamUrlCase{"no_login", "http://cam:8080/video.mjpg", "", "",
                                    "http://cam:8080/video.mjpg"},
                      StreamUrlCase{"login", "http://cam:8080/video.mjpg", "admin", "pw",
                                    "http://admin:pw@cam:8080/video.mjpg"},
                      StreamUrlCase{"rtsp", "rtsp://cam:554/stream1", "admin", "pw",
                                    "rtsp://admin:pw@cam:554/stream1"},
                      StreamUrlCase{"reserved_characters", "http://cam/a?b=c", "us:er",
                                    "p@ss:w/o?r#d%",
                                    "http://us%3Aer:p%40ss%3Aw%2Fo%3Fr%23d%25@cam/a?b=c"}),
    [](const auto &row) { return std::string(row.param.label); });

struct AddressCase {
    const char *label;
    qint32 kind;
    const char *address;
    qint16 message;
};

class ConnNSStreamAddress : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(ConnNSStreamAddress, is_checked_against_the_kind)
{
    EXPECT_EQ(ConnNS::streamAddressMessage(GetParam().kind, QString::fromUtf8(GetParam().address)),
              GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ConnNSStreamAddress,
    ::testing::Values(
        AddressCase{"mjpeg", ConnNS::kMjpegCamera, "http://cam:81/video.mjpg", 0},
        AddressCase{"mjpeg_upper_case_scheme", ConnNS::kMjpegCamera, "HTTP://cam/video.mjpg", 0},
        AddressCase{"rtsp", ConnNS::kRtspCamera, "rtsp://[::1]:554/s", 0},
        AddressCase{"rtsp_address_for_mjpeg", ConnNS::kMjpegCamera, "rtsp://cam/stream1", 119},
        AddressCase{"http_address_for_rtsp", ConnNS::kRtspCamera, "http://cam/video.mjpg", 119},
        AddressCase{"empty", ConnNS::kMjpegCamera, "", 119},
        AddressCase{"no_host", ConnNS::kMjpegCamera, "http://:80/video.mjpg", 120},
        AddressCase{"only_a_path", ConnNS::kMjpegCamera, "http:///video.mjpg", 120},
        AddressCase{"credentials", ConnNS::kMjpegCamera, "http://admin:pw@cam/video.mjpg", 121},
        AddressCase{"at_in_the_path_is_fine", ConnNS::kMjpegCamera, "http://cam/v@1.mjpg", 0}),
    [](const auto &row) { return std::string(row.param.label); });

} // namespace
