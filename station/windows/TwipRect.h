// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

// A rectangle in twips (15 to a pixel), the unit the station's window geometry is kept in.
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    static constexpr int kTwipsPerPixel = 15;

    QRect toPixels() const
    {
        return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                     height / kTwipsPerPixel);
    }
    static QSize sizeToPixels(int widthTwips, int heightTwips)
    {
        return QSize(widthTwips / kTwipsPerPixel, heightTwips / kTwipsPerPixel);
    }
};
