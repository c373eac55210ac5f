// SPDX-License-Identifier: MIT
#include "VistrelUi.h"
#include "SessionHost.h"
#include "Vistrel.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace tavlin;

namespace
{

// A control with its window: the menus act on its panes and status bar.
class VistrelUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        control.resize(640, 480);
        control.show();
        ASSERT_TRUE(control.windowExists());
    }
    QStringList texts(QMenu *menu)
    {
        QStringList out;
        for (const QAction *action : menu->actions())
            out << action->text();
        return out;
    }
    Vistrel control;
};

} // namespace

TEST_F(VistrelUiTest, del_menu_answers_and_removes_through_the_control)
{
    EXPECT_EQ(control.DelMenu(10, 0).toString(), "S_FALSE");
    EXPECT_EQ(control.DelMenu(2, 3).toString(), "S_OK");
    control.ui().menu().applyRemovals();
    EXPECT_EQ(texts(control.ui().menu().paneMenu(VistrelMenu::Pane::Splits)),
              QStringList({"1 X 1", "2 X 2", "4 X 4"}));
    EXPECT_EQ(control.DelMenu(0, 0).toString(), "S_OK");
    EXPECT_TRUE(control.ui().menu().suppressed());
}

TEST_F(VistrelUiTest, camera_reports_build_the_menus)
{
    CapabilityInfo info;
    info.hasResolution = true;
    info.resolutionMask = 40;
    control.CapabilityRead("Resolution=40", info);
    control.UserLevelReported(1, "guest");
    VistrelMenu &menu = control.ui().menu();
    EXPECT_EQ(texts(menu.paneMenu(VistrelMenu::Pane::Resolution)),
              QStringList({"640 X 480", "320 X 240"}));
    EXPECT_FALSE(menu.action(57647)->isEnabled());
    EXPECT_EQ(menu.action(VistrelMenu::kIAm)->text(), "Welcome! guest");
}

TEST_F(VistrelUiTest, view_commands_change_the_control_and_its_check_marks)
{
    VistrelMenu &menu = control.ui().menu();
    menu.action(57446)->trigger(); // 2 X 2
    EXPECT_EQ(control.paneCount(), 4);
    EXPECT_TRUE(menu.action(57446)->isChecked());
    const bool bar = control.statusBarVisible();
    menu.action(VistrelMenu::kStatusBar)->trigger();
    EXPECT_EQ(control.statusBarVisible(), !bar);
    EXPECT_EQ(menu.action(VistrelMenu::kStatusBar)->isChecked(), !bar);
    menu.action(VistrelMenu::kActualSize)->trigger();
    EXPECT_EQ(control.paneCount(), 1);
    EXPECT_FALSE(menu.action(57447)->isEnabled());
    menu.action(57447)->activate(QAction::Trigger);
    EXPECT_EQ(control.paneCount(), 1);
}
