// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

class QWidget;

// The station's message boxes: title "Orvalis", the text of a message from the language file.
namespace StationMessage
{

// Error icon and an OK button.
void showError(QWidget *parent, qint16 messageNumber);
// A plain box with an OK button.
void showInfo(QWidget *parent, qint16 messageNumber);

} // namespace StationMessage
