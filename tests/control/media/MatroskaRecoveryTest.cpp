// SPDX-License-Identifier: MIT
// Crash recovery of RTSP recordings: a recording process killed mid-file leaves a partial
// Matroska file that recovery turns into a playable, named one; a file still being written and
// a partial file without a picture are handled as such.
#include "../RtspTestServer.h"

#include "MatroskaRecovery.h"
#include "MatroskaWriter.h"
#include "RtspInput.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace
{

QString probe(const QString &file)
{
    return runForOutput("ffprobe", {"-v", "error", "-count_packets", "-show_entries",
                                    "stream=codec_name,nb_read_packets", "-of", "csv=p=0", file})
        .trimmed()
        .replace(',', ' ');
}

QStringList hidden(const QString &folder)
{
    return QDir(folder).entryList({".mkv-*"}, QDir::Files | QDir::Hidden, QDir::Name);
}

class MatroskaRecoveryTest : public ::testing::Test
{
protected:
    // Runs the child that records `pictures` pictures and is killed; the partial file it left.
    QString killedRecording(const std::string &url, const QString &prefix, int pictures)
    {
        SpawnedProcess child;
        EXPECT_TRUE(child.start(MKV_CRASH_CHILD, {QString::fromStdString(url), folder.path(),
                                                  prefix, QString::number(pictures)}));
        EXPECT_TRUE(child.finish(60000));
        EXPECT_TRUE(child.killedBySignal());
        return QString::fromStdString(child.output()).trimmed();
    }

    QTemporaryDir folder;
};

TEST_F(MatroskaRecoveryTest, killed_recording_becomes_a_playable_named_file)
{
    if (const std::string why = RtspTestServer::Missing(); !why.empty())
        GTEST_SKIP() << why;
    RtspTestServer server;
    ASSERT_TRUE(server.start());
    const QString part = killedRecording(server.url("/stream1"), "r-4_!2_", 80);
    ASSERT_TRUE(QFile::exists(part));

    QString error;
    EXPECT_EQ(tavlin::MatroskaRecovery::RecoverFolder(folder.path(), &error), 1)
        << error.toStdString();
    EXPECT_TRUE(hidden(folder.path()).isEmpty());
    const QStringList files = QDir(folder.path()).entryList({"*.mkv"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(
        QRegularExpression("^r-4_!2__\\d{4}(_\\d{1,3}){6}\\.mkv$").match(files[0]).hasMatch())
        << files[0].toStdString();
    // Clusters reach the disk a second apart: most of what was recorded survives the kill.
    const QString streams = probe(folder.filePath(files[0]));
    const QRegularExpressionMatch video = QRegularExpression("^h264 (\\d+)\\n").match(streams);
    ASSERT_TRUE(video.hasMatch()) << streams.toStdString();
    EXPECT_GE(video.captured(1).toInt(), 25);
    EXPECT_TRUE(streams.contains("\naac ")) << streams.toStdString();
}

TEST_F(MatroskaRecoveryTest, leaves_a_file_being_written_and_drops_one_without_a_picture)
{
    // A live writer's file: locked, so left alone.
    if (const std::string why = RtspTestServer::Missing(); !why.empty())
        GTEST_SKIP() << why;
    RtspTestServer server;
    ASSERT_TRUE(server.start());
    std::atomic<bool> stop{false};
    tavlin::RtspInput input(stop);
    std::string openError;
    tavlin::RtspInput::Options options;
    options.url = server.url("/video");
    ASSERT_TRUE(input.Open(options, &openError)) << openError;
    tavlin::MatroskaWriter live;
    ASSERT_EQ(live.Open(folder.path(), "r-1_!0_", *input.Context()->streams[input.VideoStream()],
                        nullptr),
              0);

    // A partial file a crash left before its first picture: nothing to keep.
    QFile empty(folder.filePath(".mkv-Empty1.part"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("\x1a\x45\xdf\xa3");
    empty.close();

    QString error;
    EXPECT_EQ(tavlin::MatroskaRecovery::RecoverFolder(folder.path(), &error), 0);
    const QString livePart = QFileInfo(QString::fromStdString(live.PartPath())).fileName();
    EXPECT_EQ(hidden(folder.path()), (QStringList{livePart, livePart + ".aux"}));
}

TEST_F(MatroskaRecoveryTest, a_prefix_that_could_not_name_a_file_gives_way_to_webcam)
{
    if (const std::string why = RtspTestServer::Missing(); !why.empty())
        GTEST_SKIP() << why;
    RtspTestServer server;
    ASSERT_TRUE(server.start());
    killedRecording(server.url("/video"), "cam", 30);
    const QStringList aux = QDir(folder.path()).entryList({"*.aux"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aux.size(), 1);
    QFile evil(folder.filePath(aux[0]));
    ASSERT_TRUE(evil.open(QIODevice::WriteOnly | QIODevice::Truncate));
    evil.write("../../etc/x");
    evil.close();

    QString error;
    EXPECT_EQ(tavlin::MatroskaRecovery::RecoverFolder(folder.path(), &error), 1);
    const QStringList files = QDir(folder.path()).entryList({"*.mkv"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("webcam_")) << files[0].toStdString();
}

} // namespace
