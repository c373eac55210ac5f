// SPDX-License-Identifier: MIT
#include "AviRecovery.h"
#include "AviWriter.h"

#include "TestJpeg.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tavlin;

namespace
{

class AviRecoveryTest : public testing::Test
{
protected:
    QString Folder() const { return m_dir.path(); }
    std::string Path(const QString &name) const { return m_dir.filePath(name).toStdString(); }
    QStringList Files(const QString &filter = QStringLiteral("*")) const
    {
        return QDir(Folder()).entryList({filter}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList Hidden() const { return Files(QStringLiteral(".*")); }
    int Recover()
    {
        QString error;
        const int n = AviRecovery::RecoverFolder(Folder(), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return n;
    }
    void Add(AviWriter &w, int picture)
    {
        const Bytes jpeg = EncodeJpeg(320, 240, false, false, 80, uint8_t(picture * 40));
        w.AddFrame(jpeg.data(), jpeg.size(), Folder(), QStringLiteral("cam"), 7.5F);
    }
    // The files a recording has on disk, copied under a name nobody holds: what a process
    // killed in the middle of the file leaves behind.
    void CopyAsCrashed(const QString &partName)
    {
        const QString part = Files(QStringLiteral(".avi-*.part")).constFirst();
        ASSERT_TRUE(QFile::copy(m_dir.filePath(part), m_dir.filePath(partName)));
        ASSERT_TRUE(QFile::copy(m_dir.filePath(part + QStringLiteral(".aux")),
                                m_dir.filePath(partName + QStringLiteral(".aux"))));
    }

    QTemporaryDir m_dir;
};

struct TornCase {
    const char *name;
    std::string tail; // bytes after the last whole picture
};

class AviRecoveryTorn : public AviRecoveryTest, public testing::WithParamInterface<TornCase>
{
};

TEST_P(AviRecoveryTorn, rebuilds_every_whole_picture_and_the_sound)
{
    AviWriter live;
    Bytes sound(5000);
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = uint8_t(i * 3);
    for (int i = 0; i < 3; ++i) {
        live.AddAudio(sound.data(), sound.size());
        Add(live, i);
    }
    CopyAsCrashed(QStringLiteral(".avi-CRASH1.part"));
    {
        std::ofstream out(Path(QStringLiteral(".avi-CRASH1.part")),
                          std::ios::app | std::ios::binary);
        out << GetParam().tail;
    }

    // The live writer's own file is held and left alone.
    EXPECT_EQ(Recover(), 1);
    const QStringList avis = Files(QStringLiteral("*.avi"));
    ASSERT_EQ(avis.size(), 1);
    EXPECT_TRUE(avis[0].startsWith(QStringLiteral("cam_"))) << avis[0].toStdString();
    const ProbeResult r = ProbeAvi(Path(avis[0]));
    EXPECT_EQ(r.videoFrames, 3);
    EXPECT_EQ(r.width, 320);
    EXPECT_EQ(r.audioCodec, "pcm_s16le");
    EXPECT_EQ(r.decodeErrors, "");
    const Bytes b = ReadFileBytes(Path(avis[0]));
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(U32(b, 32), 133333U); // the rate the recording last had
    EXPECT_EQ(U32(b, 290), 15000U); // all the sound
    EXPECT_EQ(Hidden().size(), 2);  // the live writer's files only
    live.Discard();
    EXPECT_TRUE(Hidden().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    AviRecovery, AviRecoveryTorn,
    testing::Values(TornCase{"whole_pictures_only", {}},
                    TornCase{"torn_chunk_header", std::string("00db\x10", 5)},
                    TornCase{"torn_picture", std::string("00db\x10\x27\0\0\xFF\xD8\xFF", 11)},
                    TornCase{"zero_filled_tail", std::string(4096, '\0')},
                    TornCase{"foreign_bytes", std::string("garbage that is not a chunk")}),
    [](const testing::TestParamInfo<TornCase> &row) { return row.param.name; });

TEST_F(AviRecoveryTest, file_held_by_a_live_writer_is_left_alone)
{
    AviWriter live;
    Add(live, 0);
    Add(live, 1);
    const QStringList before = Hidden();
    EXPECT_EQ(Recover(), 0);
    EXPECT_EQ(Hidden(), before);
    const QString name = m_dir.filePath(QStringLiteral("cam_done.avi"));
    ASSERT_EQ(live.CloseFile(7.5F, name), 0);
    EXPECT_EQ(ProbeAvi(name.toStdString()).videoFrames, 2);
}

TEST_F(AviRecoveryTest, leftovers_that_hold_nothing_are_removed)
{
    auto touch = [this](const QString &name, const std::string &bytes = {}) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    };
    touch(QStringLiteral(".avi-EMPTY1.part"));                             // created, nothing in it
    touch(QStringLiteral(".avi-ORPHAN.part.aux"), std::string(4096, 'x')); // its file completed
    touch(QStringLiteral(".avi-COPIED.copy"), "half a copy");              // an abandoned copy
    touch(QStringLiteral(".avi-HELDCP.copy"), "a copy in progress");
    touch(QStringLiteral(".hidden-but-not-ours"), "keep");
    touch(QStringLiteral("cam_1.avi"), "not ours to judge");
    const int held = ::open(Path(QStringLiteral(".avi-HELDCP.copy")).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(Recover(), 0);
    EXPECT_EQ(Files(),
              (QStringList{QStringLiteral(".avi-HELDCP.copy"),
                           QStringLiteral(".hidden-but-not-ours"), QStringLiteral("cam_1.avi")}));
    ::close(held);
}

TEST_F(AviRecoveryTest, missing_folder_is_an_error)
{
    QString error;
    EXPECT_EQ(AviRecovery::RecoverFolder(Folder() + QStringLiteral("/gone"), &error), -1);
    EXPECT_FALSE(error.isEmpty());
}

// The prefix comes from the companion file, which anyone who can write the folder can write.
struct PrefixCase {
    const char *name;
    QString prefix;
    QString recoveredAs;

    friend void PrintTo(const PrefixCase &c, std::ostream *os) { *os << c.name; }
};

class AviRecoveryPrefix : public testing::TestWithParam<PrefixCase>
{
};

TEST_P(AviRecoveryPrefix, names_the_file_in_its_folder_with_a_prefix_live_recording_takes)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("rec"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        AviWriter live;
        const Bytes jpeg = EncodeJpeg(320, 240, false, false, 80, 40);
        live.AddFrame(jpeg.data(), jpeg.size(), folder, GetParam().prefix, 7.5F);
        const QString part =
            QDir(folder)
                .entryList({QStringLiteral(".avi-*.part")}, QDir::Files | QDir::Hidden)
                .constFirst();
        for (const QString &suffix : {QString(), QStringLiteral(".aux")})
            ASSERT_TRUE(QFile::copy(folder + "/" + part + suffix,
                                    folder + QStringLiteral("/.avi-CRASH1.part") + suffix));
        live.Discard();
    }

    QString error;
    EXPECT_EQ(AviRecovery::RecoverFolder(folder, &error), 1) << error.toStdString();
    const QStringList avis = QDir(folder).entryList({QStringLiteral("*.avi")}, QDir::Files);
    ASSERT_EQ(avis.size(), 1);
    EXPECT_TRUE(avis[0].startsWith(GetParam().recoveredAs + QLatin1Char('_')))
        << avis[0].toStdString();
    EXPECT_EQ(ProbeAvi(QDir(folder).filePath(avis[0]).toStdString()).videoFrames, 1);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("rec")});
}

INSTANTIATE_TEST_SUITE_P(
    AviRecovery, AviRecoveryPrefix,
    testing::Values(
        PrefixCase{"station_prefix", QStringLiteral("r-1_!0_"), QStringLiteral("r-1_!0_")},
        PrefixCase{"parent_folder", QStringLiteral("../out"), QStringLiteral("webcam")},
        PrefixCase{"sub_folder", QStringLiteral("a/b"), QStringLiteral("webcam")},
        PrefixCase{"dots", QStringLiteral(".."), QStringLiteral("webcam")},
        PrefixCase{"control_character", QStringLiteral("cam\n1"), QStringLiteral("webcam")},
        PrefixCase{"refused_by_live_recording", QStringLiteral("cam?"), QStringLiteral("webcam")},
        PrefixCase{"longer_than_a_name", QString(240, QLatin1Char('x')), QStringLiteral("webcam")}),
    [](const testing::TestParamInfo<PrefixCase> &row) { return row.param.name; });

// The real thing: a process records through the writer and is killed with SIGKILL.
struct KillCase {
    const char *name;
    const char *mode; // "pause": killed while waiting after 25 pictures; "run": while writing
};

class AviRecoveryKill : public AviRecoveryTest, public testing::WithParamInterface<KillCase>
{
};

TEST_P(AviRecoveryKill, killed_recording_becomes_a_playable_file)
{
    const bool paused = std::string(GetParam().mode) == "pause";
    QProcess child;
    child.start(QStringLiteral(AVI_CRASH_CHILD),
                {Folder(), QStringLiteral("25"), QString::fromLatin1(GetParam().mode)});
    ASSERT_TRUE(child.waitForStarted(30000));
    int written = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (written < 25 && std::chrono::steady_clock::now() < deadline) {
        if (!child.canReadLine() && !child.waitForReadyRead(1000))
            continue;
        while (child.canReadLine())
            written = child.readLine().trimmed().toInt();
    }
    ASSERT_GE(written, 25);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(Hidden().isEmpty());

    EXPECT_EQ(Recover(), 1);
    const QStringList avis = Files(QStringLiteral("cam_*.avi"));
    ASSERT_EQ(avis.size(), 1);
    const ProbeResult r = ProbeAvi(Path(avis[0]));
    EXPECT_EQ(r.decodeErrors, "");
    EXPECT_EQ(r.audioCodec, "pcm_s16le");
    const Bytes b = ReadFileBytes(Path(avis[0]));
    if (paused) {
        EXPECT_EQ(r.videoFrames, 25);
        EXPECT_EQ(U32(b, 290), 25U * 1600); // the sound handed in with every picture
    } else {
        EXPECT_GE(r.videoFrames, written);
        EXPECT_GE(U32(b, 290), uint32_t(written) * 1600);
    }
    EXPECT_TRUE(Hidden().isEmpty()) << Hidden().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(AviRecovery, AviRecoveryKill,
                         testing::Values(KillCase{"after_the_last_picture", "pause"},
                                         KillCase{"while_writing", "run"}),
                         [](const testing::TestParamInfo<KillCase> &row) {
                             return row.param.name;
                         });

} // namespace
