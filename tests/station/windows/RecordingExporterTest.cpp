// SPDX-License-Identifier: MIT
#include "RecordingExporter.h"
#include "AviRecordingReader.h"
#include "JpegPictureDecoder.h"
#include "PlayerRecordings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PlayerRecordings;

namespace
{

// A at 10 pictures per second (numbers 0..19, 0 to 2 s), B at 5 (numbers 20..29, from 5 s).
class RecordingExporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_spans.append(write(m_dir.path(), QStringLiteral("a.avi"), m_t0, {.firstNumber = 0}));
        m_spans.append(write(m_dir.path(), QStringLiteral("b.avi"), m_t0.addSecs(5),
                             {.pictures = 10, .frameRate = 5.0F, .firstNumber = 20}));
    }
    QString out() const { return m_dir.filePath(QStringLiteral("export.avi")); }

    QTemporaryDir m_dir;
    const QDateTime m_t0 = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    RecordingSpans m_spans;
};

} // namespace

TEST_F(RecordingExporterTest, copies_a_range_across_recordings_into_one_readable_file)
{
    // From A's picture 15 (1.5 s) to B's picture 24 (5.8 s).
    const auto result =
        RecordingExporter::exportRange(m_spans, m_t0.addMSecs(1500), m_t0.addMSecs(5800), out());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.pictures, 5 + 5);

    // The pictures are the recorded bytes, in order.
    QString error;
    const auto reader = AviRecordingReader::open(out(), &error);
    ASSERT_TRUE(reader) << error.toStdString();
    EXPECT_TRUE(reader->readFromIndex());
    ASSERT_EQ(reader->pictureCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(reader->picture(i), pictureBytes(15 + i)) << i;
    // 0.5 s from A and 1 s from B: 10 pictures in 1.5 s.
    EXPECT_NEAR(reader->frameRate(), 10.0 / 1.5, 0.001);
    // Each recording's sound for its pictures: A's from 1.5 s, then B's from its start.
    ASSERT_EQ(reader->soundFormat().sampleRate, kSoundRate);
    EXPECT_EQ(reader->soundBytes(), qint64(1.5 * kSoundRate * 2));
    EXPECT_EQ(reader->sound(0, 8000), rampSound(12000, 4000));
    EXPECT_EQ(reader->sound(8000, 16000), rampSound(0, 8000));

    // ffprobe, a reader that is not ours, agrees.
    const ProbeResult probe = ProbeAvi(out().toStdString());
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.videoCodec, "mjpeg");
    EXPECT_EQ(probe.width, kWidth);
    EXPECT_EQ(probe.height, kHeight);
    EXPECT_EQ(probe.videoFrames, 10);
    EXPECT_EQ(probe.audioCodec, "pcm_s16le");
    EXPECT_EQ(probe.sampleRate, kSoundRate);
    EXPECT_EQ(probe.decodeExit, 0) << probe.decodeErrors;
}

TEST_F(RecordingExporterTest, keeps_the_sound_in_step_where_a_recording_has_none)
{
    RecordingSpans spans;
    spans.append(write(m_dir.path(), QStringLiteral("silent.avi"), m_t0.addSecs(-10),
                       {.pictures = 10, .firstNumber = 30, .sound = false}));
    spans.append(m_spans[0]);
    const auto result =
        RecordingExporter::exportRange(spans, m_t0.addSecs(-10), m_t0.addMSecs(900), out());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const auto reader = AviRecordingReader::open(out(), nullptr);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->pictureCount(), 20);
    // A second of silence for the silent recording's pictures, then A's sound from its start.
    EXPECT_EQ(reader->sound(0, 16000), QByteArray(16000, '\0'));
    EXPECT_EQ(reader->sound(16000, 200), rampSound(0, 100));
}

TEST_F(RecordingExporterTest, leaves_no_file_when_there_is_nothing_to_export_or_it_is_cancelled)
{
    // Between the recordings.
    auto result =
        RecordingExporter::exportRange(m_spans, m_t0.addMSecs(2100), m_t0.addMSecs(4900), out());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(QFile::exists(out()));

    int asked = 0;
    result = RecordingExporter::exportRange(m_spans, m_t0, m_t0.addSecs(10), out(),
                                            [&asked] { return ++asked > 3; });
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(QFile::exists(out()));
    // Nor a temporary file beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(RecordingExporterTest, reports_a_file_that_cannot_be_written)
{
    const QString path = m_dir.filePath(QStringLiteral("no/such/folder/export.avi"));
    const auto result = RecordingExporter::exportRange(m_spans, m_t0, m_t0.addSecs(1), path);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}
