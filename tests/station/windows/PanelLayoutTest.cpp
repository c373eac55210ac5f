// SPDX-License-Identifier: MIT
#include "AppPaths.h"
#include "DefaultPanelLayout.h"
#include "ImageNS.h"
#include "LayoutNS.h"
#include "MainFormDesign.h"
#include "StationTest.h"
#include "ViewerAreaPlacement.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// Makes gtest print a TwipRect as (left, top, width, height) in failure messages.
void PrintTo(const TwipRect &r, std::ostream *os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ")";
}

bool operator==(const TwipRect &a, const TwipRect &b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

namespace
{

// Screen sizes in twips at 15 a pixel: 1024 x 768 is 15360 x 11520 and 1280 x 1024 is 19200 x
// 15360.
constexpr QSize kScreen1024(15360, 11520);
constexpr QSize kScreen1280(19200, 15360);

// On a missing key it records a failure and returns a static default, so the caller keeps a valid
// reference and the test goes on.
const PanelLayout::Placement &find(const std::vector<PanelLayout::Placement> &all, const char *key)
{
    for (const auto &p : all) {
        if (p.key == QLatin1String(key))
            return p;
    }
    static const PanelLayout::Placement none{};
    ADD_FAILURE() << "no placement for " << key;
    return none;
}

// On the design-size screen there is exactly one placement per panel control, each at its design
// rect.
TEST(DefaultPanelLayout, design_screen_moves_and_stretches_nothing)
{
    const auto placements = DefaultPanelLayout().layoutMainForm(kScreen1024, UiMode::Normal);
    ASSERT_EQ(placements.size(), MainFormDesign::panelControls().size());
    for (const MainFormDesign::Control &control : MainFormDesign::panelControls())
        EXPECT_EQ(find(placements, control.key).rect, control.rect) << control.key;
}

struct PlacementCase {
    const char *key;
    TwipRect on1280;
};

// Lets gtest name a failing row by its key alone.
std::ostream &operator<<(std::ostream &os, const PlacementCase &c)
{
    return os << c.key;
}

class PanelOn1280 : public ::testing::TestWithParam<PlacementCase>
{
};

// 1280 x 1024 pixels: 3840 twips more each way.
TEST_P(PanelOn1280, control_follows_its_area)
{
    const auto placements = DefaultPanelLayout().layoutMainForm(kScreen1280, UiMode::Normal);
    EXPECT_EQ(find(placements, GetParam().key).rect, GetParam().on1280);
}

// Both screens differ by 3840 twips each way: 19200 - 15360 and 15360 - 11520. So MinBtn at 18645
// stood at 14805 on the design screen, and BgR1Img, the right column's stretch piece, grows by
// 3840 to 10890.
INSTANTIATE_TEST_SUITE_P(
    Rows, PanelOn1280,
    ::testing::Values(
        // Top bar: left of the stretch piece stays, right of it shifts.
        PlacementCase{"ClockLbl", {2310, 240, 2415, 255}},
        PlacementCase{"BgTELImg", {5280, 0, 3855, 615}},
        PlacementCase{"BgT2Img", {9135, 0, 10065, 615}},
        PlacementCase{"MinBtn", {18645, 240, 270, 270}},
        // Right column: all shift right; only what lies below the stretch piece moves down.
        PlacementCase{"RecToggle", {17520, 690, 1680, 1035}},
        PlacementCase{"BgR1Img", {17520, 615, 1680, 10890}},
        PlacementCase{"BgRELImg", {17520, 11505, 1680, 3855}},
        // Bottom bar: all move down; right of the stretch piece shifts right.
        PlacementCase{"ExitBtn", {150, 14715, 900, 645}},
        PlacementCase{"HlBtns_15", {12915, 14880, 360, 360}},
        PlacementCase{"BgBELImg", {13425, 14715, 3855, 645}},
        PlacementCase{"BgB2Img", {17280, 14715, 240, 645}},
        // In no area: stays.
        PlacementCase{"NormalLayoutBtn", {6120, 5280, 1200, 1200}}),
    [](const auto &row) { return std::string(row.param.key); });

// Rects are in design coordinates. A rect belongs to an area only when wholly inside it; a
// zero-width rect at the left edge still counts as the left bar.
TEST(DefaultPanelLayout, frames_follow_the_area_order)
{
    const DefaultPanelLayout layout;
    EXPECT_EQ(layout.getFrame({0, 0, 5280, 615}), PanelLayout::TopBar);
    EXPECT_EQ(layout.getFrame({13440, 10875, 240, 645}), PanelLayout::BottomBar);
    EXPECT_EQ(layout.getFrame({13680, 11505, 1680, 15}), PanelLayout::RightColumn);
    EXPECT_EQ(layout.getFrame({0, 700, 0, 100}), PanelLayout::LeftBar);
    EXPECT_EQ(layout.getFrame({6120, 5280, 1200, 1200}), PanelLayout::NoFrame);
    // Half in the top bar is in none.
    EXPECT_EQ(layout.getFrame({100, 500, 100, 200}), PanelLayout::NoFrame);
}

// Centred on 1280 x 1024: (19200 - 1200) / 2 = 9000 and (15360 - 1200) / 2 = 7080. In normal mode
// that button and every key ending in '_' are hidden.
TEST(DefaultPanelLayout, full_screen_shows_only_the_centred_show_panel_button)
{
    const auto placements = DefaultPanelLayout().layoutMainForm(kScreen1280, UiMode::FullScreen);
    for (const auto &p : placements) {
        if (p.key == QLatin1String("NormalLayoutBtn")) {
            EXPECT_TRUE(p.visible);
            EXPECT_TRUE(p.raised);
            EXPECT_EQ(p.rect, (TwipRect{9000, 7080, 1200, 1200}));
        } else {
            EXPECT_FALSE(p.visible) << p.key.toStdString();
        }
    }
    for (const auto &p : DefaultPanelLayout().layoutMainForm(kScreen1280, UiMode::Normal)) {
        const bool expected =
            p.key != QLatin1String("NormalLayoutBtn") && !p.key.endsWith(QLatin1Char('_'));
        EXPECT_EQ(p.visible, expected) << p.key.toStdString();
    }
}

// A screen smaller than the design gets the design size. The side window's corner lands on the
// viewer area's: 7680 + 6000 = 13680 and 6375 + 4500 = 10875 on 1024. On 1280 it is 17520 and
// 14715, the right column's left edge and the bottom bar's top.
TEST(DefaultPanelLayout, main_window_and_side_windows_fit_the_screen)
{
    const DefaultPanelLayout layout;
    EXPECT_EQ(layout.mainFormRect(kScreen1024), (TwipRect{0, 0, 15360, 11520}));
    EXPECT_EQ(layout.mainFormRect(kScreen1280), (TwipRect{0, 0, 19200, 15360}));
    EXPECT_EQ(layout.mainFormRect(QSize(12000, 9000)), (TwipRect{0, 0, 15360, 11520}));
    // The window's bottom right corner on that of the viewer area.
    EXPECT_EQ(layout.sideWindowPosition(QSize(6000, 4500), kScreen1024), QPoint(7680, 6375));
    EXPECT_EQ(layout.sideWindowPosition(QSize(6000, 4500), kScreen1280), QPoint(11520, 10215));
}

// A stand-in for the main window: one child per panel control, named by its key.
std::unique_ptr<QWidget> makePanelWindow()
{
    // Children are named by key, so applyMainForm can find each by object name. They start at
    // their design rects converted to pixels.
    auto window = std::make_unique<QWidget>();
    for (const MainFormDesign::Control &control : MainFormDesign::panelControls()) {
        QWidget *child = control.kind == MainFormDesign::Kind::PushButton
                             ? static_cast<QWidget *>(new QPushButton(window.get()))
                             : new QLabel(window.get());
        child->setObjectName(QString::fromLatin1(control.key));
        child->setGeometry(control.rect.toPixels());
    }
    return window;
}

// Applying must be repeatable. RecToggle's 17520, 690, 1680 and 1035 twips are 1168, 46, 112 and
// 69 pixels; BgRELImg's top 11505 is 767.
TEST(DefaultPanelLayout, applying_twice_to_a_window_gives_the_same_widgets)
{
    auto window = makePanelWindow();
    const DefaultPanelLayout layout;

    layout.applyMainForm(window.get(), kScreen1280, UiMode::Normal);
    const QRect rec = window->findChild<QWidget *>("RecToggle")->geometry();
    const QRect rel = window->findChild<QWidget *>("BgRELImg")->geometry();
    layout.applyMainForm(window.get(), kScreen1280, UiMode::Normal);

    EXPECT_EQ(window->geometry(), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(rec, QRect(1168, 46, 112, 69));   // 17520 twips from the left
    EXPECT_EQ(rel, QRect(1168, 767, 112, 257)); // 3855 twips high
    EXPECT_EQ(window->findChild<QWidget *>("RecToggle")->geometry(), rec);
    EXPECT_EQ(window->findChild<QWidget *>("BgRELImg")->geometry(), rel);
    EXPECT_TRUE(window->findChild<QLabel *>("BgRELImg")->hasScaledContents());
    EXPECT_FALSE(window->findChild<QWidget *>("HelpBtn_")->isVisibleTo(window.get()));
    EXPECT_FALSE(window->findChild<QWidget *>("NormalLayoutBtn")->isVisibleTo(window.get()));

    layout.applyMainForm(window.get(), kScreen1280, UiMode::FullScreen);
    EXPECT_TRUE(window->findChild<QWidget *>("NormalLayoutBtn")->isVisibleTo(window.get()));
    EXPECT_FALSE(window->findChild<QWidget *>("RecToggle")->isVisibleTo(window.get()));
    // Raising a widget moves it to the end of its parent's children, so the last child shows
    // NormalLayoutBtn was raised.
    EXPECT_EQ(window->children().last(), window->findChild<QWidget *>("NormalLayoutBtn"));
}

TEST(DefaultPanelLayout, applying_gives_pictures_their_normal_look_and_the_version_its_text)
{
    // The repository's own skin, as the built program has it beside itself.
    AppPaths::setProgramFolder(QStringLiteral(VARNEX_TEST_DATA_DIR "/../.."));
    // The cache is cleared before and after, so no picture loaded from another folder leaks into
    // this test or out of it.
    ImageNS::clearPictureCache();
    auto window = makePanelWindow();
    auto *record = window->findChild<QLabel *>("RecToggle");
    // The pressed look is set first, so the check below shows applying restores the normal
    // picture.
    record->setPixmap(ImageNS::loadSkinPicture("btn_record_click.gif"));

    DefaultPanelLayout().applyMainForm(window.get(), kScreen1024, UiMode::Normal);

    EXPECT_EQ(record->pixmap().toImage(), ImageNS::loadSkinPicture("btn_record.gif").toImage());
    EXPECT_FALSE(window->findChild<QLabel *>("HlBtns_4")->pixmap().isNull());
    EXPECT_FALSE(window->findChild<QLabel *>("BgB1Img")->pixmap().isNull());
    EXPECT_EQ(window->findChild<QLabel *>("VerLbl")->text(), QStringLiteral("1.0.0"));
    ImageNS::clearPictureCache();
    AppPaths::setProgramFolder({});
}

TEST(DefaultPanelLayout, a_missing_control_skips_only_itself)
{
    auto window = makePanelWindow();
    // With SnapshotBtn gone, the others must still be placed. PlaybackBtn lands at 17520 / 15 =
    // 1168 pixels, RecToggle's column.
    delete window->findChild<QWidget *>("SnapshotBtn");

    DefaultPanelLayout().applyMainForm(window.get(), kScreen1280, UiMode::Normal);

    EXPECT_EQ(window->findChild<QWidget *>("PlaybackBtn")->geometry().left(), 1168);
}

} // namespace

using ViewerAreaPlacementTest = StationTest;

TEST_F(ViewerAreaPlacementTest, a_window_is_placed_again_by_its_frame_once_it_has_one)
{
    LayoutNS::setPanelLayout(std::make_shared<DefaultPanelLayout>());
    QWidget window;
    window.resize(400, 300);
    QMargins frame; // none until the window manager decorates the window
    // The frame lambda captures frame by reference, so changing frame later changes what the
    // placement sees.
    auto *placement = new ViewerAreaPlacement(&window, [&frame](const QWidget &) { return frame; });
    placement->place();
    const QPoint bare = window.pos();

    window.show();
    frame = QMargins(4, 30, 4, 4); // the decoration arrives, with a move of the window
    // A move event sent directly stands for the window manager's move.
    QMoveEvent arrived(window.pos(), window.pos());
    QCoreApplication::sendEvent(&window, &arrived);
    // The frame's bottom right corner, not the window's, sits on the viewer area's corner.
    EXPECT_EQ(window.pos(), bare - QPoint(8, 34));

    window.move(20, 20); // the user's move, same frame: left alone
    // The window was already moved, so the event's new and old positions are both 20, 20.
    QMoveEvent moved(QPoint(20, 20), window.pos());
    QCoreApplication::sendEvent(&window, &moved);
    EXPECT_EQ(window.pos(), QPoint(20, 20));
}
