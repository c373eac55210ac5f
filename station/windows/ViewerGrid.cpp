// SPDX-License-Identifier: MIT
#include "ViewerGrid.h"

#include "VistrelLoader.h"

#include <QWidget>

ViewerGrid::~ViewerGrid()
{
    // Destroying the grid destroys any controls it still owns.
    destroyAll();
}

bool ViewerGrid::create(QWidget *host, QString *error, const QString &libraryPath)
{
    // A second call does nothing and reports success.
    if (isCreated())
        return true;
    tavlin::VistrelLoader loader(libraryPath);
    for (int i = 0; i < kViewers; ++i) {
        std::unique_ptr<tavlin::IVistrel> control(
            loader.create(QString::fromLatin1(tavlin::kVistrelProgId), host));
        // When a control fails, the error is set if asked for and every control made so far is
        // destroyed, so isCreated() is false again.
        if (!control) {
            if (error != nullptr)
                *error = loader.errorString();
            destroyAll();
            return false;
        }
        control->widget()->setObjectName(QStringLiteral("Viewers_%1").arg(i));
        // Controls stay hidden until place shows them.
        control->widget()->hide();
        m_viewers[i] = std::move(control);
        // The design grid until a viewer layout places them: 4 x 4 cells of 3150 x 2370 twips.
        m_rects[i] = TwipRectF{3120.0 * (i % 4), 600.0 + 2400 * (i / 4), 3150, 2370};
    }
    return true;
}

tavlin::IVistrel *ViewerGrid::viewer(int index) const
{
    // Null outside 0..15, and for every index before create succeeds or after destroyAll.
    return index >= 0 && index < kViewers ? m_viewers[index].get() : nullptr;
}

QWidget *ViewerGrid::widget(int index) const
{
    tavlin::IVistrel *control = viewer(index);
    return control != nullptr ? control->widget() : nullptr;
}

void ViewerGrid::place(int index, const TwipRectF &twips)
{
    QWidget *target = widget(index);
    if (target == nullptr)
        return;
    // The stored rectangle is what viewerAt hit-tests against.
    m_rects[index] = twips;
    // TwipRectF rounds the edges, so neighbouring cells meet without a gap.
    target->setGeometry(twips.toPixels());
    target->show();
}

void ViewerGrid::hide(int index)
{
    if (QWidget *target = widget(index))
        target->hide();
}

bool ViewerGrid::isShown(int index) const
{
    const QWidget *target = widget(index);
    // isHidden reflects an explicit hide, not whether the host window is visible.
    return target != nullptr && !target->isHidden();
}

int ViewerGrid::viewerAt(double xTwips, double yTwips) const
{
    // Where shown rectangles overlap, the lowest index wins.
    for (int i = 0; i < kViewers; ++i) {
        if (isShown(i) && m_rects[i].contains(xTwips, yTwips))
            return i;
    }
    return -1;
}

void ViewerGrid::destroyAll()
{
    // After the reset, isCreated() is false and create may build the controls again.
    for (auto &control : m_viewers)
        control.reset();
}
