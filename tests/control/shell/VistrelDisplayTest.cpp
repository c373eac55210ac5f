// SPDX-License-Identifier: MIT
#include "EventRecorder.h"
#include "PicturePane.h"
#include "TestPhoto.h"
#include "Vistrel.h"
#include "VistrelStatusBar.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using tavlin::PicturePane;
using tavlin::Vistrel;
using tavlin::VistrelStatusBar;
using tavlin::VResult;

namespace
{

// Events that arise inside Qt's own handlers (window creation, a mouse press) come from the
// control's queue: run the event loop until `done` holds.
bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    // Each round runs the event loop for at most 10 ms so that `done` is checked often. The final
    // done() call means a condition that holds at the deadline still counts.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A control with its window, 640 x 480, and a connected sink.
class VistrelDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink is advised before show(), so the Layout event from window creation is recorded;
        // 640 x 480 gives one full-size pane.
        control = std::make_unique<Vistrel>();
        uint32_t cookie = 0;
        ASSERT_TRUE(control->Advise(&sink, &cookie).isOk());
        control->resize(640, 480);
        control->show();
        ASSERT_TRUE(control->WindowExists());
        // The window's own Layout event comes from the control's queue.
        ASSERT_TRUE(pumpUntil([&] { return !sink.named("Layout").isEmpty(); }));
    }

    // Renders the pane as it is painted, with overlay text and icons.
    QImage paneImage(int index) { return control->Pane(index)->grab().toImage(); }

    std::unique_ptr<Vistrel> control;
    EventRecorder sink;
};

TEST_F(VistrelDisplay, window_creation_sets_up_one_pane_and_reports_it)
{
    // After window creation there is one pane, a single "Layout 1" event, the status "Close", the
    // rotation "Normal" and the layout "1 X 1".
    EXPECT_EQ(control->PaneCount(), 1);
    EXPECT_EQ(sink.named("Layout"), QStringList{"Layout 1"});
    EXPECT_EQ(control->StatusBar()->PaneText(VistrelStatusBar::Status), "Close");
    EXPECT_EQ(control->StatusBar()->PaneText(VistrelStatusBar::RotatePane), "Normal");
    EXPECT_EQ(control->StatusBar()->PaneText(VistrelStatusBar::LayoutPane), "1 X 1");
}

