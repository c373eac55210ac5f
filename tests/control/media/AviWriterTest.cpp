// SPDX-License-Identifier: MIT
#include "AviWriter.h"
#include "AviRecovery.h"
#include "FileTimeStamp.h"
#include "WriteFaults.h"

#include "TestJpeg.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavlin;

namespace
{

// Writer tests run in a fresh folder; every AVI file a test leaves there is checked by
// ffprobe and ffmpeg at the end, so the byte layout is also proven against a real reader.
class AviWriterTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (const auto &[file, expect] : m_expected) {
            SCOPED_TRACE(file);
            const ProbeResult r = ProbeAvi(file);
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(r.videoCodec, "mjpeg");
            EXPECT_EQ(r.videoFrames, expect.frames);
            EXPECT_EQ(r.width, expect.width);
            EXPECT_EQ(r.height, expect.height);
            EXPECT_EQ(r.audioCodec, "pcm_s16le");
            EXPECT_EQ(r.sampleRate, 8000);
            EXPECT_EQ(r.channels, 1);
            EXPECT_EQ(r.decodeExit, 0);
            EXPECT_EQ(r.decodeErrors, "");
        }
        // And whatever else a test left behind (ResChange and End files among them).
        EXPECT_EQ(ExpectEveryAviReadable(m_dir.path().toStdString()),
                  int(Files().filter(QStringLiteral(".avi")).size()));
    }

    std::string Path(const QString &name) const { return m_dir.filePath(name).toStdString(); }
    QString Folder() const { return m_dir.path(); }
    QStringList Files() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void ExpectPlayable(const std::string &file, int frames, int width, int height)
    {
        m_expected.push_back({file, {frames, width, height}});
    }
    int Add(AviWriter &w, const Bytes &jpeg, float rate = 10.0F)
    {
        return w.AddFrame(jpeg.data(), jpeg.size(), Folder(), QStringLiteral("cam"), rate);
    }

    QTemporaryDir m_dir;

private:
    struct Expect {
        int frames, width, height;
    };
    std::vector<std::pair<std::string, Expect>> m_expected;
};

struct RateCase {
    const char *name;
    float rate;
    uint32_t microSecPerFrame;
    uint32_t dwRate;
};

class AviWriterRates : public AviWriterTest, public testing::WithParamInterface<RateCase>
{
};

