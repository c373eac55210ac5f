// SPDX-License-Identifier: MIT
#include "ViewerLayouts.h"

#include <algorithm>

namespace
{

constexpr int N = ViewerLayout::kViewerCount;

int clampIndex(int highlighted)
{
    return std::clamp(highlighted, 0, N - 1);
}

// Fills a columns x rows grid in row order with the given viewers; the highlighted one, when it
// is among them, gets the inset cell.
void fillGrid(ViewerLayout::Placements &out, const ViewerArea &area, int columns, int rows,
              const int *viewers, int count, int highlighted)
{
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        out[std::size_t(viewers[i])] = viewers[i] == highlighted
                                           ? area.highlightedCell(columns, rows, column, row)
                                           : area.cell(columns, rows, column, row);
    }
}

struct Cell {
    int column;
    int row;
};

// The highlighted viewer takes the big block; the viewers after it, in circular order, take the
// given cells one each.
template <std::size_t Count>
ViewerLayout::Placements blockLayout(int highlighted, const ViewerArea &area, int grid,
                                     const std::array<Cell, Count> &cells)
{
    ViewerLayout::Placements out;
    const int h = clampIndex(highlighted);
    out[std::size_t(h)] = area.bigBlock(grid, grid);
    for (std::size_t i = 0; i < Count; ++i) {
        const int viewer = (h + 1 + int(i)) % N;
        out[std::size_t(viewer)] = area.cell(grid, grid, cells[i].column, cells[i].row);
    }
    return out;
}

} // namespace

ViewerLayout::Placements ViewerLayout1::layout(int highlighted, const ViewerArea &area) const
{
    Placements out;
    out[std::size_t(clampIndex(highlighted))] = area.whole();
    return out;
}

ViewerLayout::Placements ViewerLayout4::layout(int highlighted, const ViewerArea &area) const
{
    const int h = clampIndex(highlighted);
    const int first = std::min(4 * (h / 4), N - 4);
    const int viewers[] = {first, first + 1, first + 2, first + 3};
    Placements out;
    fillGrid(out, area, 2, 2, viewers, 4, h);
    return out;
}

ViewerLayout::Placements ViewerLayout9::layout(int highlighted, const ViewerArea &area) const
{
    const int h = clampIndex(highlighted);
    const int first = 9 * (h / 9);
    // A page that runs past the last viewer is completed from viewer 0 on.
    int viewers[9];
    for (int i = 0; i < 9; ++i)
        viewers[i] = (first + i) % N;
    Placements out;
    fillGrid(out, area, 3, 3, viewers, 9, h);
    return out;
}

ViewerLayout::Placements ViewerLayout16::layout(int highlighted, const ViewerArea &area) const
{
    int viewers[N];
    for (int i = 0; i < N; ++i)
        viewers[i] = i;
    Placements out;
    fillGrid(out, area, 4, 4, viewers, N, clampIndex(highlighted));
    return out;
}

ViewerLayout::Placements ViewerLayout6::layout(int highlighted, const ViewerArea &area) const
{
    // Down the right column, then along the bottom row.
    static constexpr std::array<Cell, 5> kCells{{{2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}};
    return blockLayout(highlighted, area, 3, kCells);
}

ViewerLayout::Placements ViewerLayout13::layout(int highlighted, const ViewerArea &area) const
{
    // The 2 x 2 block to the right, then the two bottom rows.
    static constexpr std::array<Cell, 12> kCells{{{2, 0},
                                                  {3, 0},
                                                  {2, 1},
                                                  {3, 1},
                                                  {0, 2},
                                                  {1, 2},
                                                  {2, 2},
                                                  {3, 2},
                                                  {0, 3},
                                                  {1, 3},
                                                  {2, 3},
                                                  {3, 3}}};
    return blockLayout(highlighted, area, 4, kCells);
}
