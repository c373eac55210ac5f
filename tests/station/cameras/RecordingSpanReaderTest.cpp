// SPDX-License-Identifier: MIT
#include "RecordingSpanReader.h"

#include "RecordingLengthCache.h"

#include "../windows/RecordingFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second));
}

// Named as the control names a closed recording: the stamp is the moment it was closed.
QString recordingName(int camera, int flags, const QDateTime &closed)
{
    return QStringLiteral("r-%1_!%2__%3.avi")
        .arg(camera)
        .arg(flags)
        .arg(closed.toString(QStringLiteral("yyyy_M_d_H_m_s_zzz")));
}

class RecordingSpanReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // A recording of lengthSeconds closed at closed, below the folder ("name" or "sub/name").
    void record(const QString &relative, int lengthSeconds, const QDateTime &closed)
    {
        ASSERT_TRUE(RecordingFixtures::writeRecording(path(relative), lengthSeconds, closed));
    }

    QTemporaryDir m_dir;
};

// Camera 1 shares its folder with camera 2 and camera 10; it recorded into its top folder and,
// past its 5000th file, into its prefix sub-folder.
TEST_F(RecordingSpanReaderTest, places_the_cameras_own_recordings_in_time_order)
{
    record(recordingName(1, 1, at(10, 30)), 60, at(10, 30));
    record(recordingName(1, 0, at(10, 0)), 30, at(10, 0));
    record(QStringLiteral("r-1_!0_1/") + recordingName(1, 0, at(11, 0)), 10, at(11, 0));
    // Not camera 1's: another camera's files and sub-folder, a file the station did not name,
    // a partial file in progress, a snapshot, and camera 1's name in camera 2's sub-folder.
    record(recordingName(2, 0, at(10, 10)), 30, at(10, 10));
    record(recordingName(10, 0, at(10, 20)), 30, at(10, 20));
    record(QStringLiteral("holiday.avi"), 30, at(10, 40));
    record(QStringLiteral(".avi-Ab12Cd.part"), 30, at(10, 45));
    ASSERT_TRUE(RecordingFixtures::writeFile(
        path(QStringLiteral("s-1_!0__2026_3_1_10_50_0_000.jpg")), "jpeg", at(10, 50)));
    record(QStringLiteral("r-2_!0_1/") + recordingName(1, 0, at(11, 10)), 10, at(11, 10));

    const RecordingSpans spans = RecordingSpanReader::spansOf(1, m_dir.path());

    ASSERT_EQ(spans.size(), 3);
    EXPECT_EQ(spans[0].path, path(recordingName(1, 0, at(10, 0))));
    EXPECT_EQ(spans[0].start, at(9, 59, 30));
    EXPECT_EQ(spans[0].end, at(10, 0));
    EXPECT_FALSE(spans[0].motion);
    EXPECT_EQ(spans[1].path, path(recordingName(1, 1, at(10, 30))));
    EXPECT_EQ(spans[1].start, at(10, 29));
    EXPECT_TRUE(spans[1].motion);
    EXPECT_EQ(spans[2].path, path(QStringLiteral("r-1_!0_1/") + recordingName(1, 0, at(11, 0))));
    EXPECT_EQ(spans[2].start, at(10, 59, 50));
    EXPECT_EQ(spans[2].end, at(11, 0));
}

// A stream camera's recording is placed from the Duration in its Matroska head.
TEST_F(RecordingSpanReaderTest, places_a_matroska_recording_by_its_length)
{
    const QString name = QStringLiteral("r-1_!1__2026_3_1_10_0_0_000.mkv");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEX_TEST_DATA_DIR "/recording_3s.mkv"), path(name)));
    RecordingFixtures::setLastWrite(path(name), at(10, 0));
    const RecordingSpans spans = RecordingSpanReader::spansOf(1, m_dir.path());
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0].end, at(10, 0));
    EXPECT_NEAR(spans[0].start.msecsTo(spans[0].end), 3000, 1);
    EXPECT_TRUE(spans[0].motion);
}

// A second pass takes the lengths it read before, but only from files that did not change:
// a recording written again under its name is read again.
TEST_F(RecordingSpanReaderTest, a_second_pass_reads_again_only_what_changed)
{
    const QString kept = recordingName(1, 0, at(10, 0));
    const QString rewritten = recordingName(1, 0, at(11, 0));
    const QString resized = recordingName(1, 0, at(12, 0));
    record(kept, 30, at(10, 0));
    record(rewritten, 30, at(11, 0));
    record(resized, 30, at(12, 0));
    RecordingLengthCache lengths;
    ASSERT_EQ(RecordingSpanReader::spansOf(1, m_dir.path(), {}, &lengths).size(), 3);

    record(rewritten, 20, at(11, 0).addSecs(5));
    // Same last-write time, another length and size.
    ASSERT_TRUE(RecordingFixtures::writeFile(
        path(resized), RecordingFixtures::aviHeader(100, 10) + QByteArray(16, '\0'), at(12, 0)));
    const RecordingSpans spans = RecordingSpanReader::spansOf(1, m_dir.path(), {}, &lengths);

    ASSERT_EQ(spans.size(), 3);
    EXPECT_EQ(spans[0].start, at(9, 59, 30));
    EXPECT_EQ(spans[1].start, at(10, 59, 45));
    EXPECT_EQ(spans[1].end, at(11, 0, 5));
    EXPECT_EQ(spans[2].start, at(11, 59, 50));
}

