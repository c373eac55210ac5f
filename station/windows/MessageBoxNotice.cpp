// SPDX-License-Identifier: MIT
#include "MessageBoxNotice.h"

#include "StationMessage.h"

#include <QApplication>

MessageBoxNotice::MessageBoxNotice()
{
    // Becomes the station's notice on construction.
    OperatorNotice::install(this);
}

MessageBoxNotice::~MessageBoxNotice()
{
    // Uninstalls only if still installed, so a notice installed later is not removed.
    if (OperatorNotice::installed() == this)
        OperatorNotice::install(nullptr);
}

void MessageBoxNotice::showError(const QString &text)
{
    // The active window is the message box's parent.
    StationMessage::showError(QApplication::activeWindow(), text);
}

void MessageBoxNotice::showInfo(const QString &text)
{
    StationMessage::showInfo(QApplication::activeWindow(), text);
}
