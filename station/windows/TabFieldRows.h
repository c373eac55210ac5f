// SPDX-License-Identifier: MIT
#pragma once

#include "TwipRect.h"

#include <QRect>
#include <QtGlobal>

#include <span>
#include <utility>
#include <vector>

class QLineEdit;
class QWidget;

// One labelled text field of a configuration tab: the names of its field and label, the short
// text of the label, both rectangles and the longest text the field takes (0: any).
struct TabFieldRow {
    const char *field;
    const char *label;
    qint16 labelText;
    TwipRect labelRect;
    TwipRect fieldRect;
    int maxLength;
};

namespace TabFieldRows
{
// A tab's rectangles are measured from the top of the tab control, its bar included; on the
// page they start below the bar.
QRect inTab(const TwipRect &rect);

// Puts each row's label and field on the tab, in the rows' order, and returns the fields in
// that order. Each label goes into captions with its short text, for the caption pass.
std::vector<QLineEdit *> add(QWidget *tab, std::span<const TabFieldRow> rows,
                             std::vector<std::pair<QWidget *, qint16>> &captions);
} // namespace TabFieldRows