// The lengths one timeline read, saved, spare the next one (a new window, the station started
// again) the headers of every recording not written since.
TEST_F(RecordingSpanReaderTest, saved_lengths_spare_a_new_cache_the_unchanged_headers)
{
    const QString kept = recordingName(1, 0, at(10, 0));
    const QString rewritten = recordingName(1, 0, at(11, 0));
    record(kept, 30, at(10, 0));
    record(rewritten, 30, at(11, 0));
    const QString saved = path(QStringLiteral("data/lengths-1.dat"));
    {
        RecordingLengthCache first;
        ASSERT_EQ(RecordingSpanReader::spansOf(1, m_dir.path(), {}, &first).size(), 2);
        ASSERT_TRUE(first.saveIfChanged(saved));
    }
    // The kept file's header now says 50 s at the same size and last-write time: a header read
    // would show it. The other is written again.
    const qint64 size = QFileInfo(path(kept)).size();
    record(kept, 50, at(10, 0));
    ASSERT_EQ(QFileInfo(path(kept)).size(), size);
    record(rewritten, 20, at(11, 0).addSecs(5));

    RecordingLengthCache second;
    ASSERT_TRUE(second.load(saved));
    const RecordingSpans spans = RecordingSpanReader::spansOf(1, m_dir.path(), {}, &second);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans[0].start, at(9, 59, 30));
    EXPECT_EQ(spans[1].start, at(10, 59, 45));

    // A file that is not a saved cache (damaged, cut short, empty) adds nothing.
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const QString damaged = path(QStringLiteral("data/damaged.dat"));
    for (const QByteArray &content :
         {bytes.left(bytes.size() - 3), QByteArray("VXLC not really"), QByteArray()}) {
        ASSERT_TRUE(RecordingFixtures::writeFile(damaged, content, at(12, 0)));
        RecordingLengthCache third;
        EXPECT_FALSE(third.load(damaged));
        EXPECT_EQ(RecordingSpanReader::spansOf(1, m_dir.path(), {}, &third)[0].start,
                  at(9, 59, 10));
    }
}

TEST_F(RecordingSpanReaderTest, a_missing_or_empty_folder_has_no_recordings)
{
    EXPECT_TRUE(RecordingSpanReader::spansOf(1, path(QStringLiteral("gone"))).isEmpty());
    EXPECT_TRUE(RecordingSpanReader::spansOf(1, QString()).isEmpty());
}

TEST_F(RecordingSpanReaderTest, a_pipe_named_like_a_recording_is_passed_over)
{
    const QString pipe = path(recordingName(1, 0, at(10, 0)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    record(recordingName(1, 0, at(11, 0)), 10, at(11, 0));

    const RecordingSpans spans = RecordingSpanReader::spansOf(1, m_dir.path());

    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0].end, at(11, 0));
}

TEST_F(RecordingSpanReaderTest, stops_when_cancelled)
{
    for (int i = 0; i < 300; ++i)
        record(recordingName(1, 0, at(10, 0).addSecs(i)), 1, at(10, 0).addSecs(i));
    EXPECT_TRUE(RecordingSpanReader::spansOf(1, m_dir.path(), [] { return true; }).isEmpty());
}

// A header that gives no usable length leaves the recording a moment at its end, never a span
// reaching back over the timeline.
struct HeaderCase {
    const char *name;
    QByteArray bytes;
};

class RecordingSpanHeaderTest : public RecordingSpanReaderTest,
                                public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(RecordingSpanHeaderTest, a_recording_without_a_usable_length_spans_no_time)
{
    const QString name = recordingName(1, 0, at(10, 0));
    ASSERT_TRUE(RecordingFixtures::writeFile(path(name), GetParam().bytes, at(10, 0)));

    const RecordingSpans spans = RecordingSpanReader::spansOf(1, m_dir.path());

    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0].start, at(10, 0));
    EXPECT_EQ(spans[0].end, at(10, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, RecordingSpanHeaderTest,
    ::testing::Values(HeaderCase{"empty", QByteArray()},
                      HeaderCase{"not_an_avi", QByteArray(8192, 'x')},
                      HeaderCase{"cut_short", RecordingFixtures::aviHeader(100, 10).left(40)},
                      // 4 billion pictures at one a second: years, and more milliseconds
                      // than 64 bits hold once multiplied out.
                      HeaderCase{"years_long", RecordingFixtures::aviHeader(0xffffffffu, 1)}),
    [](const ::testing::TestParamInfo<HeaderCase> &row) { return std::string(row.param.name); });

} // namespace
