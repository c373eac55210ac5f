// SPDX-License-Identifier: MIT
#pragma once

#include "WindowDesign.h"

#include <QRect>
#include <QtGlobal>

#include <span>
#include <utility>
#include <vector>

class QLineEdit;
class QWidget;

// One labelled text field of a configuration tab: the names of its field and label (their keys
// in the tab's design), the short text of the label and the longest text the field takes (0:
// any).
struct TabFieldRow {
    const char *field;
    const char *label;
    qint16 labelText;
    int maxLength;
};

// A row bound to the member of the tab that keeps its field.
template <class Tab> struct BoundFieldRow {
    TabFieldRow row;
    QLineEdit *Tab::*field;
};

namespace TabFieldRows
{
// A tab's design rectangles are measured from the top of the tab control, its bar included; on
// the page they start below the bar.
constexpr int kTabBarTwips = 300;
QRect inTab(const TwipRect &rect);

// Gives a widget of a tab's page the rectangle its object name has in the tab's design.
void place(QWidget *widget, std::span<const DesignControl> design);

// Puts the row's label and field on the tab where its design has them and returns the field. The
// label goes into captions with its short text, for the caption pass.
QLineEdit *add(QWidget *tab, const TabFieldRow &row, std::span<const DesignControl> design,
               std::vector<std::pair<QWidget *, qint16>> &captions);

// Puts each row on the tab and hands its field to the member the row names: a row added or
// moved cannot give its field to another member.
template <class Tab>
void add(Tab *tab, std::span<const BoundFieldRow<Tab>> rows, std::span<const DesignControl> design,
         std::vector<std::pair<QWidget *, qint16>> &captions)
{
    for (const BoundFieldRow<Tab> &bound : rows)
        tab->*bound.field = add(tab, bound.row, design, captions);
}
} // namespace TabFieldRows