TEST_P(AviWriterRates, one_picture_file_has_the_exact_layout)
{
    const RateCase c = GetParam();
    const Bytes jpeg = JpegOfSize(640, 480, 10001);
    ASSERT_EQ(jpeg.size(), 10001U);
    const std::string file = Path(QStringLiteral("one.avi"));
    {
        AviWriter w;
        EXPECT_EQ(Add(w, jpeg), 1);
        ASSERT_EQ(w.CloseFile(c.rate, QString::fromStdString(file)), 0);
    }
    const Bytes b = ReadFileBytes(file);
    // 2048 header bytes, the chunk with its pad byte, idx1 with one entry.
    ASSERT_EQ(b.size(), 2048U + 8 + 10001 + 1 + 8 + 16);

    EXPECT_EQ(Tag(b, 0), "RIFF");
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(Tag(b, 8), "AVI ");
    EXPECT_EQ(Tag(b, 12), "LIST");
    EXPECT_EQ(U32(b, 16), 358U);
    EXPECT_EQ(Tag(b, 20), "hdrl");
    EXPECT_EQ(Tag(b, 24), "avih");
    EXPECT_EQ(U32(b, 28), 56U);
    EXPECT_EQ(U32(b, 32), c.microSecPerFrame);
    // B = file length - 2048 - 16 * entries = movi content + idx1 header.
    const uint32_t bytesB = uint32_t(b.size() - 2048 - 16);
    EXPECT_EQ(U32(b, 36), uint32_t(double(bytesB) * double(c.rate) / 1.0));
    EXPECT_EQ(U32(b, 40), 0U);
    EXPECT_EQ(U32(b, 44), 0x810U);
    EXPECT_EQ(U32(b, 48), 1U); // dwTotalFrames
    EXPECT_EQ(U32(b, 52), 0U);
    EXPECT_EQ(U32(b, 56), 2U);
    EXPECT_EQ(U32(b, 60), 307200U);
    EXPECT_EQ(U32(b, 64), 640U);
    EXPECT_EQ(U32(b, 68), 480U);
    for (size_t i = 72; i < 88; ++i)
        EXPECT_EQ(b[i], 0) << i;

    EXPECT_EQ(Tag(b, 88), "LIST");
    EXPECT_EQ(U32(b, 92), 142U);
    EXPECT_EQ(Tag(b, 96), "strl");
    EXPECT_EQ(Tag(b, 100), "strh");
    EXPECT_EQ(U32(b, 104), 56U);
    EXPECT_EQ(Tag(b, 108), "vids");
    EXPECT_EQ(Tag(b, 112), "MJPG");
    EXPECT_EQ(U32(b, 116), 0U);
    EXPECT_EQ(U32(b, 124), 0U);
    EXPECT_EQ(U32(b, 128), 1000000U);
    EXPECT_EQ(U32(b, 132), c.dwRate);
    EXPECT_EQ(U32(b, 136), 0U);
    EXPECT_EQ(U32(b, 140), 1U); // dwLength
    EXPECT_EQ(U32(b, 144), 153600U);
    EXPECT_EQ(U32(b, 148), 0U);
    EXPECT_EQ(U32(b, 152), 0U);
    EXPECT_EQ(U16(b, 156), 0);
    EXPECT_EQ(U16(b, 158), 0);
    EXPECT_EQ(U16(b, 160), 640);
    EXPECT_EQ(U16(b, 162), 480);
    EXPECT_EQ(Tag(b, 164), "strf");
    EXPECT_EQ(U32(b, 168), 40U);
    EXPECT_EQ(U32(b, 172), 40U);
    EXPECT_EQ(U32(b, 176), 640U);
    EXPECT_EQ(U32(b, 180), 480U);
    EXPECT_EQ(U16(b, 184), 1);
    EXPECT_EQ(U16(b, 186), 24);
    EXPECT_EQ(Tag(b, 188), "MJPG");
    EXPECT_EQ(U32(b, 192), 460800U);
    EXPECT_EQ(Tag(b, 212), "strn");
    EXPECT_EQ(U32(b, 216), 18U);

    // The audio stream list is there without audio.
    EXPECT_EQ(Tag(b, 238), "LIST");
    EXPECT_EQ(U32(b, 242), 132U);
    EXPECT_EQ(Tag(b, 246), "strl");
    EXPECT_EQ(Tag(b, 250), "strh");
    EXPECT_EQ(Tag(b, 258), "auds");
    EXPECT_EQ(U32(b, 262), 0U);
    EXPECT_EQ(U32(b, 278), 1U);
    EXPECT_EQ(U32(b, 282), 8000U);
    EXPECT_EQ(U32(b, 290), 0U); // dwLength: no audio
    EXPECT_EQ(U32(b, 294), 32768U);
    EXPECT_EQ(U32(b, 302), 1U);
    EXPECT_EQ(Tag(b, 314), "strf");
    EXPECT_EQ(U32(b, 318), 16U);
    EXPECT_EQ(U16(b, 322), 1);
    EXPECT_EQ(U16(b, 324), 1);
    EXPECT_EQ(U32(b, 326), 8000U);
    EXPECT_EQ(U32(b, 330), 16000U);
    EXPECT_EQ(U16(b, 334), 2);
    EXPECT_EQ(U16(b, 336), 16);
    EXPECT_EQ(Tag(b, 338), "strn");
    EXPECT_EQ(U32(b, 342), 32U);
    EXPECT_EQ(Tag(b, 378), "JUNK");
    EXPECT_EQ(U32(b, 382), 1650U);
    for (size_t i = 386; i < 2036; ++i)
        ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(Tag(b, 2036), "LIST");
    EXPECT_EQ(U32(b, 2040), 4U + 8 + 10001 + 1); // movi size
    EXPECT_EQ(Tag(b, 2044), "movi");

    EXPECT_EQ(Tag(b, 2048), "00db");
    EXPECT_EQ(U32(b, 2052), 10001U);
    EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.end(), b.begin() + 2056));
    EXPECT_EQ(b[2056 + 10001], 0); // pad byte

    const size_t idx = 2056 + 10002;
    EXPECT_EQ(Tag(b, idx), "idx1");
    EXPECT_EQ(U32(b, idx + 4), 16U);
    EXPECT_EQ(Tag(b, idx + 8), "00db");
    EXPECT_EQ(U32(b, idx + 12), 0x10U);
    EXPECT_EQ(U32(b, idx + 16), 4U);
    EXPECT_EQ(U32(b, idx + 20), 10001U);
    ExpectPlayable(file, 1, 640, 480);
}

