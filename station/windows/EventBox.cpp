// SPDX-License-Identifier: MIT
#include "EventBox.h"

#include "GeneralDate.h"

EventBox::EventBox(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("EventBox"));
    setEditable(false);
    hide();
}

void EventBox::addEvent(const QDateTime &when, const QString &description, int maxLines)
{
    // Lines are removed from the bottom, where the oldest are, until the new line fits. With
    // maxLines 3 and 5 lines, three go and the insert makes 3. count() > 0 ends the loop when
    // maxLines is zero or less.
    while (count() > 0 && count() >= maxLines)
        removeItem(count() - 1);
    insertItem(0, GeneralDate::toText(when) + QStringLiteral(": ") + description);
    setCurrentIndex(0);
    if (isHidden())
        show();
}
