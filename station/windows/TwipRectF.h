// SPDX-License-Identifier: MIT
#pragma once

#include "TwipRect.h"

#include <QRect>

#include <cmath>

// A rectangle in twips with fractional parts: viewer layouts divide the viewer area by three,
// which a larger screen need not divide evenly.
struct TwipRectF {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    bool contains(double x, double y) const
    {
        return left <= x && x < left + width && top <= y && y < top + height;
    }

    // Edges are rounded, not sizes, so neighbouring cells meet without a gap or an overlap.
    QRect toPixels() const
    {
        const auto px = [](double twips) {
            return int(std::lround(twips / TwipRect::kTwipsPerPixel));
        };
        const int x = px(left);
        const int y = px(top);
        return QRect(x, y, px(left + width) - x, px(top + height) - y);
    }

    friend bool operator==(const TwipRectF &, const TwipRectF &) = default;
};
