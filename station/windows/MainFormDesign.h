// SPDX-License-Identifier: MIT
#pragma once

#include "TwipRect.h"

#include <QStringView>

#include <optional>
#include <vector>

// The main window's panel as designed for a 1024 x 768 pixel screen: every panel control by its
// key and its design rectangle in twips. The key is the control's object name; an element of a
// control array is its name, "_" and its index ("HlBtns_3"). A name ending in "_" marks a control
// that is never shown. The viewers are not listed: the viewer layouts place them.
namespace MainFormDesign
{

enum class Kind {
    Picture,    // a skinned picture or picture button
    Label,      // a transparent text
    List,       // the drop-down event list
    PushButton, // a plain button
};

struct Control {
    const char *key;
    Kind kind;
    TwipRect rect;
};

// Every panel control, in the order the window creates them.
const std::vector<Control> &panelControls();
// The design rectangle of a key; empty for a key that is not a panel control.
std::optional<TwipRect> rectOf(QStringView key);

} // namespace MainFormDesign
