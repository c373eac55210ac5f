// SPDX-License-Identifier: MIT
#include "ViewerAreaPlacement.h"

#include "LayoutNS.h"
#include "TwipRect.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ViewerAreaPlacement
{

void place(QWidget *window)
{
    const std::shared_ptr<PanelLayout> layout = LayoutNS::getPanelLayout();
    const QScreen *screen =
        window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (!layout || screen == nullptr) {
        return;
    }
    constexpr int t = TwipRect::kTwipsPerPixel;
    const QSize windowTwips = window->frameGeometry().size() * t;
    const QSize screenTwips = screen->geometry().size() * t;
    window->move(layout->sideWindowPosition(windowTwips, screenTwips) / t);
}

} // namespace ViewerAreaPlacement