TEST(VistrelWindow, layout_is_zero_until_the_window_exists_and_the_split_is_kept)
{
    // Without a window the layout reads 0. The put is still accepted, and its 2 x 2 split is
    // applied once the window appears, giving 4.
    Vistrel control;
    int32_t count = -1;
    control.get_Layout(&count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(control.put_Layout(2).isOk()); // remembered for the window
    control.resize(320, 240);
    control.show();
    control.get_Layout(&count);
    EXPECT_EQ(count, 4);
}

TEST_F(VistrelDisplay, layout_accepts_grid_sizes_one_to_four_only)
{
    // The events are cleared so that any event fired by the rejected puts would show.
    sink.events.clear();
    // Grid sizes outside 1 to 4 return sFalse, keep the single pane and fire nothing.
    EXPECT_EQ(control->put_Layout(0), VResult::sFalse());
    EXPECT_EQ(control->put_Layout(5), VResult::sFalse());
    EXPECT_EQ(control->PaneCount(), 1);
    EXPECT_TRUE(sink.events.isEmpty());

    // put_Layout(3) means a 3 x 3 grid; get_Layout and the event both report the pane count, 9.
    EXPECT_TRUE(control->put_Layout(3).isOk());
    int32_t count = 0;
    control->get_Layout(&count);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(sink.events, QStringList{"Layout 9"});
    EXPECT_EQ(control->StatusBar()->PaneText(VistrelStatusBar::LayoutPane), "3 X 3");
    // 640 / 3 and 480 / 3: the grid is laid out over the whole control.
    EXPECT_EQ(control->Pane(4)->geometry(), QRect(213, 160, 213, 160));
}

TEST_F(VistrelDisplay, pictures_go_to_the_panes_in_turn_with_the_newest_text_in_font_color)
{
    // A 2 x 2 grid; ShowText 2 shows the date only.
    control->put_Layout(2);
    control->put_FontColor(0x000000FFu); // red
    control->put_ShowText(2);
    const QByteArray jpeg = solidJpeg(Qt::white, Qt::white);
    std::vector<int> received;
    // Each picture goes to the next pane and wraps after pane 3, giving 0, 1, 2, 3, 0. The fifth
    // picture makes pane 0 the newest, and so the only red one.
    for (int i = 0; i < 5; ++i) {
        control->ShowPicture(jpeg, 0, 0);
        received.push_back(control->CurrentPane());
    }
    EXPECT_EQ(received, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(control->Pane(0)->TextColor(), QColor(Qt::red));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(control->Pane(i)->TextColor(), QColor(Qt::black)) << "pane " << i;
}

TEST_F(VistrelDisplay, a_layout_change_restarts_the_pane_counter)
{
    control->put_Layout(2);
    const QByteArray jpeg = solidJpeg(Qt::white, Qt::white);
    // Two pictures fill panes 0 and 1; putting the same layout again restarts the count, so the
    // third picture goes to pane 0.
    control->ShowPicture(jpeg, 0, 0);
    control->ShowPicture(jpeg, 0, 0);
    control->put_Layout(2);
    control->ShowPicture(jpeg, 0, 0);
    EXPECT_EQ(control->CurrentPane(), 0);
}

TEST_F(VistrelDisplay, paints_the_picture_stretched_over_the_whole_pane)
{
    // ShowText -1 draws no overlay text that could disturb the sampled pixels.
    control->put_ShowText(-1);
    // A 64 x 48 picture, red on the left half and blue on the right, is stretched to 640 x 480.
    // The pixels 10 from each edge must be clearly red and clearly blue.
    control->ShowPicture(solidJpeg(Qt::red, Qt::blue, 64, 48), 0, 0);
    const QImage shown = paneImage(0);
    ASSERT_EQ(shown.size(), control->Pane(0)->size());
    const QColor left = shown.pixelColor(10, shown.height() / 2);
    const QColor right = shown.pixelColor(shown.width() - 10, shown.height() / 2);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);
}

// Expected effect of each rotation code on left and right and on top and bottom.
struct OrientationCase {
    const char *name;
    int rotate;
    bool leftBecomesRight;
    bool topBecomesBottom;
};

class VistrelOrientation : public VistrelDisplay,
                           public ::testing::WithParamInterface<OrientationCase>
{
};

TEST_P(VistrelOrientation, draws_the_picture_in_the_reported_orientation)
{
    control->put_ShowText(-1);
    // The rotation is applied as if the camera had reported it.
    control->RotationChanged(GetParam().rotate);
    // Left half red, right half blue; the bottom 8 rows green to see a flip.
    QImage source(64, 48, QImage::Format_RGB32);
    source.fill(Qt::blue);
    QPainter(&source).fillRect(0, 0, 32, 48, Qt::red);
    QPainter(&source).fillRect(0, 40, 64, 8, Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 keeps the colors close enough for the thresholds of 200 below to hold.
    source.save(&buffer, "JPG", 95);
    control->ShowPicture(jpeg, 0, 0);

    const QImage shown = paneImage(0);
    const QColor topLeft = shown.pixelColor(20, 20);
    // In the flipped cases the 8 green rows of 48 stretch to 80 rows at the top and cover (20,
    // 20). The left side is therefore also sampled at height - 200, 280 here, below the green.
    const bool leftIsBlue =
        topLeft.blue() > 200 || shown.pixelColor(20, shown.height() - 200).blue() > 200;
    EXPECT_EQ(leftIsBlue, GetParam().leftBecomesRight);
    // The top-middle point at row 10 is green only when top and bottom are swapped.
    const bool topIsGreen = shown.pixelColor(shown.width() / 2, 10).green() > 200;
    EXPECT_EQ(topIsGreen, GetParam().topBecomesBottom);
    // Rotation code 4 draws like 0 and is reported as orientation 0.
    EXPECT_EQ(control->Pane(0)->Orientation(), GetParam().rotate == 4 ? 0 : GetParam().rotate);
}

INSTANTIATE_TEST_SUITE_P(Vistrel, VistrelOrientation,
                         ::testing::Values(OrientationCase{"normal", 0, false, false},
                                           OrientationCase{"rotated_180", 1, true, true},
                                           OrientationCase{"mirrored", 2, true, false},
                                           OrientationCase{"flipped", 3, false, true},
                                           OrientationCase{"four_shows_normal", 4, false, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(VistrelDisplay, shows_a_grey_picture)
{
    control->put_ShowText(-1);
    // The last argument asks solidJpeg for a grey picture. Halves of 90 and 200 stretched to 640
    // put x 20 and x 600 into each half, with 8 allowed for JPEG error.
    control->ShowPicture(solidJpeg(QColor(90, 90, 90), QColor(200, 200, 200), 64, 48, true), 0, 0);
    ASSERT_TRUE(control->Pane(0)->HasPicture());
    EXPECT_TRUE(control->Pane(0)->PictureIsGrey());
    const QImage shown = paneImage(0);
    EXPECT_NEAR(shown.pixelColor(20, 200).red(), 90, 8);
    EXPECT_NEAR(shown.pixelColor(600, 200).green(), 200, 8);
}

TEST_F(VistrelDisplay, a_corrupt_picture_leaves_the_pane_unchanged_and_the_count_goes_on)
{
    control->put_Layout(1);
    const QByteArray good = solidJpeg(Qt::red, Qt::red);
    control->ShowPicture(good, 0, 0);
    const QImage before = paneImage(0);
    QByteArray corrupt = good;
    // The first bad frame is truncated to a third with its middle byte set to 0xFF. The second has
    // JPEG start and end markers around junk. Neither replaces the stored picture or the painted
    // pixels.
    corrupt.truncate(good.size() / 3);
    corrupt[corrupt.size() / 2] = '\xFF';
    control->ShowPicture(corrupt, 0, 0);
    control->ShowPicture(QByteArray("\xFF\xD8garbage\xFF\xD9"), 0, 0);
    EXPECT_EQ(control->Pane(0)->LastPicture(), good);
    EXPECT_EQ(paneImage(0).pixelColor(300, 300), before.pixelColor(300, 300));
    // A good picture after the bad ones still shows, so picture handling goes on.
    control->ShowPicture(solidJpeg(Qt::blue, Qt::blue), 0, 0);
    EXPECT_GT(paneImage(0).pixelColor(300, 300).blue(), 200);
}

struct OverlayCase {
    const char *name;
    int showText;
    bool hasName;
    bool hasDate;
};

class VistrelOverlay : public VistrelDisplay, public ::testing::WithParamInterface<OverlayCase>
{
};

TEST_P(VistrelOverlay, chooses_the_overlay_text_by_show_text)
{
    control->put_ShowText(GetParam().showText);
    control->ShowPicture(solidJpeg(Qt::white, Qt::white), 0, 0);
    const QString text = control->Pane(0)->OverlayText();
    // The current year stands for the date in the overlay.
    const QString date = QString::number(QDate::currentDate().year());
    // No camera name is known without a camera, so "name only" is empty.
    EXPECT_EQ(text.contains(date), GetParam().hasDate) << text.toStdString();
    // Without the date the overlay is empty, since "name only" has no name to show.
    if (!GetParam().hasDate) {
        EXPECT_TRUE(text.isEmpty());
    }
    if (GetParam().hasName && GetParam().hasDate) {
        // Name and date with an empty name leaves the text starting with two spaces.
        EXPECT_TRUE(text.startsWith(QLatin1String("  ")));
    }
}

INSTANTIATE_TEST_SUITE_P(Vistrel, VistrelOverlay,
                         ::testing::Values(OverlayCase{"none", -1, false, false},
                                           OverlayCase{"name_and_date", 0, true, true},
                                           OverlayCase{"name_only", 1, true, false},
                                           OverlayCase{"date_only", 2, false, true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(VistrelDisplay, overlay_clock_follows_format_and_offset_changes_at_once)
{
    // The clock text is kept for the rest of its second: a change between two pictures of one
    // second must still show.
    const QByteArray jpeg = solidJpeg(Qt::white, Qt::white);
    const QString year = QString::number(QDate::currentDate().year());
    control->put_ShowText(2);
    // Date format 0 starts with the year and '-'; format 7 starts with the year and '/'.
    control->put_DateFormat(0); // Y-M-D
    control->ShowPicture(jpeg, 0, 0);
    EXPECT_TRUE(control->Pane(0)->OverlayText().startsWith(year + '-'))
        << control->Pane(0)->OverlayText().toStdString();
    control->put_DateFormat(7); // Y/M/D
    control->ShowPicture(jpeg, 0, 0);
    EXPECT_TRUE(control->Pane(0)->OverlayText().startsWith(year + '/'))
        << control->Pane(0)->OverlayText().toStdString();
    // 2 × 366 × 24 × 3600 = 63,244,800 seconds. The next picture must use the new offset even
    // though it comes within the same second as the one before.
    control->SetClockOffsetSeconds(2LL * 366 * 24 * 3600); // two years ahead
    control->ShowPicture(jpeg, 0, 0);
    EXPECT_TRUE(control->Pane(0)->OverlayText().startsWith(
        QString::number(QDate::currentDate().year() + 2) + '/'))
        << control->Pane(0)->OverlayText().toStdString();
}

TEST_F(VistrelDisplay, shows_the_picture_rate_on_the_third_of_every_ten_frames)
{
    const QByteArray jpeg = solidJpeg(Qt::white, Qt::white);
    // The arguments are the rate and the frame number, with the rate in hundredths, so 1205 shows
    // as "12.05fps". Frame 12 does not update the pane. Frame 13 (13 mod 10 = 3) updates it only
    // when the rate is non-zero; rate 0 leaves "Index".
    control->ShowPicture(jpeg, 1205, 12);
    EXPECT_EQ(control->StatusBar()->PaneText(VistrelStatusBar::Index), "Index");
    control->ShowPicture(jpeg, 0, 13); // rate not known yet
    EXPECT_EQ(control->StatusBar()->PaneText(VistrelStatusBar::Index), "Index");
    control->ShowPicture(jpeg, 1205, 13);
    EXPECT_EQ(control->StatusBar()->PaneText(VistrelStatusBar::Index), "12.05fps");
}

TEST_F(VistrelDisplay, double_click_zooms_a_pane_and_back)
{
    control->put_Layout(2);
    PicturePane *third = control->Pane(2);
    // A double click zooms pane 2 over the whole control, hides the other panes and sets a 20 px
    // font of weight 200.
    QTest::mouseDClick(third, Qt::LeftButton);
    ASSERT_TRUE(control->Zoomed());
    EXPECT_EQ(third->geometry(), QRect(0, 0, 640, 480));
    EXPECT_FALSE(control->Pane(0)->isVisible());
    EXPECT_EQ(third->TextFont().pixelSize(), 20);
    EXPECT_EQ(third->TextFont().weight(), 200);

    control->resize(800, 600); // a resize keeps the zoom
    EXPECT_EQ(third->geometry(), QRect(0, 0, 800, 600));

    QTest::mouseDClick(third, Qt::LeftButton);
    EXPECT_FALSE(control->Zoomed());
    // Unzoomed at 800 x 600, the 2 x 2 grid has 400 x 300 panes; pane 2 is row 1, column 0, at (0,
    // 300).
    EXPECT_EQ(third->geometry(), QRect(0, 300, 400, 300));
    EXPECT_TRUE(control->Pane(0)->isVisible());
}

TEST_F(VistrelDisplay, pane_fonts_follow_the_pane_height)
{
    // A 4 x 4 grid of 160 x 120 panes gets a 13 px font of weight 300. At 640 x 400 the panes are
    // 100 high and get 12 px; one pane 400 high gets 20 px.
    control->put_Layout(4); // 160 x 120 panes
    EXPECT_EQ(control->Pane(0)->TextFont().pixelSize(), 13);
    EXPECT_EQ(control->Pane(0)->TextFont().weight(), 300);
    control->resize(640, 400); // 100 high
    EXPECT_EQ(control->Pane(0)->TextFont().pixelSize(), 12);
    control->put_Layout(1); // 400 high
    EXPECT_EQ(control->Pane(0)->TextFont().pixelSize(), 20);
}

TEST_F(VistrelDisplay, a_left_press_reports_the_point_in_control_coordinates)
{
    control->put_Layout(2);
    sink.events.clear();
    // Pane 3 of the 2 x 2 grid starts at (320, 240), so a press at (5, 7) is reported as (325,
    // 247). The event comes through the control's queue, so the test waits for it.
    QTest::mousePress(control->Pane(3), Qt::LeftButton, {}, QPoint(5, 7));
    EXPECT_TRUE(pumpUntil([&] { return !sink.events.isEmpty(); }));
    EXPECT_EQ(sink.events, QStringList{"ClickImage 325 247"});
}

TEST_F(VistrelDisplay, indicator_icons_sit_in_the_bottom_right_corner)
{
    control->put_ShowText(-1);
    control->ShowPicture(solidJpeg(Qt::black, Qt::black), 0, 0);
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::yellow);
    // Indicator slot 0 is shown. The point (620, 460) lies inside its 16-pixel square in the
    // corner, while (600, 460), 20 px further left, does not.
    control->Pane(0)->SetIndicator(0, icon, true);
    const QImage shown = paneImage(0);
    EXPECT_EQ(shown.pixelColor(640 - 28 + 8, 480 - 28 + 8), QColor(Qt::yellow));
    EXPECT_NE(shown.pixelColor(640 - 48 + 8, 480 - 28 + 8), QColor(Qt::yellow));
}

TEST_F(VistrelDisplay, cam_width_sizes_the_control_at_four_to_three)
{
    // The height is three quarters of the width: 400 gives 300.
    EXPECT_TRUE(control->put_CamWidth(400).isOk());
    EXPECT_EQ(control->size(), QSize(400, 300));
    control->SetStatusBarVisible(true);
    control->put_CamWidth(320);
    // With the status bar visible, its height is added to the 240.
    EXPECT_EQ(control->size(), QSize(320, 240 + control->StatusBar()->BarHeight()));
    EXPECT_EQ(control->put_CamWidth(0), VResult::sFalse());
    control->SetStatusBarVisible(false);
    control->hide(); // no backing store for the largest size a widget can have
    EXPECT_TRUE(control->put_CamWidth(std::numeric_limits<int32_t>::max()).isOk());
    // The maximum int32 width is clamped on both sides to QWIDGETSIZE_MAX.
    EXPECT_EQ(control->size(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // In actual-size mode a width put is refused, while a height put still returns ok.
    control->SetActualSize(true);
    EXPECT_EQ(control->put_CamWidth(500), VResult::sFalse());
    EXPECT_EQ(control->put_CamHeight(77), VResult::ok());
}

TEST_F(VistrelDisplay, actual_size_follows_the_camera_resolution_with_one_pane)
{
    control->put_Layout(3);
    // Actual-size mode forces a single pane.
    control->SetActualSize(true);
    EXPECT_EQ(control->PaneCount(), 1);
    // Here a resolution report of 3 sizes the control to 640 x 480.
    control->ResolutionChanged(3);
    EXPECT_EQ(control->size(), QSize(640, 480));
    control->SelectSplits(2); // the splits are off in this mode
    EXPECT_EQ(control->PaneCount(), 1);
}

TEST_F(VistrelDisplay, status_bar_panes_share_the_width_but_at_least_352_pixels)
{
    // PaneRects gives the seven status panes for a given bar width and height.
    const auto wide = VistrelStatusBar::PaneRects(1000, 20);
    const int widths[] = {100, 150, 80, 100, 120, 130, 390};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(wide.at(static_cast<size_t>(i)).width(), widths[i]) << i;
    // Below 352 pixels the panes are laid out as for 352: the first is 35 wide (10 % of 352,
    // truncated), and pane 6 starts at 237, beyond the 200 passed.
    const auto narrow = VistrelStatusBar::PaneRects(200, 20);
    EXPECT_EQ(narrow.at(0).width(), 35); // 10 % of 352
    EXPECT_EQ(narrow.at(6).left(), 35 + 52 + 28 + 35 + 42 + 45);
}

TEST_F(VistrelDisplay, hovering_at_the_bottom_shows_the_hidden_bar_until_it_loses_focus)
{
    VistrelStatusBar *bar = control->StatusBar();
    // The bar starts hidden.
    ASSERT_FALSE(bar->isVisible());
    // Moving the mouse near the bottom (470 of 480) shows the bar; moving the focus to the pane
    // hides it again.
    QTest::mouseMove(control->Pane(0), QPoint(100, 470));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 2000);
    control->Pane(0)->setFocus();
    bar->clearFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 2000);

    // StatusBarCtrl 2 keeps the bar hidden on hover. The 700 ms wait gives a delayed show time to
    // happen.
    control->put_StatusBarCtrl(2); // never on hover
    QTest::mouseMove(control->Pane(0), QPoint(120, 475));
    QTest::qWait(700);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(VistrelDisplay, save_and_load_keep_the_extent_and_back_color)
{
    // The back color 0x00123456 must come back unchanged.
    control->put_BackColor(0x00123456u);
    QByteArray state;
    ASSERT_TRUE(control->SaveState(&state).isOk());
    Vistrel other;
    // A fresh control loaded from the saved state takes the 640 x 480 size.
    ASSERT_TRUE(other.LoadState(state).isOk());
    EXPECT_EQ(other.size(), QSize(640, 480));
    uint32_t color = 0;
    other.get_BackColor(&color);
    EXPECT_EQ(color, 0x00123456u);
    // A non-numeric value for _cx makes LoadState fail.
    EXPECT_FALSE(other.LoadState("_cx=abc\n").isOk());
}

// ---- decoding only what is seen, at the size it is seen ------------------------------------

// Mean difference per channel of two pictures of the same size, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    // Expects b to be at least as large as a. For example, if the red channels differ by 30
    // everywhere and nothing else differs, the result is 30 / 3 = 10.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                   std::abs(p.blue() - q.blue());
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

TEST_F(VistrelDisplay, a_hidden_control_decodes_nothing_and_shows_the_newest_picture_when_shown)
{
    control->put_ShowText(-1);
    // While the control is hidden, pictures are counted but not decoded. Showing it decodes only
    // the newest one, the blue picture, and leaves nothing pending.
    control->hide();
    control->ShowPicture(solidJpeg(Qt::red, Qt::red), 0, 0);
    control->ShowPicture(solidJpeg(Qt::blue, Qt::blue), 0, 0);
    EXPECT_EQ(control->PicturesReceived(), 2u);
    EXPECT_EQ(control->PicturesDisplayed(), 0u); // nothing decoded
    EXPECT_FALSE(control->Pane(0)->HasPicture());

    control->show();
    ASSERT_TRUE(control->Pane(0)->HasPicture());
    EXPECT_FALSE(control->Pane(0)->HasPendingPicture());
    const QColor shown = paneImage(0).pixelColor(20, 20);
    EXPECT_GT(shown.blue(), 200);
    EXPECT_LT(shown.red(), 60);
}

TEST_F(VistrelDisplay, decoding_at_the_shown_size_paints_what_a_full_decode_scaled_down_paints)
{
    // TestPhoto decodes to 640 x 480; the reference is that picture smoothly scaled down to 160 x
    // 120.
    const QByteArray jpeg = TestPhoto();
    ASSERT_FALSE(jpeg.isEmpty());
    control->put_ShowText(-1);
    control->put_Layout(4); // sixteen panes of 160 x 120
    ASSERT_EQ(control->Pane(0)->size(), QSize(160, 120));
    const QImage full = QImage::fromData(jpeg, "JPG");
    ASSERT_EQ(full.size(), QSize(640, 480));
    const QImage reference = full.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    control->ShowPicture(jpeg, 0, 0);
    // Off: decoded at full size, of which the pane keeps the pixels its stretch shows.
    EXPECT_EQ(control->Pane(0)->Image().size(), QSize(160, 120));

    // With the setting on, the picture is decoded at a reduced scale: 640 / 4 = 160 and 480 / 4 =
    // 120 match the pane exactly. The painted pixels must stay within a mean difference of 4 from
    // the reference.
    EXPECT_TRUE(control->put_DecodeAtShownSize(1).isOk());
    // The layout is put and the picture shown again, so this decode happens with the setting on.
    control->put_Layout(4);
    control->ShowPicture(jpeg, 0, 0);
    EXPECT_EQ(control->Pane(0)->Image().size(), QSize(160, 120)); // a quarter covers the pane
    EXPECT_LT(meanDifference(paneImage(0).convertToFormat(QImage::Format_RGB32),
                             reference.convertToFormat(QImage::Format_RGB32)),
              4.0);

    // Zoomed over the whole control, the pane decodes its picture again at full size.
    QTest::mouseDClick(control->Pane(0), Qt::LeftButton);
    // Zoomed to 640 x 480, the pane decodes the picture again at full size.
    EXPECT_EQ(control->Pane(0)->size(), QSize(640, 480));
    EXPECT_EQ(control->Pane(0)->Image().size(), QSize(640, 480));
}

TEST_F(VistrelDisplay, decode_at_shown_size_takes_zero_or_one)
{
    int32_t on = -1;
    control->get_DecodeAtShownSize(&on);
    EXPECT_EQ(on, 0);
    // Only 0 and 1 are accepted; the default is 0.
    EXPECT_EQ(control->put_DecodeAtShownSize(2), VResult::sFalse());
    EXPECT_TRUE(control->put_DecodeAtShownSize(1).isOk());
    control->get_DecodeAtShownSize(&on);
    EXPECT_EQ(on, 1);
}

} // namespace
