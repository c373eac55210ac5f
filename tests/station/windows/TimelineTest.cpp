// SPDX-License-Identifier: MIT
#include "Camera.h"
#include "PlaybackForm.h"
#include "RecordingFixtures.h"
#include "TimelinePage.h"
#include "TimelineView.h"
#include "WindowsFixture.h"

#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

namespace
{

// Every time used here falls on the same day as the date written into recordingName.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute));
}

QString recordingName(int camera, int flags, int hour, int minute)
{
    // Builds a recording file name from camera number, flags and a time of day. A flags value of 1
    // marks the recording later expected to show as motion.
    return QStringLiteral("r-%1_!%2__2026_3_1_%3_%4_0_000.avi")
        .arg(camera)
        .arg(flags)
        .arg(hour)
        .arg(minute);
}

// One playRequested emission as the slot received it.
struct Play {
    int camera = -1;
    RecordingSpans spans;
    QDateTime at;
};

class TimelineTest : public WindowsFixture
{
protected:
    void SetUp() override
    {
        WindowsFixture::SetUp();
        // Each camera gets its own folder, video1 to video3, under the fixture's path.
        for (int i = 0; i < 3; ++i)
            CameraNS::getCamera(i)->setVideoPath(path(QStringLiteral("video%1").arg(i + 1)));
        // Camera 1: a recording closed at 10:00, one motion started closed at 10:30, one in its
        // prefix sub-folder closed at 10:45, and a file the station did not make; camera 2: one
        // closed at 10:15; camera 3: none.
        addRecording(0, recordingName(1, 0, 10, 0), 30, at(10, 0));
        addRecording(0, recordingName(1, 1, 10, 30), 60, at(10, 30));
        // A file in the camera's prefix sub-folder must be read as well; the span check expects
        // its path to end with that sub-folder.
        addRecording(0, "r-1_!0_1/" + recordingName(1, 0, 10, 45), 45, at(10, 45));
        // A name the station did not make, so camera 1 must still show only three spans.
        addRecording(0, "holiday.avi", 600, at(10, 40));
        addRecording(1, recordingName(2, 0, 10, 15), 600, at(10, 15));
    }

    void addRecording(int index, const QString &name, int seconds, const QDateTime &closed)
    {
        // A failed write stops only this helper, not the calling test, because ASSERT returns from
        // the void function it is in.
        ASSERT_TRUE(RecordingFixtures::writeRecording(
            CameraNS::getCamera(index)->VideoPath() + "/" + name, seconds, closed));
    }

    // The window on its timeline tab, every row read, showing 09:00 to 12:00.
    std::unique_ptr<PlaybackForm> openTimeline()
    {
        auto form = std::make_unique<PlaybackForm>();
        form->show();
        form->tabs()->setCurrentIndex(PlaybackForm::TimelineTab);
        // EXPECT is used because gtest's fatal assertions only work in functions that return void.
        // The tab's rows are loading after the switch, so the wait makes sure every row is read.
        EXPECT_TRUE(waitUntil([&] { return !form->timeline()->isLoading(); }));
        // Ends the view at 12:00 with a length of 3 h = 10 800 000 ms, so it spans 09:00 to 12:00.
        view(*form)->setRange(TimelineRange(at(12, 0).toMSecsSinceEpoch(), 3 * 3600 * 1000));
        return form;
    }

    static TimelineView *view(PlaybackForm &form) { return form.timeline()->view(); }

    static qint64 msPerPixel(TimelineView *view)
    {
        const TimelineRange &range = view->range();
        const int widthPx = view->xOf(QDateTime::fromMSecsSinceEpoch(range.endMs())) -
                            view->xOf(QDateTime::fromMSecsSinceEpoch(range.startMs()));
        // Milliseconds per pixel, rounded up by the + 1 and guarded against a zero width. For
        // example, 10 800 000 ms over 900 px gives 12 001. It serves as the tolerance for times
        // read back from pixel positions.
        return range.lengthMs() / std::max(1, widthPx) + 1;
    }

