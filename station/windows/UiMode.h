// SPDX-License-Identifier: MIT
#pragma once

// How the main window shows itself (the design's LayoutMode, set by showUI): the panel around
// the viewers, or the viewers alone on the whole screen.
enum class UiMode {
    Normal = 0,
    FullScreen = 1,
};
