// SPDX-License-Identifier: MIT
#include "RecordingPlayback.h"
#include "MatroskaRecordings.h"
#include "PlayerRecordings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace PlayerRecordings;

namespace
{

// Records what the player queued for the sound output.
struct SoundLog {
    int opens = 0;
    int flushes = 0;
    QByteArray queued; // since the last flush
    QByteArray all;
};

class RecordingSink : public SoundSink
{
public:
    explicit RecordingSink(SoundLog &log) : m_log(log) {}
    bool open(int sampleRate, int channels) override
    {
        ++m_log.opens;
        return sampleRate == kSoundRate && channels == 1;
    }
    void write(const QByteArray &pcm) override
    {
        m_log.queued += pcm;
        m_log.all += pcm;
    }
    void flush() override
    {
        ++m_log.flushes;
        m_log.queued.clear();
    }

private:
    SoundLog &m_log;
};

// Two recordings of one camera with a gap between them: A holds pictures 0..19 at 10 per
// second from T, B pictures 20..39 from T + 5 s.
class RecordingPlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_spans.append(write(m_dir.path(), QStringLiteral("a.avi"), m_t0, {.firstNumber = 0}));
        m_spans.append(
            write(m_dir.path(), QStringLiteral("b.avi"), m_t0.addSecs(5), {.firstNumber = 20}));
        m_playback = std::make_unique<RecordingPlayback>(std::make_unique<RecordingSink>(m_sound),
                                                         [this] { return m_nowMs; });
    }

    // Moves the real clock on and lets the player catch up, as its timer would.
    void elapse(qint64 ms)
    {
        m_nowMs += ms;
        m_playback->advance();
    }
    int shown() const { return numberOf(m_playback->picture()); }
    qint64 shownOffsetMs() const { return m_t0.msecsTo(m_playback->pictureTime()); }

    QTemporaryDir m_dir;
    const QDateTime m_t0 = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    RecordingSpans m_spans;
    SoundLog m_sound;
    qint64 m_nowMs = 1000;
    std::unique_ptr<RecordingPlayback> m_playback;
};

} // namespace

TEST_F(RecordingPlaybackTest, shows_the_picture_recorded_at_the_requested_time)
{
    m_playback->load(m_spans, m_t0.addMSecs(1250));
    EXPECT_TRUE(m_playback->isPlaying());
    EXPECT_EQ(shown(), 12);
    EXPECT_EQ(shownOffsetMs(), 1200);

    // In the gap between the recordings: the first picture after it.
    m_playback->seek(m_t0.addSecs(3));
    EXPECT_EQ(shown(), 20);
    EXPECT_EQ(shownOffsetMs(), 5000);
    // Before the first recording: its first picture.
    m_playback->seek(m_t0.addSecs(-30));
    EXPECT_EQ(shown(), 0);
}

TEST_F(RecordingPlaybackTest, plays_on_into_the_next_recording_over_the_gap)
{
    m_playback->load(m_spans, m_t0.addMSecs(1800));
    elapse(150);
    EXPECT_EQ(shown(), 19);
    elapse(100); // past the end of A at 2.0 s: B's first picture, not 3 s of nothing
    EXPECT_EQ(m_playback->spanIndex(), 1);
    EXPECT_EQ(shown(), 20);
    elapse(350);
    EXPECT_EQ(shown(), 23);
    EXPECT_EQ(shownOffsetMs(), 5300);
}

TEST_F(RecordingPlaybackTest, moves_as_fast_as_the_chosen_speed)
{
    const struct {
        double speed;
        qint64 realMs;
        int picture;
    } cases[] = {{0.5, 1000, 5}, {1.0, 1000, 10}, {2.0, 500, 10}, {4.0, 250, 10}, {8.0, 250, 20}};
    for (const auto &c : cases) {
        m_playback->load(m_spans, m_t0);
        m_playback->setSpeed(c.speed);
        elapse(c.realMs);
        EXPECT_EQ(shown(), c.picture) << "speed " << c.speed;
    }
}

TEST_F(RecordingPlaybackTest, pausing_holds_the_picture_until_play)
{
    m_playback->load(m_spans, m_t0);
    m_playback->pause();
    elapse(1000);
    EXPECT_EQ(shown(), 0);
    m_playback->play();
    elapse(300);
    EXPECT_EQ(shown(), 3);
}

TEST_F(RecordingPlaybackTest, steps_one_picture_either_way_across_recordings)
{
    m_playback->load(m_spans, m_t0.addMSecs(1900));
    m_playback->stepForward();
    EXPECT_FALSE(m_playback->isPlaying());
    EXPECT_EQ(shown(), 20);
    m_playback->stepBack();
    EXPECT_EQ(shown(), 19);
    m_playback->stepBack();
    EXPECT_EQ(shown(), 18);
    // Paused after a step: the clock stays on the picture stepped to.
    elapse(1000);
    EXPECT_EQ(shown(), 18);
    m_playback->play();
    elapse(200);
    EXPECT_EQ(shown(), 20);

    m_playback->load(m_spans, m_t0);
    m_playback->stepBack(); // nothing before the first picture
    EXPECT_EQ(shown(), 0);
}

