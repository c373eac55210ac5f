// SPDX-License-Identifier: MIT
#include "RecordingPlayer.h"
#include "GeneralDate.h"
#include "MatroskaRecordings.h"
#include "PlaybackPictureView.h"
#include "PlayerRecordings.h"
#include "RecordingPlayback.h"
#include "WindowsFixture.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

using namespace PlayerRecordings;

namespace
{

// Opens for every format and drops all sound, so the widget has an output that never refuses and
// plays nothing.
class SilentSink : public SoundSink
{
public:
    bool open(int, int) override { return true; }
    void write(const QByteArray &) override {}
    void flush() override {}
};

// The player widget as the playback window holds it, on recordings A (pictures 0..19 from T)
// and B (20..39 from T + 5 s), with a clock the test moves.
class RecordingPlayerTest : public WindowsFixture
{
protected:
    void SetUp() override
    {
        WindowsFixture::SetUp();
        m_spans.append(write(m_dir.path(), QStringLiteral("a.avi"), m_t0, {.firstNumber = 0}));
        m_spans.append(
            write(m_dir.path(), QStringLiteral("b.avi"), m_t0.addSecs(5), {.firstNumber = 20}));
        // The seams replace the sound output and the clock; now reads m_nowMs, so the test moves
        // time by changing that field.
        RecordingPlayer::Seams seams;
        seams.sound = std::make_unique<SilentSink>();
        seams.now = [this] { return m_nowMs; };
        m_player = std::make_unique<RecordingPlayer>(std::move(seams));
        m_player->resize(640, 480);
        // Shown, since the player pauses once it is hidden (see pauses_when_it_is_no_longer_seen).
        m_player->show();
    }
    void TearDown() override
    {
        // The player goes before the fixture's own teardown runs.
        m_player.reset();
        WindowsFixture::TearDown();
    }
    // The number carried by the picture view's current picture, or -1 when it holds none.
    int shown() const { return numberOf(m_player->pictureView()->picture()); }

    const QDateTime m_t0 = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    RecordingSpans m_spans;
    qint64 m_nowMs = 0;
    std::unique_ptr<RecordingPlayer> m_player;
};

} // namespace

TEST_F(RecordingPlayerTest, is_idle_until_asked_to_play)
{
    // Before play nothing is loaded: play and export stay disabled and no picture is shown.
    EXPECT_FALSE(m_player->playButton()->isEnabled());
    EXPECT_FALSE(m_player->exportButton()->isEnabled());
    EXPECT_TRUE(m_player->pictureView()->picture().isNull());
}

TEST_F(RecordingPlayerTest, plays_from_the_time_asked_and_shows_it)
{
    m_player->play(m_spans, m_t0.addMSecs(1200));
    // 1.2 s into A at 10 pictures a second is picture 12.
    EXPECT_EQ(shown(), 12);
    EXPECT_EQ(m_player->timeLabel()->text(), GeneralDate::toText(m_t0.addMSecs(1200)));
    EXPECT_EQ(m_player->playButton()->text(), LangStrNS::getString(141)); // "Pause"
    // The slider counts whole seconds from A's start; B's last picture is at 5 s + 1.9 s = 6.9 s,
    // giving 6, and 1.2 s gives value 1.
    EXPECT_EQ(m_player->positionSlider()->maximum(), 6); // A's start to B's last picture
    EXPECT_EQ(m_player->positionSlider()->value(), 1);

    // The timer moves it on as the clock goes.
    m_nowMs += 300;
    // Only the player's own timer advances playback here, so the wait polls up to 5 s for 1.2 s +
    // 0.3 s = picture 15.
    ASSERT_TRUE(waitUntil([this] { return shown() == 15; }, 5000));
}

TEST_F(RecordingPlayerTest, pauses_when_it_is_no_longer_seen)
{
    m_player->play(m_spans, m_t0);
    ASSERT_TRUE(m_player->playback()->isPlaying());
    m_player->hide();
    EXPECT_FALSE(m_player->playback()->isPlaying());
}

TEST_F(RecordingPlayerTest, buttons_pause_step_and_change_speed)
{
    m_player->play(m_spans, m_t0.addMSecs(1900));
    // A click on the play button while playing pauses, and the button then reads "Play".
    QTest::mouseClick(m_player->playButton(), Qt::LeftButton);
    EXPECT_FALSE(m_player->playback()->isPlaying());
    EXPECT_EQ(m_player->playButton()->text(), LangStrNS::getString(140)); // "Play"

    QTest::mouseClick(m_player->stepForwardButton(), Qt::LeftButton);
    // From picture 19 one step forward crosses the gap to B's first picture 20; two steps back
    // then reach 18.
    EXPECT_EQ(shown(), 20);
    QTest::mouseClick(m_player->stepBackButton(), Qt::LeftButton);
    QTest::mouseClick(m_player->stepBackButton(), Qt::LeftButton);
    EXPECT_EQ(shown(), 18);

    // Index 4 selects 8x and index 0 selects 0.5x.
    m_player->speedSelector()->setCurrentIndex(4);
    EXPECT_EQ(m_player->playback()->speed(), 8.0);
    m_player->speedSelector()->setCurrentIndex(0);
    EXPECT_EQ(m_player->playback()->speed(), 0.5);

    // The slider seeks to the second it is moved to.
    m_player->positionSlider()->setSliderPosition(5);
    // Position 5 is T + 5 s, B's first picture, 20.
    EXPECT_EQ(shown(), 20);
}

