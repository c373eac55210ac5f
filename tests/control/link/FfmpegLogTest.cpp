// SPDX-License-Identifier: MIT
#include "FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <mutex>

namespace
{

struct RedactCase {
    const char *name;
    const char *text;
    const char *expected;
};

class FfmpegLogRedact : public ::testing::TestWithParam<RedactCase>
{
};

TEST_P(FfmpegLogRedact, hides_every_password_in_a_line)
{
    EXPECT_EQ(tavlin::FfmpegLog::Redact(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    , FfmpegLogRedact,
    ::testing::Values(
        RedactCase{"quoted", "Could not open 'rtsp://admin:pw1@10.0.0.5:554/s1': refused",
                   "Could not open 'rtsp://admin:****@10.0.0.5:554/s1': refused"},
        RedactCase{"two_urls", "rtsp://a:x@h/1 then http://b:y@h/2",
                   "rtsp://a:****@h/1 then http://b:****@h/2"},
        RedactCase{"no_password", "tcp://127.0.0.1:554?timeout=5 failed",
                   "tcp://127.0.0.1:554?timeout=5 failed"},
        RedactCase{"at_in_password", "url rtsp://u:p@ss@h/x", "url rtsp://u:****@h/x"},
        RedactCase{"no_url", "concealing 600 errors", "concealing 600 errors"}),
    [](const auto &row) { return std::string(row.param.name); });

std::mutex g_linesMutex;
QStringList g_lines;

void Capture(QtMsgType, const QMessageLogContext &, const QString &text)
{
    const std::lock_guard<std::mutex> lock(g_linesMutex);
    g_lines << text;
}

TEST(FfmpegLog, library_messages_reach_the_log_without_the_password)
{
    tavlin::FfmpegLog::Install();
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    av_log(nullptr, AV_LOG_ERROR, "%s: Connection refused\n", "rtsp://cam:Secr3t@127.0.0.1/s");
    qInstallMessageHandler(previous);

    const std::lock_guard<std::mutex> lock(g_linesMutex);
    ASSERT_EQ(g_lines.size(), 1);
    EXPECT_TRUE(g_lines[0].contains("rtsp://cam:****@127.0.0.1/s: Connection refused"))
        << g_lines[0].toStdString();
    EXPECT_FALSE(g_lines[0].contains("Secr3t"));
}

} // namespace