INSTANTIATE_TEST_SUITE_P(AviWriter, AviWriterRates,
                         testing::Values(RateCase{"ten_per_second", 10.0F, 100000, 10000000},
                                         RateCase{"seven_and_a_half", 7.5F, 133333, 7500000}),
                         [](const testing::TestParamInfo<RateCase> &row) {
                             return row.param.name;
                         });

TEST_F(AviWriterTest, audio_follows_the_pictures_in_chunks_of_32768)
{
    const Bytes jpegA = JpegOfSize(640, 480, 12000, 1);
    const Bytes jpegB = JpegOfSize(640, 480, 12001, 2);
    Bytes audio(100000);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = uint8_t(i * 7);
    const std::string file = Path(QStringLiteral("sound.avi"));
    {
        AviWriter w;
        w.AddAudio(audio.data(), 40000); // audio before a picture waits for it
        Add(w, jpegA);
        w.AddAudio(audio.data() + 40000, 60000);
        Add(w, jpegB);
        ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(file)), 0);
    }
    const Bytes b = ReadFileBytes(file);
    EXPECT_EQ(U32(b, 290), 100000U); // audio dwLength
    size_t at = 2048 + 8 + 12000 + 8 + 12001 + 1;
    const uint32_t expectLengths[] = {32768, 32768, 32768, 1696};
    size_t audioDone = 0;
    std::vector<uint32_t> offsets;
    for (uint32_t len : expectLengths) {
        EXPECT_EQ(Tag(b, at), "01wb");
        EXPECT_EQ(U32(b, at + 4), len);
        EXPECT_TRUE(std::equal(audio.begin() + long(audioDone),
                               audio.begin() + long(audioDone + len), b.begin() + long(at + 8)));
        offsets.push_back(uint32_t(at - 2044));
        audioDone += len;
        at += 8 + len;
    }
    EXPECT_EQ(U32(b, 2040), at - 2044); // movi size
    EXPECT_EQ(Tag(b, at), "idx1");
    EXPECT_EQ(U32(b, at + 4), 16U * 6);
    EXPECT_EQ(Tag(b, at + 8), "00db");
    EXPECT_EQ(U32(b, at + 16), 4U);
    EXPECT_EQ(Tag(b, at + 24), "00db");
    EXPECT_EQ(U32(b, at + 32), 4U + 8 + 12000);
    EXPECT_EQ(U32(b, at + 36), 12001U);
    for (size_t i = 0; i < 4; ++i) {
        const size_t e = at + 8 + 32 + 16 * i;
        EXPECT_EQ(Tag(b, e), "01wb");
        EXPECT_EQ(U32(b, e + 4), 0x10U);
        EXPECT_EQ(U32(b, e + 8), offsets[i]);
        EXPECT_EQ(U32(b, e + 12), expectLengths[i]);
    }
    EXPECT_EQ(b.size(), at + 8 + 16 * 6);
    ExpectPlayable(file, 2, 640, 480);
}

