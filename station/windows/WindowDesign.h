// SPDX-License-Identifier: MIT
#pragma once

#include "TwipRect.h"

#include <QSize>
#include <QStringView>

#include <optional>
#include <span>

class QWidget;

// One control of a window as designed: its object name (the key) and its rectangle in twips.
struct DesignControl {
    const char *key;
    TwipRect rect;
};

// A window's design geometry lives in one table of its controls; these read it.
namespace WindowDesign
{

// The design rectangle of key in a table of controls (anything with a key and a rect); empty
// when the table does not name it.
template <class Control>
std::optional<TwipRect> rectOf(std::span<const Control> table, QStringView key)
{
    for (const Control &control : table) {
        if (key == QLatin1String(control.key))
            return control.rect;
    }
    return std::nullopt;
}

// Gives the widget the rectangle its object name has in the table, in pixels, raised by
// liftTwips (the bar above the page of a tab control). A widget the table does not name stays
// where it is, and a warning names it.
void place(QWidget *widget, std::span<const DesignControl> table, int liftTwips = 0);

// The size, in pixels, of the window the table names by the window's object name.
QSize sizeOf(const QWidget *window, std::span<const DesignControl> table);

} // namespace WindowDesign
