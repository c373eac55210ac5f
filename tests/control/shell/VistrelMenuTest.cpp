// SPDX-License-Identifier: MIT
#include "VistrelMenu.h"
#include "SessionHost.h"

#include <QAction>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavlin;

namespace
{

// Texts of a menu's entries in order; a submenu shows as its title, a separator as "-".
QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

QList<int> ids(const QMenu *menu)
{
    QList<int> out;
    for (const QAction *action : menu->actions())
        out << action->data().toInt();
    return out;
}

QMenu *submenu(const QMenu *menu, const QString &title)
{
    for (const QAction *action : menu->actions())
        if (action->menu() != nullptr && action->text() == title)
            return action->menu();
    return nullptr;
}

tavlin::CapabilityInfo capability(uint32_t resolution, bool hasResolution, uint32_t quality,
                                  bool hasQuality)
{
    tavlin::CapabilityInfo info;
    info.resolutionMask = resolution;
    info.hasResolution = hasResolution;
    info.qualityMask = quality;
    info.hasQuality = hasQuality;
    return info;
}

} // namespace

TEST(VistrelMenu, builds_entries_in_order_with_their_ids)
{
    VistrelMenu menu;
    EXPECT_EQ(texts(menu.Menu()),
              QStringList({"View", "Splits", "Rotate", "-", "Image Recording...",
                           "Save Current Picture As...", "-", "I am...", "About..."}));
    EXPECT_EQ(ids(submenu(menu.Menu(), "View")), QList<int>({57847, 57846, 57845}));
    EXPECT_EQ(texts(submenu(menu.Menu(), "Splits")),
              QStringList({"1 X 1", "2 X 2", "3 X 3", "4 X 4"}));
    EXPECT_EQ(ids(submenu(menu.Menu(), "Rotate")), QList<int>({57745, 57746, 57747, 57748}));
    EXPECT_EQ(ids(menu.Menu()).mid(3), QList<int>({1, 57355, 57348, 1, 57353, 57354}));
}

TEST(VistrelMenu, reports_the_chosen_command_but_not_i_am)
{
    VistrelMenu menu;
    QSignalSpy chosen(&menu, &VistrelMenu::CommandChosen);
    menu.Action(57447)->trigger();
    menu.Action(VistrelMenu::kIAm)->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 57447);
}

TEST(VistrelMenu, capability_builds_resolution_then_quality_before_the_first_separator)
{
    VistrelMenu menu;
    menu.SetCapability(capability(40, true, 0x1F, true), false);
    EXPECT_EQ(texts(menu.Menu()).mid(0, 6),
              QStringList({"View", "Splits", "Rotate", "Resolution", "Quality", "-"}));
    QMenu *resolution = submenu(menu.Menu(), "Resolution");
    EXPECT_EQ(texts(resolution), QStringList({"640 X 480", "320 X 240"}));
    EXPECT_EQ(ids(resolution), QList<int>({57647, 57646}));
    EXPECT_EQ(texts(submenu(menu.Menu(), "Quality")),
              QStringList({"Highest", "High", "Medium", "Low", "Lowest"}));
    EXPECT_EQ(ids(submenu(menu.Menu(), "Quality")),
              QList<int>({57548, 57547, 57546, 57545, 57544}));
}

TEST(VistrelMenu, capability_without_lines_uses_the_default_items_and_a_rebuild_replaces)
{
    VistrelMenu menu;
    menu.SetCapability(capability(0xFF, true, 0x1F, true), true);
    EXPECT_EQ(texts(submenu(menu.Menu(), "Resolution")),
              QStringList({"1280 X 1024", "704 X 576", "640 X 480", "352 X 288", "320 X 240",
                           "176 X 144", "160 X 120", "128 X 96"}));
    menu.SetCapability(capability(0, false, 0, false), false);
    EXPECT_EQ(texts(menu.Menu()).count("Resolution"), 1);
    EXPECT_EQ(ids(submenu(menu.Menu(), "Resolution")), QList<int>({57647, 57646, 57645, 57644}));
    EXPECT_EQ(texts(submenu(menu.Menu(), "Quality")), QStringList({"High", "Low"}));
    EXPECT_EQ(ids(submenu(menu.Menu(), "Quality")), QList<int>({57545, 57544}));
    menu.RemoveCapability();
    EXPECT_EQ(submenu(menu.Menu(), "Resolution"), nullptr);
    EXPECT_EQ(menu.PaneMenu(VistrelMenu::Pane::Quality), nullptr);
}

TEST(VistrelMenu, level_one_greys_camera_settings_but_not_saving)
{
    VistrelMenu menu;
    menu.SetCapability(capability(40, true, 3, true), false);
    menu.SetUserLevel(1, QStringLiteral("guest"));
    for (int id : {57647, 57646, 57545, 57544, 57745, 57746, 57747, 57748})
        EXPECT_FALSE(menu.Action(id)->isEnabled()) << id;
    EXPECT_TRUE(menu.Action(VistrelMenu::kSaveAs)->isEnabled());
    EXPECT_TRUE(menu.Action(57445)->isEnabled());
    EXPECT_EQ(menu.Action(VistrelMenu::kIAm)->text(), "Welcome! guest");
    // Submenus built after the report follow the level too.
    menu.SetCapability(capability(40, true, 3, true), false);
    EXPECT_FALSE(menu.Action(57647)->isEnabled());
    menu.SetUserLevel(2, QStringLiteral("admin"));
    EXPECT_TRUE(menu.Action(57647)->isEnabled());
    EXPECT_TRUE(menu.Action(57745)->isEnabled());
}

