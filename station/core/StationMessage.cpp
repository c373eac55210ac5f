// SPDX-License-Identifier: MIT
#include "StationMessage.h"

#include "LangStrNS.h"

#include <QMessageBox>

namespace
{
// The title shared by both boxes.
const QString kTitle = QStringLiteral("Orvalis");
}

namespace StationMessage
{

void showError(QWidget *parent, qint16 messageNumber)
{
    // The static helper runs the box modally and returns once it is closed; the button pressed is
    // ignored.
    QMessageBox::critical(parent, kTitle, LangStrNS::getMessage(messageNumber), QMessageBox::Ok);
}

void showInfo(QWidget *parent, qint16 messageNumber)
{
    // A box with no icon, built on the stack; exec() runs it modally and returns once it is
    // closed.
    QMessageBox box(QMessageBox::NoIcon, kTitle, LangStrNS::getMessage(messageNumber),
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace StationMessage
