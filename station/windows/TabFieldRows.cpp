// SPDX-License-Identifier: MIT
#include "TabFieldRows.h"

#include <QLabel>
#include <QLineEdit>

namespace
{
constexpr int kTabBarTwips = 300;
}

QRect TabFieldRows::inTab(const TwipRect &rect)
{
    return rect.toPixels().translated(0, -kTabBarTwips / TwipRect::kTwipsPerPixel);
}

QLineEdit *TabFieldRows::add(QWidget *tab, const TabFieldRow &row,
                             std::vector<std::pair<QWidget *, qint16>> &captions)
{
    auto *label = new QLabel(tab);
    label->setObjectName(QLatin1String(row.label));
    label->setGeometry(inTab(row.labelRect));
    captions.emplace_back(label, row.labelText);
    auto *edit = new QLineEdit(tab);
    edit->setObjectName(QLatin1String(row.field));
    edit->setGeometry(inTab(row.fieldRect));
    if (row.maxLength > 0)
        edit->setMaxLength(row.maxLength);
    return edit;
}
