// SPDX-License-Identifier: MIT
#pragma once

#include "TwipRectF.h"
#include "UiMode.h"

#include <QSizeF>

// The part of the main window the viewers share, in twips. In normal mode it is the design's
// 13680 x 10260 area below the top bar, grown by whatever the screen has beyond 1024 x 768
// pixels; in full screen it is the whole screen.
struct ViewerArea {
    // The main window's design canvas (1024 x 768 pixels).
    static constexpr double kDesignWidth = 15360;
    static constexpr double kDesignHeight = 11520;
    // The highlighted viewer is inset by this much, so the window's background frames it.
    static constexpr double kHighlightMargin = 30;

    double x0 = 0;
    double y0 = 0;
    double baseWidth = 0;
    double baseHeight = 0;
    double extraWidth = 0;
    double extraHeight = 0;

    // screenTwips is the whole screen's size.
    static ViewerArea forScreen(QSizeF screenTwips, UiMode mode);

    double cellWidth(int columns) const { return baseWidth / columns + extraWidth / columns; }
    double cellHeight(int rows) const { return baseHeight / rows + extraHeight / rows; }

    // Cell (column, row) of a grid, counted from 0.
    TwipRectF cell(int columns, int rows, int column, int row) const;
    // The same cell inset by the highlight margin.
    TwipRectF highlightedCell(int columns, int rows, int column, int row) const;
    // The 2 x 2 cells at the top left, inset by the highlight margin (layouts 6 and 13).
    TwipRectF bigBlock(int columns, int rows) const;
    // The whole area, without margin (layout 1).
    TwipRectF whole() const;
};