TEST_F(AviWriterTest, long_audio_spilled_to_disk_comes_back_intact)
{
    const Bytes jpeg = EncodeJpeg(320, 240);
    Bytes audio(1000000);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = uint8_t(i * 13 + i / 977);
    const std::string file = Path(QStringLiteral("long.avi"));
    {
        AviWriter w;
        for (size_t i = 0; i < 100; ++i) {
            Add(w, jpeg);
            w.AddAudio(audio.data() + i * 10000, 10000);
        }
        ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(file)), 0);
    }
    const Bytes b = ReadFileBytes(file);
    size_t at = 2048 + 100 * (8 + jpeg.size() + (jpeg.size() & 1));
    Bytes back;
    while (Tag(b, at) == "01wb") {
        const uint32_t len = U32(b, at + 4);
        back.insert(back.end(), b.begin() + long(at + 8), b.begin() + long(at + 8 + len));
        at += 8 + len;
    }
    EXPECT_TRUE(back == audio);
    ExpectPlayable(file, 100, 320, 240);
}

// A camera whose pictures stop while its sound goes on (closed, stalled): a minute of sound
// must not pile up in memory, whether or not the file has a picture yet.
TEST_F(AviWriterTest, sound_without_pictures_is_held_in_bounded_memory)
{
    constexpr int kBlocks = 16000 * 60 / 256;
    auto feedMinute = [](AviWriter &w) {
        for (int i = 0; i < kBlocks; ++i) {
            const Bytes block(256, uint8_t(i));
            w.AddAudio(block.data(), block.size());
            ASSERT_LE(w.BufferedAudioBytes(),
                      std::max(AviWriter::kAudioWaitBytes, AviWriter::kAudioFlushBytes));
        }
    };
    const Bytes jpeg = EncodeJpeg(320, 240);

    // Before the file's first picture only the newest sound waits for it.
    const std::string waited = Path(QStringLiteral("waited.avi"));
    {
        AviWriter w;
        feedMinute(w);
        Add(w, jpeg);
        ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(waited)), 0);
    }
    const Bytes a = ReadFileBytes(waited);
    EXPECT_EQ(U32(a, 290), AviWriter::kAudioWaitBytes);
    const size_t lastAudioByte = a.size() - 8 - 16 * (1 + 5) - 1; // before idx1
    EXPECT_EQ(a[lastAudioByte], uint8_t(kBlocks - 1));
    ExpectPlayable(waited, 1, 320, 240);

    // Once the file has a picture, all the sound is kept, on disk.
    const std::string stalled = Path(QStringLiteral("stalled.avi"));
    {
        AviWriter w;
        Add(w, jpeg);
        feedMinute(w);
        EXPECT_EQ(w.AudioBytes(), uint64_t(kBlocks) * 256);
        Add(w, jpeg);
        ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(stalled)), 0);
    }
    EXPECT_EQ(U32(ReadFileBytes(stalled), 290), uint32_t(kBlocks) * 256);
    ExpectPlayable(stalled, 2, 320, 240);
}

TEST_F(AviWriterTest, size_change_writes_a_reschange_file_and_starts_anew)
{
    const Bytes big = EncodeJpeg(640, 480);
    const Bytes small = EncodeJpeg(320, 240);
    const std::string file = Path(QStringLiteral("after.avi"));
    {
        AviWriter w;
        Add(w, big);
        Add(w, big);
        EXPECT_EQ(Add(w, small), 1);
        EXPECT_EQ(w.Width(), 320);
        ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(file)), 0);
    }
    const QStringList files = Files();
    ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(files[0], QStringLiteral("after.avi"));
    EXPECT_TRUE(files[1].startsWith(QStringLiteral("camResChange2"))) << files[1].toStdString();
    EXPECT_TRUE(files[1].endsWith(QStringLiteral(".avi")));
    const Bytes b = ReadFileBytes(file);
    EXPECT_EQ(U32(b, 64), 320U);
    EXPECT_EQ(U32(b, 68), 240U);
    EXPECT_EQ(U32(b, 60), 76800U);
    EXPECT_EQ(U32(b, 192), 115200U);
    EXPECT_EQ(U16(b, 160), 320);
    ExpectPlayable(file, 1, 320, 240);
    ExpectPlayable(Path(files[1]), 2, 640, 480);
}

