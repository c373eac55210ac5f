// SPDX-License-Identifier: MIT
#include "MatroskaRecordingReader.h"
#include "JpegPictureDecoder.h"
#include "MatroskaRecordings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using PlayerRecordings::numberOf;

namespace
{

// One row of the suite. The name keys the shared recording and names the test instance. The video
// and sound encoder names go into the Recording, which with firstNumber picks the made file
// "<video>_<sound>_<first>.mkv".
struct Coding {
    const char *name;
    const char *video;
    const char *sound;
};

// Each camera coding a stream camera records: pictures with B-frames and key frames every five.
class MatroskaRecordingReaderTest : public ::testing::TestWithParam<Coding>
{
protected:
    // One recording per coding for all the suite's tests: ffmpeg takes a while to make one.
    static void TearDownTestSuite() { s_made.reset(); }
    // Skips when no ffmpeg folder was configured. Otherwise it copies this coding's recording once
    // for the whole suite, then opens a fresh reader for every test, so decode counts and decoding
    // position are not carried from one test to the next.
    void SetUp() override
    {
        if (!MatroskaRecordings::haveFfmpeg())
            GTEST_SKIP() << "ffmpeg makes the test recordings";
        if (!s_made)
            s_made = std::make_unique<Made>();
        // operator[] inserts an empty QString the first time a coding is looked up, so an empty
        // path means "not yet copied". Because it is a reference into the map, the assignment
        // below caches the copy for the coding's later tests.
        QString &path = s_made->paths[GetParam().name];
        if (path.isEmpty()) {
            MatroskaRecordings::Recording r;
            r.firstNumber = 3;
            r.video = QString::fromLatin1(GetParam().video);
            r.sound = QString::fromLatin1(GetParam().sound);
            // The start is a null QDateTime; only the span's path is used.
            path = MatroskaRecordings::write(
                       s_made->dir.path(),
                       QString::fromLatin1(GetParam().name) + QStringLiteral(".mkv"), {}, r)
                       .path;
        }
        // A failed copy leaves the path empty, so this test fails here and the next test of the
        // coding tries the copy again.
        ASSERT_FALSE(path.isEmpty());
        QString error;
        m_reader = MatroskaRecordingReader::open(path, &error);
        ASSERT_TRUE(m_reader) << error.toStdString();
    }
    // With firstNumber 3, index i should read back as number 3 + i.
    int shown(int index) { return numberOf(m_reader->image(index, m_jpeg)); }

    // Kept in a static unique_ptr so the folder and its recordings outlive each test;
    // TearDownTestSuite resets it, which deletes the folder.
    struct Made {
        QTemporaryDir dir;
        std::map<std::string, QString> paths;
    };
    static inline std::unique_ptr<Made> s_made;
    JpegPictureDecoder m_jpeg;
    std::unique_ptr<MatroskaRecordingReader> m_reader;
};

} // namespace