TEST(VistrelMenu, checks_follow_the_control_state)
{
    VistrelMenu menu;
    menu.SetCapability(capability(40, true, 3, true), false);
    menu.SetChecks({9, 4, true, false, 2, 1});
    EXPECT_TRUE(menu.Action(57447)->isChecked());
    EXPECT_FALSE(menu.Action(57446)->isChecked());
    EXPECT_TRUE(menu.Action(57745)->isChecked()); // Rotate 4 shows as "Rotate 0"
    EXPECT_TRUE(menu.Action(VistrelMenu::kStatusBar)->isChecked());
    EXPECT_TRUE(menu.Action(57646)->isChecked());
    EXPECT_TRUE(menu.Action(57545)->isChecked());
    EXPECT_FALSE(menu.Action(VistrelMenu::kResizable)->isChecked());
    menu.SetChecks({1, 0, false, true, -1, -1});
    EXPECT_TRUE(menu.Action(VistrelMenu::kActualSize)->isChecked());
    EXPECT_FALSE(menu.Action(57445)->isEnabled());
    EXPECT_FALSE(menu.Action(VistrelMenu::kResizable)->isEnabled());
    menu.SetRecordText(QStringLiteral("Stop Image Recording"));
    EXPECT_EQ(menu.Action(VistrelMenu::kRecord)->text(), "Stop Image Recording");
}

struct DelMenuCase {
    const char *name;
    int menu;
    int submenu;
    bool accepted;
    QStringList top;    // top-level texts after the removals
    QStringList splits; // Splits texts after the removals (empty: submenu gone)
};

class VistrelMenuDel : public ::testing::TestWithParam<DelMenuCase>
{
};

TEST_P(VistrelMenuDel, removes_what_the_host_asked_the_next_time_a_menu_opens)
{
    const DelMenuCase &c = GetParam();
    VistrelMenu menu;
    menu.SetCapability(capability(40, true, 3, true), false);
    EXPECT_EQ(menu.DelMenu(c.menu, c.submenu), c.accepted);
    menu.ApplyRemovals();
    EXPECT_EQ(texts(menu.Menu()), c.top);
    QMenu *splits = submenu(menu.Menu(), "Splits");
    EXPECT_EQ(splits == nullptr ? QStringList() : texts(splits), c.splits);
    EXPECT_EQ(menu.PaneMenu(VistrelMenu::Pane::Splits), splits);
}

const QStringList kAll{"View",
                       "Splits",
                       "Rotate",
                       "Resolution",
                       "Quality",
                       "-",
                       "Image Recording...",
                       "Save Current Picture As...",
                       "-",
                       "I am...",
                       "About..."};
const QStringList kAllSplits{"1 X 1", "2 X 2", "3 X 3", "4 X 4"};

INSTANTIATE_TEST_SUITE_P(
    Cases, VistrelMenuDel,
    ::testing::Values(DelMenuCase{"one_split_item", 2, 3, true, kAll, {"1 X 1", "2 X 2", "4 X 4"}},
                      DelMenuCase{"whole_splits",
                                  2,
                                  0,
                                  true,
                                  QStringList(kAll).filter(QRegularExpression("^(?!Splits$)")),
                                  {}},
                      DelMenuCase{"unknown_menu", 10, 0, false, kAll, kAllSplits},
                      DelMenuCase{"submenu_out_of_range", 2, 9, true, kAll, kAllSplits},
                      DelMenuCase{"about", 9, 0, true,
                                  QStringList(kAll).filter(QRegularExpression("^(?!About)")),
                                  kAllSplits},
                      DelMenuCase{"resolution", 5, 0, true,
                                  QStringList(kAll).filter(QRegularExpression("^(?!Resolution$)")),
                                  kAllSplits}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(VistrelMenu, del_menu_zero_suppresses_every_menu_for_good)
{
    VistrelMenu menu;
    EXPECT_TRUE(menu.DelMenu(0, 0));
    EXPECT_TRUE(menu.Suppressed());
    menu.Popup(QPoint(10, 10));
    menu.PopupPane(VistrelMenu::Pane::Splits, QPoint(10, 10));
    EXPECT_FALSE(menu.Menu()->isVisible());
    EXPECT_FALSE(menu.PaneMenu(VistrelMenu::Pane::Splits)->isVisible());
}

TEST(VistrelMenu, removed_items_stay_removed_and_later_numbers_name_the_original_items)
{
    VistrelMenu menu;
    menu.DelMenu(2, 3);
    menu.ApplyRemovals();
    menu.DelMenu(2, 4);
    menu.ApplyRemovals();
    menu.ApplyRemovals();
    EXPECT_EQ(texts(menu.PaneMenu(VistrelMenu::Pane::Splits)), QStringList({"1 X 1", "2 X 2"}));
}