TEST_F(AviWriterTest, same_width_or_unknown_size_does_not_cut)
{
    const std::string file = Path(QStringLiteral("mixed.avi"));
    {
        AviWriter w;
        Add(w, EncodeJpeg(1280, 1024));
        Add(w, EncodeJpeg(1280, 960));             // same width
        Add(w, EncodeJpeg(320, 240, true));        // grey: no baseline colour header
        Add(w, EncodeJpeg(320, 240, false, true)); // progressive
        EXPECT_EQ(w.FrameCount(), 4);
        ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(file)), 0);
    }
    EXPECT_EQ(Files(), QStringList{QStringLiteral("mixed.avi")});
    const Bytes b = ReadFileBytes(file);
    EXPECT_EQ(U32(b, 64), 1280U);
    EXPECT_EQ(U32(b, 68), 1024U);
}

TEST_F(AviWriterTest, close_without_pictures_writes_nothing)
{
    AviWriter w;
    const Bytes audio(5000, 1);
    w.AddAudio(audio.data(), audio.size());
    EXPECT_EQ(w.CloseFile(10.0F, QString::fromStdString(Path(QStringLiteral("none.avi")))), 0);
    EXPECT_TRUE(Files().isEmpty());
    // The audio went with the reset: a later file starts without it.
    Add(w, EncodeJpeg(320, 240));
    const std::string file = Path(QStringLiteral("later.avi"));
    ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(file)), 0);
    EXPECT_EQ(U32(ReadFileBytes(file), 290), 0U);
    ExpectPlayable(file, 1, 320, 240);
}

TEST_F(AviWriterTest, zero_rate_close_does_nothing_and_keeps_the_file_open)
{
    AviWriter w;
    Add(w, EncodeJpeg(320, 240));
    EXPECT_EQ(w.CloseFile(0.0F, QString::fromStdString(Path(QStringLiteral("x.avi")))),
              AviWriter::kStatusNoFrameRate);
    EXPECT_EQ(w.FrameCount(), 1);
    const std::string file = Path(QStringLiteral("y.avi"));
    EXPECT_EQ(w.CloseFile(5.0F, QString::fromStdString(file)), 0);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("y.avi")});
    ExpectPlayable(file, 1, 320, 240);
}

TEST_F(AviWriterTest, destruction_writes_the_file_in_progress_as_end)
{
    {
        AviWriter w;
        Add(w, EncodeJpeg(320, 240));
        Add(w, EncodeJpeg(320, 240));
    }
    const QStringList files = Files();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("camEnd2"))) << files[0].toStdString();
    ExpectPlayable(Path(files[0]), 2, 320, 240);
}

TEST_F(AviWriterTest, file_in_progress_never_shows_under_an_avi_name)
{
    AviWriter w;
    Add(w, EncodeJpeg(320, 240));
    const QStringList during = Files();
    ASSERT_EQ(during.size(), 2); // the pictures and their companion
    for (const QString &name : during) {
        EXPECT_TRUE(name.startsWith(QLatin1Char('.')));
        EXPECT_FALSE(name.endsWith(QStringLiteral(".avi")));
    }
    const std::string file = Path(QStringLiteral("done.avi"));
    ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(file)), 0);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("done.avi")});
    ExpectPlayable(file, 1, 320, 240);
}

TEST_F(AviWriterTest, picture_above_the_old_scratch_limit_is_written_whole)
{
    const Bytes huge = JpegOfSize(640, 480, 700001);
    const std::string file = Path(QStringLiteral("huge.avi"));
    AviWriter w;
    Add(w, huge);
    Add(w, EncodeJpeg(640, 480));
    ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(file)), 0);
    const Bytes b = ReadFileBytes(file);
    EXPECT_EQ(U32(b, 2052), 700001U);
    EXPECT_TRUE(std::equal(huge.begin(), huge.end(), b.begin() + 2056));
    EXPECT_EQ(Tag(b, 2056 + 700002), "00db");
    ExpectPlayable(file, 2, 640, 480);
}

