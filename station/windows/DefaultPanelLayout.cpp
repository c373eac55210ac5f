// SPDX-License-Identifier: MIT
#include "DefaultPanelLayout.h"

#include "MainFormDesign.h"

#include <algorithm>

namespace
{

// The design's full size in twips; the screen's excess over it, never a shortfall, is what place
// shifts and stretches by.
constexpr int kDesignWidth = 15360;
constexpr int kDesignHeight = 11520;
// The corner of the viewer area that the side windows are placed against.
constexpr int kViewerAreaRight = 13680;
constexpr int kViewerAreaBottom = 10875;

// The thin background pieces that take up a larger screen's excess, and where each sits.
constexpr int kTopStretchLeft = 5280;     // BgTELImg
constexpr int kBottomStretchLeft = 13425; // BgBELImg
constexpr int kRightStretchTop = 11505;   // BgRELImg

const QString kNormalLayoutBtn = QStringLiteral("NormalLayoutBtn");

// Corners, not a size: x0, y0 top left and x1, y1 bottom right, in design twips.
struct Area {
    int x0, y0, x1, y1;
};
// Tried in this order; the number is the index.
constexpr Area kAreas[] = {
    {0, 0, 15360, 615},         // top bar
    {0, 10875, 13680, 11520},   // bottom bar
    {0, 615, 0, 10875},         // left bar (empty in this design)
    {13680, 615, 15360, 11520}, // right column
};

// Only growth counts: a 19200-twip width against 15360 gives 3840, a 12000-twip one gives 0.
int excess(int screen, int design)
{
    return screen > design ? screen - design : 0;
}

} // namespace

TwipRect DefaultPanelLayout::mainFormRect(QSize screenTwips) const
{
    return {0, 0, std::max(kDesignWidth, screenTwips.width()),
            std::max(kDesignHeight, screenTwips.height())};
}

qint16 DefaultPanelLayout::getFrame(const TwipRect &r) const
{
    // The first area wholly containing the rectangle wins; one that straddles two areas, or lies
    // in the viewer area, gets NoFrame and is not moved.
    for (qint16 i = 0; i < qint16(std::size(kAreas)); ++i) {
        const Area &a = kAreas[i];
        if (r.left >= a.x0 && r.top >= a.y0 && r.left + r.width <= a.x1 && r.top + r.height <= a.y1)
            return i;
    }
    return NoFrame;
}

TwipRect DefaultPanelLayout::place(const QString &key, const TwipRect &design,
                                   QSize screenTwips) const
{
    const int extraW = excess(screenTwips.width(), kDesignWidth);
    const int extraH = excess(screenTwips.height(), kDesignHeight);
    TwipRect r = design;
    switch (getFrame(design)) {
    case TopBar:
        // With 3840 extra twips, a top-bar control at left 6000 moves to 9840; the stretch piece
        // itself at 5280 is not beyond it, so it stays and widens below.
        if (design.left > kTopStretchLeft)
            r.left += extraW;
        break;
    case BottomBar:
        if (design.left > kBottomStretchLeft)
            r.left += extraW;
        // The whole bottom bar moves down with the extra height.
        r.top += extraH;
        break;
    case RightColumn:
        r.left += extraW;
        if (design.top > kRightStretchTop)
            r.top += extraH;
        break;
    default:
        break;
    }
    if (key == QLatin1String("BgTELImg") || key == QLatin1String("BgBELImg"))
        r.width += extraW;
    else if (key == QLatin1String("BgRELImg"))
        r.height += extraH;
    return r;
}

std::vector<PanelLayout::Placement> DefaultPanelLayout::layoutMainForm(QSize screenTwips,
                                                                       UiMode mode) const
{
    const bool fullScreen = mode == UiMode::FullScreen;
    std::vector<Placement> out;
    for (const MainFormDesign::Control &control : MainFormDesign::panelControls()) {
        const QString key = QString::fromLatin1(control.key);
        Placement p{key, place(key, control.rect, screenTwips), false, false, false};
        // A key ending in an underscore is never shown outside full screen either.
        const bool neverShown = key.endsWith(QLatin1Char('_'));
        if (key == kNormalLayoutBtn) {
            p.visible = fullScreen;
            if (fullScreen) {
                // Centred on the screen by its design size, ignoring the area shift place applied.
                p.rect.left = (screenTwips.width() - control.rect.width) / 2;
                p.rect.top = (screenTwips.height() - control.rect.height) / 2;
                p.raised = true;
            }
        } else {
            p.visible = !fullScreen && !neverShown;
        }
        p.stretched = key == QLatin1String("BgTELImg") || key == QLatin1String("BgBELImg") ||
                      key == QLatin1String("BgRELImg");
        out.push_back(std::move(p));
    }
    return out;
}

QPoint DefaultPanelLayout::sideWindowPosition(QSize windowTwips, QSize screenTwips) const
{
    // On a design-sized screen the window's bottom-right corner meets the viewer area's corner
    // (13680, 10875); any excess size moves it right and down by the same amount.
    return {screenTwips.width() + kViewerAreaRight - kDesignWidth - windowTwips.width(),
            screenTwips.height() + kViewerAreaBottom - kDesignHeight - windowTwips.height()};
}
