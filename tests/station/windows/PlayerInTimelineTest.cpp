// SPDX-License-Identifier: MIT
#include "Camera.h"
#include "PlaybackForm.h"
#include "PlaybackPictureView.h"
#include "PlayerRecordings.h"
#include "RecordingPlayback.h"
#include "RecordingPlayer.h"
#include "TimelinePage.h"
#include "TimelineView.h"
#include "WindowsFixture.h"

#include <QTabWidget>
#include <QTest>

using namespace PlayerRecordings;

// The operator's way to the player: a click on a camera's row of the playback window's
// timeline plays that camera's recordings from the moment clicked, in the player below.
namespace
{
class PlayerInTimeline : public WindowsFixture
{
};
} // namespace

TEST_F(PlayerInTimeline, a_click_on_the_timeline_plays_the_camera_there_in_the_player)
{
    const QString folder = path(QStringLiteral("video2"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CameraNS::getCamera(1)->setVideoPath(folder);
    // 40 pictures, one every 2 s, in a recording closed at 10:05 (its name holds that time).
    const QDateTime closed(QDate(2026, 3, 1), QTime(10, 5));
    const RecordingSpan written =
        write(folder, QStringLiteral("r-2_!0__2026_3_1_10_5_0_000.avi"), closed.addSecs(-80),
              {.pictures = 40, .frameRate = 0.5F, .firstNumber = 0});
    // The timeline takes a recording's end from its last write.
    QFile file(written.path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(closed, QFileDevice::FileModificationTime));
    file.close();

    PlaybackForm form;
    form.resize(900, 700);
    form.show();
    EXPECT_EQ(form.timeline()->player(), nullptr);
    form.tabs()->setCurrentIndex(PlaybackForm::TimelineTab);
    ASSERT_TRUE(waitUntil([&] { return !form.timeline()->isLoading(); }));
    TimelineView *timeline = form.timeline()->view();
    timeline->setRange(TimelineRange(closed.addSecs(600).toMSecsSinceEpoch(), 3600 * 1000));
    ASSERT_EQ(timeline->spans(1).size(), 1);
    const QDateTime start = timeline->spans(1)[0].start;

    std::vector<QDateTime> asked;
    QObject::connect(
        timeline, &TimelineView::playRequested, timeline,
        [&asked](int, const RecordingSpans &, const QDateTime &when) { asked.push_back(when); });
    QTest::mouseClick(timeline, Qt::LeftButton, {},
                      QPoint(timeline->xOf(start.addSecs(40)), timeline->rowCenterY(1)));
    ASSERT_EQ(asked.size(), 1U);
    const QDateTime clicked = asked.front();

    RecordingPlayer *player = form.timeline()->player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isVisible());
    EXPECT_TRUE(player->playback()->isPlaying());
    ASSERT_EQ(player->playback()->spans().size(), 1);
    EXPECT_EQ(player->playback()->spans()[0].path, written.path);
    // The picture recorded at the moment clicked (one every 2 s from the recording's start).
    EXPECT_EQ(numberOf(player->pictureView()->picture()), int(start.msecsTo(clicked) / 2000));
    player->playback()->pause();
}
