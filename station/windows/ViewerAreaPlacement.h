// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Puts the playback or configuration window where the current panel layout wants it: its
// bottom right corner on the bottom right corner of the main window's viewer area. Without a
// panel layout the window stays where the system put it.
namespace ViewerAreaPlacement
{

void place(QWidget *window);

} // namespace ViewerAreaPlacement