// The recordings are 160 x 120: a player a quarter of that decodes them at half their size, and
// one made large again shows the picture shown at full size at once.
TEST_F(RecordingPlayerTest, decodes_pictures_no_larger_than_they_are_shown)
{
    m_player->play(m_spans, m_t0.addSecs(1));
    ASSERT_EQ(m_player->pictureView()->picture().size(), QSize(160, 120));
    m_player->playback()->pause();
    // The minimum size is cleared so the fixed 70 x 50 can apply; halving 160 x 120 gives 80 x 60,
    // still at least 70 x 50, whereas a quarter would be smaller.
    m_player->pictureView()->setMinimumSize(0, 0);
    m_player->pictureView()->setFixedSize(70, 50);
    // A step decodes a new picture at the new size: picture 11 at 80 x 60.
    m_player->playback()->stepForward();
    EXPECT_EQ(m_player->pictureView()->picture().size(), QSize(80, 60));
    EXPECT_EQ(shown(), 11);

    // Enlarging decodes the current picture again at full size without stepping, so the number
    // stays 11.
    m_player->pictureView()->setFixedSize(400, 300);
    EXPECT_EQ(m_player->pictureView()->picture().size(), QSize(160, 120));
    EXPECT_EQ(shown(), 11);
}

TEST_F(RecordingPlayerTest, exports_the_chosen_range_to_the_file_named)
{
    m_player->play(m_spans, m_t0);
    m_player->exportFrom()->setDateTime(m_t0.addSecs(1));
    // From T + 1 s to T + 6 s: A's pictures 10..19 (10) and B's 20..30, from 5.0 s to 6.0 s
    // inclusive (11).
    m_player->exportTo()->setDateTime(m_t0.addSecs(6));
    m_answers.saveFile = path(QStringLiteral("cut.avi"));
    QSignalSpy finished(m_player.get(), &RecordingPlayer::exportFinished);
    QTest::mouseClick(m_player->exportButton(), Qt::LeftButton);
    // The export ends later, so the test waits on exportFinished, whose first argument tells
    // success.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.front().front().toBool());
    // A's pictures from 1 s, B's up to 6 s.
    const auto reader = RecordingReader::open(path(QStringLiteral("cut.avi")), nullptr);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->pictureCount(), 10 + 11);
    // One message names the written file, and the export button is enabled again once it is done.
    ASSERT_EQ(m_asked.texts.size(), 1U);
    EXPECT_TRUE(m_asked.texts.front().contains(QStringLiteral("cut.avi")));
    EXPECT_TRUE(m_player->exportButton()->isEnabled());
}

TEST_F(RecordingPlayerTest, exports_a_stream_cameras_range_to_a_matroska_file)
{
    if (!MatroskaRecordings::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg makes the test recordings";
    // A stream camera's recording, then the station's own.
    m_spans[0] = MatroskaRecordings::write(m_dir.path(), QStringLiteral("a.mkv"), m_t0, {});
    // The Matroska recording holds pictures 0..19 from T; the 20 pictures read back are only
    // those, as B's AVI pictures are not in the file.
    ASSERT_FALSE(m_spans[0].path.isEmpty());
    m_player->play(m_spans, m_t0);
    m_player->exportFrom()->setDateTime(m_t0);
    m_player->exportTo()->setDateTime(m_t0.addSecs(6));
    m_answers.saveFile = path(QStringLiteral("cut.mkv"));
    QSignalSpy finished(m_player.get(), &RecordingPlayer::exportFinished);
    QTest::mouseClick(m_player->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.front().front().toBool());

    // Two save proposals are checked: a name ending in .mkv and a filter containing *.mkv.
    ASSERT_EQ(m_asked.saveProposals.size(), 2U);
    EXPECT_TRUE(m_asked.saveProposals[0].endsWith(QStringLiteral(".mkv")));
    EXPECT_TRUE(m_asked.saveProposals[1].contains(QStringLiteral("*.mkv")));
    const auto reader = RecordingReader::open(path(QStringLiteral("cut.mkv")), nullptr);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->pictureCount(), 20);
    // The operator learns that the AVI recording did not go in.
    ASSERT_EQ(m_asked.texts.size(), 1U);
    EXPECT_TRUE(m_asked.texts.front().contains(QStringLiteral("left out")))
        << m_asked.texts.front().toStdString();
}

TEST_F(RecordingPlayerTest, export_asks_nothing_for_a_range_that_ends_before_it_starts)
{
    m_player->play(m_spans, m_t0);
    // The end comes before the start: message 130 is the only one shown, no export starts and no
    // file is written.
    m_player->exportFrom()->setDateTime(m_t0.addSecs(3));
    m_player->exportTo()->setDateTime(m_t0.addSecs(2));
    m_answers.saveFile = path(QStringLiteral("cut.avi"));
    QTest::mouseClick(m_player->exportButton(), Qt::LeftButton);
    EXPECT_FALSE(m_player->isExporting());
    ASSERT_EQ(m_asked.texts.size(), 1U);
    EXPECT_EQ(m_asked.texts.front(), LangStrNS::getMessage(130));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("cut.avi"))));
}

TEST_F(RecordingPlayerTest, tells_when_no_recording_can_be_played)
{
    RecordingSpan missing = m_spans[0];
    // A file that does not exist: the message names it and play stays disabled.
    missing.path = path(QStringLiteral("gone.avi"));
    m_player->play({missing}, m_t0);
    ASSERT_EQ(m_asked.texts.size(), 1U);
    EXPECT_TRUE(m_asked.texts.front().contains(QStringLiteral("gone.avi")));
    EXPECT_FALSE(m_player->playButton()->isEnabled());
}
