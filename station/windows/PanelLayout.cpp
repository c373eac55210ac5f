// SPDX-License-Identifier: MIT
#include "PanelLayout.h"

#include "ImageNS.h"

#include <QLabel>
#include <QWidget>

// A null window is ignored. Otherwise each placement is applied in list order.
void PanelLayout::applyMainForm(QWidget *mainForm, QSize screenTwips, UiMode mode) const
{
    if (mainForm == nullptr)
        return;
    mainForm->setGeometry(mainFormRect(screenTwips).toPixels());
    for (const Placement &placement : layoutMainForm(screenTwips, mode)) {
        // findChild searches children at every depth and takes the first widget with that object
        // name.
        auto *control = mainForm->findChild<QWidget *>(placement.key);
        if (control == nullptr)
            continue;
        auto *picture = qobject_cast<QLabel *>(control);
        // A picture label gets the skin's normal look only when the skin has an image file for its
        // key. Otherwise, only the label named "VerLbl" gets the version text.
        if (picture != nullptr && !ImageNS::getImageFileName(placement.key, {}, {}).isEmpty())
            ImageNS::showImage(picture, ImageNS::kNormalLook);
        else if (picture != nullptr && placement.key == QLatin1String("VerLbl"))
            picture->setText(QStringLiteral("1.0.0"));
        control->setGeometry(placement.rect.toPixels());
        // Only labels can stretch their picture. A stretched flag on any other widget is ignored.
        if (placement.stretched && picture != nullptr)
            picture->setScaledContents(true);
        control->setVisible(placement.visible);
        // Raising follows list order, so a control raised later ends up above one raised earlier.
        if (placement.raised)
            control->raise();
    }
}
