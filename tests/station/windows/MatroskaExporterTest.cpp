// SPDX-License-Identifier: MIT
#include "JpegPictureDecoder.h"
#include "MatroskaRecordingReader.h"
#include "MatroskaRecordings.h"
#include "RecordingExporter.h"
#include "TestJpeg.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using PlayerRecordings::numberOf;

namespace
{

// A stream camera's two recordings: A holds pictures 0..19 from T, B 20..39 from T + 5 s, both
// at 10 a second with a key frame every five pictures.
class MatroskaExporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MatroskaRecordings::haveFfmpeg())
            GTEST_SKIP() << "ffmpeg makes the test recordings";
        ASSERT_TRUE(m_dir.isValid());
        m_spans.append(MatroskaRecordings::write(m_dir.path(), QStringLiteral("a.mkv"), m_t0, {}));
        MatroskaRecordings::Recording b;
        b.firstNumber = 20;
        m_spans.append(
            MatroskaRecordings::write(m_dir.path(), QStringLiteral("b.mkv"), m_t0.addSecs(5), b));
        ASSERT_FALSE(m_spans[0].path.isEmpty() || m_spans[1].path.isEmpty());
    }
    QString out() const { return m_dir.filePath(QStringLiteral("export.mkv")); }
    // The numbers of the exported pictures, in the order they are shown.
    std::vector<int> exportedNumbers()
    {
        QString error;
        const auto reader = MatroskaRecordingReader::open(out(), &error);
        EXPECT_TRUE(reader) << error.toStdString();
        std::vector<int> numbers;
        JpegPictureDecoder jpeg;
        for (int i = 0; reader && i < reader->pictureCount(); ++i)
            numbers.push_back(numberOf(reader->image(i, jpeg)));
        return numbers;
    }

    QTemporaryDir m_dir;
    const QDateTime m_t0 = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    RecordingSpans m_spans;
};

std::vector<int> range(int first, int last)
{
    std::vector<int> out;
    for (int n = first; n <= last; ++n)
        out.push_back(n);
    return out;
}

} // namespace

TEST_F(MatroskaExporterTest, copies_from_the_key_frame_before_the_start_across_recordings)
{
    ASSERT_TRUE(RecordingExporter::exportsMatroska(m_spans, m_t0.addMSecs(1200), m_t0.addSecs(6)));
    // From A's picture 12 (1.2 s) to B's picture 28 (5.8 s).
    const auto result =
        RecordingExporter::exportRange(m_spans, m_t0.addMSecs(1200), m_t0.addMSecs(5800), out());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.recordingsLeftOut, 0);

    // A's pictures from the key frame at 1.0 s, then B's: the gap is not kept.
    std::vector<int> numbers = exportedNumbers();
    ASSERT_GE(numbers.size(), 19U);
    // The coding may send a picture or two past the end ahead of its time.
    ASSERT_LE(numbers.size(), 21U);
    EXPECT_EQ(result.pictures, int(numbers.size()));
    numbers.resize(19);
    EXPECT_EQ(numbers, (range(10, 28)));

    // ffprobe, a reader that is not ours: the packets as recorded, decodable from the start.
    const ProbeResult probe = ProbeAvi(out().toStdString());
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.videoCodec, "h264");
    EXPECT_EQ(probe.width, PlayerRecordings::kWidth);
    EXPECT_EQ(probe.audioCodec, "pcm_mulaw");
    EXPECT_EQ(probe.decodeExit, 0);
    EXPECT_EQ(probe.decodeErrors, "");
}

TEST_F(MatroskaExporterTest, leaves_out_recordings_that_cannot_join_the_export)
{
    // The camera reconfigured to H.265 between the two, and a station recording after them.
    MatroskaRecordings::Recording other;
    other.firstNumber = 20;
    other.video = QStringLiteral("libx265");
    m_spans[1] =
        MatroskaRecordings::write(m_dir.path(), QStringLiteral("b265.mkv"), m_t0.addSecs(5), other);
    m_spans.append(PlayerRecordings::write(m_dir.path(), QStringLiteral("c.avi"), m_t0.addSecs(8),
                                           {.firstNumber = 40}));
    const auto result = RecordingExporter::exportRange(m_spans, m_t0, m_t0.addSecs(20), out());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.recordingsLeftOut, 2);
    EXPECT_EQ(exportedNumbers(), (range(0, 19)));

    // Starting in the station's recording, the export is an AVI file without the others.
    const QString avi = m_dir.filePath(QStringLiteral("export.avi"));
    const auto aviResult =
        RecordingExporter::exportRange(m_spans, m_t0.addSecs(8), m_t0.addSecs(20), avi);
    ASSERT_TRUE(aviResult.ok) << aviResult.error.toStdString();
    EXPECT_EQ(aviResult.pictures, 20);
}

TEST_F(MatroskaExporterTest, leaves_no_file_when_cancelled_empty_or_unwritable)
{
    int asked = 0;
    auto result = RecordingExporter::exportRange(m_spans, m_t0, m_t0.addSecs(10), out(),
                                                 [&asked] { return ++asked > 5; });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.isEmpty()) << "a cancel is no failure";

    result =
        RecordingExporter::exportRange(m_spans, m_t0.addMSecs(2100), m_t0.addMSecs(2200), out());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());

    const QString nowhere = m_dir.filePath(QStringLiteral("no/such/folder/export.mkv"));
    result = RecordingExporter::exportRange(m_spans, m_t0, m_t0.addSecs(1), nowhere);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());

    // Nothing beside the two recordings, not even a hidden part.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("a.mkv"), QStringLiteral("b.mkv")}));
}
