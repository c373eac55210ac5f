// SPDX-License-Identifier: MIT
#include "StationMessage.h"

#include "LangStrNS.h"

#include <QMessageBox>

namespace
{
const QString kTitle = QStringLiteral("Orvalis");
}

namespace StationMessage
{

// Looks the message up in the language file and hands the text to the other overload, so boxes
// made from a number and from a text look alike.
void showError(QWidget *parent, qint16 messageNumber)
{
    showError(parent, LangStrNS::getMessage(messageNumber));
}

void showError(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, kTitle, text, QMessageBox::Ok);
}

void showInfo(QWidget *parent, qint16 messageNumber)
{
    showInfo(parent, LangStrNS::getMessage(messageNumber));
}

// Modal: exec() returns only once the operator has closed the box; it has no icon, unlike
// showError.
void showInfo(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace StationMessage
