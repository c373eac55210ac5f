// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tavlin
{

// The panes of the control's status bar, left to right: the session reports into them by
// these names and the control's status bar lays them out by the same ones.
struct StatusPanes {
    enum Pane : int32_t {
        Status = 0,     // "Open" or "Close"
        Res = 1,        // the camera resolution
        Qua = 2,        // the picture quality
        LayoutPane = 3, // "n X n"
        RotatePane = 4, // the rotation
        Index = 5,      // frame rate, retries
        Misc = 6,       // the connection: URL, connecting, disconnect
    };
    static constexpr int kPaneCount = 7;
};

} // namespace tavlin
