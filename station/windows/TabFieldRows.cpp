// SPDX-License-Identifier: MIT
#include "TabFieldRows.h"

#include <QLabel>
#include <QLineEdit>

QRect TabFieldRows::inTab(const TwipRect &rect)
{
    // The design rectangle in pixels, moved up by the bar's height so that it is measured from the
    // top of the page.
    return rect.toPixels().translated(0, -kTabBarTwips / TwipRect::kTwipsPerPixel);
}

void TabFieldRows::place(QWidget *widget, std::span<const DesignControl> design)
{
    WindowDesign::place(widget, design, kTabBarTwips);
}

QLineEdit *TabFieldRows::add(QWidget *tab, const TabFieldRow &row,
                             std::span<const DesignControl> design,
                             std::vector<std::pair<QWidget *, qint16>> &captions)
{
    // The label is placed now but gets its text later, from the caption pass that reads captions.
    auto *label = new QLabel(tab);
    label->setObjectName(QLatin1String(row.label));
    place(label, design);
    captions.emplace_back(label, row.labelText);
    auto *edit = new QLineEdit(tab);
    edit->setObjectName(QLatin1String(row.field));
    place(edit, design);
    // A maxLength of 0 or less leaves the field's own limit as it is.
    if (row.maxLength > 0)
        edit->setMaxLength(row.maxLength);
    return edit;
}
