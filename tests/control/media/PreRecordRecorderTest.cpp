// SPDX-License-Identifier: MIT
// AVI recordings that begin with the pictures and sound kept before they were started.
#include "CaptureRecorder.h"

#include "TestJpeg.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using namespace tavlin;

namespace
{

class QuietHost : public CaptureRecorderHost
{
public:
    void ShowRecordStatus(const QString &) override {}
    void ShowIndicator(int, int) override {}
    void SetRecordMenuText(const QString &) override {}
    void PostWarning(const QString &caption, const QString &) override
    {
        warnings.push_back(caption);
    }
    std::vector<QString> warnings;
};

// The picture chunks of an AVI file, as their lengths: the tests tell their pictures apart by
// length. Also the sound it holds.
struct AviContent {
    std::vector<size_t> pictureSizes;
    size_t soundBytes = 0;
    uint32_t microsPerPicture = 0;
};

AviContent ReadAvi(const std::string &path)
{
    const Bytes avi = ReadFileBytes(path);
    AviContent content;
    if (avi.size() < 2048)
        return content;
    content.microsPerPicture = U32(avi, 32);
    for (size_t at = 2048; at + 8 <= avi.size();) {
        const std::string id = Tag(avi, at);
        const size_t length = U32(avi, at + 4);
        if (id == "00db")
            content.pictureSizes.push_back(length);
        else if (id == "01wb")
            content.soundBytes += length;
        else
            break;
        at += 8 + length + length % 2;
    }
    return content;
}

constexpr int64_t kStepMs = 100;     // ten pictures a second
constexpr size_t kSoundBlock = 1600; // 100 ms of 8 kHz 16-bit mono

// A recorder whose pictures are numbered by their length (picture n: kFirstSize + 2 n bytes),
// each followed by 100 ms of sound, on a clock the test moves.
class PreRecordRecorder : public testing::TestWithParam<bool>
{
protected:
    static constexpr size_t kFirstSize = 2000;

    PreRecordRecorder()
        : m_recorder(
              m_host, [this] { return m_nowMs; },
              [this] {
                  return QStringLiteral("2026_1_1_0_0_0_%1")
                      .arg(++m_stamps, 6, 10, QLatin1Char('0'));
              })
    {
        m_recorder.SetAviPath(m_dir.path());
        m_recorder.SetAviPre(QStringLiteral("cam"));
        if (GetParam()) {
            m_recorder.SetWriteInBackground(true, [this](std::function<void()> call) {
                std::lock_guard lock(m_postedMutex);
                m_posted.push_back(std::move(call));
            });
        }
    }
    void TearDown() override { ExpectEveryAviReadable(m_dir.path().toStdString()); }

    // Pictures `from` to `to` (inclusive), one every 100 ms, each with its sound.
    void Feed(int from, int to)
    {
        const Bytes sound(kSoundBlock, 7);
        for (int n = from; n <= to; ++n) {
            m_nowMs += kStepMs;
            const Bytes jpeg = JpegOfSize(64, 48, kFirstSize + 2 * size_t(n));
            m_recorder.RecordPicture(jpeg.data(), jpeg.size());
            m_recorder.RecordAudio(sound.data(), sound.size());
        }
    }
    // The one file written, once the writer has done its work.
    AviContent OnlyFile()
    {
        EXPECT_TRUE(m_recorder.WaitForMoves(std::chrono::seconds(10)));
        const QStringList files =
            QDir(m_dir.path()).entryList({QStringLiteral("*.avi")}, QDir::Files, QDir::Name);
        EXPECT_EQ(files.size(), 1);
        if (files.isEmpty())
            return {};
        return ReadAvi(QDir(m_dir.path()).filePath(files.front()).toStdString());
    }
    static std::vector<size_t> Numbered(int from, int to)
    {
        std::vector<size_t> sizes;
        for (int n = from; n <= to; ++n)
            sizes.push_back(kFirstSize + 2 * size_t(n));
        return sizes;
    }