// At 10 pictures a second, picture i sits at i * 100 ms. The duration, 2000, is 19 * 100 plus one
// more picture's 100 ms.
TEST_P(MatroskaRecordingReaderTest, places_every_picture_in_time_from_the_first)
{
    ASSERT_EQ(m_reader->pictureCount(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_reader->pictureTimeMs(i), i * 100) << i;
    EXPECT_EQ(m_reader->durationMs(), 2000);
    EXPECT_NEAR(m_reader->frameRate(), 10.0, 0.01);
}

// Twenty decodes for twenty pictures shown in order: even with B-frames decoded out of show order,
// no picture is decoded twice.
TEST_P(MatroskaRecordingReaderTest, decodes_each_picture_played_in_order_once)
{
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(shown(i), 3 + i) << i;
    EXPECT_EQ(m_reader->picturesDecoded(), 20);
}

// Showing 19 first leaves the decoder at the end, so each step back must restart. The bound is the
// pictures from the key frame to i. With a key frame every five, i = 13 restarts at 10 and decodes
// at most 4.
TEST_P(MatroskaRecordingReaderTest, steps_back_from_the_key_frame_before_the_picture)
{
    ASSERT_EQ(shown(19), 22);
    for (int i = 18; i >= 0; --i) {
        const qint64 before = m_reader->picturesDecoded();
        EXPECT_EQ(shown(i), 3 + i) << i;
        // Never from the file's start: at most the pictures since the key frame.
        EXPECT_LE(m_reader->picturesDecoded() - before, i - m_reader->keyFrameBefore(i) + 1) << i;
    }
}

// Valid indexes are 0..19; 20 and -1 give a null image rather than a picture.
TEST_P(MatroskaRecordingReaderTest, jumps_either_way_show_the_picture_asked_for)
{
    for (const int i : {12, 2, 17, 4, 5, 19, 0, 11})
        EXPECT_EQ(shown(i), 3 + i) << i;
    EXPECT_TRUE(m_reader->image(20, m_jpeg).isNull());
    EXPECT_TRUE(m_reader->image(-1, m_jpeg).isNull());
}

// The recording is 160 x 120. Fitting it into 200 x 60 keeps the shape: height limits, 60 / 120 =
// 0.5, giving 80 x 60. Index 4 is number 3 + 4 = 7.
TEST_P(MatroskaRecordingReaderTest, scales_a_picture_shown_small_to_the_view_once)
{
    const QImage small = m_reader->image(4, m_jpeg, QSize(200, 60));
    EXPECT_EQ(small.size(), QSize(80, 60));
    EXPECT_EQ(numberOf(small), 7);
    // A larger view than recorded: as recorded, not scaled up.
    EXPECT_EQ(m_reader->image(4, m_jpeg, QSize(400, 300)).size(), QSize(160, 120));
}

// The sound comes out as 16-bit samples, read here as qint16. 2000 bytes one second in are 1000
// samples, and the loudest of them must stand above 1000.
TEST_P(MatroskaRecordingReaderTest, gives_the_sound_as_pcm_over_the_recordings_length)
{
    const RecordingReader::SoundFormat format = m_reader->soundFormat();
    EXPECT_EQ(format.sampleRate, PlayerRecordings::kSoundRate);
    EXPECT_EQ(format.channels, 1);
    // Two seconds, give or take the coding's last frame.
    EXPECT_NEAR(double(m_reader->soundBytes()), 2.0 * format.bytesPerSecond(),
                0.1 * format.bytesPerSecond());
    const QByteArray middle = m_reader->sound(format.bytesPerSecond(), 2000);
    ASSERT_EQ(middle.size(), 2000);
    const auto *samples = reinterpret_cast<const qint16 *>(middle.constData());
    const auto loudest = *std::max_element(
        samples, samples + 1000, [](qint16 a, qint16 b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(loudest), 1000) << "a tone, not silence";
}

// Instances are named by the row's name, for example h264_aac.
INSTANTIATE_TEST_SUITE_P(Codings, MatroskaRecordingReaderTest,
                         ::testing::Values(Coding{"h264_g711", "libx264", "pcm_mulaw"},
                                           Coding{"h264_aac", "libx264", "aac"},
                                           Coding{"h265_g711", "libx265", "pcm_mulaw"}),
                         [](const auto &row) { return std::string(row.param.name); });

// Sound read in the player's pieces is the sound read at once: pieces continue the decoding
// without a gap or a repeat, and a jump decodes afresh.
TEST(MatroskaRecordingSound, pieces_and_jumps_give_the_same_samples_as_one_read)
{
    // Outside the fixture, so this test checks for ffmpeg itself and uses the default recording:
    // number 0, libx264, mu-law.
    if (!MatroskaRecordings::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg makes the test recordings";
    QTemporaryDir dir;
    const QString path =
        MatroskaRecordings::write(dir.path(), QStringLiteral("cam.mkv"), {}, {}).path;
    ASSERT_FALSE(path.isEmpty());
    // Two readers, so the piecewise reads share no decoding state with the whole read.
    const auto whole = MatroskaRecordingReader::open(path, nullptr);
    const auto pieces = MatroskaRecordingReader::open(path, nullptr);
    ASSERT_TRUE(whole && pieces);
    const QByteArray all = whole->sound(0, whole->soundBytes());
    ASSERT_EQ(all.size(), whole->soundBytes());
    QByteArray joined;
    // The last piece asks past the end. joined equals all only if such a read stops at soundBytes.
    for (qint64 at = 0; at < all.size(); at += 778)
        joined += pieces->sound(at, 778);
    EXPECT_TRUE(joined == all);
    // The pieces reader has already read to the end, so 20000 and then 1000 are jumps back, and
    // each must decode afresh to match.
    EXPECT_TRUE(pieces->sound(20000, 3000) == all.mid(20000, 3000));
    EXPECT_TRUE(pieces->sound(1000, 3000) == all.mid(1000, 3000));
    EXPECT_TRUE(pieces->sound(all.size(), 100).isEmpty());
}

// Each refusal must also set a non-empty error. The sound-only file exists only where ffmpeg made
// the recordings, so without ffmpeg the test ends after the first two cases.
TEST(MatroskaRecordingOpen, refuses_what_is_not_a_playable_matroska_recording)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("text.mkv"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a recording at all\n");
    file.close();
    QString error;
    EXPECT_FALSE(MatroskaRecordingReader::open(text, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(MatroskaRecordingReader::open(dir.filePath(QStringLiteral("gone.mkv")), &error));
    EXPECT_FALSE(error.isEmpty());
    if (!MatroskaRecordings::haveFfmpeg())
        return;
    // A file whose sound survived but whose pictures did not.
    const QString soundOnly = MatroskaRecordings::soundOnly();
    error.clear();
    EXPECT_FALSE(MatroskaRecordingReader::open(soundOnly, &error));
    EXPECT_FALSE(error.isEmpty());
}
