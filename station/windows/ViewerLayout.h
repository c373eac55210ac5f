// SPDX-License-Identifier: MIT
#pragma once

#include "ViewerArea.h"

#include <array>
#include <memory>
#include <optional>

// Which of the main window's sixteen viewers are visible and where each visible one goes. A
// layout is stateless: applying it again with the same arguments gives the same result, so the
// window re-applies it on every highlight, mode and layout change.
class ViewerLayout
{
public:
    static constexpr int kViewerCount = 16;
    // One entry per viewer index: its rectangle (twips, window coordinates) when it is shown,
    // empty when it is hidden. A hidden viewer keeps whatever rectangle it had.
    using Placements = std::array<std::optional<TwipRectF>, kViewerCount>;

    ViewerLayout() = default;
    virtual ~ViewerLayout() = default;
    ViewerLayout(const ViewerLayout &) = delete;
    ViewerLayout &operator=(const ViewerLayout &) = delete;

    // How many viewers the layout shows: 1, 4, 6, 9, 13 or 16. Two layouts of one kind behave
    // identically.
    virtual int kind() const = 0;
    // The placements with viewer `highlighted` (0..15; other values are clamped) set off from the
    // others, in the given viewer area (ViewerArea::forScreen of the screen and LayoutMode).
    virtual Placements layout(int highlighted, const ViewerArea &area) const = 0;

    // A new layout of the kind: 1, 4, 6, 9 or 13, and 16 for any other value.
    static std::shared_ptr<ViewerLayout> create(int kind);
};
