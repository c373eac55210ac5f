// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// The windows are laid out in twips for the design's narrow font; ours is wider. After a window
// has placed its controls and given them their captions, this widens every labelled control
// (label, button, check box, combo box, date field, frame) whose text would be cut, widening its
// parents (up to the window) where they lack the room, and grows a frame to hold the controls
// placed in it. A label that still cannot show its text is elided, with the whole text as its
// tool tip. GUI thread only.
namespace TextFit
{

void growToText(QWidget *window);

} // namespace TextFit