struct FailCase {
    const char *name;
    // Writes of a file of four pictures: 1 its companion, 2 to 5 the pictures, 6 the index,
    // 7 the headers.
    int failFromWrite;
    int failWrites;      // 0: the disk stays full
    int framesKept;      // pictures in the file completed at close; 0: none
    int framesRecovered; // pictures recovery finds once space is back; 0: nothing left
};

class AviWriterDiskFull : public AviWriterTest, public testing::WithParamInterface<FailCase>
{
};

TEST_P(AviWriterDiskFull, keeps_the_pictures_written_before_the_disk_filled)
{
    const FailCase c = GetParam();
    const std::string before = Path(QStringLiteral("before.avi"));
    const std::string file = Path(QStringLiteral("full.avi"));
    AviWriter w;
    Add(w, EncodeJpeg(320, 240));
    ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(before)), 0);
    ExpectPlayable(before, 1, 320, 240);

    auto faults = std::make_shared<WriteFaults>();
    faults->failFromWrite = c.failFromWrite;
    faults->failWrites = c.failWrites;
    w.SetWriteFaults(faults);
    for (int i = 0; i < 4; ++i)
        Add(w, EncodeJpeg(320, 240, false, false, 80, uint8_t(i * 60)));
    EXPECT_EQ(w.PendingError(), c.failFromWrite <= 5 ? ENOSPC : 0);
    EXPECT_EQ(w.CloseFile(10.0F, QString::fromStdString(file)), ENOSPC);

    if (c.framesKept > 0)
        ExpectPlayable(file, c.framesKept, 320, 240);
    else
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    const QStringList hidden = Files().filter(QRegularExpression(QStringLiteral("^\\.")));
    EXPECT_EQ(hidden.size(), c.framesRecovered > 0 ? 2 : 0) << hidden.join(' ').toStdString();

    // Space is back: what the disk still held becomes a file, and the writer goes on.
    faults->failFromWrite = 0;
    QString error;
    EXPECT_EQ(AviRecovery::RecoverFolder(Folder(), &error), c.framesRecovered > 0 ? 1 : 0)
        << error.toStdString();
    for (const QString &name : Files().filter(QStringLiteral("cam_"))) {
        ExpectPlayable(Path(name), c.framesRecovered, 320, 240);
    }
    Add(w, EncodeJpeg(320, 240));
    const std::string later = Path(QStringLiteral("later.avi"));
    ASSERT_EQ(w.CloseFile(10.0F, QString::fromStdString(later)), 0);
    ExpectPlayable(later, 1, 320, 240);
}

INSTANTIATE_TEST_SUITE_P(AviWriter, AviWriterDiskFull,
                         testing::Values(FailCase{"companion", 1, 0, 0, 0},
                                         FailCase{"first_picture", 2, 0, 0, 0},
                                         FailCase{"third_picture_briefly", 4, 1, 2, 0},
                                         FailCase{"third_picture_for_good", 4, 0, 0, 2},
                                         FailCase{"index_briefly", 6, 1, 0, 4},
                                         FailCase{"headers_for_good", 7, 0, 0, 4}),
                         [](const testing::TestParamInfo<FailCase> &row) {
                             return row.param.name;
                         });

TEST_F(AviWriterTest, unusable_target_name_is_reported_and_leaves_nothing)
{
    AviWriter w;
    Add(w, EncodeJpeg(320, 240));
    EXPECT_EQ(w.CloseFile(10.0F, Folder() + QStringLiteral("/missing/x.avi")), ENOENT);
    EXPECT_TRUE(Files().isEmpty()) << Files().join(QLatin1Char(' ')).toStdString();
}

