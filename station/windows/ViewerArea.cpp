// SPDX-License-Identifier: MIT
#include "ViewerArea.h"

namespace
{
constexpr double kNormalTop = 615; // below the top bar
constexpr double kNormalWidth = 13680;
constexpr double kNormalHeight = 10260;
} // namespace

ViewerArea ViewerArea::forScreen(QSizeF screenTwips, UiMode mode)
{
    ViewerArea area;
    // In full screen the area starts at 0, 0, has the screen's size and is not grown.
    if (mode == UiMode::FullScreen) {
        area.baseWidth = screenTwips.width();
        area.baseHeight = screenTwips.height();
        return area;
    }
    area.y0 = kNormalTop;
    area.baseWidth = kNormalWidth;
    area.baseHeight = kNormalHeight;
    // A smaller screen does not shrink the area: the window keeps its design size.
    if (screenTwips.width() > kDesignWidth)
        area.extraWidth = screenTwips.width() - kDesignWidth;
    if (screenTwips.height() > kDesignHeight)
        area.extraHeight = screenTwips.height() - kDesignHeight;
    return area;
}

TwipRectF ViewerArea::cell(int columns, int rows, int column, int row) const
{
    const double w = cellWidth(columns);
    const double h = cellHeight(rows);
    // Cells tile the area from its origin, each column and row an equal share of the base and
    // extra sizes.
    return {x0 + column * w, y0 + row * h, w, h};
}

TwipRectF ViewerArea::highlightedCell(int columns, int rows, int column, int row) const
{
    const TwipRectF plain = cell(columns, rows, column, row);
    // The inset applies to every side, so width and height each lose twice the margin.
    return {plain.left + kHighlightMargin, plain.top + kHighlightMargin,
            plain.width - 2 * kHighlightMargin, plain.height - 2 * kHighlightMargin};
}

TwipRectF ViewerArea::bigBlock(int columns, int rows) const
{
    // The block spans two cells each way from the area's origin.
    return {x0 + kHighlightMargin, y0 + kHighlightMargin,
            2 * cellWidth(columns) - 2 * kHighlightMargin,
            2 * cellHeight(rows) - 2 * kHighlightMargin};
}

TwipRectF ViewerArea::whole() const
{
    // The size includes the growth from the screen.
    return {x0, y0, baseWidth + extraWidth, baseHeight + extraHeight};
}
