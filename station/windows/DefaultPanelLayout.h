// SPDX-License-Identifier: MIT
#pragma once

#include "PanelLayout.h"

// The panel layout of the main window's design (MainFormDesign): on a screen larger than
// 1024 x 768 pixels the top and bottom bars' thin pieces (BgTELImg, BgBELImg) widen by the extra
// width and the right column's (BgRELImg) grows by the extra height; the controls beyond them
// shift. On a smaller screen nothing shrinks. In full screen only NormalLayoutBtn shows, centred.
class DefaultPanelLayout final : public PanelLayout
{
public:
    TwipRect mainFormRect(QSize screenTwips) const override;
    std::vector<Placement> layoutMainForm(QSize screenTwips, UiMode mode) const override;
    QPoint sideWindowPosition(QSize windowTwips, QSize screenTwips) const override;
    qint16 getFrame(const TwipRect &designRect) const override;

    // A control's rectangle on the screen: its design rectangle moved with its area.
    TwipRect place(const QString &key, const TwipRect &design, QSize screenTwips) const;
};
