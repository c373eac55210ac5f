// SPDX-License-Identifier: MIT
#include "ViewerLayout.h"
#include "LayoutNS.h"
#include "StationTest.h"
#include "ViewerLayouts.h"

#include <gtest/gtest.h>

#include <map>

// Lets gtest print a TwipRectF as (left, top, width, height) in failure messages instead of raw
// bytes.
void PrintTo(const TwipRectF &r, std::ostream *os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ")";
}

namespace
{

// Screen sizes in twips at 15 per pixel, for 1024 x 768 and 1280 x 1024.
constexpr QSizeF kScreen1024(15360, 11520);
constexpr QSizeF kScreen1280(19200, 15360);

using Expected = std::map<int, TwipRectF>; // viewer index -> rectangle; every other one hidden

// One row of the table. kind is how many viewers the layout shows, highlighted is the index given
// to layout, and shown maps every viewer expected on screen to its rectangle.
struct LayoutCase {
    const char *name;
    int kind;
    int highlighted;
    QSizeF screen;
    // Normal places viewers in the design area; FullScreen uses the whole screen, as the
    // full-screen rows show.
    UiMode mode;
    Expected shown;
};

// Prints only the case name, so gtest output shows it instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const LayoutCase &c)
{
    return os << c.name;
}

// In the table, the highlighted viewer's cell is inset by 30 twips on each side: in four_h5, cell
// (6840, 615, 6840, 5130) becomes (6870, 645, 6780, 5070). The single-viewer layout has no inset.
// In normal mode the area leaves 615 twips at the top, 1680 at the right and 645 at the bottom on
// both screens, so 1280 x 1024 gives 17520 x 14100.
class ViewerLayoutTable : public ::testing::TestWithParam<LayoutCase>
{
};

// Checks all kViewerCount viewers: one absent from shown must have no placement, and one in it
// must have exactly the expected rectangle. Cells come from dividing the area: 13680 / 2 = 6840
// and 10260 / 2 = 5130 for four, 4560 x 3420 for nine, and 3420 x 2565 for thirteen's small cells.
// The six layout gives the highlighted viewer a 2 x 2 cell of 9120 x 6840, and thirteen gives it
// 6840 x 5130.
TEST_P(ViewerLayoutTable, places_exactly_the_expected_viewers)
{
    const LayoutCase &c = GetParam();
    // Fails early if the kind was not kept, since unknown kinds become 16.
    const auto layout = ViewerLayout::create(c.kind);
    ASSERT_EQ(layout->kind(), c.kind);

    const ViewerLayout::Placements placements =
        layout->layout(c.highlighted, ViewerArea::forScreen(c.screen, c.mode));

    for (int i = 0; i < ViewerLayout::kViewerCount; ++i) {
        const auto expected = c.shown.find(i);
        const auto &actual = placements[std::size_t(i)];
        if (expected == c.shown.end()) {
            EXPECT_FALSE(actual.has_value()) << "viewer " << i << " should be hidden";
            continue;
        }
        // ASSERT stops at a missing placement, because the next line dereferences it.
        ASSERT_TRUE(actual.has_value()) << "viewer " << i << " should be shown";
        EXPECT_EQ(*actual, expected->second) << "viewer " << i;
    }
}

// Normal mode on 1024 x 768: area from (0, 615), 13680 x 10260.
INSTANTIATE_TEST_SUITE_P(Rows, ViewerLayoutTable,
                         ::testing::Values(LayoutCase{"four_h5",
                                                      4,
                                                      5,
                                                      kScreen1024,
                                                      UiMode::Normal,
                                                      {{4, {0, 615, 6840, 5130}},
                                                       {5, {6870, 645, 6780, 5070}},
                                                       {6, {0, 5745, 6840, 5130}},
                                                       {7, {6840, 5745, 6840, 5130}}}},
                                           LayoutCase{"four_h13_last_page",
                                                      4,
                                                      13,
                                                      kScreen1024,
                                                      UiMode::Normal,
                                                      {{12, {0, 615, 6840, 5130}},
                                                       {13, {6870, 645, 6780, 5070}},
                                                       {14, {0, 5745, 6840, 5130}},
                                                       {15, {6840, 5745, 6840, 5130}}}},
                                           LayoutCase{"nine_h10_wraps_to_0_and_1",
                                                      9,
                                                      10,
                                                      kScreen1024,
                                                      UiMode::Normal,
                                                      {{9, {0, 615, 4560, 3420}},
                                                       {10, {4590, 645, 4500, 3360}},
                                                       {11, {9120, 615, 4560, 3420}},
                                                       {12, {0, 4035, 4560, 3420}},
                                                       {13, {4560, 4035, 4560, 3420}},
                                                       {14, {9120, 4035, 4560, 3420}},
                                                       {15, {0, 7455, 4560, 3420}},
                                                       {0, {4560, 7455, 4560, 3420}},
                                                       {1, {9120, 7455, 4560, 3420}}}},
                                           LayoutCase{"six_h14_wraps",
                                                      6,
                                                      14,
                                                      kScreen1024,
                                                      UiMode::Normal,
                                                      {{14, {30, 645, 9060, 6780}},
                                                       {15, {9120, 615, 4560, 3420}},
                                                       {0, {9120, 4035, 4560, 3420}},
                                                       {1, {0, 7455, 4560, 3420}},
                                                       {2, {4560, 7455, 4560, 3420}},
                                                       {3, {9120, 7455, 4560, 3420}}}},
                                           LayoutCase{"thirteen_h0_hides_13_to_15",
                                                      13,
                                                      0,
                                                      kScreen1024,
                                                      UiMode::Normal,
                                                      {{0, {30, 645, 6780, 5070}},
                                                       {1, {6840, 615, 3420, 2565}},
                                                       {2, {10260, 615, 3420, 2565}},
                                                       {3, {6840, 3180, 3420, 2565}},
                                                       {4, {10260, 3180, 3420, 2565}},
                                                       {5, {0, 5745, 3420, 2565}},
                                                       {6, {3420, 5745, 3420, 2565}},
                                                       {7, {6840, 5745, 3420, 2565}},
                                                       {8, {10260, 5745, 3420, 2565}},
                                                       {9, {0, 8310, 3420, 2565}},
                                                       {10, {3420, 8310, 3420, 2565}},
                                                       {11, {6840, 8310, 3420, 2565}},
                                                       {12, {10260, 8310, 3420, 2565}}}},
                                           LayoutCase{"one_h7_whole_area_without_margin",
                                                      1,
                                                      7,
                                                      kScreen1024,
                                                      UiMode::Normal,
                                                      {{7, {0, 615, 13680, 10260}}}},
                                           LayoutCase{"four_on_1280x1024",
                                                      4,
                                                      0,
                                                      kScreen1280,
                                                      UiMode::Normal,
                                                      {{0, {30, 645, 8700, 6990}},
                                                       {1, {8760, 615, 8760, 7050}},
                                                       {2, {0, 7665, 8760, 7050}},
                                                       {3, {8760, 7665, 8760, 7050}}}},
                                           LayoutCase{"one_on_1280x1024_takes_the_excess",
                                                      1,
                                                      0,
                                                      kScreen1280,
                                                      UiMode::Normal,
                                                      {{0, {0, 615, 17520, 14100}}}},
                                           LayoutCase{"one_full_screen_is_the_screen",
                                                      1,
                                                      3,
                                                      kScreen1280,
                                                      UiMode::FullScreen,
                                                      {{3, {0, 0, 19200, 15360}}}},
                                           LayoutCase{"four_full_screen",
                                                      4,
                                                      2,
                                                      kScreen1024,
                                                      UiMode::FullScreen,
                                                      {{0, {0, 0, 7680, 5760}},
                                                       {1, {7680, 0, 7680, 5760}},
                                                       {2, {30, 5790, 7620, 5700}},
                                                       {3, {7680, 5760, 7680, 5760}}}}),
                         [](const auto &row) { return std::string(row.param.name); });

// Sixteen viewers in full screen on 1280 x 1024 use cells of 19200 / 4 = 4800 by 15360 / 4 = 3840
// twips, in row order. Viewer 6 sits in column 2, row 1, so its cell starts at (9600, 3840), and
// the 30-twip inset gives (9630, 3870, 4740, 3780).
TEST(ViewerLayout, sixteen_in_full_screen_are_quarters_of_the_screen_in_row_order)
{
    const auto placements =
        ViewerLayout16().layout(6, ViewerArea::forScreen(kScreen1280, UiMode::FullScreen));
    for (int i = 0; i < 16; ++i) {
        const TwipRectF plain{(i % 4) * 4800.0, (i / 4) * 3840.0, 4800, 3840};
        ASSERT_TRUE(placements[std::size_t(i)].has_value());
        if (i == 6)
            EXPECT_EQ(*placements[6], (TwipRectF{9630, 3870, 4740, 3780}));
        else
            EXPECT_EQ(*placements[std::size_t(i)], plain) << "viewer " << i;
    }
}

// For kinds 6 and 13 and every highlighted index h, the viewers shown are h and the next kind - 1
// indexes, wrapping past 15. For example, kind 6 with h = 14 shows 14, 15, 0, 1, 2 and 3, and
// hides the rest.
TEST(ViewerLayout, block_layouts_show_the_highlighted_one_and_those_after_it_for_every_index)
{
    for (const int kind : {6, 13}) {
        const auto layout = ViewerLayout::create(kind);
        for (int h = 0; h < 16; ++h) {
            const auto placements =
                layout->layout(h, ViewerArea::forScreen(kScreen1024, UiMode::Normal));
            for (int step = 0; step < 16; ++step) {
                const int viewer = (h + step) % 16;
                EXPECT_EQ(placements[std::size_t(viewer)].has_value(), step < kind)
                    << "layout " << kind << " h " << h << " viewer " << viewer;
            }
        }
    }
}

TEST(ViewerLayout, unknown_kinds_make_sixteen_and_indexes_out_of_range_are_clamped)
{
    // Every kind outside the known ones, including 0 and negatives, makes the 16-viewer layout.
    for (const int kind : {0, 2, 5, 7, 17, -1})
        EXPECT_EQ(ViewerLayout::create(kind)->kind(), 16) << kind;
    const ViewerArea area = ViewerArea::forScreen(kScreen1024, UiMode::Normal);
    // The highlighted index is clamped to 0..15, so 99 places the single viewer at 15 and -3
    // places it at 0, each taking the whole area.
    EXPECT_EQ(ViewerLayout1().layout(99, area)[15], area.whole());
    EXPECT_EQ(ViewerLayout1().layout(-3, area)[0], area.whole());
}

TEST(ViewerLayout, a_smaller_screen_keeps_the_design_area)
{
    // 12000 x 9000 twips is 800 x 600 px, yet the area stays the 1024 x 768 design area instead of
    // shrinking.
    const ViewerArea area = ViewerArea::forScreen(QSizeF(12000, 9000), UiMode::Normal);
    EXPECT_EQ(area.whole(), (TwipRectF{0, 615, 13680, 10260}));
}

TEST(ViewerLayout, pixel_rectangles_of_neighbours_meet_without_gaps)
{
    // 1100 pixels wide: the three columns of layout 9 are not whole pixels.
    const ViewerArea area = ViewerArea::forScreen(QSizeF(16500, 11520), UiMode::Normal);
    // 1100 px is 16500 twips. Less the 1680-twip right margin, the area is 14820 twips wide, so
    // each of the three columns is 4940 twips, about 329.3 px.
    const auto placements = ViewerLayout9().layout(4, area);
    const QRect left = placements[0]->toPixels();
    const QRect middle = placements[1]->toPixels();
    const QRect right = placements[2]->toPixels();
    // After conversion to pixels, each column must end exactly one pixel before the next begins.
    // The last must end at pixel 987, one less than the area's 988 px.
    EXPECT_EQ(left.right() + 1, middle.left());
    EXPECT_EQ(middle.right() + 1, right.left());
    EXPECT_EQ(right.right() + 1, 988); // (13680 + 1140) / 15
}

using LayoutNSTest = StationTest;

// addStoreHooks must fill in createLayouts. Calling it with 9 and a panel-layout name the code
// does not know must still yield a kind-9 viewer layout and a panel layout.
TEST_F(LayoutNSTest, start_up_creates_the_configured_viewer_layout_and_the_default_panel_layout)
{
    AppConfigNS::RecordHooks hooks;
    LayoutNS::addStoreHooks(hooks);
    ASSERT_TRUE(hooks.createLayouts);

    hooks.createLayouts(9, QStringLiteral("something else"));

    ASSERT_TRUE(LayoutNS::getViewerLayout());
    EXPECT_EQ(LayoutNS::getViewerLayout()->kind(), 9);
    ASSERT_TRUE(LayoutNS::getPanelLayout());
    // setViewerLayout replaces the viewer layout, and clear then empties both layouts.
    LayoutNS::setViewerLayout(ViewerLayout::create(1));
    EXPECT_EQ(LayoutNS::getViewerLayout()->kind(), 1);
    LayoutNS::clear();
    EXPECT_FALSE(LayoutNS::getViewerLayout());
    EXPECT_FALSE(LayoutNS::getPanelLayout());
}

} // namespace
