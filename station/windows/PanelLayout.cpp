// SPDX-License-Identifier: MIT
#include "PanelLayout.h"

#include <QLabel>
#include <QWidget>

void PanelLayout::applyMainForm(QWidget *mainForm, QSize screenTwips, int layoutMode) const
{
    if (mainForm == nullptr)
        return;
    mainForm->setGeometry(mainFormRect(screenTwips).toPixels());
    for (const Placement &placement : layoutMainForm(screenTwips, layoutMode)) {
        auto *control = mainForm->findChild<QWidget *>(placement.key);
        if (control == nullptr)
            continue;
        control->setGeometry(placement.rect.toPixels());
        if (placement.stretched) {
            if (auto *picture = qobject_cast<QLabel *>(control))
                picture->setScaledContents(true);
        }
        control->setVisible(placement.visible);
        if (placement.raised)
            control->raise();
    }
}
