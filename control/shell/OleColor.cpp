// SPDX-License-Identifier: MIT
#include "OleColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace tavlin
{

namespace
{

// Indices not listed here get the palette's Window colour.
QPalette::ColorRole roleOfSystemColor(uint32_t index)
{
    switch (index) {
    case 1: // desktop background: the darkest shade the palette offers
        return QPalette::Dark;
    case 5: // window background
        return QPalette::Base;
    case 8: // window text
        return QPalette::WindowText;
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 18:
        return QPalette::ButtonText;
    default:
        return QPalette::Window;
    }
}

} // namespace

// With the high bit set, the colour comes from the application's current palette. Otherwise the
// low byte is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
QColor OleColorToQColor(uint32_t oleColor)
{
    if ((oleColor & 0x80000000u) != 0)
        return QGuiApplication::palette().color(roleOfSystemColor(oleColor & 0xFFu));
    return QColor(static_cast<int>(oleColor & 0xFFu), static_cast<int>((oleColor >> 8) & 0xFFu),
                  static_cast<int>((oleColor >> 16) & 0xFFu));
}

} // namespace tavlin