TEST_F(AviWriterTest, missing_folder_is_reported_at_close)
{
    AviWriter w;
    const Bytes jpeg = EncodeJpeg(320, 240);
    const QString missing = Folder() + QStringLiteral("/nowhere");
    w.AddFrame(jpeg.data(), jpeg.size(), missing, QStringLiteral("cam"), 10.0F);
    EXPECT_EQ(w.PendingError(), ENOENT);
    EXPECT_EQ(w.CloseFile(10.0F, missing + QStringLiteral("/x.avi")), ENOENT);
    EXPECT_TRUE(Files().isEmpty());
}

// The recording's folder for the file may be on another file system (another drive): the
// file is copied there by a thread of the writer's own, and appears under its name only when
// complete. Until then it waits, complete, in the folder it was recorded in.
TEST_F(AviWriterTest, file_for_another_file_system_is_copied_off_the_calling_thread)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/varnex-avi-XXXXXX"));
    struct stat here {
    };
    struct stat there {
    };
    if (!other.isValid() || ::stat(Folder().toLocal8Bit().constData(), &here) != 0 ||
        ::stat(other.path().toLocal8Bit().constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";

    // The copy's first write waits until the test has looked.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> copying{false};
    std::atomic<bool> release{false};
    auto waitFor = [](const std::atomic<bool> &flag) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!flag.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return flag.load();
    };
    auto faults = std::make_shared<WriteFaults>();
    faults->onWrite = [&] {
        if (std::this_thread::get_id() == caller)
            return;
        copying = true;
        waitFor(release);
    };
    const QString target = other.filePath(QStringLiteral("moved.avi"));
    AviWriter w;
    w.SetWriteFaults(faults);
    Add(w, EncodeJpeg(320, 240));
    Add(w, EncodeJpeg(320, 240));
    EXPECT_EQ(w.CloseFile(10.0F, target), 0);
    ASSERT_TRUE(waitFor(copying));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("moved.avi")}); // complete, waiting
    release = true;
    ASSERT_TRUE(w.WaitForMoves(std::chrono::seconds(60)));
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("moved.avi")});
    const ProbeResult r = ProbeAvi(target.toStdString());
    EXPECT_EQ(r.videoFrames, 2);
    EXPECT_EQ(r.decodeErrors, "");
    EXPECT_TRUE(w.TakeMoveFailures().empty());
}

TEST(FileTimeStamp, joins_fields_without_leading_zeros)
{
    const QDateTime t(QDate(2004, 12, 8), QTime(9, 5, 3, 27));
    EXPECT_EQ(FileTimeStamp(t), QStringLiteral("2004_12_8_9_5_3_27"));
    const QDateTime u(QDate(2026, 1, 31), QTime(23, 59, 0, 0));
    EXPECT_EQ(FileTimeStamp(u), QStringLiteral("2026_1_31_23_59_0_0"));
}

struct StampCase {
    const char *name;
    int previousMs; // milliseconds after 12:00:00.000; -1: no previous file
    int nowMs;
    int stampedMs;
};

class DistinctStampTimeTable : public testing::TestWithParam<StampCase>
{
};

TEST_P(DistinctStampTimeTable, gives_every_file_of_a_series_its_own_millisecond)
{
    const StampCase c = GetParam();
    const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0));
    const QDateTime previous = c.previousMs < 0 ? QDateTime() : noon.addMSecs(c.previousMs);
    EXPECT_EQ(DistinctStampTime(noon.addMSecs(c.nowMs), previous), noon.addMSecs(c.stampedMs));
}

INSTANTIATE_TEST_SUITE_P(FileTimeStamp, DistinctStampTimeTable,
                         testing::Values(StampCase{"first_file", -1, 500, 500},
                                         StampCase{"later_millisecond", 500, 501, 501},
                                         StampCase{"same_millisecond", 500, 500, 501},
                                         StampCase{"behind_a_burst", 510, 503, 511},
                                         StampCase{"clock_set_back_an_hour", 3600000, 500, 500}),
                         [](const testing::TestParamInfo<StampCase> &row) {
                             return std::string(row.param.name);
                         });

} // namespace