    static void wheel(TimelineView *view, int x, int angle)
    {
        const QPointF pos(x, view->rowCenterY(0));
        // A vertical angle delta of 120 is one wheel notch. In the wheel test, positive values
        // zoom in and negative ones zoom out.
        QWheelEvent event(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers synchronously, so the range has already changed when this returns.
        QApplication::sendEvent(view, &event);
    }

    static void moveWithButton(TimelineView *view, const QPoint &pos)
    {
        // Built by hand so that the buttons state carries the left button, as a drag needs, while
        // the event's own button is none.
        QMouseEvent event(QEvent::MouseMove, pos, view->mapToGlobal(pos), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
};

// The window has four tabs. On the timeline tab the player area sits below the view and is taller
// than 100 px, and the view has one row per camera.
TEST_F(TimelineTest, the_playback_window_has_a_timeline_tab_with_the_player_area_below)
{
    PlaybackForm form;
    form.show();
    ASSERT_EQ(form.tabs()->count(), 4);
    EXPECT_EQ(form.tabs()->tabText(PlaybackForm::TimelineTab), "Timeline");
    EXPECT_EQ(form.tabs()->widget(PlaybackForm::TimelineTab), form.timeline());
    form.tabs()->setCurrentIndex(PlaybackForm::TimelineTab);
    const QRect timeline = form.timeline()->view()->geometry();
    const QRect player = form.timeline()->playerArea()->geometry();
    EXPECT_GE(player.top(), timeline.bottom());
    EXPECT_GT(player.height(), 100);
    EXPECT_EQ(form.timeline()->view()->rowCount(), CameraNS::count());
}

TEST_F(TimelineTest, rows_show_each_cameras_own_recordings_from_start_to_end)
{
    auto form = openTimeline();
    TimelineView *timeline = view(*form);

    const RecordingSpans &first = timeline->spans(0);
    ASSERT_EQ(first.size(), 3);
    // Spans end at the file's closed time and start its length earlier. For example, 30 s before
    // 10:00 is 09:59:30, and 600 s before 10:15 is 10:05.
    EXPECT_EQ(first[0].start, at(9, 59).addSecs(30));
    EXPECT_EQ(first[0].end, at(10, 0));
    EXPECT_FALSE(first[0].motion);
    EXPECT_EQ(first[1].start, at(10, 29));
    EXPECT_TRUE(first[1].motion);
    EXPECT_TRUE(first[2].path.endsWith("/r-1_!0_1/" + recordingName(1, 0, 10, 45)));
    EXPECT_EQ(first[2].start, at(10, 44).addSecs(15));
    ASSERT_EQ(timeline->spans(1).size(), 1);
    EXPECT_EQ(timeline->spans(1)[0].start, at(10, 5));
    EXPECT_TRUE(timeline->spans(2).isEmpty());

    // A recording made since shows when the tab is shown again.
    addRecording(2, recordingName(3, 0, 11, 0), 60, at(11, 0));
    // Leaving the tab and showing it again reloads the rows, which is how camera 3's new recording
    // appears.
    form->tabs()->setCurrentIndex(PlaybackForm::VideoListTab);
    form->tabs()->setCurrentIndex(PlaybackForm::TimelineTab);
    ASSERT_TRUE(waitUntil([&] { return !form->timeline()->isLoading(); }));
    EXPECT_EQ(timeline->spans(2).size(), 1);
}

TEST_F(TimelineTest, a_click_on_a_row_asks_to_play_that_camera_from_that_moment)
{
    auto form = openTimeline();
    TimelineView *timeline = view(*form);
    std::vector<Play> plays;
    QObject::connect(timeline, &TimelineView::playRequested, timeline,
                     [&](int camera, const RecordingSpans &spans, const QDateTime &when) {
                         plays.push_back({camera, spans, when});
                     });

    // 10:10 lies within camera 2's span from 10:05 to 10:15. Row index 1 is the second camera, so
    // the request carries camera 1.
    QTest::mouseClick(timeline, Qt::LeftButton, {},
                      QPoint(timeline->xOf(at(10, 10)), timeline->rowCenterY(1)));
    // A row without recordings has nothing to play.
    QTest::mouseClick(timeline, Qt::LeftButton, {},
                      QPoint(timeline->xOf(at(10, 10)), timeline->rowCenterY(2)));

    // There is only one request, because the click on the empty third row emits nothing. The
    // requested time may be off by at most one pixel's worth.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].camera, 1);
    ASSERT_EQ(plays[0].spans.size(), 1);
    EXPECT_EQ(plays[0].spans[0].path,
              CameraNS::getCamera(1)->VideoPath() + "/" + recordingName(2, 0, 10, 15));
    EXPECT_LE(std::abs(plays[0].at.msecsTo(at(10, 10))), msPerPixel(timeline));
}

TEST_F(TimelineTest, the_wheel_zooms_around_the_pointer_between_one_hour_and_seven_days)
{
    auto form = openTimeline();
    TimelineView *timeline = view(*form);
    const int x = timeline->xOf(at(10, 30));
    const qint64 before = timeline->range().lengthMs();

    // One notch in gives a shorter range with 10:30 still under the pointer.
    wheel(timeline, x, 120);

    EXPECT_LT(timeline->range().lengthMs(), before);
    EXPECT_LE(std::abs(timeline->timeAt(x).msecsTo(at(10, 30))), msPerPixel(timeline));

    // Thirty more notches in reach the one-hour floor, and sixty out reach the seven-day ceiling.
    for (int i = 0; i < 30; ++i)
        wheel(timeline, x, 120);
    EXPECT_EQ(timeline->range().lengthMs(), TimelineRange::kShortestMs);
    EXPECT_LE(std::abs(timeline->timeAt(x).msecsTo(at(10, 30))), msPerPixel(timeline));

    for (int i = 0; i < 60; ++i)
        wheel(timeline, x, -120);
    EXPECT_EQ(timeline->range().lengthMs(), TimelineRange::kLongestMs);
}

TEST_F(TimelineTest, a_drag_pans_without_asking_to_play)
{
    auto form = openTimeline();
    TimelineView *timeline = view(*form);
    int plays = 0;
    QObject::connect(timeline, &TimelineView::playRequested, timeline, [&] { ++plays; });
    const TimelineRange before = timeline->range();
    const QPoint from(timeline->xOf(at(10, 30)), timeline->rowCenterY(0));
    const QPoint to = from + QPoint(100, 0);

    // Press, two moves of 50 px each, then release: the drag moves the range instead of asking to
    // play.
    QTest::mousePress(timeline, Qt::LeftButton, {}, from);
    moveWithButton(timeline, from + QPoint(50, 0));
    moveWithButton(timeline, to);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, to);

    EXPECT_EQ(plays, 0);
    EXPECT_EQ(timeline->range().lengthMs(), before.lengthMs());
    // What was under the pointer moved with it: earlier times came into view.
    EXPECT_LE(std::abs(timeline->timeAt(to.x()).msecsTo(at(10, 30))), msPerPixel(timeline));
    EXPECT_LT(timeline->range().startMs(), before.startMs());
}

} // namespace
