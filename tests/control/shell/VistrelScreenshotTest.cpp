// SPDX-License-Identifier: MIT
#include "CameraFixture.h"
#include "VistrelStatusBar.h"

#include <QDir>

using tavlin::VistrelStatusBar;

namespace
{

class VistrelScreenshot : public CameraFixture
{
};

// The whole control as a host shows it: sixteen panes fed by one camera and the status bar.
// The picture is kept as vistrel-4x4.png in the working folder for people to look at.
TEST_F(VistrelScreenshot, four_by_four_split_with_status_bar)
{
    startCamera();
    makeControl();
    control->resize(800, 600);
    control->SetStatusBarVisible(true);
    ASSERT_TRUE(control->put_Layout(4).isOk());
    ASSERT_TRUE(control->put_ShowText(2).isOk());
    control->put_ShowIntervalTime(0);
    connectAs(2);
    ASSERT_TRUE(picturesShown(16));
    VistrelStatusBar *bar = control->StatusBar();
    ASSERT_TRUE(pumpUntil(
        [&] { return bar->PaneText(VistrelStatusBar::Index).endsWith(QLatin1String("fps")); }));

    const QImage shot = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(800, 600));
    EXPECT_TRUE(shot.save(QDir::current().filePath(QStringLiteral("vistrel-4x4.png"))));

    const int barTop = 600 - bar->BarHeight();
    EXPECT_EQ(bar->geometry(), QRect(0, barTop, 800, bar->BarHeight()));
    // The bar's own colour at the far right end of the last pane, past any text.
    EXPECT_EQ(shot.pixelColor(795, barTop + bar->BarHeight() / 2), QColor(0x61, 0x98, 0xC7));
    EXPECT_EQ(bar->PaneText(VistrelStatusBar::Status), "Open");
    EXPECT_EQ(bar->PaneText(VistrelStatusBar::Res), "640 X 480");
    EXPECT_EQ(bar->PaneText(VistrelStatusBar::Qua), "Medium");
    EXPECT_EQ(bar->PaneText(VistrelStatusBar::LayoutPane), "4 X 4");
    EXPECT_TRUE(bar->PaneText(VistrelStatusBar::Misc).startsWith("http://admin:****@"));
    // Each pane's text is drawn: dark pixels on the blue in the "Status" pane.
    int dark = 0;
    for (int y = barTop; y < 600; ++y) {
        for (int x = 4; x < 78; ++x)
            dark += shot.pixelColor(x, y).lightness() < 60 ? 1 : 0;
    }
    EXPECT_GT(dark, 10);
    // Sixteen panes of 200 x 146 over the rest, each with its picture.
    const int paneHeight = (600 - bar->BarHeight()) / 4;
    EXPECT_EQ(control->Pane(15)->geometry(), QRect(600, 3 * paneHeight, 200, paneHeight));
}

} // namespace
