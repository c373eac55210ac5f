// SPDX-License-Identifier: MIT
#pragma once

#include "ViewerLayout.h"

// The six viewer layouts. 1, 4, 9 and 16 are plain grids that page through the viewers; 6 and 13
// show the highlighted viewer as a 2 x 2 block at the top left with the viewers that follow it
// (in circular order) around it.

// The highlighted viewer alone, over the whole area, without margin.
class ViewerLayout1 final : public ViewerLayout
{
public:
    int kind() const override { return 1; }
    Placements layout(int highlighted, const ViewerArea &area) const override;
};

// 2 x 2: the page of four (0-3, 4-7, 8-11, 12-15) that holds the highlighted viewer.
class ViewerLayout4 final : public ViewerLayout
{
public:
    int kind() const override { return 4; }
    Placements layout(int highlighted, const ViewerArea &area) const override;
};

// 3 x 3 cells: the highlighted viewer over four of them, the next five around it.
class ViewerLayout6 final : public ViewerLayout
{
public:
    int kind() const override { return 6; }
    Placements layout(int highlighted, const ViewerArea &area) const override;
};

// 3 x 3: viewers 0-8, or 9-15 followed by 0 and 1 when the highlighted one is 9 or above.
class ViewerLayout9 final : public ViewerLayout
{
public:
    int kind() const override { return 9; }
    Placements layout(int highlighted, const ViewerArea &area) const override;
};

// 4 x 4 cells: the highlighted viewer over four of them, the next twelve around it; the three
// after those stay hidden.
class ViewerLayout13 final : public ViewerLayout
{
public:
    int kind() const override { return 13; }
    Placements layout(int highlighted, const ViewerArea &area) const override;
};

// 4 x 4: every viewer in index order.
class ViewerLayout16 final : public ViewerLayout
{
public:
    int kind() const override { return 16; }
    Placements layout(int highlighted, const ViewerArea &area) const override;
};
