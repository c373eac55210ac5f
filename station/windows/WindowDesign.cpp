// SPDX-License-Identifier: MIT
#include "WindowDesign.h"

#include <QDebug>
#include <QWidget>

namespace
{
// Matches by object name, so a widget whose name is unset or absent from the table yields empty
// and logs one warning.
std::optional<TwipRect> designOf(const QWidget *widget, std::span<const DesignControl> table)
{
    const std::optional<TwipRect> rect =
        WindowDesign::rectOf<DesignControl>(table, widget->objectName());
    if (!rect)
        qWarning() << "no design rectangle for" << widget->objectName();
    return rect;
}
} // namespace

void WindowDesign::place(QWidget *widget, std::span<const DesignControl> table, int liftTwips)
{
    // The twip lift becomes pixels by integer division, so a lift under one pixel's worth of twips
    // moves nothing.
    if (const std::optional<TwipRect> rect = designOf(widget, table))
        widget->setGeometry(rect->toPixels().translated(0, -liftTwips / TwipRect::kTwipsPerPixel));
}

QSize WindowDesign::sizeOf(const QWidget *window, std::span<const DesignControl> table)
{
    const std::optional<TwipRect> rect = designOf(window, table);
    // With no entry, the window keeps its current size.
    return rect ? TwipRect::sizeToPixels(rect->width, rect->height) : window->size();
}