TEST_F(RecordingPlaybackTest, stops_on_the_last_picture_at_the_end)
{
    m_playback->load(m_spans, m_t0.addMSecs(6800));
    elapse(5000);
    EXPECT_FALSE(m_playback->isPlaying());
    EXPECT_TRUE(m_playback->hasEnded());
    EXPECT_EQ(shown(), 39);
    m_playback->stepForward();
    EXPECT_EQ(shown(), 39);
    // Play again starts from the beginning.
    m_playback->play();
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(m_playback->isPlaying());
}

TEST_F(RecordingPlaybackTest, passes_over_a_recording_that_cannot_be_read)
{
    RecordingSpans spans = m_spans;
    RecordingSpan broken = spans[0];
    broken.path = m_dir.filePath(QStringLiteral("broken.avi"));
    QFile file(broken.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    broken.start = m_t0.addSecs(2);
    broken.end = m_t0.addSecs(4);
    spans.insert(1, broken);

    m_playback->load(spans, m_t0.addMSecs(1900));
    elapse(200);
    EXPECT_EQ(shown(), 20);
    EXPECT_TRUE(m_playback->lastError().contains(QStringLiteral("broken.avi")));

    // Nothing readable at all: nothing loaded, and nothing to crash on.
    m_playback->load({broken}, m_t0);
    EXPECT_FALSE(m_playback->isLoaded());
    m_playback->stepForward();
    m_playback->seek(m_t0);
    m_playback->play();
    EXPECT_FALSE(m_playback->isPlaying());
}

TEST_F(RecordingPlaybackTest, queues_the_recorded_sound_ahead_at_normal_speed_only)
{
    m_playback->load(m_spans, m_t0.addMSecs(500));
    EXPECT_EQ(m_sound.opens, 1);
    // The sound of the picture shown on, a little ahead.
    EXPECT_EQ(rampStart(m_sound.queued), 500 * kSoundRate / 1000);
    EXPECT_EQ(m_sound.queued.size(), RecordingPlayback::kSoundLeadMs * kSoundRate / 1000 * 2);
    elapse(100);
    EXPECT_EQ(m_sound.queued, rampSound(4000, 400 * kSoundRate / 1000));

    // A seek drops what was queued and goes on from the new place.
    m_playback->seek(m_t0.addMSecs(1500));
    EXPECT_GE(m_sound.flushes, 1);
    EXPECT_EQ(rampStart(m_sound.queued), 1500 * kSoundRate / 1000);

    m_playback->setSpeed(2.0);
    const QByteArray before = m_sound.all;
    elapse(200);
    EXPECT_EQ(m_sound.all, before);
    EXPECT_TRUE(m_sound.queued.isEmpty());

    // Into the next recording: the end of this one's sound is still heard, then the next
    // one's from its start.
    m_playback->setSpeed(1.0);
    EXPECT_EQ(rampStart(m_sound.queued), 1900 * kSoundRate / 1000);
    elapse(300);
    EXPECT_EQ(m_playback->spanIndex(), 1);
    const qsizetype tail = 100 * kSoundRate / 1000 * 2;
    EXPECT_EQ(m_sound.queued.left(tail), rampSound(15200, tail / 2));
    EXPECT_EQ(rampStart(m_sound.queued.mid(tail)), 0);
}

// A camera recorded first by the station (AVI), then as a stream camera (Matroska): pictures
// 0..19 from T, then 20..39 from T + 5 s.
TEST_F(RecordingPlaybackTest, plays_steps_and_seeks_across_recordings_of_either_kind)
{
    if (!MatroskaRecordings::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg makes the test recordings";
    MatroskaRecordings::Recording stream;
    stream.firstNumber = 20;
    m_spans[1] =
        MatroskaRecordings::write(m_dir.path(), QStringLiteral("b.mkv"), m_t0.addSecs(5), stream);
    ASSERT_FALSE(m_spans[1].path.isEmpty());

    m_playback->load(m_spans, m_t0.addMSecs(1800));
    elapse(250); // past the end of the AVI file
    EXPECT_EQ(m_playback->spanIndex(), 1);
    EXPECT_EQ(shown(), 20);
    m_playback->setSpeed(8.0);
    elapse(100); // 800 ms of recording: the pictures between are passed over
    EXPECT_EQ(shown(), 28);
    EXPECT_EQ(shownOffsetMs(), 5800);

    m_playback->stepBack();
    EXPECT_EQ(shown(), 27);
    m_playback->seek(m_t0.addMSecs(5000 + 1430));
    EXPECT_EQ(shown(), 34);
    m_playback->seek(m_t0.addMSecs(5000));
    m_playback->stepBack(); // into the AVI file's last picture
    EXPECT_EQ(m_playback->spanIndex(), 0);
    EXPECT_EQ(shown(), 19);
    m_playback->stepForward();
    EXPECT_EQ(shown(), 20);
    EXPECT_EQ(shownOffsetMs(), 5000);
}
