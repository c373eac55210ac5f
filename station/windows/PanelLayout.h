// SPDX-License-Identifier: MIT
#pragma once

#include "TwipRect.h"
#include "UiMode.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

class QWidget;

// Where the main window's panel goes on a given screen, and where the playback and configuration
// windows go beside it. The panel's design is for 1024 x 768 pixels; a larger screen stretches
// three thin background pieces and shifts the controls beyond them. Stateless: the result depends
// only on the design and the arguments, so a layout can be applied any number of times. All
// sizes are twips (15 to a pixel); screen sizes are the whole screen's.
class PanelLayout
{
public:
    // One panel control after the layout.
    struct Placement {
        QString key;    // the control's object name (MainFormDesign)
        TwipRect rect;  // window coordinates
        bool visible;   // shown in this mode
        bool stretched; // a background piece whose picture is stretched to its rectangle
        bool raised;    // to be raised above every other child of the window
    };

    // Panel areas of the main window (getFrame).
    enum Frame : qint16 {
        NoFrame = -1,
        TopBar = 0,
        BottomBar = 1,
        LeftBar = 2,
        RightColumn = 3,
    };

    PanelLayout() = default;
    virtual ~PanelLayout() = default;
    PanelLayout(const PanelLayout &) = delete;
    PanelLayout &operator=(const PanelLayout &) = delete;

    // The main window: at the origin, the design size or the screen's where that is larger.
    virtual TwipRect mainFormRect(QSize screenTwips) const = 0;
    // Every panel control for the screen and mode.
    virtual std::vector<Placement> layoutMainForm(QSize screenTwips, UiMode mode) const = 0;
    // Top left of a playback or configuration window of the given size: its bottom right corner
    // on that of the main window's viewer area.
    virtual QPoint sideWindowPosition(QSize windowTwips, QSize screenTwips) const = 0;
    // The panel area that holds the whole rectangle (areas tried in number order), or NoFrame.
    virtual qint16 getFrame(const TwipRect &designRect) const = 0;

    // Applies layoutMainForm to a window: the window gets mainFormRect; each child widget named
    // by a key gets the normal look of the skin (when it is a picture label), its rectangle (in
    // pixels) and visibility, and is raised when asked; the version label shows "1.0.0". A key
    // without a child is skipped, so one missing control does not stop the rest. The event list's
    // visibility and the viewers' layout remain the window's to set afterwards.
    void applyMainForm(QWidget *mainForm, QSize screenTwips, UiMode mode) const;
};
