// SPDX-License-Identifier: MIT
#include "ViewerLayout.h"

#include "ViewerLayouts.h"

std::shared_ptr<ViewerLayout> ViewerLayout::create(int kind)
{
    switch (kind) {
    case 1:
        return std::make_shared<ViewerLayout1>();
    case 4:
        return std::make_shared<ViewerLayout4>();
    case 6:
        return std::make_shared<ViewerLayout6>();
    case 9:
        return std::make_shared<ViewerLayout9>();
    case 13:
        return std::make_shared<ViewerLayout13>();
    // Any kind not listed here, such as 0 or 2, gets the 4 x 4 grid, so a caller always gets a
    // layout, though its kind() may differ from the argument.
    default:
        return std::make_shared<ViewerLayout16>();
    }
}