    QTemporaryDir m_dir;
    QuietHost m_host;
    int64_t m_nowMs = 1000;
    int m_stamps = 0;
    std::mutex m_postedMutex;
    std::vector<std::function<void()>> m_posted;
    CaptureRecorder m_recorder;
};

TEST_P(PreRecordRecorder, a_recording_begins_with_the_last_seconds_before_its_start)
{
    ASSERT_TRUE(m_recorder.SetPreRecordSeconds(2).ok);
    Feed(0, 49); // five seconds before the start
    ASSERT_TRUE(m_recorder.SetAvi(true).ok);
    Feed(50, 54);
    ASSERT_TRUE(m_recorder.SetAvi(false).ok);

    const AviContent avi = OnlyFile();
    // Started at picture 49's time: pictures 29 (two seconds before) to 54, in order.
    EXPECT_EQ(avi.pictureSizes, Numbered(29, 54));
    EXPECT_EQ(avi.soundBytes, 26 * kSoundBlock);
    EXPECT_EQ(avi.microsPerPicture, 100000U); // the kept pictures count in the rate
    EXPECT_TRUE(m_host.warnings.empty());
}

TEST_P(PreRecordRecorder, off_by_default_a_recording_begins_with_its_first_picture)
{
    EXPECT_EQ(m_recorder.PreRecordSeconds(), 0);
    EXPECT_EQ(m_recorder.PreRecordBytes(), 8 << 20);
    Feed(0, 49);
    EXPECT_EQ(m_recorder.PreRecordHeldPictures(), 0U);
    ASSERT_TRUE(m_recorder.SetAvi(true).ok);
    Feed(50, 54);
    ASSERT_TRUE(m_recorder.SetAvi(false).ok);

    const AviContent avi = OnlyFile();
    EXPECT_EQ(avi.pictureSizes, Numbered(50, 54));
    EXPECT_EQ(avi.soundBytes, 5 * kSoundBlock);
    EXPECT_EQ(avi.microsPerPicture, 100000U);
}

TEST_P(PreRecordRecorder, the_byte_bound_keeps_only_the_newest_pictures)
{
    ASSERT_TRUE(m_recorder.SetPreRecordSeconds(30).ok);
    // Pictures 46 to 49 with their sound fill it; the fifth-newest does not fit.
    const size_t newestFour = 4 * kSoundBlock + Numbered(46, 49)[0] + Numbered(46, 49)[1] +
                              Numbered(46, 49)[2] + Numbered(46, 49)[3];
    ASSERT_TRUE(m_recorder.SetPreRecordBytes(int(newestFour)).ok);
    Feed(0, 49);
    EXPECT_LE(m_recorder.PreRecordHeldBytes(), newestFour);
    ASSERT_TRUE(m_recorder.SetAvi(true).ok);
    Feed(50, 51);
    ASSERT_TRUE(m_recorder.SetAvi(false).ok);

    EXPECT_EQ(OnlyFile().pictureSizes, Numbered(46, 51));
}

TEST_P(PreRecordRecorder, zero_around_a_start_records_without_the_kept_pictures)
{
    ASSERT_TRUE(m_recorder.SetPreRecordSeconds(2).ok);
    Feed(0, 29);
    ASSERT_TRUE(m_recorder.SetPreRecordSeconds(0).ok); // an operator's own start
    ASSERT_TRUE(m_recorder.SetAvi(true).ok);
    ASSERT_TRUE(m_recorder.SetPreRecordSeconds(2).ok);
    Feed(30, 34);
    // Nothing is kept while it records: those pictures are in the file already.
    EXPECT_EQ(m_recorder.PreRecordHeldPictures(), 0U);
    ASSERT_TRUE(m_recorder.SetAvi(false).ok);
    EXPECT_EQ(OnlyFile().pictureSizes, Numbered(30, 34));
    // Kept again from the stop on.
    Feed(35, 36);
    EXPECT_EQ(m_recorder.PreRecordHeldPictures(), 2U);
}

TEST_P(PreRecordRecorder, kept_pictures_fill_files_and_stay_outside_the_limits)
{
    ASSERT_TRUE(m_recorder.SetPreRecordSeconds(1).ok);
    ASSERT_TRUE(m_recorder.SetJpgNumInAvi(8).ok);
    ASSERT_TRUE(m_recorder.SetDownAviType(1).ok);
    ASSERT_TRUE(m_recorder.SetAviDownNum(3).ok);
    Feed(0, 19);
    ASSERT_TRUE(m_recorder.SetAvi(true).ok);
    Feed(20, 23); // the fourth picture after the start ends it
    EXPECT_FALSE(m_recorder.Avi());
    ASSERT_TRUE(m_recorder.WaitForMoves(std::chrono::seconds(10)));
    std::vector<size_t> recorded;
    for (const QString &name :
         QDir(m_dir.path()).entryList({QStringLiteral("*.avi")}, QDir::Files, QDir::Name)) {
        const AviContent avi = ReadAvi(QDir(m_dir.path()).filePath(name).toStdString());
        EXPECT_LE(avi.pictureSizes.size(), 8U);
        recorded.insert(recorded.end(), avi.pictureSizes.begin(), avi.pictureSizes.end());
    }
    // Pictures 9 to 19 kept (one second before picture 19), then three of its own.
    EXPECT_EQ(recorded, Numbered(9, 22));
}

INSTANTIATE_TEST_SUITE_P(CaptureRecorder, PreRecordRecorder, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &row) {
                             return row.param ? std::string("written_in_background")
                                              : std::string("written_on_the_caller");
                         });

TEST(PreRecordProperties, refuse_values_out_of_range_with_their_text)
{
    QuietHost host;
    CaptureRecorder recorder(host);
    EXPECT_EQ(recorder.SetPreRecordSeconds(-1).error,
              QStringLiteral("PreRecordSeconds is from 0 to 600"));
    EXPECT_EQ(recorder.SetPreRecordSeconds(601).error,
              QStringLiteral("PreRecordSeconds is from 0 to 600"));
    EXPECT_TRUE(recorder.SetPreRecordSeconds(600).ok);
    EXPECT_EQ(recorder.SetPreRecordBytes(-1).error,
              QStringLiteral("PreRecordBytes is not less than 0"));
    EXPECT_EQ(recorder.PreRecordSeconds(), 600);
    EXPECT_EQ(recorder.PreRecordBytes(), 8 << 20);
}

} // namespace
